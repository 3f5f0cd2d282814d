// What only the real serial port service does (the shared behaviour is in
// serialservice_contract_test.cpp): input-only XON/XOFF that survives rate
// changes on a pseudo-terminal that refuses the modem lines, "COMn" names,
// and a clear reason when a device is missing.

#include <QtGlobal>

// Pseudo-terminals exist only on Unix-like systems.
#ifdef Q_OS_UNIX
#include "base/runcontext.h"
#include "common/testsupport.h"
#include "link/qtserialservice.h"
#include "ptypair.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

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

TEST(QtSerialService, MissingDeviceFailsWithAReason)
{
    const TRunContext context;
    TQtSerialService port(context);
    EXPECT_FALSE(port.Open("/dev/qv27k-no-such-port", 9600));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.ErrorString().isEmpty());
}

#endif  // Q_OS_UNIX
