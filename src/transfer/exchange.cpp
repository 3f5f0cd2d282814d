/*
 * Runs one register exchange and keeps what happened in it for the result texts. Run resets the
 * per-run fields, opens the port, installs the sink's cancel handler and says hello while signal
 * connections record the attempts, the rates and any answer. It then reads and decodes the status
 * block when the plan asks, runs each step while counting the register's answers, and says
 * goodbye. Failures go through Fail, which notes an unanswered step, sends the plan's goodbyes,
 * shows the text and waits; endings go through Finish, which closes the sink and the port.
 * ShownFailure, ConnectExplanation and ResultLine only read the fields the run left.
 */
#include "transfer/exchange.h"

#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "base/tracing.h"
#include "link/prompter.h"
#include "link/serialservice.h"
#include "link/vornibus.h"
#include "transfer/ecrstatus.h"
#include "transfer/steptexts.h"
#include "transfer/transfertexts.h"

#include <QScopeGuard>

namespace {

// Goodbyes with code 1 after a failure, each a full Disconnect. After a
// cancel the user wants out now: one goodbye at most. A port that is gone
// gets none.
void SendGoodbyes(TVornIBusComm &link, int count)
{
    if (link.CancelRequested())
        count = qMin(count, 1);
    // The loop stops as soon as the port reports an error, so a port that fails during the
    // goodbyes gets no further ones; with count 4 and a working line, four Disconnects are sent.
    for (int i = 0; i < count && link.LineError().isEmpty(); ++i)
        link.Disconnect(ExchangeStation, GoodbyeAbandoned);
}

// A failure text, and on a line of its own why the port failed, if it did.
QString WithLineError(const QString &failure, const QString &lineError)
{
    if (lineError.isEmpty())
        return failure;
    // The line error gets a capital first letter and a final period: "port gone" becomes "Port
    // gone." under the failure text.
    return failure + QLatin1Char('\n') + lineError.left(1).toUpper() + lineError.mid(1) + QLatin1Char('.');
}

}  // namespace

void ApplyHelloSettings(TVornIBusComm &link)
{
    // Each key's default is the link's current value, so a key that is absent leaves that setting
    // unchanged.
    const TIniFile settings = link.Context().SettingsFile();
    const QString section = QStringLiteral("Comm");
    link.SetHelloAttempts(settings.ReadInteger(section, QStringLiteral("HelloAttempts"), link.HelloAttempts()));
    link.SetHelloTimeout(settings.ReadInteger(section, QStringLiteral("HelloTimeout"), link.HelloTimeout()));
}

std::optional<QByteArray> CheckEcrStatus(TVornIBusComm &link, TProgressSink &progress)
{
    progress.ShowStatus(RunningText(CheckEcrStatusText()));
    progress.SetMargin(0);
    // The register does not read the request's data.
    const std::optional<TLinkBlock> block = link.ReadBlock(StatusCommand, StatusAddress);
    // The goodbyes go out before the failure is shown, and the sink stays open until the user
    // closes it.
    if (!block) {
        SendGoodbyes(link, StatusCheckGoodbyes);
        progress.ShowStatus(WithLineError(FailedText(CheckEcrStatusText()), link.LineError()), true);
        progress.WaitUntilClosed();
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char *>(block->data()), EcrStatusBlockSize);
}

TExchange::TExchange(TVornIBusComm &link, TProgressSink &progress, const TExchangePlan &plan)
    : FLink(link), FProgress(progress), FPlan(plan)
{
}

// The sink's cancel handler captures this; clearing it keeps the sink from calling into a
// destroyed exchange.
TExchange::~TExchange() { FProgress.SetCancelHandler(nullptr); }

void TExchange::ShowStep(const QString &text)
{
    // Fail builds "...Error!" from FCurrent, so the last text shown is the step that gets blamed.
    FCurrent = text;
    qCDebug(lcExchange) << "step" << text;
    FProgress.ShowStatus(RunningText(text));
}

bool TExchange::Refuse(const QString &text)
{
    FRefusal = text;
    return false;
}

QString TExchange::LineDescription() const
{
    QString text = FPortName;
    const QString device = FLink.SerialService() ? FLink.SerialService()->DeviceName() : QString();
    if (!device.isEmpty() && device != FPortName)
        text += QStringLiteral(" (%1)").arg(device);
    // BaudRateValue turns the link's rate setting into the number of bits per second shown.
    return text + QStringLiteral(", %1 bit/s").arg(BaudRateValue(FLink.BaudRate()));
}

TExchangeResult TExchange::Run()
{
    // Every field that the result texts read is reset, so a second Run carries nothing over from
    // the first; FStepAnswers -1 keeps Fail from adding a "stopped answering" line outside the
    // steps.
    FFailure.clear();
    FRefusal.clear();
    FPortError.clear();
    FLineError.clear();
    FCancelled = false;
    FHelloAttempts = 0;
    FHelloRates.clear();
    FHelloAnswered = false;
    FConnectFailed = false;
    FStopped.clear();
    FStepAnswers = -1;
    FGoodbyeCode = 0;
    FStatus = TEcrStatus();
    FStatusBlock.clear();
    FPortName = FLink.Context().ExchangePortName();
    FLink.SetCommName(FPortName);
    FLink.SetBaudRate(static_cast<TBaudRate>(FLink.Context().LineRateIndex()));
    ApplyHelloSettings(FLink);
    // A port that will not open returns before the sink is shown or the cancel handler installed,
    // so neither needs undoing.
    try {
        FLink.OpenPort();
    } catch (const EPortOpenError &e) {
        FFailure = e.Message();
        FPortError = e.Reason();
        return erPortNotOpened;
    }

    // Fail and Finish map FCancelled to erCancelled; the link's Cancel makes its waiting calls
    // give up.
    FProgress.SetCancelHandler([this] {
        FCancelled = true;
        FLink.Cancel();
    });
    try {
        FProgress.Show();
        // BeforeConnect returning false gets no goodbyes, because no hello has been said yet.
        if (BeforeConnect && !BeforeConnect(*this))
            return Fail(0);
        ShowStep(StepTexts.Connect);
        // The hello may take many attempts: the bar shows which one is out.
        // Each attempt is made at the port's rate of the moment it is sent,
        // which is read at the next attempt and after the last one.
        const auto noteRate = [this] {
            // Each rate is listed once: attempts at 9600, 9600 and 19200 give FHelloRates 9600,
            // 19200.
            if (const TSerialService *port = FLink.SerialService(); port && !FHelloRates.contains(port->BaudRate()))
                FHelloRates.append(port->BaudRate());
        };
        const QMetaObject::Connection attempts =
            QObject::connect(&FLink, &TVornIBusComm::HelloAttempt, [this, noteRate](int attempt, int total) {
                if (attempt > 1)
                    noteRate();
                FHelloAttempts = attempt;
                // The margin is the total number of attempts and the bar shows the current one,
                // for example 3 of 21.
                FProgress.SetMargin(total);
                FProgress.SetProgress(attempt);
            });
        const QMetaObject::Connection answers =
            QObject::connect(&FLink, &TVornIBusComm::AnswerReceived, [this] { FHelloAnswered = true; });
        const bool connected = FLink.Connect(ExchangeStation, FPlan.ProgramMode);
        // Disconnected right after the hello, so that answers to later blocks do not set
        // FHelloAnswered or move the bar.
        QObject::disconnect(attempts);
        QObject::disconnect(answers);
        if (!connected) {
            // Records the rate of the last attempt, which no later HelloAttempt signal would read.
            if (FHelloAttempts > 0)
                noteRate();
            // Makes ConnectExplanation available and keeps Fail from adding a "stopped answering"
            // line.
            FConnectFailed = true;
            return Fail(FPlan.ConnectGoodbyes);
        }
        FProgress.SetMargin(0);

        if (FPlan.CheckStatus) {
            std::optional<QByteArray> block = CheckEcrStatus(FLink, FProgress);
            // CheckEcrStatus has already sent its goodbyes, shown the failure and waited, so only
            // Finish runs here; Fail would do all of that again.
            if (!block) {
                FFailure = FailedText(CheckEcrStatusText());
                FLineError = FLink.LineError();
                return Finish(FCancelled ? erCancelled : erFailed);
            }
            FStatusBlock = std::move(*block);
            DecodeEcrStatus(FStatusBlock, FStatus);
            // A status block no register can send: its prices would not scale.
            if (FStatus.Decimals > MaxPriceDecimals) {
                Refuse(FailedText(CheckEcrStatusText()) + QLatin1Char('\n') + ExplanationIndent
                       + TransferTexts.BadStatusDecimals.arg(FStatus.Decimals).arg(MaxPriceDecimals));
                return Fail(StatusCheckGoodbyes);
            }
        }

        // The blocks each step had answered, for a step whose register stops
        // answering part-way.
        const QMetaObject::Connection answered =
            QObject::connect(&FLink, &TVornIBusComm::AnswerReceived, [this] { ++FStepAnswers; });
        // The guard disconnects the counter on every way out of this block: success, a return
        // through Fail, or an exception.
        const auto stopCounting = qScopeGuard([answered] { QObject::disconnect(answered); });
        for (const TExchangeStep &step : std::as_const(Steps)) {
            if (!step.Text.isEmpty())
                ShowStep(step.Text);
            // Counted per step, so FStopped names the blocks answered in the step that stopped,
            // for example 5 when the sixth block timed out.
            FStepAnswers = 0;
            bool ok = false;
            try {
                // A step whose Run is empty counts as failed.
                ok = step.Run && step.Run(*this);
            } catch (...) {
                // A file or conversion error: the register is left as after
                // a failed step, then the error goes to the command.
                SendGoodbyes(FLink, FPlan.StepGoodbyes);
                // The outer catch then closes the sink and the port before the error reaches the
                // command.
                throw;
            }
            if (!ok)
                return Fail(FPlan.StepGoodbyes);
            // A refusal text set by a step that still returned true is dropped here, so a later
            // failure shows its own "...Error!" text.
            FRefusal.clear();
        }

        // Set back to -1 so that a failed goodbye is not explained as a step that stopped
        // answering.
        FStepAnswers = -1;
        ShowStep(StepTexts.Disconnect);
        // A step that set no code gets the normal goodbye code.
        const quint8 code = FGoodbyeCode > 0 ? FGoodbyeCode : quint8(GoodbyeNormal);
        // A failed final goodbye gets no further goodbyes.
        if (!(Goodbye ? Goodbye(*this) : FLink.Disconnect(ExchangeStation, code)))
            return Fail(0);
        FProgress.Close();
        return Finish(erDone);
    } catch (...) {
        // The same clean-up as Finish, without its log warning, before the step's error is
        // rethrown.
        FProgress.Close();
        FProgress.SetCancelHandler(nullptr);
        FGoodbyeCode = 0;
        FLineError = FLink.LineError();
        FLink.ClosePort();
        throw;
    }
}

QString TExchange::ShownFailure() const
{
    // A step that stopped answering is explained instead of the hello, since Fail records FStopped
    // only when Connect succeeded.
    const QString explanation = FStopped.isEmpty() ? ConnectExplanation() : FStopped;
    const QString shown = WithLineError(FFailure, FLineError);
    return explanation.isEmpty() ? shown : shown + QLatin1Char('\n') + explanation;
}

QString TExchange::ConnectExplanation() const
{
    // Only after a Connect that failed with at least one attempt, on a working port, without a
    // refusal or a cancel.
    if (!FConnectFailed || FCancelled || !FLineError.isEmpty() || !FRefusal.isEmpty() || FHelloAttempts == 0)
        return QString();
    QString port = FPortName;
    const QString device = FLink.SerialService() ? FLink.SerialService()->DeviceName() : QString();
    if (!device.isEmpty() && device != FPortName)
        port += QStringLiteral(" (%1)").arg(device);
    QStringList rates;
    for (qint32 rate : FHelloRates)
        rates << QString::number(rate);
    // A single attempt selects the singular texts; FHelloAnswered picks "answered but refused"
    // over "no answer".
    const bool once = FHelloAttempts == 1;
    const QString &tried = FHelloAnswered ? (once ? TransferTexts.AnsweredButRefusedOnce : TransferTexts.AnsweredButRefused)
                                          : (once ? TransferTexts.NoAnswerOnce : TransferTexts.NoAnswer);
    // The texts take the port (with the device when it differs), the number of attempts and the
    // rates joined by commas, for example "21" and "9600, 19200".
    return ExplanationIndent + tried.arg(port).arg(FHelloAttempts).arg(rates.join(QStringLiteral(", ")))
           + QLatin1Char('\n') + ExplanationIndent + TransferTexts.ConnectHint;
}

QString TExchange::ResultLine(const QString &command, TExchangeResult result) const
{
    // A finished exchange has no line and a cancelled one gets the short cancel text; both
    // failures fall through to build the failure line.
    switch (result) {
    case erDone:
        return QString();
    case erCancelled:
        return TransferTexts.CommandCancelled.arg(command);
    case erPortNotOpened:
    case erFailed:
        break;
    }
    QString failure = FFailure;
    if (!FLineError.isEmpty())
        failure += QLatin1Char(' ') + FLineError;
    // Only the first line of the explanation is kept, trimmed of ExplanationIndent; simplified
    // then folds the whole failure into one line.
    if (const QString explanation = FStopped.isEmpty() ? ConnectExplanation() : FStopped; !explanation.isEmpty())
        failure += QLatin1Char(' ') + explanation.section(QLatin1Char('\n'), 0, 0).trimmed();
    return TransferTexts.CommandFailed.arg(command, failure.simplified());
}

// The FStopped line is written only when a step's block timed out inside the step loop after a
// successful hello, with no refusal, no cancel and a working port.
TExchangeResult TExchange::Fail(int goodbyes)
{
    // Before the goodbyes, which wait for answers of their own: a block of a
    // step that went unanswered through every retry.
    if (!FConnectFailed && FRefusal.isEmpty() && !FCancelled && FLink.LineError().isEmpty()
        && FLink.LastResult() == wrTimedOut && FStepAnswers >= 0)
        FStopped = ExplanationIndent
                   + (FStepAnswers == 0 ? TransferTexts.StoppedAnsweringFirst
                                        : TransferTexts.StoppedAnswering.arg(FStepAnswers));
    SendGoodbyes(FLink, goodbyes);
    // A refusal is shown alone; any other failure is the current step followed by "...Error!".
    FFailure = FRefusal.isEmpty() ? FailedText(FCurrent) : FRefusal;
    FLineError = FLink.LineError();
    FProgress.ShowStatus(ShownFailure(), true);
    FProgress.WaitUntilClosed();
    // A cancel still records the failure text but ends as erCancelled.
    return Finish(FCancelled ? erCancelled : erFailed);
}

TExchangeResult TExchange::Finish(TExchangeResult result)
{
    qCDebug(lcExchange) << "ended:" << result << FFailure << FLineError;
    FProgress.Close();
    FProgress.SetCancelHandler(nullptr);
    FGoodbyeCode = 0;
    // Read before ClosePort so the returned LineError names the device that failed during the
    // exchange.
    FLineError = FLink.LineError();
    FLink.ClosePort();
    // The result has been shown; the log's trouble comes after it.
    if (!FLink.LogError().isEmpty() && FLink.Prompter())
        FLink.Prompter()->Warning(FLink.LogWarning());
    return result;
}
