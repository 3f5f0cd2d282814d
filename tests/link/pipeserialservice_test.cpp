// The in-process line: bytes reach the peer with the host's rate, and the
// drained notice and the peer's answers arrive through the event loop only.

#include "link/pipeserialservice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

// Each write is recorded with the rate the line had at that moment, and is echoed back with "ack:"
// in front once the line has set ToHost.
class TEchoPeer : public TLinePeer {
public:
    void HostWrote(const QByteArray &bytes, qint32 baudRate) override
    {
        Written.append(bytes);
        Rates.append(baudRate);
        if (ToHost)
            ToHost("ack:" + bytes);
    }
    QList<QByteArray> Written;
    QList<qint32> Rates;
};

}  // namespace

TEST(PipeSerialService, WriteReachesPeerAndAnswersArriveQueuedInOrder)
{
    TEchoPeer peer;
    TPipeSerialService line(&peer);
    QStringList events;
    QObject::connect(&line, &TSerialService::OutputDrained, [&] { events << "drained"; });
    QObject::connect(&line, &TSerialService::DataReceived,
                     [&](const QByteArray &piece) { events << QString::fromLatin1(piece); });

    ASSERT_TRUE(line.Open("COM2", 9600));
    EXPECT_TRUE(line.IsOpen());
    line.Write("one");
    line.SetBaudRate(38400);
    EXPECT_EQ(line.BaudRate(), 38400);
    line.Write("two");
    EXPECT_TRUE(events.isEmpty()) << "nothing may be delivered inside Write";
    // The peer receives each write at once, with the rate in force at that call, while the notice
    // and the answer wait in the event queue.
    EXPECT_EQ(peer.Written, (QList<QByteArray>{"one", "two"}));
    EXPECT_EQ(peer.Rates, (QList<qint32>{9600, 38400}));

    QCoreApplication::processEvents();
    // For each write the drained notice comes before its answer, and the two writes keep their
    // order.
    EXPECT_EQ(events, (QStringList{"drained", "ack:one", "drained", "ack:two"}));
}

TEST(PipeSerialService, ClosedLineDropsWritesAndPendingEvents)
{
    TEchoPeer peer;
    TPipeSerialService line(&peer);
    QSignalSpy received(&line, &TSerialService::DataReceived);
    QSignalSpy drained(&line, &TSerialService::OutputDrained);

    line.Write("before open");
    EXPECT_TRUE(peer.Written.isEmpty());

    ASSERT_TRUE(line.Open("COM2", 9600));
    line.Write("x");
    line.Close();
    // Both the drained notice and "ack:x" from the closed session were queued before the reopen,
    // and none of them is delivered.
    ASSERT_TRUE(line.Open("COM2", 9600));  // a new session: the old answer is stale
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(drained.count(), 0);
}

TEST(PipeSerialService, OpenFailureGivesAReason)
{
    // Without a peer the line cannot open, and the error must still give a reason.
    TPipeSerialService unjoined(nullptr);
    EXPECT_FALSE(unjoined.Open("COM1", 9600));
    EXPECT_FALSE(unjoined.ErrorString().isEmpty());

    TEchoPeer peer;
    TPipeSerialService line(&peer);
    // The text given here becomes the next Open's failure and its ErrorString.
    line.SetOpenError("Port busy");
    EXPECT_FALSE(line.Open("COM3", 9600));
    EXPECT_EQ(line.ErrorString(), "Port busy");
    EXPECT_FALSE(line.IsOpen());
}
