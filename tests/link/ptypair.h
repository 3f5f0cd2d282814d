#pragma once
// A pseudo-terminal for serial port tests: the service under test opens
// Slave(); the test plays the far end on the master side.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class TPtyPair {
public:
    TPtyPair()
    {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0) {
            FSlave = QString::fromLocal8Bit(ptsname(FMaster));
            termios tio{};  // raw, so that the bytes pass unchanged
            tcgetattr(FMaster, &tio);
            cfmakeraw(&tio);
            tcsetattr(FMaster, TCSANOW, &tio);
        }
    }
    ~TPtyPair() { CloseMaster(); }
    // The far end goes away, as a simulator that is killed.
    void CloseMaster()
    {
        if (FMaster >= 0)
            close(FMaster);
        FMaster = -1;
    }
    TPtyPair(const TPtyPair &) = delete;
    TPtyPair &operator=(const TPtyPair &) = delete;

    bool Ok() const { return FMaster >= 0 && !FSlave.isEmpty(); }
    QString Slave() const { return FSlave; }
    // Everything the far end has received so far.
    QByteArray Received()
    {
        char buffer[1024];
        ssize_t n;
        while ((n = read(FMaster, buffer, sizeof buffer)) > 0)
            FReceived.append(buffer, n);
        return FReceived;
    }
    bool Send(const QByteArray &bytes) { return write(FMaster, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

private:
    int FMaster = -1;
    QString FSlave;
    QByteArray FReceived;
};
