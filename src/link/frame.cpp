#include "link/frame.h"

#include <algorithm>

quint16 PayloadChecksum(const TLinkPayload &payload)
{
    quint32 sum = 0;
    for (int i = 0; i < LinkSummedSize; ++i)
        sum += payload[i];
    return static_cast<quint16>(sum & 0xFFFF);
}

void StorePayloadChecksum(TLinkPayload &payload)
{
    const quint16 sum = PayloadChecksum(payload);
    payload[259] = static_cast<quint8>(sum & 0xFF);
    payload[260] = static_cast<quint8>(sum >> 8);
}

TLinkPayload MakePayload(quint8 command, quint16 address, const quint8 *data, std::size_t count)
{
    TLinkPayload payload{};
    payload[0] = command;
    payload[1] = static_cast<quint8>(address & 0xFF);
    payload[2] = static_cast<quint8>(address >> 8);
    if (data)
        std::copy_n(data, std::min<std::size_t>(count, LinkDataSize), payload.begin() + 3);
    StorePayloadChecksum(payload);
    return payload;
}

TLinkFrame EncodeFrame(const TLinkPayload &payload)
{
    TLinkFrame frame{};
    frame[0] = LinkStartByte;
    frame[300] = LinkEndByte;
    for (int i = 0; i < LinkSummedSize; ++i) {
        const int q = i / 7, r = i % 7;
        frame[8 * q + 1 + r] = payload[i] & 0x7F;
        if (payload[i] & 0x80)
            frame[8 * q + 8] |= static_cast<quint8>(1u << r);
    }
    frame[297] = payload[259] & 0x7F;
    frame[298] = payload[260] & 0x7F;
    if (payload[259] & 0x80)
        frame[299] |= 0x01;
    if (payload[260] & 0x80)
        frame[299] |= 0x02;
    for (int i = 1; i <= 299; ++i)
        frame[i] |= 0x80;
    return frame;
}

bool DecodeFrame(const TLinkFrame &frame, TLinkPayload &payload)
{
    for (int j = 0; j < LinkSummedSize; ++j) {
        const int q = j / 7, r = j % 7;
        quint8 b = frame[8 * q + 1 + r] & 0x7F;
        if (frame[8 * q + 8] & (1u << r))
            b |= 0x80;
        payload[j] = b;
    }
    payload[259] = static_cast<quint8>((frame[297] & 0x7F) | ((frame[299] & 0x01) ? 0x80 : 0));
    payload[260] = static_cast<quint8>((frame[298] & 0x7F) | ((frame[299] & 0x02) ? 0x80 : 0));
    const quint16 sum = PayloadChecksum(payload);
    return payload[259] == (sum & 0xFF) && payload[260] == (sum >> 8);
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
    if (FComplete || !bytes)
        return false;
    if (FExpectation == exAnswer) {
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
        bool accepted;
        if (p == 0)
            accepted = c == LinkStartByte;
        else if (p <= 3)
            accepted = c == FHeader[p - 1];
        else if (p < 300)
            accepted = c >= 0x80;
        else
            accepted = c == LinkEndByte;
        if (accepted) {
            FFrame[p] = c;
            if (p == 300) {
                FComplete = true;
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
