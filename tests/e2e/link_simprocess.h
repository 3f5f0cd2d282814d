#pragma once
// qv27k-sim --pty as a child process, for runs of the link over a real
// pseudo-terminal (end-to-end tests and benchmarks).

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

class TSimProcess {
public:
    // Starts bin/qv27k-sim --pty with the extra arguments and waits for the
    // device path on its first output line. Device() is empty on failure
    // and Error() says why.
    TSimProcess(const QString &binDir, const QStringList &arguments = {})
    {
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start(binDir + QStringLiteral("/qv27k-sim"), QStringList{QStringLiteral("--pty")} + arguments);
        if (!FProcess.waitForStarted(5000)) {
            FError = FProcess.errorString();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (!FProcess.canReadLine() && clock.elapsed() < 5000)
            FProcess.waitForReadyRead(100);
        if (FProcess.canReadLine())
            FDevice = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        if (FDevice.isEmpty())
            FError = QStringLiteral("no device path from qv27k-sim: ")
                     + QString::fromLocal8Bit(FProcess.readAllStandardError());
    }
    ~TSimProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(3000)) {
                FProcess.kill();
                FProcess.waitForFinished(1000);
            }
        }
    }
    QString Device() const { return FDevice; }
    QString Error() const { return FError; }
    // Types a line on the simulator's input ("sell 3", "close-day") and
    // waits for its answer on stderr; the answer, or empty when none came
    // within the deadline.
    QString Type(const QString &line, int deadlineMs = 5000)
    {
        FProcess.write((line + QLatin1Char('\n')).toLocal8Bit());
        FProcess.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        while (!FProcess.canReadLine() && clock.elapsed() < deadlineMs)
            FProcess.waitForReadyRead(100);
        const QString answer = FProcess.canReadLine() ? QString::fromLocal8Bit(FProcess.readLine()).trimmed() : QString();
        FProcess.setReadChannel(QProcess::StandardOutput);
        return answer;
    }
    // Ends the simulator at once (SIGKILL), as a pulled cable or a crash.
    void Kill()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }

private:
    QProcess FProcess;
    QString FDevice;
    QString FError;
};
