// The simulated register on an in-process line: frames in the byte stream,
// the listening rate, every fault, line-time emulation and the journal.

#include "common/testsupport.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "sim/simline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray FrameBytes(quint8 cmd, quint16 addr, const QByteArray &data = {})
{
    const TLinkPayload p = MakePayload(cmd, addr, reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()));
    const TLinkFrame f = EncodeFrame(p);
    return QByteArray(reinterpret_cast<const char *>(f.data()), LinkFrameSize);
}

// Hello asking for the session rate of the given ordinal.
QByteArray HelloData(int ordinal) { return FromHex("34 12 00 00 26 12 12 16 20 00") + QByteArray(1, char(ordinal)) + QByteArray(1, 1); }

// The host's end: a pipe port to the simulated register.
struct THost {
    TSimRegister Reg;
    TSimLine Line{Reg};
    TPipeSerialService Port{&Line};
    QByteArray Received;
    QBuffer JournalBuffer;

    THost()
    {
        QObject::connect(&Port, &TSerialService::DataReceived, [this](const QByteArray &piece) { Received += piece; });
        JournalBuffer.open(QIODevice::WriteOnly);
        Line.SetJournal(&JournalBuffer);
        Port.Open(QStringLiteral("COM2"), 9600);
    }

    // Sends a frame (with its 0xFF) at the rate and returns what came back
    // once `expect` bytes are there or the wait is over.
    QByteArray Exchange(quint8 cmd, quint16 addr, const QByteArray &data, qint32 rate, int expect, int waitMs = 500)
    {
        Received.clear();
        Port.SetBaudRate(rate);
        Port.Write(FrameBytes(cmd, addr, data) + QByteArray(1, char(LinkTrailerByte)));
        if (expect == 0)
            EXPECT_TRUE(Settle(waitMs));
        else
            (void)QTest::qWaitFor([&] { return Received.size() >= expect; }, waitMs);
        return Received;
    }

    // Whether the register answers is decided as a request comes in; an
    // answer on its way stays pending until it is sent, and its delivery is
    // a queued event. Once nothing is pending and the queue is flushed,
    // every answer there will be has arrived.
    bool Settle(int waitMs = 2000)
    {
        const bool settled = QTest::qWaitFor([&] { return Line.Pending() == 0; }, waitMs);
        QCoreApplication::sendPostedEvents();
        return settled;
    }

    QByteArray Hello(int ordinal = 0, qint32 rate = 9600) { return Exchange(14, 1, HelloData(ordinal), rate, 1); }
    QString Journal() const { return QString::fromUtf8(JournalBuffer.data()); }
};

TLinkPayload Decode(const QByteArray &frame, bool *valid)
{
    TLinkFrame f{};
    std::copy_n(frame.constData(), LinkFrameSize, reinterpret_cast<char *>(f.data()));
    TLinkPayload p{};
    *valid = DecodeFrame(f, p);
    return p;
}

TEST(TSimLineTest, HelloSwitchesTheRateAndTheStatusFrameRepeatsTheHeader)
{
    THost host;
    // the register listens at 9600: a hello at 19200 is garbage to it
    EXPECT_EQ(host.Exchange(14, 1, HelloData(4), 19200, 0), QByteArray());
    EXPECT_EQ(host.Hello(4, 9600), FromHex("02"));
    // the session runs at 115200 (ordinal 4) from now on
    EXPECT_EQ(host.Exchange(0, 0, {}, 9600, 0), QByteArray());
    const QByteArray answer = host.Exchange(0, 0, {}, 115200, LinkFrameSize);
    ASSERT_EQ(answer.size(), LinkFrameSize);
    EXPECT_EQ(HexBytes(answer.mid(0, 4)), HexBytes(FrameBytes(0, 0).left(4)));
    bool valid = false;
    const TLinkPayload p = Decode(answer, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.data() + 3), 256), host.Reg.StatusBlock());
    EXPECT_EQ(host.Exchange(14, 2, FromHex("34 12 00 00 00"), 115200, 1), FromHex("02"));
    EXPECT_EQ(host.Reg.ListenRate(), 9600);

    const QString journal = host.Journal();
    EXPECT_THAT(journal, ContainsText("host>ECR   19200 bit/s  302 bytes ignored: the register listens at 9600 bit/s"));
    EXPECT_THAT(journal, ContainsText("host>ECR    9600 bit/s  frame cmd 14 addr 1  hello"));
    EXPECT_THAT(journal, ContainsText("ECR>host    9600 bit/s  ack 02  hello from station 1234"));
    EXPECT_THAT(journal, ContainsText("ECR>host  115200 bit/s  frame cmd 0 addr 0  status block"));
}

TEST(TSimLineTest, FrameIsFoundAmongStrayBytesAndInOneBytePieces)
{
    THost host;
    QByteArray answers;
    host.Line.ToHost = [&answers](const QByteArray &b) { answers += b; };
    // noise, a broken frame, then a whole hello fed a byte at a time
    const QByteArray hello = FrameBytes(14, 1, HelloData(0));
    QByteArray stream = FromHex("00 66 ff 55") + hello.left(40) + hello + FromHex("ff");
    for (char c : stream)
        host.Line.HostWrote(QByteArray(1, c), 9600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 500));
    EXPECT_EQ(answers, FromHex("02"));
    EXPECT_EQ(host.Line.Frames(), 1);
    EXPECT_THAT(host.Journal(), ContainsText("9600 bit/s  4 stray bytes ignored\n"));
    EXPECT_THAT(host.Journal(), ContainsText("9600 bit/s  40 stray bytes ignored\n"));
    // the wake-up burst at 4800 is noted as such
    host.Line.HostWrote(QByteArray(64, char(0x66)), 4800);
    EXPECT_THAT(host.Journal(), ContainsText("4800 bit/s  64 bytes ignored: the register listens at 9600 bit/s (wake-up burst)"));
}

TEST(TSimLineTest, RefusalsDropsAndSilence)
{
    struct Case {
        const char *name;
        TSimFaults faults;
        std::vector<QByteArray> hellos;   // answers to successive hellos
    };
    TSimFaults refuse2;
    refuse2.RefuseHellos = 2;
    TSimFaults ignore2;
    ignore2.IgnoreHellos = 2;
    TSimFaults drop1;
    drop1.DropFrames = 1;
    TSimFaults silent;
    silent.Silent = true;
    const Case cases[] = {
        {"refuse 2 hellos", refuse2, {FromHex("55"), FromHex("55"), FromHex("02")}},
        {"ignore 2 hellos", ignore2, {QByteArray(), QByteArray(), FromHex("02")}},
        {"drop 1 frame", drop1, {QByteArray(), FromHex("02"), FromHex("02")}},
        {"silent", silent, {QByteArray(), QByteArray(), QByteArray()}},
    };
    for (const Case &c : cases) {
        THost host;
        host.Line.Faults = c.faults;
        for (std::size_t i = 0; i < c.hellos.size(); ++i)
            EXPECT_EQ(host.Exchange(14, 1, HelloData(0), 9600, c.hellos[i].size()), c.hellos[i]) << c.name << " hello " << i;
    }
}

TEST(TSimLineTest, RefusedWritesThenAccepted)
{
    THost host;
    host.Line.Faults.RefuseWrites = 2;
    host.Hello();
    EXPECT_EQ(host.Exchange(0, 0, {}, 9600, LinkFrameSize).size(), LinkFrameSize);  // reads are not writes
    EXPECT_EQ(host.Exchange(4, 0, {}, 9600, 1), FromHex("55"));
    EXPECT_EQ(host.Exchange(4, 0, {}, 9600, 1), FromHex("55"));
    EXPECT_EQ(host.Exchange(4, 0, {}, 9600, 1), FromHex("02"));
}

TEST(TSimLineTest, CorruptedAnswersAreRejectedByTheHostReceiver)
{
    THost host;
    host.Line.Faults.BadChecksums = 1;
    host.Line.Faults.WrongHeaders = 1;
    host.Line.Faults.NoiseBytes = 16;
    host.Hello();
    const QByteArray request = FrameBytes(0, 0);
    const TLinkHeader header{quint8(request[1]), quint8(request[2]), quint8(request[3])};

    // first read: wrong address and bad checksum; a receiver expecting the
    // request's header never completes on it
    QByteArray first = host.Exchange(0, 0, {}, 9600, 16 + LinkFrameSize);
    ASSERT_EQ(first.size(), 16 + LinkFrameSize);
    EXPECT_EQ(first.left(16).count(char(LinkAckByte)) + first.left(16).count(char(LinkRefuseByte)), 0);
    TFrameReceiver rx;
    rx.Expect(exFrame, header);
    rx.Reset();
    rx.Feed(first.constData(), first.size());
    EXPECT_FALSE(rx.Complete());
    bool valid = true;
    const TLinkPayload wrong = Decode(first.mid(16), &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(wrong[1], 1);   // address 1 instead of 0

    // second read: only the noise is left, and the receiver finds the frame behind it
    const QByteArray second = host.Exchange(0, 0, {}, 9600, 16 + LinkFrameSize);
    rx.Reset();
    rx.Feed(second.constData(), second.size());
    ASSERT_TRUE(rx.Complete());
    TLinkPayload p{};
    EXPECT_TRUE(DecodeFrame(rx.Frame(), p));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.data() + 3), 256), host.Reg.StatusBlock());
}

TEST(TSimLineTest, RequestWithBadChecksumIsIgnored)
{
    THost host;
    QByteArray hello = FrameBytes(14, 1, HelloData(0));
    hello[297] = char(quint8(hello[297]) ^ 0x01);
    host.Port.Write(hello + FromHex("ff"));
    EXPECT_EQ(host.Line.Pending(), 0);
    ASSERT_TRUE(host.Settle());
    EXPECT_EQ(host.Received, QByteArray());
    EXPECT_FALSE(host.Reg.Connected());
    EXPECT_THAT(host.Journal(), ContainsText("no answer: checksum wrong, frame ignored"));
    // the next, intact frame is answered
    EXPECT_EQ(host.Hello(), FromHex("02"));
}

TEST(TSimLineTest, LineTimeDelaysTheAnswerByTheWireTime)
{
    // a given rate, and "auto": the rate of the request (57600 here)
    for (const int lineRate : {115200, -1}) {
        THost host;
        host.Line.Faults.LineRate = lineRate;
        host.Hello(3);
        QElapsedTimer clock;
        clock.start();
        const QByteArray answer = host.Exchange(0, 0, {}, 57600, LinkFrameSize, 2000);
        const qint64 elapsedUs = clock.nsecsElapsed() / 1000;
        ASSERT_EQ(answer.size(), LinkFrameSize);
        // 302 request bytes and 301 answer bytes, 10 bits each
        EXPECT_GE(elapsedUs, (302 + 301) * 10 * 1000000LL / (lineRate > 0 ? lineRate : 57600)) << lineRate;
    }
}

} // namespace
