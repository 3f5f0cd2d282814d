// One suite for every serial port service: what the link component relies
// on, checked against the in-process line and the real port on a
// pseudo-terminal alike.

#include "base/runcontext.h"
#include "link/pipeserialservice.h"
#include "link/qtserialservice.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif

namespace {

// A service under test with the far end of its line.
class TLineEnds {
public:
    virtual ~TLineEnds() = default;
    virtual TSerialService &Service() = 0;
    virtual QString PortName() const = 0;
    // What the far end has received so far.
    virtual QByteArray FarReceived() = 0;
    // The far end sends.
    virtual void FarSend(const QByteArray &bytes) = 0;
    // The line goes away under the open port (device removed, far end gone).
    virtual void FarVanish() = 0;
};

class TPipeEnds : public TLineEnds, public TLinePeer {
public:
    TPipeEnds() : FService(this) {}
    TSerialService &Service() override { return FService; }
    QString PortName() const override { return QStringLiteral("COM2"); }
    QByteArray FarReceived() override { return FReceived; }
    void FarSend(const QByteArray &bytes) override { ToHost(bytes); }
    void FarVanish() override { FService.Vanish(); }
    void HostWrote(const QByteArray &bytes, qint32) override { FReceived += bytes; }

private:
    TPipeSerialService FService;
    QByteArray FReceived;
};

#ifdef Q_OS_UNIX
class TPtyEnds : public TLineEnds {
public:
    ~TPtyEnds() override { FService.Close(); }
    TSerialService &Service() override { return FService; }
    QString PortName() const override { return FPty.Slave(); }
    QByteArray FarReceived() override { return FPty.Received(); }
    void FarSend(const QByteArray &bytes) override { ASSERT_TRUE(FPty.Send(bytes)); }
    void FarVanish() override { FPty.CloseMaster(); }

private:
    TPtyPair FPty;
    TRunContext FContext;
    TQtSerialService FService{FContext};
};
#endif

template <typename T>
class SerialServiceContract : public ::testing::Test {
protected:
    T Ends;
};

#ifdef Q_OS_UNIX
using Implementations = ::testing::Types<TPipeEnds, TPtyEnds>;
#else
using Implementations = ::testing::Types<TPipeEnds>;
#endif
TYPED_TEST_SUITE(SerialServiceContract, Implementations);

}  // namespace

TYPED_TEST(SerialServiceContract, WrittenBytesArriveAndDrainOnceThroughTheLoop)
{
    TSerialService &port = this->Ends.Service();
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 9600)) << port.ErrorString().toStdString();
    ASSERT_TRUE(port.IsOpen());
    QSignalSpy drained(&port, &TSerialService::OutputDrained);

    QByteArray bytes;
    for (int i = 0; i < 302; ++i)
        bytes += char(i);
    port.Write(bytes);
    EXPECT_EQ(drained.count(), 0) << "never inside Write";
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained.count() > 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return this->Ends.FarReceived().size() >= bytes.size(); }, 3000));
    EXPECT_EQ(this->Ends.FarReceived(), bytes);
    // Once only: a second write's notice comes after any repeat of the first.
    port.Write(QByteArray(1, '\x02'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained.count() >= 2; }, 3000));
    EXPECT_TRUE(RunQueuedCalls());
    EXPECT_EQ(drained.count(), 2);
}

TYPED_TEST(SerialServiceContract, ReceivedPiecesArriveInOrderWithEveryByteValue)
{
    TSerialService &port = this->Ends.Service();
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 115200));
    QByteArray got;
    QObject::connect(&port, &TSerialService::DataReceived, [&](const QByteArray &piece) { got += piece; });
    QByteArray sent;
    for (int round = 0; round < 4; ++round) {
        QByteArray piece;
        for (int i = 0; i < 256; ++i)
            piece += char((i + round) & 0xFF);
        this->Ends.FarSend(piece);
        sent += piece;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= sent.size(); }, 3000));
    EXPECT_EQ(got.toHex(), sent.toHex());
}

TYPED_TEST(SerialServiceContract, RateChangesWhileOpenAndCloseStopsTheLine)
{
    TSerialService &port = this->Ends.Service();
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 9600));
    EXPECT_EQ(port.BaudRate(), 9600);
    for (qint32 rate : {4800, 19200, 38400, 57600, 115200}) {
        port.SetBaudRate(rate);
        EXPECT_EQ(port.BaudRate(), rate);
    }
    EXPECT_TRUE(port.IsOpen());

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    QSignalSpy drained(&port, &TSerialService::OutputDrained);
    port.Write("after close");
    EXPECT_TRUE(RunQueuedCalls());
    EXPECT_EQ(drained.count(), 0);

    // It opens again after a close, and only what is written then goes out:
    // anything of the write after the close would come before it.
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 19200));
    EXPECT_EQ(port.BaudRate(), 19200);
    port.Write(QByteArray(1, '\x02'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained.count() > 0 && !this->Ends.FarReceived().isEmpty(); }, 3000));
    EXPECT_TRUE(RunQueuedCalls());
    EXPECT_EQ(drained.count(), 1);
    EXPECT_EQ(this->Ends.FarReceived(), QByteArray(1, '\x02'));
}

TYPED_TEST(SerialServiceContract, ClearInputDropsWhatArrivedBeforeIt)
{
    TSerialService &port = this->Ends.Service();
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 9600));
    QByteArray got;
    QObject::connect(&port, &TSerialService::DataReceived, [&](const QByteArray &piece) { got += piece; });
    // A late answer: it reaches the port while nobody reads (no event loop).
    this->Ends.FarSend(QByteArray("\x02\x02\x02", 3));
    QThread::msleep(50);
    port.ClearInput();
    this->Ends.FarSend(QByteArray("\x55", 1));
    // bytes arrive in order: a byte sent after the 55 comes after anything left
    this->Ends.FarSend(QByteArray("\xAA", 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 2; }, 3000));
    EXPECT_TRUE(RunQueuedCalls());
    EXPECT_EQ(got.toHex(), QByteArray("55aa"));
}

TYPED_TEST(SerialServiceContract, AVanishedLineClosesThePortAndNamesTheDevice)
{
    TSerialService &port = this->Ends.Service();
    ASSERT_TRUE(port.Open(this->Ends.PortName(), 9600));
    QSignalSpy failed(&port, &TSerialService::LineFailed);
    this->Ends.FarVanish();
    // A pseudo-terminal tells on the next read or write.
    port.Write(QByteArray(302, '\x80'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 3000));
    const QString reason = failed.first().first().toString();
    EXPECT_THAT(reason, ContainsText(port.DeviceName()));
    EXPECT_THAT(reason, AnyOf(ContainsText(QLatin1String("disconnected")), ContainsText(QLatin1String("failed"))));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.DeviceName(), this->Ends.PortName());
}
