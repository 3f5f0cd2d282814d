/*
 * Turns SIGINT, SIGTERM and SIGUSR1 into a Qt signal on the event loop, and passes standard input
 * to a callback one line at a time. The signal handler only writes the signal number as one byte
 * into a socket pair held at file scope. A socket notifier on the other end reads the byte back
 * and emits Received. TSimStdin collects raw reads until it finds a line end, hands each trimmed
 * line to its callback, and calls the closed callback when input ends.
 */
#include "sim/simconsole.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnSignal(int signo)
{
    // The signal number travels as a single byte. write is one of the few calls allowed inside a
    // signal handler, and its result is ignored because the handler could do nothing about a
    // failure.
    const char c = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

bool WatchStdin()
{
    // A regular file or /dev/null reads as end of input at once, which would end the simulator at
    // once. So only a terminal, a pipe or a socket is watched.
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0)
        return false;
    return isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

} // namespace

TSimSignals::TSimSignals(QObject *parent) : QObject(parent) {}

TSimSignals::~TSimSignals() = default;

bool TSimSignals::Install()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls these signals interrupt instead of failing them. SIGPIPE is
    // ignored, so a write to a closed peer returns an error rather than killing the process.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    FNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char c = 0;
        if (::read(gSignalPipe[0], &c, 1) == 1)
            emit Received(int(c));
    });
    return true;
}

TSimStdin::TSimStdin(std::function<bool(const QString &)> typed, std::function<void()> closed, QObject *parent)
    : QObject(parent), FTyped(std::move(typed)), FClosed(std::move(closed))
{
}

TSimStdin::~TSimStdin() = default;

bool TSimStdin::Start()
{
    if (!WatchStdin())
        return false;
    FNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    return true;
}

void TSimStdin::Read()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0)
        FTypedSoFar.append(buffer, qsizetype(n));
    // Each complete line is handed over. At end of input or on a read error (n <= 0), a last
    // unterminated line is handed over too. For example, a buffer holding "sell 3\nsa" hands over
    // "sell 3" and keeps "sa".
    for (qsizetype end; (end = FTypedSoFar.indexOf('\n')) >= 0 || (n <= 0 && !FTypedSoFar.isEmpty());) {
        const QByteArray typed = end >= 0 ? FTypedSoFar.left(end) : FTypedSoFar;
        FTypedSoFar.remove(0, end >= 0 ? end + 1 : FTypedSoFar.size());
        // A false return ("quit") stops reading without calling the closed callback, so the stop
        // is not noted twice.
        if (!FTyped(QString::fromLocal8Bit(typed).trimmed())) {
            FNotifier->setEnabled(false);
            return;
        }
    }
    if (n <= 0) {
        FNotifier->setEnabled(false);
        FClosed();
    }
}
