#pragma once
// The simulated register on a line: it takes the bytes the host writes,
// finds the frames in them, lets TSimRegister answer, applies the faults
// asked for, and sends the answer back after the line time, if any. Every
// frame and stray byte is written to the journal.

#include "link/frame.h"
#include "link/serialservice.h"
#include "sim/simregister.h"

#include <QElapsedTimer>
#include <QObject>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <array>
#include <random>


// Faults injected on request; counts are "the first N" since the start.
struct TSimFaults {
    int RefuseHellos = 0;   // answer the first N hellos with 0x55
    int IgnoreHellos = 0;   // leave the first N hellos unanswered (a till still asleep)
    int RefuseWrites = 0;   // answer the first N block writes (parameters, PLU,
                            // department, recycling, program frames) with 0x55
    int DropFrames = 0;     // leave the first N frames unanswered
    bool Silent = false;    // answer nothing at all
    int BadChecksums = 0;   // corrupt the checksum of the first N answer frames
    int WrongHeaders = 0;   // answer the first N reads with another address
    int NoiseBytes = 0;     // random bytes sent before every answer
    int LineRate = 0;       // delay answers by the wire time at this rate (0: off,
                            // -1: at the rate of each request, where it is known)
    quint32 Seed = 1;       // of the noise
    int CorruptWrite = 0;   // store the N-th PLU record written with its flag changed (0: off)
};

class TSimLine : public QObject, public TLinePeer {
    Q_OBJECT
public:
    explicit TSimLine(TSimRegister &reg, QObject *parent = nullptr);

    TSimFaults Faults;

    // The journal goes to this device (not owned; nullptr: no journal).
    void SetJournal(QIODevice *device) { FJournal = device; }
    // Whether the journal lines go anywhere (the journal or tracing): the
    // texts of a frame are made only then.
    bool Journaling() const;
    // Host bytes at the given rate; 0 means the rate is not known and the
    // bytes are taken at whatever rate the register listens at.
    void HostWrote(const QByteArray &bytes, qint32 baudRate) override;

    // Frames answered (or left unanswered) so far.
    int Frames() const { return FFrames; }
    // Answers scheduled but not yet sent (line-time emulation).
    int Pending() const { return FPending; }
    // Writes a line of text to the journal.
    void Note(const QString &text);

signals:
    // A frame has been answered (after the answer went out).
    void Answered();

private:
    void Feed(const QByteArray &bytes, qint32 rate);
    // A whole frame has arrived: its reply is chosen, encoded with the
    // faults asked for, given noise and sent when the line would deliver it.
    void FrameComplete(qint32 rate);
    // The register's reply to a decoded frame, or a fault's instead.
    TSimReply ChooseReply(int cmd, int addr, bool valid, const TLinkPayload &payload);
    // The answer bytes of a reply with the answer faults applied; text gets
    // what the journal says of it. False when nothing is sent.
    bool EncodeReply(const TSimReply &reply, int cmd, int addr, QByteArray &answer, QString &text);
    // Noise bytes before the answer (fault), reported in text.
    void AddNoise(QByteArray &answer, QString &text);
    // Sends the answer when the line would have delivered it: after the
    // request's and the answer's wire time at the emulated rate.
    void Schedule(const QByteArray &answer, const QString &text, qint32 rate);
    void FlushStray(qint32 rate);
    void Send(const QByteArray &bytes, const QString &text, qint32 rate);
    void Journal(const QString &direction, qint32 rate, const QString &text);

    TSimRegister &FRegister;
    QPointer<QIODevice> FJournal;

    // frame assembly
    TLinkFrame FFrame{};
    int FPos = 0;
    bool FTrailerDue = false;  // the 0xFF the host sends after each frame
    int FStray = 0;
    bool FStrayWakeUp = true;  // every stray byte so far was the wake-up byte
    qint64 FFrameStartNs = 0;
    QTimer FStrayTimer;
    qint32 FStrayRate = 0;

    // fault counters
    int FFrames = 0;
    int FHellosRefused = 0;
    int FHellosIgnored = 0;
    int FWritesRefused = 0;
    int FDropped = 0;
    int FBadChecksums = 0;
    int FWrongHeaders = 0;
    int FPending = 0;
    std::mt19937 FNoise;
    bool FNoiseSeeded = false;

    QElapsedTimer FClock;
};
