#pragma once
// qv27k-sim serving a shop of registers, for end-to-end runs of the fleet.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// qv27k-sim --pty --count N --fleet FILE ...: Devices() are its pseudo-
// terminals, FILE is ready when they are printed.
class TShopProcess {
public:
    TShopProcess(int count, const QString &fleetFile, const QStringList &options = {})
    {
        FProcess.start(QStringLiteral(QV27K_BIN_DIR) + QStringLiteral("/qv27k-sim"),
                       QStringList{QStringLiteral("--pty"), QStringLiteral("--count"), QString::number(count),
                                   QStringLiteral("--fleet"), fleetFile}
                           + options);
        if (!FProcess.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (FDevices.size() < count && clock.elapsed() < 10000) {
            if (!FProcess.canReadLine() && !FProcess.waitForReadyRead(1000))
                continue;
            while (FProcess.canReadLine())
                FDevices << QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        }
    }
    ~TShopProcess()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    const QStringList &Devices() const { return FDevices; }

private:
    QProcess FProcess;
    QStringList FDevices;
};

