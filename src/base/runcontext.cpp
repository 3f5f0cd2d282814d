#include "base/runcontext.h"

#include "base/protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <utility>

namespace {

QString StartFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

}  // namespace

TRunContext::TRunContext() : TRunContext(StartFolder()) {}

TRunContext::TRunContext(const QString &programDir)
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

TIniFile TRunContext::SettingsFile() const { return TIniFile(ProgramFile(QStringLiteral("SYSTEM.CFG")), Codec); }

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }

QString SettingPlace(const TSettingWarning &warning)
{
    return QStringLiteral("SYSTEM.CFG [%1] %2=%3").arg(warning.Section, warning.Key, warning.Value);
}

void TRunContext::WarnSetting(const TSettingWarning &warning)
{
    if (!FWarningsGiven.contains(warning)) {
        FWarningsGiven << warning;
        FWarnings << warning;
    }
}

QList<TSettingWarning> TRunContext::TakeSettingWarnings() { return std::exchange(FWarnings, {}); }

int TRunContext::LineRateIndex() const { return qBound(0, BaudRateIndex, LineRateCount - 1); }

void TRunContext::ReadCommSettings()
{
    const TIniFile ini = SettingsFile();
    PortNumber = ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("Port"), 2);
    const QString rate = ini.ReadString(QStringLiteral("Comm"), QStringLiteral("BaudRate"), QString()).trimmed();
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

