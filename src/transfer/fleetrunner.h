#pragma once
// Runs one command of the qv27k command line on every register of a fleet,
// a number of them at a time: each register in a child process of its own
// (its own port, link, event loop and program folder), so a register that
// fails or hangs cannot disturb the others. The command line's --fleet and the manager's fleet
// download both run through this class.
//
// A child is started with an argument list, never through a shell:
//     PROGRAM --program-dir DIR --port DEVICE OPTIONS... COMMAND ARGS...
// Its stderr lines are its progress (one line a step, as qv27k prints when
// stderr is not a terminal); its last stderr line is the failure text when
// it fails; its last stdout line is the file it produced (a report's path,
// a backup set).

#include "transfer/fleetfile.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QProcess;

struct TFleetOutcome {
    QString Name;
    bool Ended = false;
    bool Ok = false;
    QString Step;            // the latest progress line
    QString Result;          // "OK", or the failure text
    qint64 Milliseconds = 0; // the child's own run time
    QString File;            // the child's last non-empty stdout line
    QString Output;          // the same, kept also when the child failed
};

class TFleetRunner : public QObject {
    Q_OBJECT
public:
    // program: the qv27k executable; options: global options for every
    // child (e.g. --baud 4); command: the command and its arguments.
    TFleetRunner(QList<TFleetRegister> registers, QString program, QStringList options, QStringList command,
                 QObject *parent = nullptr);
    ~TFleetRunner() override;

    // The arguments register i's child is started with; "{name}" in the
    // command's arguments becomes the register's name, so that a command
    // that writes a file can give each register its own
    // (upload {name}.PLU).
    QStringList ChildArguments(int i) const;

    // At most this many children run at a time (1 or more; DefaultFleetJobs
    // unless set); the other registers wait their turn in file order.
    void SetJobs(int jobs);
    int Jobs() const { return FJobs; }

    // Starts the children, Jobs() at a time (a missing program folder is
    // created first; one that cannot be created fails that register), and
    // returns when all have ended, in a local event loop. A child still
    // running after deadlineMs is ended and fails with "no end within N s",
    // as do the registers still waiting. True when every register succeeded.
    bool Run(int deadlineMs);
    // Ends every running child (as Ctrl+C would: the child says goodbye
    // and closes its port), killing one that has not ended within a few
    // seconds, and starts no waiting one; Run then returns.
    void Cancel();
    bool Cancelled() const { return FCancelled; }

    const QList<TFleetRegister> &Registers() const { return FRegisters; }
    const QList<TFleetOutcome> &Outcomes() const { return FOutcomes; }
    bool AllOk() const;
    // The most children that ran at the same time in the last Run.
    int PeakRunning() const { return FPeakRunning; }

    // How long a cancelled child may take to end before it is killed.
    static constexpr int CancelGraceMs = 5000;

signals:
    // Register i's child printed a progress line.
    void StepShown(int index, const QString &text);
    // Register i's outcome is final.
    void RegisterEnded(int index);
    void AllEnded();

private:
    struct TChild;
    void Start(int i);
    void ReadLines(int i, bool err, bool atEnd);
    void Finish(int i, const QString &failure);
    void EndChildren(bool kill);
    // Starts waiting registers while fewer than FJobs children run.
    void StartWaiting();
    // Ends the registers still waiting with FEndReason.
    void EndWaiting();

    QList<TFleetRegister> FRegisters;
    QString FProgram;
    QStringList FOptions, FCommand;
    QList<TFleetOutcome> FOutcomes;
    std::vector<std::unique_ptr<TChild>> FChildren;
    int FRunning = 0;      // registers not yet ended
    int FActive = 0;       // children started and not yet ended
    int FPeakRunning = 0;
    int FNext = 0;         // the next register to start
    int FJobs;
    bool FStarting = false;
    bool FCancelled = false;
    QString FEndReason;  // why the children are being ended
};

// How many registers' children run at a time unless told otherwise: enough
// for a shop, few enough that a chain's fleet file does not start thousands
// of processes at once.
constexpr int DefaultFleetJobs = 32;

// How long a fleet's command may run: a download of 3000 PLUs at 9600
// bit/s takes well under this.
constexpr int FleetDeadlineMs = 4 * 60 * 60 * 1000;

// The command line's option that makes a child draw its progress bar (as
// lines ending in a carriage return) although its stderr is a pipe.
inline const QString FleetProgressBarOption = QStringLiteral("--progress-bar");

// What the register's name replaces in a command's arguments.
inline const QString FleetNamePlaceholder = QStringLiteral("{name}");

// "12.3 s"
QString FleetTimeText(qint64 milliseconds);
