// Settings and language files from outside: the input is SYSTEM.CFG in the
// program folder, read by every reader of the settings. Besides memory
// errors it checks the profile semantics the callers rely on:
// - every key ReadSection lists reads as a value, not as the default;
// - a write of one key gives that value back and keeps every other value
//   of the file, both in an update and in the file written.

#include "fuzztargets.h"

#include "base/settings.h"
#include "base/textcodec.h"
#include "images/paraimage.h"

#include <QFileInfo>
#include <QMap>

namespace {

// The sections the programs read; the keys of each come from the file.
const QStringList kSections = {QStringLiteral("Version"), QStringLiteral("Address"),
                               QStringLiteral("Comm"),    QStringLiteral("Platform"),
                               QStringLiteral("Default"), QStringLiteral("Language")};
const QString kMissing = QStringLiteral("\x01missing");

using TValues = QMap<QString, QString>;  // "section\nkey" -> value

// Every value of the known sections whose key names survive the code page
// (a name with bytes the code page lacks cannot be asked for by name).
TValues ReadAll(const TIniFile &ini, const TTextCodec &codec)
{
    TValues values;
    for (const QString &section : kSections) {
        for (const QString &key : ini.ReadSection(section)) {
            if (codec.FromAnsi(codec.ToAnsi(key)) != key)
                continue;
            const QString value = ini.ReadString(section, key, kMissing);
            FUZZ_CHECK(value != kMissing);
            values.insert(section.toLower() + QLatin1Char('\n') + key.toLower(), value);
        }
    }
    return values;
}

} // namespace

int FuzzIniFile(const uint8_t *data, size_t size)
{
    static const QString folder = QFileInfo(FuzzScratchFile(QStringLiteral("SYSTEM.CFG"))).path();
    TRunContext context(folder);
    context.Codec = FuzzCodec();
    const QString path = context.ProgramFile(QStringLiteral("SYSTEM.CFG"));
    WriteFuzzFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    // The readers of the programs.
    ReadCompanyName(context);
    ReadFirstProgramBlock(context);
    context.ReadCommSettings();
    for (int n = 1; n <= 4; ++n)
        context.ResolvePortDevice(ComPortName(n));
    context.ApplyPlatformSettings();
    context.Codec.SetCodePage(QStringLiteral("windows-1250"));
    TIniFile ini = context.SettingsFile();
    ReadParaSettings(ini, context.Codec.DecimalSeparator());
    ini.SectionExists(QStringLiteral("Comm"));
    ini.ReadBool(QStringLiteral("Comm"), QStringLiteral("Port"), false);

    // One write keeps everything else.
    TValues expected = ReadAll(ini, context.Codec);
    const QString value = QString::number(size);
    expected.insert(QStringLiteral("comm\nport"), value);
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("Comm"), QStringLiteral("Port"), value);
    FUZZ_CHECK(ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("Port"), -1) == int(size));
    FUZZ_CHECK(ReadAll(ini, context.Codec) == expected);
    ini.EndUpdate();
    FUZZ_CHECK(ReadAll(context.SettingsFile(), context.Codec) == expected);
    return 0;
}
