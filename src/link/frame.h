#pragma once
// The register link's frame: a 261-byte payload (command, address, 256 data
// bytes, checksum) carried in 301 line bytes with a 7-bit coding, and the
// receiver that reassembles an answer from the pieces the serial port
// delivers.

#include "base/protocol.h"

#include <QtGlobal>

#include <array>
#include <cstddef>

using TLinkPayload = std::array<quint8, LinkPayloadSize>;
using TLinkFrame = std::array<quint8, LinkFrameSize>;
using TLinkHeader = std::array<quint8, 3>;  // frame offsets 1 to 3

// Sum of payload bytes 0 to 258, modulo 65536.
quint16 PayloadChecksum(const TLinkPayload &payload);
// Stores PayloadChecksum at offsets 259 (low) and 260 (high).
void StorePayloadChecksum(TLinkPayload &payload);
// A zero-filled payload with command, address and (up to 256) data bytes and
// its checksum stored.
TLinkPayload MakePayload(quint8 command, quint16 address, const quint8 *data = nullptr,
                         std::size_t count = 0);

// The frame for a payload whose checksum is already stored (without the 0xFF
// the sender appends).
TLinkFrame EncodeFrame(const TLinkPayload &payload);
// The payload a frame carries; returns whether its stored checksum equals the
// sum of the decoded bytes 0 to 258. Start, end and bit 7 of the body bytes
// are not checked (the receiver has done that).
bool DecodeFrame(const TLinkFrame &frame, TLinkPayload &payload);

// What the pending exchange waits for.
enum TExpectation { exAnswer, exFrame };

// Reassembles one answer (a single 0x02/0x55 byte or a whole frame) from
// received pieces. Constant time per byte, no allocation.
class TFrameReceiver {
public:
    // Back to idle: position 0, no answer byte, not complete.
    void Reset();
    // What the next answer is; header holds the request's frame bytes 1 to 3
    // (used only when a frame is expected).
    void Expect(TExpectation expectation, const TLinkHeader &header = {});
    // Consumes one piece of received input. Returns true when this piece
    // completed the answer (the caller logs it then).
    bool Feed(const char *bytes, qsizetype count);

    TExpectation Expectation() const { return FExpectation; }
    bool Complete() const { return FComplete; }
    quint8 AnswerByte() const { return FAnswerByte; }
    int Position() const { return FPosition; }
    const TLinkFrame &Frame() const { return FFrame; }

private:
    TExpectation FExpectation = exAnswer;
    TLinkHeader FHeader{};
    int FPosition = 0;
    TLinkFrame FFrame{};
    quint8 FAnswerByte = 0;
    bool FComplete = false;
};
