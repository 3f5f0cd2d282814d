#include "base/runcontext.h"

#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace {

QString StartFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QChar LocaleSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

}  // namespace

TRunContext::TRunContext() : TRunContext(StartFolder()) {}

TRunContext::TRunContext(const QString &programDir) : DecimalSeparator(LocaleSeparator())
{
    SetProgramDir(programDir);
}

void TRunContext::SetProgramDir(const QString &dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    FProgramDir = path;
}

TIniFile TRunContext::SettingsFile() const { return TIniFile(ProgramFile(QStringLiteral("SYSTEM.CFG"))); }

QString TRunContext::ExchangePortName() const
{
    return PortOverride.isEmpty() ? ComPortName(PortNumber) : PortOverride;
}

bool TRunContext::ApplyComOverride(const QString &mapping)
{
    const qsizetype eq = mapping.indexOf(QLatin1Char('='));
    bool ok = false;
    const int number = eq > 0 ? mapping.left(eq).toInt(&ok) : 0;
    const QString device = mapping.mid(eq + 1).trimmed();
    if (!ok || number < 1 || device.isEmpty())
        return false;
    SetComOverride(number, device);
    return true;
}

QString TRunContext::ResolvePortDevice(const QString &portName) const
{
    static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(portName);
    if (!match.hasMatch())
        return portName;
#ifdef Q_OS_WIN
    return portName;
#else
    const int number = match.captured(1).toInt();
    if (FComOverrides.contains(number))
        return FComOverrides.value(number);
    const QString mapped = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                     QStringLiteral("COM%1").arg(number), QString());
    if (!mapped.trimmed().isEmpty())
        return mapped.trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

TRunContext &ProgramContext()
{
    static TRunContext context;
    return context;
}
