#include "base/settings.h"

#include "base/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

unsigned char EditionCode = 2;
QString CompanyName;
int FirstProgramBlock = 16;
int PortNumber = 2;
int BaudRateIndex = 0;

namespace {
QString gProgramDir;
QMap<int, QString> gComOverrides;
} // namespace

QString ProgramDir()
{
    if (gProgramDir.isEmpty()) {
        const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                            : QDir::currentPath();
        SetProgramDir(appDir);
    }
    return gProgramDir;
}

void SetProgramDir(const QString &dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    gProgramDir = path;
}

QString ProgramFile(const QString &name) { return ProgramDir() + name; }

TIniFile SettingsFile() { return TIniFile(ProgramFile(QStringLiteral("SYSTEM.CFG"))); }

void LoadStartSettings()
{
    const TIniFile ini = SettingsFile();
    CompanyName = ini.ReadString(QStringLiteral("Version"), QStringLiteral("CompanyName"), QString());
    FirstProgramBlock = ini.ReadInteger(QStringLiteral("Address"), QStringLiteral("Update"), 16);
}

void ReadCommSettings()
{
    const TIniFile ini = SettingsFile();
    PortNumber = ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("Port"), 2);
    BaudRateIndex = ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("BaudRate"), 0);
}

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }

QString ResolvePortDevice(const QString &portName)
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
    if (gComOverrides.contains(number))
        return gComOverrides.value(number);
    const QString mapped = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                     QStringLiteral("COM%1").arg(number), QString());
    if (!mapped.trimmed().isEmpty())
        return mapped.trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

void SetComOverride(int number, const QString &device) { gComOverrides.insert(number, device); }
bool ApplyComOverride(const QString &mapping)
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

void ClearComOverrides() { gComOverrides.clear(); }

void ApplyPlatformSettings()
{
    const QString codePage = SettingsFile().ReadString(QStringLiteral("Platform"),
                                                       QStringLiteral("CodePage"), QString());
    if (!codePage.trimmed().isEmpty())
        SetCodePage(codePage);
}
