// Arbitrary bytes in arbitrary pieces into the frame receiver, and arbitrary
// frames into DecodeFrame. Besides memory errors it checks that:
// - the split into pieces never changes the outcome,
// - a completed frame has its start, end, expected header and bit 7 set on
//   every body byte, and a completed answer is 0x02 or 0x55,
// - decoding then encoding a completed frame gives it back (except the five
//   unused bits of offset 299),
// - any payload survives encoding and decoding with a valid checksum.

#include "fuzztargets.h"
#include "link/frame.h"

#include <cstring>

int FuzzReceiver(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    // Byte 0: expectation (bit 0) and the seed of the piece sizes; bytes
    // 1-3: the expected header, which is the request's frame bytes 1 to 3
    // and so has bit 7 set like every coded byte; the rest is the line.
    const TExpectation expectation = (data[0] & 1) ? exFrame : exAnswer;
    const TLinkHeader header = {quint8(data[1] | 0x80), quint8(data[2] | 0x80),
                                quint8(data[3] | 0x80)};
    const char *line = reinterpret_cast<const char *>(data + 4);
    const qsizetype length = static_cast<qsizetype>(size - 4);

    TFrameReceiver whole;
    whole.Expect(expectation, header);
    whole.Reset();
    const bool wholeDone = whole.Feed(line, length);
    FUZZ_CHECK(wholeDone == whole.Complete());

    TFrameReceiver split;
    split.Expect(expectation, header);
    split.Reset();
    unsigned seed = data[0] >> 1;
    int completions = 0;
    for (qsizetype at = 0; at < length;) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype piece = 1 + static_cast<qsizetype>((seed >> 16) % 64);
        const qsizetype count = piece < length - at ? piece : length - at;
        completions += split.Feed(line + at, count) ? 1 : 0;
        at += count;
    }
    FUZZ_CHECK(completions == (split.Complete() ? 1 : 0));
    FUZZ_CHECK(split.Complete() == whole.Complete());
    FUZZ_CHECK(split.AnswerByte() == whole.AnswerByte());

    if (whole.Complete() && expectation == exAnswer) {
        FUZZ_CHECK(whole.AnswerByte() == LinkAckByte || whole.AnswerByte() == LinkRefuseByte);
    } else if (whole.Complete()) {
        const TLinkFrame &frame = whole.Frame();
        FUZZ_CHECK(split.Frame() == frame);
        FUZZ_CHECK(frame[0] == LinkStartByte && frame[300] == LinkEndByte);
        FUZZ_CHECK(frame[1] == header[0] && frame[2] == header[1] && frame[3] == header[2]);
        for (int i = 1; i <= 299; ++i)
            FUZZ_CHECK(frame[i] >= 0x80);
        TLinkPayload payload;
        DecodeFrame(frame, payload);
        TLinkFrame again = EncodeFrame(payload);
        again[299] |= frame[299] & 0x7C;
        FUZZ_CHECK(again == frame);
    } else {
        FUZZ_CHECK(whole.AnswerByte() == 0);
    }

    // The raw bytes as a frame and as a payload.
    TLinkFrame frame{};
    std::memcpy(frame.data(), data, size < frame.size() ? size : frame.size());
    TLinkPayload decoded;
    DecodeFrame(frame, decoded);

    TLinkPayload payload{};
    std::memcpy(payload.data(), data, size < payload.size() ? size : payload.size());
    StorePayloadChecksum(payload);
    TLinkPayload back;
    FUZZ_CHECK(DecodeFrame(EncodeFrame(payload), back));
    FUZZ_CHECK(back == payload);
    return 0;
}
