/*
 * Runs the command line program once per register as child processes, at most FJobs at a time, and
 * keeps one TFleetOutcome per register. Run resets the counters, starts the first batch through
 * StartWaiting and spins a local event loop. ReadLines splits each child's output into lines, and
 * a child's end goes through Finish, which starts the next waiting register; when FRunning reaches
 * zero, AllEnded quits the loop. A deadline or Cancel sets FEndReason, finishes the registers not
 * yet started and terminates the running ones, killing them after CancelGraceMs.
 */
#include "transfer/fleetrunner.h"

#include "transfer/exchange.h"
#include "transfer/transfertexts.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
// How the command line starts its messages.
const QString ChildPrefix = QStringLiteral("qv27k: ");
}  // namespace

struct TFleetRunner::TChild {
    QProcess Process;
    QElapsedTimer Clock;
    // Index 0 holds stdout and 1 holds stderr; each keeps the bytes after the last line end until
    // more arrive.
    QByteArray Pending[2];  // stdout, stderr up to the next line end
    QString LastErrLine;
};

TFleetRunner::TFleetRunner(QList<TFleetRegister> registers, QString program, QStringList options,
                           QStringList command, QObject *parent)
    : QObject(parent), FRegisters(std::move(registers)), FProgram(std::move(program)),
      FOptions(std::move(options)), FCommand(std::move(command)), FJobs(DefaultFleetJobs)
{
    // Outcomes are built in register order, so index i names the same register in FRegisters,
    // FOutcomes and FChildren.
    for (const TFleetRegister &r : std::as_const(FRegisters)) {
        TFleetOutcome o;
        o.Name = r.Name;
        FOutcomes << o;
    }
}

TFleetRunner::~TFleetRunner()
{
    // Nothing outlives the runner: a child still running is killed.
    for (auto &child : FChildren)
        if (child) {
            // The child is disconnected first, so its signals reach no handler of a runner being
            // destroyed.
            child->Process.disconnect(this);
            child->Process.kill();
        }
}

QStringList TFleetRunner::ChildArguments(int i) const
{
    const TFleetRegister &r = FRegisters.at(i);
    QStringList command = FCommand;
    // Every placeholder in any argument becomes the register's name. For Till1 the arguments are
    // --program-dir with its folder, --port with its device and --register Till1, then the options
    // and the command.
    command.replaceInStrings(FleetNamePlaceholder, r.Name);
    // the section's name is the register's name in the report archive
    return QStringList{QStringLiteral("--program-dir"), r.ProgramDir, QStringLiteral("--port"), r.Device,
                       QStringLiteral("--register"), r.Name}
           + FOptions + command;
}

// For example, 0 or a negative count becomes 1, so StartWaiting can always start a register.
void TFleetRunner::SetJobs(int jobs) { FJobs = std::max(1, jobs); }

bool TFleetRunner::AllOk() const
{
    return std::all_of(FOutcomes.cbegin(), FOutcomes.cend(), [](const TFleetOutcome &o) { return o.Ok; });
}

void TFleetRunner::Start(int i)
{
    TFleetOutcome &o = FOutcomes[i];
    const QString dir = FRegisters.at(i).ProgramDir;
    // A folder that cannot be created ends the register before any child exists, so Finish leaves
    // FActive unchanged.
    if (!QDir().mkpath(dir)) {
        Finish(i, TransferTexts.FleetNoFolder.arg(dir));
        return;
    }
    auto &child = FChildren[size_t(i)];
    child = std::make_unique<TChild>();
    QProcess &p = child->Process;
    p.setProgram(FProgram);
    p.setArguments(ChildArguments(i));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    // A child ends with the runner, even when the runner is killed.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    connect(&p, &QProcess::readyReadStandardOutput, this, [this, i] { ReadLines(i, false, false); });
    connect(&p, &QProcess::readyReadStandardError, this, [this, i] { ReadLines(i, true, false); });
    connect(&p, &QProcess::finished, this, [this, i](int code, QProcess::ExitStatus status) {
        TChild &c = *FChildren[size_t(i)];
        // Remaining output is read first, including a last line without a line end, so LastErrLine
        // and File are final.
        ReadLines(i, false, true);
        ReadLines(i, true, true);
        FOutcomes[i].Milliseconds = c.Clock.elapsed();
        // Precedence: exit code 0 means OK. Otherwise a cancel or deadline reason comes first,
        // then a crash, then the last stderr line, and finally the bare exit code.
        if (status == QProcess::NormalExit && code == 0)
            Finish(i, QString());
        else if (!FEndReason.isEmpty())
            Finish(i, FEndReason);
        else if (status != QProcess::NormalExit)
            Finish(i, TransferTexts.FleetCrashed);
        else if (c.LastErrLine.isEmpty())
            Finish(i, TransferTexts.FleetExitStatus.arg(code));
        else  // the message without the program's name in front
            Finish(i, c.LastErrLine.startsWith(ChildPrefix) ? c.LastErrLine.mid(ChildPrefix.size()) : c.LastErrLine);
    });
    connect(&p, &QProcess::errorOccurred, this, [this, i](QProcess::ProcessError error) {
        // Only a failed start is handled here; other errors get their result through the finished
        // handler.
        if (error == QProcess::FailedToStart)
            Finish(i, TransferTexts.FleetCannotStart.arg(FProgram, FChildren[size_t(i)]->Process.errorString()));
    });
    o.Step = QString();
    child->Clock.start();
    ++FActive;
    FPeakRunning = std::max(FPeakRunning, FActive);
    p.start();
}

void TFleetRunner::StartWaiting()
{
    // Start can reach Finish, and through it StartWaiting, from inside this loop. The guard keeps
    // a single loop, and the outer one carries on.
    if (FStarting)  // a register that failed at once, while starting
        return;
    FStarting = true;
    while (FActive < FJobs && FNext < FRegisters.size() && FEndReason.isEmpty())
        Start(FNext++);
    FStarting = false;
}

void TFleetRunner::EndWaiting()
{
    const int from = FNext;
    // FNext is moved past the end first, so registers not yet started can no longer be picked up
    // by a StartWaiting call made from Finish.
    FNext = int(FRegisters.size());
    for (int i = from; i < FRegisters.size(); ++i)
        Finish(i, FEndReason);
}

void TFleetRunner::ReadLines(int i, bool err, bool atEnd)
{
    TChild &c = *FChildren[size_t(i)];
    QByteArray &pending = c.Pending[err ? 1 : 0];
    pending += err ? c.Process.readAllStandardError() : c.Process.readAllStandardOutput();
    for (;;) {
        qsizetype end = pending.indexOf('\n');
        const qsizetype cr = pending.indexOf('\r');
        // A line ends at the earlier of \n and \r. For example, "a\r\nb" yields "a", then an empty
        // line that is skipped, and "b" stays pending until more arrives or the child ends.
        if (cr >= 0 && (end < 0 || cr < end))
            end = cr;
        if (end < 0) {
            if (!atEnd || pending.isEmpty())
                return;
            end = pending.size();
        }
        const QString raw = QString::fromLocal8Bit(pending.left(end));
        const QString line = raw.trimmed();
        pending.remove(0, end + 1);
        // An explanation of the failure above it is not a step of its own.
        if (line.isEmpty() || (err && raw.startsWith(ExplanationIndent)))
            continue;
        TFleetOutcome &o = FOutcomes[i];
        // Stderr lines are progress steps, and the last one is kept as the failure message; the
        // last stdout line is taken as the produced file.
        if (err) {
            c.LastErrLine = line;
            o.Step = line;
            emit StepShown(i, line);
        } else {
            o.File = line;
            o.Output = line;
        }
    }
}

void TFleetRunner::Finish(int i, const QString &failure)
{
    TFleetOutcome &o = FOutcomes[i];
    // Later calls for the same register, such as the finished signal after a cancel, leave the
    // first result in place.
    if (o.Ended)
        return;
    o.Ended = true;
    o.Ok = failure.isEmpty();
    o.Result = o.Ok ? TransferTexts.FleetOk : failure;
    if (!o.Ok)
        o.File.clear();  // nothing the command printed counts as its product
    // Only a register that got a child was counted in FActive, while FRunning counts every
    // register not yet ended.
    if (FChildren[size_t(i)])
        --FActive;
    --FRunning;
    emit RegisterEnded(i);
    if (FRunning == 0)
        emit AllEnded();
    else
        StartWaiting();
}

void TFleetRunner::EndChildren(bool kill)
{
    for (auto &child : FChildren)
        if (child && child->Process.state() != QProcess::NotRunning) {
            if (kill)
                child->Process.kill();
            else
                child->Process.terminate();
        }
}

bool TFleetRunner::Run(int deadlineMs)
{
    FChildren.clear();
    FChildren.resize(size_t(FRegisters.size()));
    FRunning = int(FRegisters.size());
    FActive = 0;
    FPeakRunning = 0;
    FNext = 0;
    FCancelled = false;
    FEndReason.clear();
    QEventLoop loop;
    connect(this, &TFleetRunner::AllEnded, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this, deadlineMs] {
        // The seconds are whole: 90500 ms shows as 90.
        FEndReason = TransferTexts.FleetNoEnd.arg(deadlineMs / 1000);
        EndWaiting();
        EndChildren(false);
        QTimer::singleShot(CancelGraceMs, this, [this] { EndChildren(true); });
    });
    StartWaiting();
    // When every register already ended during StartWaiting, AllEnded was emitted before the loop
    // existed, so waiting in exec is skipped.
    if (FRunning > 0) {
        deadline.start(deadlineMs);
        loop.exec();
    }
    return AllOk();
}

void TFleetRunner::Cancel()
{
    // A second call neither restarts the grace timer nor replaces the reason.
    if (FCancelled)
        return;
    FCancelled = true;
    FEndReason = TransferTexts.FleetCancelled;
    EndWaiting();
    EndChildren(false);
    QTimer::singleShot(CancelGraceMs, this, [this] { EndChildren(true); });
}

QString FleetTimeText(qint64 milliseconds)
{
    // One decimal place: 1234 ms gives "1.2 s".
    return QStringLiteral("%1 s").arg(double(milliseconds) / 1000.0, 0, 'f', 1);
}
