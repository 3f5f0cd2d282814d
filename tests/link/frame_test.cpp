// Frame coding and the receiver, checked against worked examples computed by
// hand from the line coding.

#include "common/testsupport.h"
#include "link/frame.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The frame's LinkFrameSize bytes are viewed as chars, so they can be compared with QByteArray and
// hex strings.
QByteArray Bytes(const TLinkFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), LinkFrameSize);
}

// Command 14, address 16, data 90 01 10 and zeros: the identification read.
TLinkPayload ExamplePayload()
{
    const quint8 data[] = {0x90, 0x01, 0x10};
    return MakePayload(14, 16, data, sizeof data);
}

// The header is frame offsets 1 to 3, the first three encoded body bytes.
TLinkHeader HeaderOf(const TLinkFrame &frame) { return {frame[1], frame[2], frame[3]}; }

}  // namespace

// Checksum 0 means every coded byte is 0x80, which is bit 7 alone with no data bits, so the frame
// is 0x03, then 299 bytes of 0x80, then 0x04: 301 bytes in all.
TEST(LinkFrame, AllZeroPayloadIsStartThen299Times0x80ThenEnd)
{
    const TLinkPayload payload{};
    EXPECT_EQ(PayloadChecksum(payload), 0);
    const TLinkFrame frame = EncodeFrame(payload);
    QByteArray expected(1, '\x03');
    expected += QByteArray(299, '\x80');
    expected += '\x04';
    EXPECT_EQ(HexBytes(Bytes(frame)), HexBytes(expected));
}

TEST(LinkFrame, WorkedExampleCommand14Address16)
{
    const TLinkPayload payload = ExamplePayload();
    // The checksum is the sum of the payload bytes, here 14 + 16 + 0x90 + 0x01 + 0x10 = 191 =
    // 0x00BF, stored low byte first at offsets 259 and 260.
    EXPECT_EQ(PayloadChecksum(payload), 0x00BF);
    EXPECT_EQ(payload[259], 0xBF);
    EXPECT_EQ(payload[260], 0x00);

    const QByteArray frame = Bytes(EncodeFrame(payload));
    // Each group of seven payload bytes is sent as their low seven bits plus 0x80, followed by one
    // byte of 0x80 plus their bit 7s, with bit i for byte i of the group. Byte 3, which is 0x90,
    // is sent as 0x90 with its bit 7 moved into bit 3 of the group's last byte, 0x88.
    EXPECT_EQ(HexBytes(frame.left(9)), HexBytes(FromHex("03 8E 90 80 90 81 90 80 88")));
    // Offsets 1 to 296 form 37 groups that carry payload bytes 0 to 258; from offset 9 on, those
    // bytes are zero.
    EXPECT_EQ(frame.mid(9, 288), QByteArray(288, '\x80'));
    // Offset 297 holds the low seven bits of 0xBF plus 0x80, which is 0xBF again; offset 298 holds
    // 0x00 as 0x80; and offset 299 is 0x81 because bit 7 of the low checksum byte is set.
    EXPECT_EQ(HexBytes(frame.mid(297)), HexBytes(FromHex("BF 80 81 04")));
}

TEST(LinkFrame, ChecksumHighBitsTravelInOffset299)
{
    TLinkPayload payload{};
    // 0x8080 = 257 * 0x80: a byte 0x80 at 257 positions (including the command
    // byte, whose bit 7 goes to offset 8).
    for (int i = 0; i < 257; ++i)
        payload[i] = 0x80;
    ASSERT_EQ(PayloadChecksum(payload), 0x8080);
    StorePayloadChecksum(payload);
    const QByteArray frame = Bytes(EncodeFrame(payload));
    // Both checksum bytes are 0x80, so their low seven bits make 0x80 at offsets 297 and 298, and
    // their two bit 7s set bits 0 and 1 of offset 299, giving 0x83.
    EXPECT_EQ(HexBytes(frame.mid(297, 3)), HexBytes(FromHex("80 80 83")));
    // Group 0 carries payload bytes 0..6: all 0x80, so the bits byte is 0xFF.
    EXPECT_EQ(HexBytes(frame.mid(1, 8)), HexBytes(FromHex("80 80 80 80 80 80 80 FF")));
}

TEST(LinkFrame, EveryBodyByteHasBit7AndRoundTripsWithValidChecksum)
{
    // The fixed seed gives the same 200 payloads on every run, so a failure repeats.
    QRandomGenerator rng(27);
    for (int n = 0; n < 200; ++n) {
        TLinkPayload payload;
        for (auto &b : payload)
            b = static_cast<quint8>(rng.bounded(256));
        // The random bytes at the checksum position are overwritten with the real sum, so
        // DecodeFrame accepts the frame and returns the payload unchanged.
        StorePayloadChecksum(payload);
        const TLinkFrame frame = EncodeFrame(payload);
        ASSERT_EQ(frame[0], 0x03);
        ASSERT_EQ(frame[300], 0x04);
        // Only the start byte 0x03 and the end byte 0x04 have bit 7 clear, which lets the receiver
        // tell them apart from body bytes.
        for (int i = 1; i <= 299; ++i)
            ASSERT_GE(frame[i], 0x80) << "offset " << i;
        TLinkPayload back{};
        EXPECT_TRUE(DecodeFrame(frame, back));
        EXPECT_EQ(back, payload);
    }
}

TEST(LinkFrame, AlteredChecksumBytesDecodeInvalid)
{
    const TLinkFrame good = EncodeFrame(ExamplePayload());
    for (int offset : {297, 298, 299}) {
        TLinkFrame frame = good;
        // Flipping bit 0 at any checksum offset changes the decoded checksum, yet DecodeFrame
        // still fills the payload from the intact body.
        frame[offset] ^= 0x01;
        TLinkPayload payload{};
        EXPECT_FALSE(DecodeFrame(frame, payload)) << "offset " << offset;
        // The body itself is intact.
        EXPECT_EQ(payload[0], 14);
        EXPECT_EQ(payload[3], 0x90);
    }
    // A changed data bit without a matching checksum is caught as well.
    TLinkFrame frame = good;
    // Offset 20 is the fourth byte of the third group, payload byte 17, so its value rises from 0
    // to 1 while the stored sum stays 0xBF.
    frame[20] ^= 0x01;
    TLinkPayload payload{};
    EXPECT_FALSE(DecodeFrame(frame, payload));
}

// --- receiver ---------------------------------------------------------------

class LinkReceiver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expect takes the header of the frame to wait for, and Reset starts an empty assembly;
        // each test resets again before reusing the receiver.
        Frame = EncodeFrame(ExamplePayload());
        Receiver.Expect(exFrame, HeaderOf(Frame));
        Receiver.Reset();
    }
    bool Feed(const QByteArray &piece) { return Receiver.Feed(piece.constData(), piece.size()); }

    TLinkFrame Frame{};
    TFrameReceiver Receiver;
};

TEST_F(LinkReceiver, FrameInEveryPieceSizeIsAssembledTheSame)
{
    // The trailing 0xFF comes after completion and must be ignored, so there is exactly one
    // completion and Position ends at 0.
    const QByteArray line = Bytes(Frame) + '\xFF';
    // Piece sizes from 1 to 302 bytes cover every way of cutting the line into equal pieces, up to
    // the whole line in one call.
    for (int size = 1; size <= line.size(); ++size) {
        Receiver.Reset();
        int completions = 0;
        for (int at = 0; at < line.size(); at += size)
            completions += Feed(line.mid(at, size)) ? 1 : 0;
        ASSERT_TRUE(Receiver.Complete()) << "piece size " << size;
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(Receiver.Frame(), Frame) << "piece size " << size;
        EXPECT_EQ(Receiver.Position(), 0);
    }
}

TEST_F(LinkReceiver, FrameInTwoPiecesAtEverySplitPoint)
{
    const QByteArray line = Bytes(Frame);
    // A split at 0 or at 301 gives an empty piece, which Feed must take without harm.
    for (int split = 0; split <= line.size(); ++split) {
        Receiver.Reset();
        Feed(line.left(split));
        Feed(line.mid(split));
        ASSERT_TRUE(Receiver.Complete()) << "split " << split;
        EXPECT_EQ(Receiver.Frame(), Frame);
    }
}

TEST_F(LinkReceiver, NoiseBeforeTheFrameIsIgnored)
{
    // The noise holds no 0x03, so there is no start byte to begin a frame, and all of it is
    // dropped.
    EXPECT_FALSE(Feed(FromHex("00 FF 80 8E 90 02 55 04 11 13")));
    EXPECT_TRUE(Feed(Bytes(Frame)));
    EXPECT_EQ(Receiver.Frame(), Frame);
}

TEST_F(LinkReceiver, StartByteInsideTheBodyStartsANewFrame)
{
    const QByteArray line = Bytes(Frame);
    // A frame broken off after 150 bytes by a 0x03, then the whole frame from
    // its second byte: the 0x03 must count as the new start byte.
    EXPECT_FALSE(Feed(line.left(150)));
    EXPECT_TRUE(Feed(line));
    EXPECT_EQ(Receiver.Frame(), Frame);

    Receiver.Reset();
    EXPECT_TRUE(Feed(line.left(150) + line));  // the second 0x03 is the new start
    EXPECT_EQ(Receiver.Frame(), Frame);
}

TEST_F(LinkReceiver, StrayByteWithBit7ClearAbandonsTheFrame)
{
    const QByteArray line = Bytes(Frame);
    // Each of these bytes, the end byte 0x04 among them, breaks the body; the bytes after it hold
    // no start byte, so nothing completes.
    for (char stray : {'\x02', '\x55', '\x04', '\x00'}) {
        Receiver.Reset();
        Feed(line.left(100) + stray + line.mid(100));
        EXPECT_FALSE(Receiver.Complete()) << int(stray);
    }
}

TEST_F(LinkReceiver, FrameWithAnotherHeaderIsNeverCompleted)
{
    const quint8 data[] = {0x90, 0x01, 0x10};
    for (const TLinkPayload &other :
         {MakePayload(14, 17, data, 3), MakePayload(0, 16, data, 3), MakePayload(14, 16 + 256, data, 3)}) {
        Receiver.Reset();
        Feed(Bytes(EncodeFrame(other)));
        EXPECT_FALSE(Receiver.Complete());
    }
    // Bit 7 of the command travels in offset 8 and is not compared: 0x8E
    // answers a request for 0x0E.
    const TLinkPayload highCommand = MakePayload(0x8E, 16, data, 3);
    Receiver.Reset();
    EXPECT_TRUE(Feed(Bytes(EncodeFrame(highCommand))));
}

TEST_F(LinkReceiver, AfterCompletionInputIsIgnoredUntilReset)
{
    // Once the frame is complete, the 0xFF, the 0x03 and the zeros after it are ignored; a 0x03
    // does not start a new frame.
    EXPECT_TRUE(Feed(Bytes(Frame) + FromHex("FF 03 00 00")));
    const TLinkFrame kept = Receiver.Frame();
    EXPECT_FALSE(Feed(FromHex("03 81 82 83")));
    EXPECT_EQ(Receiver.Frame(), kept);
    EXPECT_EQ(Receiver.Position(), 0);
    Receiver.Reset();
    EXPECT_FALSE(Receiver.Complete());
    // Reset clears both the completion and the answer byte.
    EXPECT_EQ(Receiver.AnswerByte(), 0);
}

TEST(LinkReceiverAnswer, FirstAckOrRefusalAmongOtherBytesIsTheAnswer)
{
    struct Case {
        const char *piece;
        bool complete;
        quint8 answer;
    };
    // When an answer is expected, only 0x02 or 0x55 completes; other bytes, even a 0x03 and a
    // frame body, are skipped, and the first of the two to arrive wins.
    const Case cases[] = {
        {"00 FF 55 02", true, 0x55},
        {"02", true, 0x02},
        {"03 8E 04 FF 80", false, 0},
        {"11 13 02 55", true, 0x02},
    };
    for (const Case &c : cases) {
        TFrameReceiver receiver;
        receiver.Expect(exAnswer);
        receiver.Reset();
        const QByteArray piece = FromHex(c.piece);
        EXPECT_EQ(receiver.Feed(piece.constData(), piece.size()), c.complete) << c.piece;
        EXPECT_EQ(receiver.Complete(), c.complete) << c.piece;
        EXPECT_EQ(receiver.AnswerByte(), c.answer) << c.piece;
    }
    // The answer stays once taken.
    TFrameReceiver receiver;
    receiver.Expect(exAnswer);
    receiver.Reset();
    receiver.Feed("\x55", 1);
    receiver.Feed("\x02", 1);
    // A later 0x02 does not replace 0x55 even without a Reset in between.
    EXPECT_EQ(receiver.AnswerByte(), 0x55);
}
