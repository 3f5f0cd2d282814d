#pragma once
// What a qv27k command works with: the link component, the progress on
// stderr, the prompter that answers from options, and stdout for results.

#include "archive/archivesession.h"
#include "cli/clicommand.h"
#include "cli/consoleprogress.h"
#include "base/runcontext.h"
#include "link/prompter.h"
#include "reports/reportstore.h"

#include <QList>
#include <QTextStream>

#include <memory>

class QSocketNotifier;
class TExchange;
class TVornIBusComm;

// Boxes become lines on stderr; a question is answered as the command set
// it (from its options), and the answer is printed after the question.
class TCliPrompter : public TPrompter {
public:
    void Information(const QString &text) override;
    void Error(const QString &text) override;
    void Warning(const QString &text) override;
    bool Question(const QString &text) override;

    bool Answer = false;       // the answer to every question
    QString AnswerHint;        // printed after a "no", e.g. "(give --apply to store it)"
};

class TCli {
public:
    // bar: draw the progress bar even when stderr is not a terminal (the
    // fleet's children, whose stderr the fleet shows on a terminal).
    explicit TCli(bool bar = false);
    ~TCli();

    // The run's program folder, port, rate, code page and separator, from the
    // options and SYSTEM.CFG.
    TRunContext &Context() { return FContext; }
    // The link component of the exchanges (logging on, like the manager's).
    TVornIBusComm &Link();
    // The reports and catalogues of the program folder; every report fetched
    // into it also goes into the report archive.
    TReportStore &Reports();
    // The report archive of the run (SYSTEM.CFG [Archive], --register).
    TArchiveSession &ArchiveSession() { return FArchiveSession; }
    TConsoleProgress &Progress() { return FProgress; }
    TCliPrompter &Prompter() { return FPrompter; }
    // Results (file paths, JSON) go to stdout.
    QTextStream &Out() { return FOut; }
    // A line on stderr.
    void Message(const QString &text);

    // Runs the exchange and gives the exit status: 0 done; 1 failed (the
    // progress has printed the failed step), cancelled, or port not opened
    // (with the device and the reason).
    int RunExchange(TExchange &exchange);
    // "COM2 (/dev/ttyS1)" on systems where COM names are mapped; the name alone elsewhere.
    QString PortDescription(const QString &portName) const;
    // The message for a port that did not open.
    void PortNotOpened(const QString &portName, const QString &reason);

    // Makes Ctrl+C and SIGTERM cancel the exchange in progress (instead of
    // killing the program with the port open and the register in session):
    // the exchange ends within a second, after one goodbye while the port
    // works, and DEBUG.LOG is written. A second one ends the program at once.
    // Work that runs no event loop (import, export, listings) ends within a
    // second, with status 1; the files it writes are as they were or whole.
    void CatchInterrupt();
    // After the command's own result: a warning on stderr when the link's
    // DEBUG.LOG could not be written (the exit status stays the command's).
    void WarnLogNotSaved();
    bool Interrupted() const { return FInterrupted; }

private:
    TRunContext FContext;
    TArchiveSession FArchiveSession{FContext};
    TConsoleProgress FProgress;
    TCliPrompter FPrompter;
    QTextStream FOut;
    std::unique_ptr<TVornIBusComm> FLink;
    std::unique_ptr<TReportStore> FReports;
    std::unique_ptr<QSocketNotifier> FInterruptNotifier;
    bool FInterrupted = false;
};
