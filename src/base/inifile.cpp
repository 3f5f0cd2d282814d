/*
 * Reads and writes INI settings through CSimpleIniA, converting section names, keys and values
 * between QString and the file's 8-bit code page with the codec. Every call gets its contents from
 * Contents(), which returns the pending copy of an update, else the copy kept since BeginRead,
 * else a fresh load of the file. A write changes the contents and saves the whole file at once,
 * unless an update is pending, in which case EndUpdate saves it. ParseProfileInteger is also
 * called directly by other code so that its integer settings read the way profile reads do.
 */
#include "base/inifile.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/tracing.h"

#include <QDir>
#include <QFile>

#include <SimpleIni.h>

#include <list>

// Holds the parsed file. FPending and FLoaded share it, so an update begun after BeginRead works
// on the same copy the reads see.
struct TIniFile::TPending {
    CSimpleIniA Ini;
};

namespace {

// Loads the file; a missing file reads as empty. A file that is there but
// cannot be read raises EFileError naming it and the system's reason: its
// settings must not silently become the defaults.
void Load(const QString &fileName, CSimpleIniA &ini)
{
    // Values stay 8-bit bytes here and are decoded by the file's codec. No spaces are put around
    // '=' when saving, and a key repeated in a section holds one value.
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    ini.SetMultiKey(false);
    // A value in double quotes is read without them, so that it can keep
    // blanks at its ends (the profile functions do the same); such a value
    // is written quoted.
    ini.SetQuotes(true);
    QFile file(fileName);
    if (!file.exists())
        return;
    // Traces the failure and raises it. It runs when the file cannot be opened and when reading
    // stops partway, since readAll alone does not report the error.
    const auto fail = [&] {
        const QString message =
            QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        qCWarning(lcFiles).noquote() << message;
        throw EFileError(message);
    };
    if (!file.open(QIODevice::ReadOnly))
        fail();
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail();
    ini.LoadData(data.constData(), size_t(data.size()));
}

} // namespace

TIniFile::TIniFile(QString fileName, const TTextCodec &codec) : FFileName(std::move(fileName)), FCodec(codec) {}

QByteArray TIniFile::Key(const QString &text) const { return FCodec.ToAnsi(text); }

// The pending update comes before the BeginRead copy, so reads inside an update see its writes.
// With neither, each call loads the file again, which is why a read sees the file as it is now.
std::shared_ptr<TIniFile::TPending> TIniFile::Contents() const
{
    if (FPending)
        return FPending;
    if (FLoaded)
        return FLoaded;
    auto contents = std::make_shared<TPending>();
    Load(FFileName, contents->Ini);
    return contents;
}

// Nesting is not counted: a second BeginUpdate keeps the first pending copy, and the first
// EndUpdate saves it.
void TIniFile::BeginUpdate()
{
    if (!FPending)
        FPending = Contents();
}

void TIniFile::EndUpdate()
{
    if (!FPending)
        return;
    // FPending is cleared before saving, so the update is over even when Save throws, and its
    // writes are then not kept.
    const std::shared_ptr<TPending> contents = std::move(FPending);
    FPending.reset();
    Save(*contents);
}

void TIniFile::BeginRead()
{
    if (!FLoaded)
        FLoaded = Contents();
}

void TIniFile::EndRead() { FLoaded.reset(); }

void TIniFile::Save(TPending &contents)
{
    std::string data;
    if (contents.Ini.Save(data) < 0)
        throw EFileError(QStringLiteral("Cannot write %1.").arg(FFileName));
    SaveFileWhole(FFileName, QByteArray(data.data(), qsizetype(data.size())));
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const std::shared_ptr<TPending> contents = Contents();
    CSimpleIniA &ini = contents->Ini;
    // The null default tells a missing key from a present empty one; only a missing key gives def.
    const char *value = ini.GetValue(Key(section).constData(), Key(key).constData(), nullptr);
    if (value == nullptr)
        return def;
    return FCodec.FromAnsi(QByteArray(value));
}

// Hexadecimal text is read as unsigned and then cast, so "0xFFFFFFFF" gives -1. For example, " $1F
// " trims to "$1F" and gives 31. value is left untouched when the text does not parse.
bool ParseProfileInteger(const QString &text, int &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = int(t.mid(2).toUInt(&ok, 16));
    else if (t.startsWith(QLatin1Char('$')))
        v = int(t.mid(1).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int value = def;
    // A missing key reads as the empty text, which does not parse, so it gives def just like an
    // unparsable value does.
    if (!ParseProfileInteger(ReadString(section, key, QString()), value))
        return def;
    return value;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer is true. A value such as "yes" does not parse and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const std::shared_ptr<TPending> contents = Contents();
    CSimpleIniA &ini = contents->Ini;
    return ini.GetSection(Key(section).constData()) != nullptr;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const std::shared_ptr<TPending> contents = Contents();
    CSimpleIniA &ini = contents->Ini;
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(Key(section).constData(), keys);
    // GetAllKeys does not return keys in file order; sorting by load order restores it.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto &entry : keys)
        result << FCodec.FromAnsi(QByteArray(entry.pItem));
    return result;
}

QStringList TIniFile::ReadSections() const
{
    const std::shared_ptr<TPending> contents = Contents();
    CSimpleIniA::TNamesDepend sections;
    contents->Ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto &entry : sections)
        result << FCodec.FromAnsi(QByteArray(entry.pItem));
    return result;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const std::shared_ptr<TPending> contents = Contents();
    CSimpleIniA &ini = contents->Ini;
    ini.SetValue(Key(section).constData(), Key(key).constData(), FCodec.ToAnsi(value).constData());
    // Outside an update each write saves the whole file at once; inside one, EndUpdate saves it.
    if (!FPending)
        Save(*contents);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}
