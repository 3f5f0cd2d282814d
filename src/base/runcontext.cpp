/*
 * Decides where the program keeps its files and holds the settings a run shares. The program
 * folder is chosen from the executable's folder, the environment and whether that folder is
 * writable. TRunContext stores that folder with a trailing '/' and opens SYSTEM.CFG from it afresh
 * on each SettingsFile call. Communication and platform settings are read into the context; a
 * value that cannot be used is replaced and recorded once as a warning for the caller to take.
 * Port names "COMn" are mapped to devices through overrides set on the context, the [Platform]
 * settings or a default device.
 */
#include "base/runcontext.h"

#include "base/errors.h"
#include "base/protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

QString ExecutableFolder()
{
    // Without an application object, the current folder is used instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

}  // namespace

QString SharedLanguageFolder(const QString &exeDir)
{
    // For example, "/usr/bin" gives "/usr/share/qv27k/lang".
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/qv27k/lang"));
}

TProgramFolder ChooseProgramFolder(const QString &exeDir, const QProcessEnvironment &env, bool exeDirWritable)
{
#ifdef Q_OS_WIN
    // On Windows the executable's folder is always the program folder, and it is never marked as a
    // user data folder.
    Q_UNUSED(env);
    Q_UNUSED(exeDirWritable);
    return {QDir::cleanPath(exeDir), false};
#else
    // An installed copy is told by the package's shared folder beside it as
    // well: root may write /usr/bin, but the settings and reports do not
    // belong there.
    const bool installed = QFileInfo(QDir::cleanPath(exeDir + QStringLiteral("/../share/qv27k"))).isDir();
    if (exeDirWritable && !installed)
        return {QDir::cleanPath(exeDir), false};
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. For example, with
    // it unset and HOME set to "/h", the folder is "/h/.local/share/qv27k".
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
        QString home = env.value(QStringLiteral("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        dataHome = home + QStringLiteral("/.local/share");
    }
    return {QDir::cleanPath(dataHome + QStringLiteral("/qv27k")), true};
#endif
}

TProgramFolder StartProgramFolder()
{
    const QString exeDir = ExecutableFolder();
    return ChooseProgramFolder(exeDir, QProcessEnvironment::systemEnvironment(), QFileInfo(exeDir).isWritable());
}

void MakeProgramFolder(const QString &dir)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return;
    std::error_code error;
    // The error code keeps this call from throwing. Success is judged by whether the folder exists
    // afterwards, not by the code.
    std::filesystem::create_directories(info.filesystemAbsoluteFilePath(), error);
    if (QFileInfo(dir).isDir())
        return;
    // a file where the folder should be is refused without an error code
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    throw EFileError(QStringLiteral("Cannot create the program folder %1: %2")
                         .arg(QDir::toNativeSeparators(QDir::cleanPath(dir)), QString::fromLocal8Bit(error.message())));
}

TRunContext::TRunContext() : TRunContext(StartProgramFolder()) {}

TRunContext::TRunContext(const TProgramFolder &folder) : TRunContext(folder.Path)
{
    // Set after the delegated constructor, because SetProgramDir clears the flag.
    FUserDataFolder = folder.UserData;
}

TRunContext::TRunContext(const QString &programDir)
{
    SetProgramDir(programDir);
    // Without an application object the shared folder stays empty, so LanguageFileName looks only
    // in the program folder.
    if (QCoreApplication::instance())
        SharedLanguageDir = SharedLanguageFolder(QCoreApplication::applicationDirPath());
}

void TRunContext::SetProgramDir(const QString &dir)
{
    // cleanPath drops a trailing '/' except on the root, so the path ends in exactly one: "data/"
    // under "/w" gives "/w/data/", and "/" stays "/". A folder set here is marked as not a user
    // data folder.
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    FProgramDir = path;
    FUserDataFolder = false;
}

// A new reader on each call, so every read sees the file as it is now.
TIniFile TRunContext::SettingsFile() const { return TIniFile(ProgramFile(QStringLiteral("SYSTEM.CFG")), Codec); }

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }

QString SettingPlace(const TSettingWarning &warning)
{
    return QStringLiteral("SYSTEM.CFG [%1] %2=%3").arg(warning.Section, warning.Key, warning.Value);
}

void TRunContext::WarnSetting(const TSettingWarning &warning)
{
    // FWarningsGiven remembers every warning of the run, so a warning already taken by
    // TakeSettingWarnings is not queued again.
    if (!FWarningsGiven.contains(warning)) {
        FWarningsGiven << warning;
        FWarnings << warning;
    }
}

QList<TSettingWarning> TRunContext::TakeSettingWarnings() { return std::exchange(FWarnings, {}); }

// For example, an index of 9 is used as 4 (115200 bit/s), and -1 as 0.
int TRunContext::LineRateIndex() const { return qBound(0, BaudRateIndex, LineRateCount - 1); }

void TRunContext::ReadCommSettings()
{
    const TIniFile ini = SettingsFile();
    PortNumber = ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("Port"), 2);
    const QString rate = ini.ReadString(QStringLiteral("Comm"), QStringLiteral("BaudRate"), QString()).trimmed();
    // A missing or blank rate gives index 0 with no warning. "fast" does not parse, so the index
    // is 0 and the warning reads "0 (9600 bit/s)". "9" parses but is out of range: it is kept, and
    // the warning names the clamped index 4 (115200 bit/s).
    BaudRateIndex = 0;
    if (!rate.isEmpty() && !ParseProfileInteger(rate, BaudRateIndex))
        BaudRateIndex = 0;
    else if (BaudRateIndex >= 0 && BaudRateIndex < LineRateCount)
        return;
    const int used = LineRateIndex();
    WarnSetting({QStringLiteral("Comm"), QStringLiteral("BaudRate"), rate,
                 QStringLiteral("%1 (%2 bit/s)").arg(used).arg(LineRates[used])});
}

void TRunContext::ApplyPlatformSettings()
{
    const QString codePage = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                       QStringLiteral("CodePage"), QString());
    // A blank code page leaves the codec as it is. A refused one is warned about, naming the code
    // page the codec reports afterwards.
    if (!codePage.trimmed().isEmpty() && !Codec.SetCodePage(codePage))
        WarnSetting({QStringLiteral("Platform"), QStringLiteral("CodePage"), codePage.trimmed(), Codec.CodePage()});
}

QString TRunContext::ExchangePortName() const
{
    return PortOverride.isEmpty() ? ComPortName(PortNumber) : PortOverride;
}

bool TRunContext::ApplyComOverride(const QString &mapping)
{
    const qsizetype eq = mapping.indexOf(QLatin1Char('='));
    bool ok = false;
    // The number must come before an '=' that is not the first character: "3=/dev/ttyUSB0" maps
    // COM3, while "=x" or text without '=' fails.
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
    // Only names of the form COMn, in any case, are mapped; any other name is returned as it is.
    if (!match.hasMatch())
        return portName;
#ifdef Q_OS_WIN
    return portName;
#else
    const int number = match.captured(1).toInt();
    // An override comes before [Platform] COMn, which comes before the default: COM1 with neither
    // gives "/dev/ttyS0".
    if (FComOverrides.contains(number))
        return FComOverrides.value(number);
    const QString mapped = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                     QStringLiteral("COM%1").arg(number), QString());
    if (!mapped.trimmed().isEmpty())
        return mapped.trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

