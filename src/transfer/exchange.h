#pragma once
// The register exchange: the frame every command that talks to the register
// runs in. It opens the port with the link settings, shows the progress
// sink, says hello (Connect), checks the register status when the command
// wants it, runs the command's own steps, says goodbye (Disconnect) and
// closes the port. A failed step sends the goodbyes the command's plan asks
// for, shows the step's text with "...Error!" and waits for the user's OK;
// Cancel ends the exchange quietly and quickly (at most one goodbye, of one
// attempt). A serial port that stops working ends the exchange at once,
// without goodbyes; the failure text then says which device failed. Every
// way out closes the port, which writes the link's DEBUG.LOG; a log that
// cannot be written is a warning after the result (through the link's
// prompter when it has one), never the exchange's failure.
//
// How a command uses it (GUI-free; the manager, the command line and tests
// pass their own sink and prompter):
//
//     TExchange x(link, progress, UploadPlan);
//     x.Steps << TExchangeStep{StepTexts.Upload + DownloadItemNames[0], [&](TExchange &e) {
//         e.Progress().SetMargin(blocks);
//         for (int b = 0; b < blocks; ++b) {
//             TLinkBlock request{};
//             ...
//             const std::optional<TLinkBlock> answer = e.Link().ReadBlock(ItemCommand, PLUReadAddress, request);
//             if (!answer)
//                 return false;            // shown as "Upload PLU...Error!"
//             e.Progress().SetProgress(b + 1);
//         }
//         return true;
//     }};
//     x.Steps << TExchangeStep{QString(), [&](TExchange &e) {   // no text of its own
//         if (!e.Status().ReportsCleared)
//             return e.Refuse(StepTexts.ReportNotClear);        // shown alone
//         return true;
//     }};
//     switch (x.Run()) { case erDone: ...; default: ...; }
//
// Each step's Text is shown with "..." before it runs (an empty Text shows
// nothing and keeps the step before it as the current one); a step may show
// sub-steps with e.ShowStep(text). When a step returns false, the current
// step is the failed one. Steps may throw EAppError (file and conversion
// errors): the exchange then says goodbye as for a failed step, closes the
// sink and the port, and lets the error through to the command's handler.
//
// The link is set up by Run (CommName from the link's context, BaudRate,
// the hello's attempts and time-out from SYSTEM.CFG); station 1234. Steps
// read and write with e.Link().ReadBlock and WriteBlock, take the register's
// status from e.Status() and may set the code of the final goodbye with
// e.SetGoodbyeCode (Run resets it to 0).

#include "transfer/ecrstatus.h"
#include "transfer/progresssink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TVornIBusComm;

// Every exchange addresses the register as this station.
constexpr quint32 ExchangeStation = 1234;

// The start of each line that explains a failure beneath it: the command
// line prints them as they are, and the fleet takes a register's result from
// its last line that does not begin with it.
inline const QString ExplanationIndent = QStringLiteral("  ");
// The goodbyes after a status check that failed or was refused.
inline constexpr int StatusCheckGoodbyes = 4;

// What a command's exchange does besides its own steps.
struct TExchangePlan {
    bool CheckStatus = false;    // read the status block after the hello
    int ConnectGoodbyes = 0;     // goodbyes (code 1) after a failed Connect
    int StepGoodbyes = 0;        // goodbyes (code 1) after a failed later step
    bool ProgramMode = false;    // the hello asks for program mode
};

// The plans of the commands that run an exchange.
constexpr TExchangePlan TestPlan{false, 0, 0, false};
constexpr TExchangePlan DownloadPlan{true, 4, 4, false};
constexpr TExchangePlan UploadPlan{true, 4, 4, false};
constexpr TExchangePlan ReportPlan{true, 4, 0, false};
constexpr TExchangePlan MemoryRangePlan{false, 1, 1, false};
constexpr TExchangePlan ProgramPlan{false, 0, 0, true};

class TExchange;

struct TExchangeStep {
    QString Text;                           // shown as "Text..." while it runs
    std::function<bool(TExchange &)> Run;   // true when the step succeeded
};

enum TExchangeResult {
    erDone,           // every step succeeded and the goodbye was acknowledged
    erPortNotOpened,  // the port could not be opened (the link showed its box)
    erFailed,         // a step failed or was refused; the text was shown
    erCancelled,      // the user cancelled; nothing was shown
};

// The hello's settings in section [Comm] of the link's SYSTEM.CFG:
// HelloAttempts (how many hellos before Connect gives up, 21 when not set)
// and HelloTimeout (how long each waits for its answer, in ms, 800 when not
// set). A key that is not there leaves the link's setting as it is.
void ApplyHelloSettings(TVornIBusComm &link);

// An exchange opens the port its link's context names (TRunContext::
// ExchangePortName: "COM" followed by its PortNumber, unless the command line
// named a device) at the context's rate.

class TExchange {
public:
    TExchange(TVornIBusComm &link, TProgressSink &progress, const TExchangePlan &plan);
    ~TExchange();
    TExchange(const TExchange &) = delete;
    TExchange &operator=(const TExchange &) = delete;

    // The command's own steps, run in order between the status check and
    // the goodbye.
    QList<TExchangeStep> Steps;
    // Run before the hello when set (the program download's wake-up bursts);
    // false ends the exchange as a failed step, without goodbyes.
    std::function<bool(TExchange &)> BeforeConnect;
    // Said under the step "Disconnect" instead of the goodbye when set (the
    // program download's program end); false is a failed "Disconnect".
    std::function<bool(TExchange &)> Goodbye;

    // Runs the whole exchange. Throws only what a step threw (after closing
    // the port).
    TExchangeResult Run();

    // --- for the steps ---
    TVornIBusComm &Link() { return FLink; }
    TProgressSink &Progress() { return FProgress; }
    const TExchangePlan &Plan() const { return FPlan; }
    // Shows text with "..." as the running step; a failure from here on is
    // shown as text with "...Error!".
    void ShowStep(const QString &text);
    // The running step's text.
    const QString &CurrentStep() const { return FCurrent; }
    // Ends the step with a refusal: the failure path, with the text shown
    // alone (no "...Error!"). Returns false, for `return e.Refuse(...)`.
    bool Refuse(const QString &text);
    // The code the final goodbye carries (0 unless a step sets it; a
    // failure's goodbyes carry 1 whatever is set).
    void SetGoodbyeCode(quint8 code) { FGoodbyeCode = code; }
    quint8 GoodbyeCode() const { return FGoodbyeCode; }
    // The register's status as this exchange's status check read it (the
    // steps' decimals, stock mode and refusals); a default status when the
    // plan has no status check or it has not run.
    const TEcrStatus &Status() const { return FStatus; }
    // The 256 bytes of that status block; empty before the check (and
    // after a check that failed). Kept after Run.
    const QByteArray &StatusBlock() const { return FStatusBlock; }

    // --- after Run ---
    // The failure text as it was shown ("Connect...Error!", a refusal), also
    // when a cancel kept it from being shown; empty on success.
    const QString &FailureText() const { return FFailure; }
    // Why the port did not open (the serial service's words), for erPortNotOpened.
    const QString &PortError() const { return FPortError; }
    // The port name that was opened (or tried).
    const QString &PortName() const { return FPortName; }
    // The line for a result message: "COM2 (/dev/ttyUSB0), 115200 bit/s".
    QString LineDescription() const;
    // Why the port stopped working during the exchange, naming the device
    // (empty when it worked to the end).
    const QString &LineError() const { return FLineError; }
    // The failure as the sink shows it: FailureText(), and on a line of its
    // own the port's failure when there was one; after a failed Connect also
    // what was tried and what to do (ConnectExplanation()); after a step's
    // block that went unanswered through every retry, that the register
    // stopped answering and after which block of the step.
    QString ShownFailure() const;
    // After a Connect that failed on a working port (not cancelled): a line
    // (each line begins with ExplanationIndent) saying what was tried ("No answer from the register on COM1
    // (/dev/ttyS0): 21 attempts at 9600, 19200, ... bit/s.") and a line with
    // what to do (cable, power, the register's PC mode, Detect port). Empty
    // otherwise.
    QString ConnectExplanation() const;
    // The status-bar line of a command whose exchange ended with result:
    // empty when it was done, else "Test failed: Connect...Error! No answer
    // ..." (the failure on one line, with what was tried) or "Test cancelled".
    QString ResultLine(const QString &command, TExchangeResult result) const;

private:
    TExchangeResult Fail(int goodbyes);
    TExchangeResult Finish(TExchangeResult result);

    TVornIBusComm &FLink;
    TProgressSink &FProgress;
    TExchangePlan FPlan;
    QString FCurrent;
    QString FRefusal;
    QString FFailure;
    QString FPortError;
    QString FPortName;
    QString FLineError;
    bool FCancelled = false;
    quint8 FGoodbyeCode = 0;
    TEcrStatus FStatus;
    QByteArray FStatusBlock;
    // The hello's attempts, the line rates they were made at and whether
    // anything answered, for ConnectExplanation().
    int FHelloAttempts = 0;
    QList<qint32> FHelloRates;
    bool FHelloAnswered = false;
    bool FConnectFailed = false;
    // After a step's block went unanswered: the line saying after which
    // block the register stopped answering.
    QString FStopped;
    // Answers the register gave in the running step; -1 outside the steps.
    int FStepAnswers = -1;
};

// The status check: reads the status block (command 0, address 0) and
// returns its 256 bytes. When the read fails it sends four goodbyes with
// code 1 (one after a cancel, none when the port failed), shows "Check ecr
// status...Error!", waits until the sink is closed and returns nothing; the
// caller then only closes the port.
std::optional<QByteArray> CheckEcrStatus(TVornIBusComm &link, TProgressSink &progress);
