// What only the real serial port service does (the shared behaviour is in
// serialservice_contract_test.cpp): input-only XON/XOFF that survives rate
// changes on a pseudo-terminal that refuses the modem lines, "COMn" names,
// a clear reason when a device is missing, and a line that ends on every
// call the port refuses.

#include <QtGlobal>

// Pseudo-terminals exist only on Unix-like systems.
#ifdef Q_OS_UNIX
#include "base/runcontext.h"
#include "common/testsupport.h"
#include "link/qtserialservice.h"
#include "ptypair.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

TEST(QtSerialService, InputXonXoffOnlyAndItSurvivesRateChanges)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const TRunContext context;
    TQtSerialService port(context);
    ASSERT_TRUE(port.Open(pty.Slave(), 9600)) << port.ErrorString().toStdString();
    EXPECT_TRUE(port.InputXonXoff());
    for (qint32 rate : {4800, 115200, 9600}) {
        port.SetBaudRate(rate);
        EXPECT_TRUE(port.InputXonXoff()) << "after a change to " << rate;
    }
    EXPECT_GE(port.DriverOutputQueue(), 0);
}

TEST(QtSerialService, PseudoTerminalDrainsAtOnce)
{
    // 302 bytes at 4800 bit/s would take 629 ms on a wire; a pty holds
    // nothing back, so the notice must not wait for that.
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const TRunContext context;
    TQtSerialService port(context);
    ASSERT_TRUE(port.Open(pty.Slave(), 4800));
    QSignalSpy drained(&port, &TSerialService::OutputDrained);
    // how soon the notice comes: bench_link_waits
    port.Write(QByteArray(302, '\x80'));
    ASSERT_TRUE(drained.wait(2000));
    EXPECT_EQ(pty.Received().size(), 302);
}

TEST(QtSerialService, ComNameResolvesThroughTheOverride)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    TTempProgramDir dir;
    dir.Context.SetComOverride(7, pty.Slave());
    TQtSerialService port(dir.Context);
    EXPECT_TRUE(port.Open("COM7", 19200)) << port.ErrorString().toStdString();
    EXPECT_EQ(port.DeviceName(), pty.Slave());
    port.Close();
    // The override belongs to that context alone.
    TTempProgramDir other;
    TQtSerialService another(other.Context);
    another.Open("COM7", 19200);  // that device may or may not open here
    EXPECT_EQ(another.DeviceName(), "/dev/ttyS6");
    another.Close();
}

// A pseudo-terminal whose far end is gone refuses every call with the
// system's "Input/output error": each call ends the line at once, naming the
// device, and the port is closed.
TEST(QtSerialService, EveryFailedCallOnTheOpenPortEndsTheLine)
{
    struct Case {
        const char *name;
        std::function<void(TQtSerialService &)> call;
        const char *says;    // the start of the reason after "the port DEVICE "
        const char *system;  // the system's reason in brackets at its end
    };
    const QList<Case> cases = {
        {"rate change", [](TQtSerialService &p) { p.SetBaudRate(19200); }, "did not take the rate 19200 bit/s (",
         "Input/output error"},
        {"input clear", [](TQtSerialService &p) { p.ClearInput(); }, "could not drop its received bytes (",
         "Input/output error"},
        // told by the port's error signal, while writing or reading
        {"write", [](TQtSerialService &p) { p.Write(QByteArray(302, '\x80')); }, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPtyPair pty;
        ASSERT_TRUE(pty.Ok());
        const TRunContext context;
        TQtSerialService port(context);
        ASSERT_TRUE(port.Open(pty.Slave(), 9600)) << port.ErrorString().toStdString();
        QSignalSpy failed(&port, &TSerialService::LineFailed);
        pty.CloseMaster();
        c.call(port);
        if (failed.isEmpty()) {
            ASSERT_TRUE(failed.wait(2000));
        }
        ASSERT_EQ(failed.size(), 1);
        const QString reason = failed[0][0].toString();
        EXPECT_TRUE(reason.startsWith(QStringLiteral("the port %1 %2").arg(pty.Slave(), QLatin1String(c.says))))
            << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral("%1)").arg(QLatin1String(c.system)))) << reason.toStdString();
        EXPECT_FALSE(reason.endsWith(QStringLiteral("()"))) << reason.toStdString();
        EXPECT_EQ(port.ErrorString(), reason);
        EXPECT_FALSE(port.IsOpen());
        // Nothing more is tried on the closed port, and nothing more is told.
        port.SetBaudRate(9600);
        port.ClearInput();
        port.Write("x");
        EXPECT_EQ(failed.size(), 1);
    }
}

TEST(QtSerialService, MissingDeviceFailsWithAReason)
{
    const TRunContext context;
    TQtSerialService port(context);
    EXPECT_FALSE(port.Open("/dev/qv27k-no-such-port", 9600));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.ErrorString().isEmpty());
}

#endif  // Q_OS_UNIX
