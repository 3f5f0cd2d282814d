/*
 * Packs a command, address and data into a checksummed payload, spreads it over a frame whose body
 * bytes carry seven bits each with the top bits gathered per group, and reverses that on receipt.
 * TFrameReceiver is the receiving side: after Expect names what the exchange waits for, Feed takes
 * received pieces until one answer byte or a whole frame with the request's header has come.
 * Complete then holds until Reset, and DecodeFrame turns Frame() back into a payload.
 */
#include "link/frame.h"

#include <algorithm>

quint16 PayloadChecksum(const TLinkPayload &payload)
{
    // A 32-bit accumulator cannot overflow over these bytes; only its low 16 bits are kept, so the
    // sum is modulo 65536.
    quint32 sum = 0;
    for (int i = 0; i < LinkSummedSize; ++i)
        sum += payload[i];
    return static_cast<quint16>(sum & 0xFFFF);
}

void StorePayloadChecksum(TLinkPayload &payload)
{
    const quint16 sum = PayloadChecksum(payload);
    payload[PayloadChecksumLow] = static_cast<quint8>(sum & 0xFF);
    payload[PayloadChecksumHigh] = static_cast<quint8>(sum >> 8);
}

TLinkPayload MakePayload(quint8 command, quint16 address, const quint8 *data, std::size_t count)
{
    TLinkPayload payload{};
    payload[PayloadCommand] = command;
    payload[PayloadAddress] = static_cast<quint8>(address & 0xFF);
    payload[PayloadAddress + 1] = static_cast<quint8>(address >> 8);
    // Null data leaves the data area zero; bytes beyond LinkDataSize are cut off, and fewer bytes
    // leave the rest zero.
    if (data)
        std::copy_n(data, std::min<std::size_t>(count, LinkDataSize), payload.begin() + PayloadData);
    StorePayloadChecksum(payload);
    return payload;
}

TLinkFrame EncodeFrame(const TLinkPayload &payload)
{
    TLinkFrame frame{};
    frame[0] = LinkStartByte;
    frame[FrameEnd] = LinkEndByte;
    for (int i = 0; i < LinkSummedSize; ++i) {
        // Each group holds FrameGroupData low-bit bytes and then one byte of their top bits.
        // Payload byte FrameGroupData + 2 has q 1 and r 2, lands at FrameGroupSize + 3, and its
        // top bit becomes bit 2 of byte 2 * FrameGroupSize.
        const int q = i / FrameGroupData, r = i % FrameGroupData;
        frame[FrameGroupSize * q + 1 + r] = payload[i] & LinkCodedMask;
        if (payload[i] & LinkCodedBit)
            frame[FrameGroupSize * q + FrameGroupSize] |= static_cast<quint8>(1u << r);
    }
    // The checksum bytes sit outside the groups; their top bits go to bits 0 and 1 of
    // FrameChecksumBits.
    frame[FrameChecksumLow] = payload[PayloadChecksumLow] & LinkCodedMask;
    frame[FrameChecksumHigh] = payload[PayloadChecksumHigh] & LinkCodedMask;
    if (payload[PayloadChecksumLow] & LinkCodedBit)
        frame[FrameChecksumBits] |= 0x01;
    if (payload[PayloadChecksumHigh] & LinkCodedBit)
        frame[FrameChecksumBits] |= 0x02;
    // Every body byte, the flag bytes included, gets the coded bit, because the receiver accepts a
    // body byte only when it is at least LinkCodedBit.
    for (int i = 1; i <= FrameChecksumBits; ++i)
        frame[i] |= LinkCodedBit;
    return frame;
}

bool DecodeFrame(const TLinkFrame &frame, TLinkPayload &payload)
{
    for (int j = 0; j < LinkSummedSize; ++j) {
        const int q = j / FrameGroupData, r = j % FrameGroupData;
        quint8 b = frame[FrameGroupSize * q + 1 + r] & LinkCodedMask;
        if (frame[FrameGroupSize * q + FrameGroupSize] & (1u << r))
            b |= LinkCodedBit;
        payload[j] = b;
    }
    payload[PayloadChecksumLow] = static_cast<quint8>((frame[FrameChecksumLow] & LinkCodedMask)
                                                      | ((frame[FrameChecksumBits] & 0x01) ? LinkCodedBit : 0));
    payload[PayloadChecksumHigh] = static_cast<quint8>((frame[FrameChecksumHigh] & LinkCodedMask)
                                                       | ((frame[FrameChecksumBits] & 0x02) ? LinkCodedBit : 0));
    const quint16 sum = PayloadChecksum(payload);
    // On a mismatch the decoded bytes are still left in payload.
    return payload[PayloadChecksumLow] == (sum & 0xFF) && payload[PayloadChecksumHigh] == (sum >> 8);
}

void TFrameReceiver::Reset()
{
    FPosition = 0;
    FAnswerByte = 0;
    FComplete = false;
}

void TFrameReceiver::Expect(TExpectation expectation, const TLinkHeader &header)
{
    FExpectation = expectation;
    FHeader = header;
}

bool TFrameReceiver::Feed(const char *bytes, qsizetype count)
{
    // A completed answer holds until Reset, and later pieces are ignored.
    if (FComplete || !bytes)
        return false;
    if (FExpectation == exAnswer) {
        // Other bytes are skipped; the first acknowledge or refuse byte ends the answer.
        for (qsizetype i = 0; i < count; ++i) {
            const quint8 c = static_cast<quint8>(bytes[i]);
            if (c == LinkAckByte || c == LinkRefuseByte) {
                FAnswerByte = c;
                FComplete = true;
                return true;
            }
        }
        return false;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const quint8 c = static_cast<quint8>(bytes[i]);
        const int p = FPosition;
        // Position 0 wants the start byte, 1 to FrameHeaderBytes the request's header bytes, then
        // body bytes of at least LinkCodedBit, and last the end byte.
        bool accepted;
        if (p == 0)
            accepted = c == LinkStartByte;
        else if (p <= FrameHeaderBytes)
            accepted = c == FHeader[p - 1];
        else if (p < FrameEnd)
            accepted = c >= LinkCodedBit;
        else
            accepted = c == LinkEndByte;
        if (accepted) {
            FFrame[p] = c;
            if (p == FrameEnd) {
                FComplete = true;
                // Any bytes left in this piece are not consumed.
                FPosition = 0;
                return true;
            }
            FPosition = p + 1;
        } else if (c == LinkStartByte) {
            FFrame[0] = c;
            FPosition = 1;
        } else {
            FPosition = 0;
        }
    }
    return false;
}
