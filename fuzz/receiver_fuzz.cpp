// Arbitrary bytes in arbitrary pieces into the frame receiver, and arbitrary
// frames into DecodeFrame. Besides memory errors it checks that:
// - the split into pieces never changes the outcome,
// - a completed frame has its start, end, expected header and bit 7 set on
//   every body byte, and a completed answer is 0x02 or 0x55,
// - decoding then encoding a completed frame gives it back (except the five
//   unused bits of offset 299),
// - any payload survives encoding and decoding with a valid checksum.

#include "link/frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    // Byte 0: expectation (bit 0) and the seed of the piece sizes; bytes
    // 1-3: the expected header; the rest is the line.
    const TExpectation expectation = (data[0] & 1) ? exFrame : exAnswer;
    const TLinkHeader header = {data[1], data[2], data[3]};
    const char *line = reinterpret_cast<const char *>(data + 4);
    const qsizetype length = static_cast<qsizetype>(size - 4);

    TFrameReceiver whole;
    whole.Expect(expectation, header);
    whole.Reset();
    const bool wholeDone = whole.Feed(line, length);
    Check(wholeDone == whole.Complete());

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
    Check(completions == (split.Complete() ? 1 : 0));
    Check(split.Complete() == whole.Complete());
    Check(split.AnswerByte() == whole.AnswerByte());

    if (whole.Complete() && expectation == exAnswer) {
        Check(whole.AnswerByte() == LinkAckByte || whole.AnswerByte() == LinkRefuseByte);
    } else if (whole.Complete()) {
        const TLinkFrame &frame = whole.Frame();
        Check(split.Frame() == frame);
        Check(frame[0] == LinkStartByte && frame[300] == LinkEndByte);
        Check(frame[1] == header[0] && frame[2] == header[1] && frame[3] == header[2]);
        for (int i = 1; i <= 299; ++i)
            Check(frame[i] >= 0x80);
        TLinkPayload payload;
        DecodeFrame(frame, payload);
        TLinkFrame again = EncodeFrame(payload);
        again[299] |= frame[299] & 0x7C;
        Check(again == frame);
    } else {
        Check(whole.AnswerByte() == 0);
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
    Check(DecodeFrame(EncodeFrame(payload), back));
    Check(back == payload);
    return 0;
}
