#include "base/settings.h"

#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/textcodec.h"

#include <utility>

unsigned char EditionCode = 2;
QString CompanyName;
int FirstProgramBlock = 16;
int PortNumber = 2;
int BaudRateIndex = 0;

// The program's own context: the desktop shell and the command line's top
// level read and set it through these.
QString ProgramDir() { return ProgramContext().ProgramDir(); }
void SetProgramDir(const QString &dir) { ProgramContext().SetProgramDir(dir); }
QString ProgramFile(const QString &name) { return ProgramContext().ProgramFile(name); }
TIniFile SettingsFile() { return ProgramContext().SettingsFile(); }

void LoadStartSettings()
{
    const TIniFile ini = SettingsFile();
    CompanyName = ini.ReadString(QStringLiteral("Version"), QStringLiteral("CompanyName"), QString());
    FirstProgramBlock = ini.ReadInteger(QStringLiteral("Address"), QStringLiteral("Update"), 16);
}

namespace {

QList<TSettingWarning> gSettingWarnings;
QList<TSettingWarning> gSettingWarningsGiven;

void WarnSetting(const TSettingWarning &warning)
{
    if (!gSettingWarningsGiven.contains(warning)) {
        gSettingWarningsGiven << warning;
        gSettingWarnings << warning;
    }
}

}  // namespace

QList<TSettingWarning> TakeSettingWarnings() { return std::exchange(gSettingWarnings, {}); }

QString SettingPlace(const TSettingWarning &warning)
{
    return QStringLiteral("SYSTEM.CFG [%1] %2=%3").arg(warning.Section, warning.Key, warning.Value);
}

void ReadCommSettings()
{
    const TIniFile ini = SettingsFile();
    PortNumber = ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("Port"), 2);
    // The rate ordinals are 0..4. A text that is no number reads as the
    // missing key (0); a number outside the list is kept as it stands (the
    // port dialog writes it back unchanged) and the exchanges use the
    // nearest rate. Either way the user is told once.
    const QString rate = ini.ReadString(QStringLiteral("Comm"), QStringLiteral("BaudRate"), QString()).trimmed();
    BaudRateIndex = 0;
    if (!rate.isEmpty() && !ParseProfileInteger(rate, BaudRateIndex))
        BaudRateIndex = 0;
    else if (BaudRateIndex >= 0 && BaudRateIndex < LineRateCount)
        return;
    const int used = qBound(0, BaudRateIndex, LineRateCount - 1);
    WarnSetting({QStringLiteral("Comm"), QStringLiteral("BaudRate"), rate,
                 QStringLiteral("%1 (%2 bit/s)").arg(used).arg(LineRates[used])});
}

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }

QString ResolvePortDevice(const QString &portName) { return ProgramContext().ResolvePortDevice(portName); }
void SetComOverride(int number, const QString &device) { ProgramContext().SetComOverride(number, device); }
bool ApplyComOverride(const QString &mapping) { return ProgramContext().ApplyComOverride(mapping); }
void ClearComOverrides() { ProgramContext().ClearComOverrides(); }

void ApplyPlatformSettings()
{
    const QString codePage = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                       QStringLiteral("CodePage"), QString());
    if (!codePage.trimmed().isEmpty() && !SetCodePage(codePage))
        WarnSetting({QStringLiteral("Platform"), QStringLiteral("CodePage"), codePage.trimmed(), CodePage()});
}

namespace {
const QString kManagerSection = QStringLiteral("Manager");
QString FolderKey(const QString &what) { return what + QStringLiteral("Folder"); }
} // namespace

QString ReadRememberedFolder(const QString &what)
{
    return SettingsFile().ReadString(kManagerSection, FolderKey(what), QString());
}

void WriteRememberedFolder(const QString &what, const QString &folder)
{
    TIniFile ini = SettingsFile();
    if (ini.ReadString(kManagerSection, FolderKey(what), QString()) != folder)
        ini.WriteString(kManagerSection, FolderKey(what), folder);
}

int ReadRememberedSize(const QString &name, int def) { return SettingsFile().ReadInteger(kManagerSection, name, def); }

void WriteRememberedSize(const QString &name, int value)
{
    TIniFile ini = SettingsFile();
    if (ini.ReadInteger(kManagerSection, name, value + 1) != value)
        ini.WriteInteger(kManagerSection, name, value);
}
