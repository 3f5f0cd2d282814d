// The real serial port service on a pseudo-terminal: it must open although
// a pty refuses the modem lines, keep input-only XON/XOFF across rate
// changes, and pass bytes both ways with the drained notice.

#include "app/settings.h"
#include "link/qtserialservice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The controlling end of a pseudo-terminal; the service opens the other end.
class TPty {
public:
    TPty()
    {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlave = QString::fromLocal8Bit(ptsname(FMaster));
        // Raw, so that the bytes pass unchanged.
        termios tio{};
        if (FMaster >= 0 && tcgetattr(FMaster, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(FMaster, TCSANOW, &tio);
        }
    }
    ~TPty()
    {
        if (FMaster >= 0)
            close(FMaster);
    }
    bool Ok() const { return FMaster >= 0 && !FSlave.isEmpty(); }
    QString Slave() const { return FSlave; }
    QByteArray ReadAvailable(int want, int timeoutMs = 2000)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < want && clock.elapsed() < timeoutMs) {
            char buffer[512];
            const ssize_t n = read(FMaster, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return got;
    }
    void Write(const QByteArray &bytes) { ASSERT_EQ(write(FMaster, bytes.constData(), bytes.size()), bytes.size()); }

private:
    int FMaster = -1;
    QString FSlave;
};

}  // namespace

TEST(QtSerialService, OpensAPtyAndPassesBytesBothWays)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TQtSerialService port;
    QSignalSpy drained(&port, &TSerialService::OutputDrained);
    QSignalSpy received(&port, &TSerialService::DataReceived);

    ASSERT_TRUE(port.Open(pty.Slave(), 9600)) << port.ErrorString().toStdString();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.InputXonXoff());

    port.SetBaudRate(115200);
    EXPECT_EQ(port.BaudRate(), 115200);
    EXPECT_TRUE(port.InputXonXoff()) << "a rate change must keep the flow control";

    QByteArray frame(302, '\x80');
    frame[0] = 0x03;
    frame[300] = 0x04;
    frame[301] = char(0xFF);
    port.Write(frame);
    EXPECT_EQ(drained.count(), 0) << "the notice comes through the event loop";
    EXPECT_EQ(pty.ReadAvailable(302), frame);
    EXPECT_TRUE(drained.count() == 1 || drained.wait(2000));
    EXPECT_EQ(drained.count(), 1);

    // XON/XOFF and nulls from the register are data, not flow control.
    const QByteArray answer = QByteArray::fromHex("0002111355");
    pty.Write(answer);
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < answer.size() && clock.elapsed() < 2000) {
        if (received.isEmpty())
            received.wait(100);
        while (!received.isEmpty())
            got += received.takeFirst().at(0).toByteArray();
    }
    EXPECT_EQ(got.toHex(), answer.toHex());

    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(QtSerialService, ComNameResolvesThroughTheOverride)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    SetComOverride(7, pty.Slave());
    TQtSerialService port;
    EXPECT_TRUE(port.Open("COM7", 19200)) << port.ErrorString().toStdString();
    EXPECT_EQ(port.DeviceName(), pty.Slave());
    ClearComOverrides();
}

TEST(QtSerialService, MissingDeviceFailsWithAReason)
{
    TQtSerialService port;
    EXPECT_FALSE(port.Open("/dev/qv27k-no-such-port", 9600));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.ErrorString().isEmpty());
}
