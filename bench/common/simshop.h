#pragma once
// qv27k-sim serving a shop of registers, for the benchmarks of the fleet.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Starts qv27k-sim --pty --count N --fleet FILE OPTIONS... in sim and
// returns the devices it serves (fewer than N when it did not start within
// ten seconds); FILE is written by then.
inline QStringList StartSimShop(QProcess &sim, int count, const QString &fleetFile, const QStringList &options = {})
{
    sim.start(QStringLiteral(QV27K_BIN_DIR) + QStringLiteral("/qv27k-sim"),
              QStringList{QStringLiteral("--pty"), QStringLiteral("--count"), QString::number(count),
                          QStringLiteral("--fleet"), fleetFile}
                  + options);
    QStringList devices;
    QElapsedTimer ready;
    ready.start();
    while (devices.size() < count && ready.elapsed() < 10000 && sim.waitForReadyRead(1000))
        while (sim.canReadLine()) {
            const QString line = QString::fromLocal8Bit(sim.readLine()).trimmed();
            if (line.startsWith(QLatin1String("/dev/")))
                devices << line;
        }
    return devices;
}
