/*
 * Gives the simulated register a pseudo-terminal. Open creates both ends, sets the slave raw and
 * watches the master for input. ReadReady drains the master and hands each chunk to the attached
 * peer with the rate the host last set on the slave. Attach points the peer's ToHost at Write,
 * which pushes answers into the master and emits WriteFailed for whatever it cannot deliver.
 */
#include "sim/simpty.h"

#include "link/serialservice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

qint32 SimTerminalRate(int fd);  // simptyrate.cpp

TSimPty::TSimPty(QObject *parent) : QObject(parent) {}

TSimPty::~TSimPty()
{
    delete FNotifier;
    if (FSlave >= 0)
        ::close(FSlave);
    if (FMaster >= 0)
        ::close(FMaster);
}

bool TSimPty::Open()
{
    // Builds ErrorString from the failing step and errno's text at the moment of failure, and
    // yields false so each check can return it directly.
    const auto fail = [this](const char *what) {
        FError = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    FMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (FMaster < 0)
        return fail("cannot open a pseudo-terminal");
    if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0)
        return fail("cannot unlock the pseudo-terminal");
    const char *name = ptsname(FMaster);
    if (!name)
        return fail("cannot name the pseudo-terminal");
    FPath = QString::fromLocal8Bit(name);
    FSlave = ::open(name, O_RDWR | O_NOCTTY);
    if (FSlave < 0)
        return fail("cannot open the pseudo-terminal's device");
    // Raw 8-bit line at 9600 bit/s until the host sets it up.
    termios t{};
    tcgetattr(FSlave, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(FSlave, TCSANOW, &t);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSimPty::ReadReady);
    return true;
}

qint32 TSimPty::HostRate() const { return FSlave >= 0 ? SimTerminalRate(FSlave) : 0; }

void TSimPty::Attach(TLinePeer *peer)
{
    FPeer = peer;
    if (FPeer)
        FPeer->ToHost = [this](const QByteArray &bytes) { Write(bytes); };
}

void TSimPty::ReadReady()
{
    char buffer[4096];
    for (;;) {
        // The rate is read again for every chunk, so a rate the host changes between writes
        // reaches the peer with the next bytes.
        const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (FPeer)
            FPeer->HostWrote(QByteArray(buffer, qsizetype(n)), HostRate());
    }
}

void TSimPty::Write(const QByteArray &bytes)
{
    qsizetype done = 0;
    int waits = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The host is not reading: give it a moment, then drop the rest.
        if (n < 0 && errno == EAGAIN && ++waits < 100) {
            ::usleep(1000);
            continue;
        }
        emit WriteFailed(QStringLiteral("%1 of %2 answer bytes could not be written: %3")
                             .arg(bytes.size() - done)
                             .arg(bytes.size())
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
}
