#include "cli/cli.h"

#include "base/runcontext.h"
#include "base/settings.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#ifndef Q_OS_WIN
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

void PrintLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

#ifndef Q_OS_WIN
int gInterruptPipe[2] = {-1, -1};
// Wakes the guard below.
int gGuardPipe[2] = {-1, -1};
// Set when an event loop has taken the interrupt in (an exchange, a port
// detection, a fleet): that work ends itself in an orderly way.
std::atomic<bool> gInterruptTaken{false};

// How long the guard gives an event loop to take the interrupt in.
constexpr int InterruptTakeMs = 300;

// Ctrl+C and SIGTERM: the exchange is cancelled through the event loop; a
// second one ends the program at once.
void OnInterrupt(int signo)
{
    std::signal(signo, SIG_DFL);
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gInterruptPipe[1], &c, 1);
    [[maybe_unused]] const ssize_t m = ::write(gGuardPipe[1], &c, 1);
}

// Work without an event loop (an import, an export, a listing) never sees
// the interrupt through the notifier: when no event loop takes it in
// within a moment, the guard ends the program. Every file is written
// through a temporary file renamed over the target, so each is as it was or
// whole.
void GuardInterrupt()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // the handler runs on the main thread
    char c = 0;
    while (::read(gGuardPipe[0], &c, 1) != 1)
        if (errno != EINTR)
            return;
    for (int waited = 0; waited < InterruptTakeMs && !gInterruptTaken; waited += 10)
        ::usleep(10 * 1000);
    if (gInterruptTaken)
        return;
    static const char message[] = "qv27k: cancelled; no file was left half-written.\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(ceFailed);
}
#endif

}  // namespace

void TCliPrompter::Information(const QString &text) { PrintLine(text); }

void TCliPrompter::Error(const QString &text) { PrintLine(QStringLiteral("qv27k: ") + text); }

void TCliPrompter::Warning(const QString &text) { PrintLine(QStringLiteral("qv27k: warning: ") + text); }

bool TCliPrompter::Question(const QString &text)
{
    QString line = text + (Answer ? QStringLiteral(" yes") : QStringLiteral(" no"));
    if (!Answer && !AnswerHint.isEmpty())
        line += QLatin1Char(' ') + AnswerHint;
    PrintLine(line);
    return Answer;
}

TCli::TCli(bool bar)
    : FProgress(stderr, bar || TConsoleProgress::IsTerminal(stderr)), FOut(stdout)
{
}

TCli::~TCli() = default;

TReportStore &TCli::Reports()
{
    if (!FReports) {
        FReports = std::make_unique<TReportStore>(FContext);
        FArchiveSession.Attach(*FReports);
    }
    return *FReports;
}

TVornIBusComm &TCli::Link()
{
    if (!FLink) {
        FLink = std::make_unique<TVornIBusComm>(new TQtSerialService(FContext), FContext);
        FLink->LogEnabled = true;
    }
    return *FLink;
}

void TCli::Message(const QString &text)
{
    FProgress.EndLine();
    FOut.flush();
    PrintLine(text);
}

QString TCli::PortDescription(const QString &portName) const
{
    const QString device = FContext.ResolvePortDevice(portName);
    return device == portName ? portName : QStringLiteral("%1 (%2)").arg(portName, device);
}

void TCli::PortNotOpened(const QString &portName, const QString &reason)
{
    Message(QStringLiteral("qv27k: cannot open %1: %2").arg(PortDescription(portName), reason));
}

int TCli::RunExchange(TExchange &exchange)
{
    const TExchangeResult result = exchange.Run();
    FProgress.EndLine();
    switch (result) {
    case erDone:
        return ceOk;
    case erFailed:
        return ceFailed;  // the progress has printed the failed step (and the port's failure)
    case erCancelled:
        if (!exchange.LineError().isEmpty())
            Message(QStringLiteral("qv27k: ") + exchange.LineError());
        Message(QStringLiteral("qv27k: cancelled; the port is closed."));
        return ceFailed;
    case erPortNotOpened:
        PortNotOpened(exchange.PortName(), exchange.PortError());
        return ceFailed;
    }
    return ceFailed;
}

void TCli::CatchInterrupt()
{
#ifndef Q_OS_WIN
    if (gInterruptPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gInterruptPipe) != 0)
        return;
    if (gGuardPipe[0] < 0) {
        if (::pipe(gGuardPipe) != 0)
            return;
        std::thread(GuardInterrupt).detach();
    }
    FInterruptNotifier = std::make_unique<QSocketNotifier>(gInterruptPipe[0], QSocketNotifier::Read);
    QObject::connect(FInterruptNotifier.get(), &QSocketNotifier::activated, [this] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gInterruptPipe[0], &c, 1);
        gInterruptTaken = true;
        FInterrupted = true;
        FProgress.Cancel();
        if (FLink)
            FLink->Cancel();
    });
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#endif
}

void TCli::WarnLogNotSaved()
{
    if (FLink && !FLink->LogError().isEmpty())
        Message(QStringLiteral("qv27k: warning: ") + FLink->LogWarning());
}
