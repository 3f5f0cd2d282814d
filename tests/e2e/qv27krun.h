#pragma once
// bin/qv27k as a child process, for end-to-end runs of the command line.

#include <QProcess>
#include <QString>
#include <QStringList>

struct TQv27kRun {
    int Status = -1;  // exit status; -1 when it crashed or did not end in time
    QString Out, Err;
};

inline TQv27kRun RunQv27k(const QString &binDir, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(binDir + QStringLiteral("/qv27k"), args);
    TQv27kRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}
