/*
 * Parses and validates a fleet file into one TFleetRegister per section. ReadFleetFile reads the
 * file twice: first as raw text for the section headers as written, so repeated names can be
 * caught, then through TIniFile for the keys. Every failed check throws EFleetFileError naming the
 * file, so registers are returned only when all sections pass.
 */
#include "transfer/fleetfile.h"

#include "base/inifile.h"
#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The section headers as written, repeats included (the INI reader merges a
// repeated section into one).
QStringList SectionHeaders(const QByteArray &text)
{
    // A header is a line that starts, after blanks, with [name]. The captured name is trimmed, so
    // "  [ Till1 ]" gives "Till1".
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    QStringList names;
    for (const QByteArray &line : text.split('\n')) {
        const QRegularExpressionMatch m = header.match(QString::fromLatin1(line));
        if (m.hasMatch())
            names << m.captured(1).trimmed();
    }
    return names;
}

// Device paths and folders compare without case on Windows.
Qt::CaseSensitivity PathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

}  // namespace

bool IsRegisterName(const QString &name)
{
    if (name.isEmpty() || name.front() == QLatin1Char('.') || name.front().isSpace())
        return false;
    // For example, "Till 1" and "till-1.b" pass, while ".x", " x" and "a/b" fail.
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
               || c == QLatin1Char('.');
    });
}

QList<TFleetRegister> ReadFleetFile(const QString &path, const TRunContext &context)
{
    const auto fail = [&path](const QString &what) {
        throw EFleetFileError(QStringLiteral("fleet file %1: %2").arg(path, what));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    const QStringList headers = SectionHeaders(file.readAll());
    file.close();

    const TIniFile ini(path, context.Codec);
    const QStringList sections = ini.ReadSections();
    // An empty section name is taken as keys placed before the first header.
    if (sections.contains(QString()))
        fail(QStringLiteral("keys before the first [register] section"));
    if (sections.isEmpty())
        fail(QStringLiteral("no register in it (one [name] section a register, with Port and ProgramDir)"));
    for (const QString &name : sections) {
        // the name becomes part of file names ({name} in the command)
        if (!IsRegisterName(name))
            fail(QStringLiteral("the section [%1] is no register name: a name is made of letters, digits, "
                                "spaces, '-', '_' and '.' (not first)")
                     .arg(name));
        const auto same = [&name](const QString &h) { return h.compare(name, Qt::CaseInsensitive) == 0; };
        // Raw headers are counted without regard to case, because the INI reader has already
        // merged repeats; "[Till1]" and "[till1]" together fail.
        if (std::count_if(headers.cbegin(), headers.cend(), same) > 1)
            fail(QStringLiteral("the register name \"%1\" appears more than once").arg(name));
    }

    const QDir base = QFileInfo(path).absoluteDir();
    QList<TFleetRegister> registers;
    for (const QString &name : sections) {
        TFleetRegister r;
        r.Name = name;
        r.Port = ini.ReadString(name, QStringLiteral("Port"), QString()).trimmed();
        const QString dir = ini.ReadString(name, QStringLiteral("ProgramDir"), QString()).trimmed();
        if (r.Port.isEmpty())
            fail(QStringLiteral("register \"%1\" has no Port (a device or COMn)").arg(name));
        if (dir.isEmpty())
            fail(QStringLiteral("register \"%1\" has no ProgramDir").arg(name));
        // Resolved devices are compared, so "COM1" and the device it resolves to count as the same
        // port.
        r.Device = context.ResolvePortDevice(r.Port);
        // A relative folder is taken from the fleet file's folder and cleaned. With the file in
        // /shop, "till1" gives /shop/till1 and "../x" gives /x.
        r.ProgramDir = QDir::cleanPath(base.absoluteFilePath(dir));
        // Each register is compared with all earlier ones, so the first clash in file order is the
        // one reported.
        for (const TFleetRegister &other : std::as_const(registers)) {
            if (other.Device.compare(r.Device, PathCase()) == 0)
                fail(QStringLiteral("registers \"%1\" and \"%2\" share the port %3").arg(other.Name, name, r.Device));
            if (other.ProgramDir.compare(r.ProgramDir, PathCase()) == 0)
                fail(QStringLiteral("registers \"%1\" and \"%2\" share the program folder %3")
                         .arg(other.Name, name, r.ProgramDir));
        }
        registers << r;
    }
    return registers;
}
