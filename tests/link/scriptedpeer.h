#pragma once
// A register stand-in for link tests: it records every request the host
// writes (bytes, rate, decoded payload) and answers each one as told:
// acknowledge, refuse, stay silent, or answer with a frame (good, with a bad
// checksum, or for another request).

#include "link/frame.h"
#include "link/serialservice.h"

#include <QList>
#include <QTimer>

#include <functional>

class TScriptedPeer : public TLinePeer {
public:
    enum TAction { Silence, Ack, Refuse, Frame, BadChecksum, WrongHeader };

    struct TRequest {
        QByteArray Bytes;
        qint32 Rate = 0;
        bool IsFrame = false;  // 301 frame bytes + 0xFF
        TLinkPayload Payload{};
        bool ChecksumValid = false;
    };

    // Actions for the next frames, in order; then Default. A Rule, when set,
    // decides instead.
    QList<TAction> Script;
    TAction Default = Silence;
    std::function<TAction(const TRequest &)> Rule;
    // Data bytes of answer frames.
    std::array<quint8, LinkDataSize> AnswerData{};
    // Answers are sent this long after the request arrived (0: at once).
    int AnswerDelayMs = 0;
    // Bytes sent before each answer.
    QByteArray Noise;

    // Everything the host wrote, and the frames among it (kept apart, so a
    // reference into either stays valid until the next write or Clear).
    QList<TRequest> Requests;
    // Answers handed to the host since the last Clear (late ones included).
    int AnswersSent = 0;
    const QList<TRequest> &Frames() const { return FFrames; }
    void Clear()
    {
        Requests.clear();
        FFrames.clear();
        AnswersSent = 0;
    }
    QList<qint32> FrameRates() const
    {
        QList<qint32> rates;
        for (const TRequest &r : Frames())
            rates.append(r.Rate);
        return rates;
    }

    void HostWrote(const QByteArray &bytes, qint32 baudRate) override
    {
        TRequest request;
        request.Bytes = bytes;
        request.Rate = baudRate;
        request.IsFrame = bytes.size() == LinkFrameSize + 1 && quint8(bytes[0]) == LinkStartByte
                          && quint8(bytes[300]) == LinkEndByte && quint8(bytes[301]) == 0xFF;
        if (request.IsFrame) {
            TLinkFrame frame;
            std::copy_n(reinterpret_cast<const quint8 *>(bytes.constData()), LinkFrameSize, frame.begin());
            request.ChecksumValid = DecodeFrame(frame, request.Payload);
        }
        Requests.append(request);
        if (!request.IsFrame)
            return;  // a wake-up burst gets no answer
        FFrames.append(request);
        const TAction action = Rule ? Rule(request) : (Script.isEmpty() ? Default : Script.takeFirst());
        const QByteArray answer = AnswerFor(action, request.Payload);
        if (answer.isEmpty())
            return;
        if (AnswerDelayMs > 0)
            QTimer::singleShot(AnswerDelayMs, Qt::PreciseTimer, [this, answer] {
                if (ToHost)
                    ToHost(answer);
                ++AnswersSent;
            });
        else {
            ToHost(answer);
            ++AnswersSent;
        }
    }

    // The answer frame to a request with these command and address bytes.
    QByteArray AnswerFrame(const TLinkPayload &request, int addressShift = 0) const
    {
        const quint16 address = quint16(request[1] | request[2] << 8) + addressShift;
        const TLinkFrame frame = EncodeFrame(MakePayload(request[0], address, AnswerData.data(), LinkDataSize));
        return QByteArray(reinterpret_cast<const char *>(frame.data()), LinkFrameSize);
    }

private:
    QList<TRequest> FFrames;

    QByteArray AnswerFor(TAction action, const TLinkPayload &request) const
    {
        switch (action) {
        case Silence:
            return {};
        case Ack:
            return Noise + '\x02';
        case Refuse:
            return Noise + '\x55';
        case Frame:
            return Noise + AnswerFrame(request) + '\xFF';
        case BadChecksum: {
            QByteArray frame = AnswerFrame(request);
            frame[297] = char(quint8(frame[297]) ^ 0x01);
            return Noise + frame;
        }
        case WrongHeader:
            return Noise + AnswerFrame(request, 1);
        }
        return {};
    }
};
