/*
 * Plays the register's end of a serial line. HostWrote drops bytes sent at a rate other than the
 * register's listening rate. Feed then assembles fixed-size frames byte by byte; its position and
 * stray count carry over between writes. Each complete frame goes through FrameComplete, which
 * chains ChooseReply (an injected fault or the register's own reply), EncodeReply, AddNoise and
 * Schedule. Schedule defers Send onto the event loop after the emulated wire time, and Send passes
 * the bytes to ToHost. Every frame, stray byte run and answer is journaled through Journal or
 * Note.
 */
#include "sim/simline.h"

#include "base/tracing.h"
#include "link/frame.h"

#include <QDateTime>
#include <QIODevice>
#include <QTimer>

#include <cmath>

namespace {

bool IsWrite(int cmd, int addr)
{
    // The block writes that the refuse-writes fault counts.
    return cmd == ParameterCommand || cmd == RecyWriteCommand || cmd == ProgramFrameCommand
           || (cmd == ItemCommand && (addr == PLUChangeAddress || addr == DeptWriteAddress || addr == PLUStockAddress));
}

bool IsRead(int cmd, int addr)
{
    // The reads that the wrong-header fault answers with another address.
    return cmd == StatusCommand || cmd == RecyReadCommand
           || (cmd == ItemCommand && (addr == PLUReadAddress || addr == DeptReadAddress || addr == MemoryReadAddress));
}

// What a request is, in the words of the command table.
QString Describe(int cmd, int addr, const TLinkPayload &p)
{
    // The record count and memory page are read from the payload's data area only for the requests
    // that carry them. The page is two bytes, low byte first: 0x19, 0x00 gives page 25.
    const quint8 *d = p.data() + PayloadData;
    switch (cmd) {
    case StatusCommand: return QStringLiteral("status read");
    case ParameterCommand: return QStringLiteral("parameter write");
    case RecyReadCommand: return QStringLiteral("recycling read, block %1").arg(addr);
    case RecyWriteCommand: return QStringLiteral("recycling write, chunk %1").arg(addr);
    case ItemCommand:
        switch (addr) {
        case HelloAddress: return QStringLiteral("hello");
        case GoodbyeAddress: return QStringLiteral("goodbye");
        case PLUReadAddress: return QStringLiteral("PLU read, %1 records").arg(d[ItemRequestCount]);
        case PLUChangeAddress: return QStringLiteral("PLU write with change records, %1 records").arg(d[ItemRequestCount]);
        case DeptReadAddress: return QStringLiteral("department read");
        case DeptWriteAddress: return QStringLiteral("department write");
        case PLUStockAddress: return QStringLiteral("PLU write with stock, %1 records").arg(d[ItemRequestCount]);
        case MemoryReadAddress: {
            const quint8 area = d[MemoryRequestArea];
            return QStringLiteral("memory read, %1 page %2")
                .arg(area == RamAreaByte   ? QStringLiteral("RAM")
                     : area == RomAreaByte ? QStringLiteral("ROM")
                                           : QStringLiteral("area %1").arg(area))
                .arg(d[MemoryRequestPage] | (d[MemoryRequestPage + 1] << 8));
        }
        default: break;
        }
        break;
    case ProgramFrameCommand:
        if (addr == ProgramBeginAddress)
            return QStringLiteral("program start");
        if (addr == ProgramEndAddress)
            return QStringLiteral("program end");
        return QStringLiteral("program block %1").arg(addr);
    default: break;
    }
    return QStringLiteral("unknown request");
}

// Pads to six characters so journal columns line up: 9600 gives "  9600", and 0 gives "   any".
QString RateText(qint32 rate) { return rate > 0 ? QStringLiteral("%1").arg(rate, 6) : QStringLiteral("   any"); }

} // namespace

TSimLine::TSimLine(TSimRegister &reg, QObject *parent) : QObject(parent), FRegister(reg)
{
    // All frame start times and answer due times are nanoseconds on this clock. The stray timer
    // fires once, 100 ms after the last write that left strays, so a run of strays is reported
    // once the line has been quiet that long.
    FClock.start();
    FStrayTimer.setSingleShot(true);
    FStrayTimer.setInterval(100);
    connect(&FStrayTimer, &QTimer::timeout, this, [this] { FlushStray(FStrayRate); });
}

// Also true when debug tracing is on, so the texts are still built when no journal device is set.
bool TSimLine::Journaling() const { return FJournal || lcSim().isDebugEnabled(); }

void TSimLine::Journal(const QString &direction, qint32 rate, const QString &text)
{
    // Tracing gets every journal line even when no journal device is set.
    qCDebug(lcSim).noquote() << direction << rate << text;
    if (!FJournal)
        return;
    const QString line = QStringLiteral("%1  %2  %3 bit/s  %4\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  direction, RateText(rate), text);
    FJournal->write(line.toUtf8());
}

void TSimLine::Note(const QString &text)
{
    if (!FJournal)
        return;
    FJournal->write(QStringLiteral("%1  %2\n")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), text)
                        .toUtf8());
}

void TSimLine::HostWrote(const QByteArray &bytes, qint32 baudRate)
{
    const int listen = FRegister.ListenRate();
    // Bytes are dropped only when both rates are known and differ. A rate of 0 from the host, or a
    // register listening at any rate (0), lets them through. A half-assembled frame and a pending
    // trailer are dropped too, as a UART would have lost them.
    if (baudRate > 0 && listen > 0 && baudRate != listen) {
        // A frame at another rate is only garbage to the register's UART.
        FlushStray(baudRate);
        FPos = 0;
        FTrailerDue = false;
        // True when every byte is the wake-up byte, which also holds for an empty write.
        const bool wakeUp = bytes.count(char(WakeUpByte)) == bytes.size();
        Journal(QStringLiteral("host>ECR"), baudRate,
                QStringLiteral("%1 bytes ignored: the register listens at %2 bit/s%3")
                    .arg(bytes.size())
                    .arg(listen)
                    .arg(wakeUp ? QStringLiteral(" (wake-up burst)") : QString()));
        return;
    }
    Feed(bytes, baudRate);
}

void TSimLine::Feed(const QByteArray &bytes, qint32 rate)
{
    for (const char ch : bytes) {
        const quint8 c = quint8(ch);
        bool fits;
        // A frame must start with the start byte, have every middle byte not below LinkCodedBit,
        // and end with the end byte.
        if (FPos == 0)
            fits = c == LinkStartByte;
        else if (FPos < LinkFrameSize - 1)
            fits = c >= LinkCodedBit;
        else
            fits = c == LinkEndByte;
        if (fits) {
            // Strays are reported before the new frame, so the journal keeps wire order. The start
            // time is what Schedule measures the wire delay from.
            if (FPos == 0) {
                FlushStray(rate);
                FTrailerDue = false;
                FFrameStartNs = FClock.nsecsElapsed();
            }
            FFrame[FPos++] = c;
            if (FPos == LinkFrameSize) {
                FPos = 0;
                FrameComplete(rate);
                // Exactly one trailer byte is accepted silently, and only directly after a
                // complete frame.
                FTrailerDue = true;
            }
            continue;
        }
        if (FTrailerDue && FPos == 0 && c == LinkTrailerByte) {
            FTrailerDue = false;
            continue;
        }
        // Not part of a frame: a broken frame is dropped with its bytes.
        FStray += FPos + 1;
        // Stays true only while every stray is a lone wake-up byte; a broken frame clears it.
        FStrayWakeUp = FStrayWakeUp && FPos == 0 && c == WakeUpByte;
        FPos = 0;
        FTrailerDue = false;
        // A start byte that breaks a frame begins a new one. It is taken back out of the stray
        // count, the strays before it are reported, and it is stored at position 0.
        if (c == LinkStartByte) {
            --FStray;
            FlushStray(rate);
            FFrameStartNs = FClock.nsecsElapsed();
            FFrame[FPos++] = c;
        }
    }
    // Stray bytes between frames are reported when the next frame starts or
    // when the line has been quiet for a moment.
    if (FStray > 0 && FPos == 0) {
        FStrayRate = rate;
        FStrayTimer.start();
    }
}

void TSimLine::FlushStray(qint32 rate)
{
    // Also resets the wake-up flag, ready for the next run.
    FStrayTimer.stop();
    if (FStray > 0)
        Journal(QStringLiteral("host>ECR"), rate,
                QStringLiteral("%1 stray byte%2 ignored%3")
                    .arg(FStray)
                    .arg(FStray == 1 ? QString() : QStringLiteral("s"))
                    .arg(FStrayWakeUp ? QStringLiteral(" (wake-up burst)") : QString()));
    FStray = 0;
    FStrayWakeUp = true;
}

void TSimLine::FrameComplete(qint32 rate)
{
    // Counts every complete frame, whether valid or not, answered or not.
    ++FFrames;
    TLinkPayload payload{};
    // Command and address are taken even from a frame with a wrong checksum, only for the journal;
    // ChooseReply then gives no answer. The address is two bytes, low byte first.
    const bool valid = DecodeFrame(FFrame, payload);
    const int cmd = payload[PayloadCommand];
    const int addr = payload[PayloadAddress] | (payload[PayloadAddress + 1] << 8);
    if (Journaling())
        Journal(QStringLiteral("host>ECR"), rate,
                QStringLiteral("frame cmd %1 addr %2  %3%4")
                    .arg(cmd)
                    .arg(addr)
                    .arg(Describe(cmd, addr, payload))
                    .arg(valid ? QString() : QStringLiteral("  (checksum wrong)")));

    // Silent and dropped frames are decided before the register sees the frame, so they change no
    // register state. Dropping counts invalid frames as well.
    if (Faults.Silent) {
        Journal(QStringLiteral("ECR>host"), rate, QStringLiteral("no answer (fault: silent register)"));
        return;
    }
    if (FDropped < Faults.DropFrames) {
        ++FDropped;
        Journal(QStringLiteral("ECR>host"), rate,
                QStringLiteral("no answer (fault: frame %1 of %2 dropped)").arg(FDropped).arg(Faults.DropFrames));
        return;
    }

    const TSimReply reply = ChooseReply(cmd, addr, valid, payload);
    QByteArray answer;
    QString text;
    if (!EncodeReply(reply, cmd, addr, answer, text)) {
        Journal(QStringLiteral("ECR>host"), rate, text);
        return;
    }
    AddNoise(answer, text);
    Schedule(answer, text, rate);
}

TSimReply TSimLine::ChooseReply(int cmd, int addr, bool valid, const TLinkPayload &payload)
{
    const bool hello = cmd == ItemCommand && addr == HelloAddress;
    // Checks run in a fixed order: checksum, ignored hellos, refused hellos, refused writes, then
    // the register. With IgnoreHellos 2 and RefuseHellos 1, hellos 1 and 2 go unanswered, hello 3
    // is refused and hello 4 is answered.
    if (!valid) {
        // A corrupted frame is line noise to the register, as a corrupted
        // answer is to the host: no answer, the sender's time-out retries.
        return {TSimReply::rNone, {}, QStringLiteral("checksum wrong, frame ignored")};
    }
    if (hello && FHellosIgnored < Faults.IgnoreHellos) {
        ++FHellosIgnored;
        return {TSimReply::rNone, {}, QStringLiteral("hello %1 of %2 ignored (fault)").arg(FHellosIgnored).arg(Faults.IgnoreHellos)};
    }
    if (hello && FHellosRefused < Faults.RefuseHellos) {
        ++FHellosRefused;
        return {TSimReply::rRefuse, {}, QStringLiteral("refused (fault: hello %1 of %2 refused)").arg(FHellosRefused).arg(Faults.RefuseHellos)};
    }
    if (IsWrite(cmd, addr) && FWritesRefused < Faults.RefuseWrites) {
        ++FWritesRefused;
        return {TSimReply::rRefuse, {}, QStringLiteral("refused (fault: write %1 of %2 refused)").arg(FWritesRefused).arg(Faults.RefuseWrites)};
    }
    TSimRequest request;
    request.Command = cmd;
    request.Address = addr;
    // The register always gets the full data area of LinkDataSize bytes, whatever the request
    // uses.
    request.Data = QByteArray(reinterpret_cast<const char *>(payload.data() + PayloadData), LinkDataSize);
    // Copied in before every request, so --corrupt-write reaches the register through the line's
    // fault settings.
    FRegister.CorruptPLUWrite = Faults.CorruptWrite;
    return FRegister.Handle(request);
}

bool TSimLine::EncodeReply(const TSimReply &reply, int cmd, int addr, QByteArray &answer, QString &text)
{
    // rNone returns false, and FrameComplete journals it without sending. An ack or a refusal is a
    // single byte, and no further faults apply to it.
    switch (reply.Kind) {
    case TSimReply::rNone:
        text = QStringLiteral("no answer: ") + reply.Note;
        return false;
    case TSimReply::rAck:
        answer = QByteArray(1, char(LinkAckByte));
        text = QStringLiteral("ack 02  ") + reply.Note;
        return true;
    case TSimReply::rRefuse:
        answer = QByteArray(1, char(LinkRefuseByte));
        text = QStringLiteral("refused 55  ") + reply.Note;
        return true;
    case TSimReply::rFrame:
        break;
    }
    int answerAddr = addr;
    QStringList faults;
    // Applies only to reads answered with a frame. The answer carries the next address, wrapping
    // at 0xFFFF: address 25 is answered as 26, and 0xFFFF as 0.
    if (IsRead(cmd, addr) && FWrongHeaders < Faults.WrongHeaders) {
        ++FWrongHeaders;
        answerAddr = (addr + 1) & 0xFFFF;
        faults << QStringLiteral("wrong address %1").arg(answerAddr);
    }
    TLinkPayload out = MakePayload(quint8(cmd), quint16(answerAddr),
                                   reinterpret_cast<const quint8 *>(reply.Data.constData()),
                                   std::size_t(reply.Data.size()));
    TLinkFrame frame = EncodeFrame(out);
    // The checksum is altered after encoding, so the frame is otherwise well formed.
    if (FBadChecksums < Faults.BadChecksums) {
        ++FBadChecksums;
        frame[FrameChecksumLow] ^= 0x01;  // low 7 bits of the checksum's low byte
        faults << QStringLiteral("checksum corrupted");
    }
    answer = QByteArray(reinterpret_cast<const char *>(frame.data()), LinkFrameSize);
    // Without journaling, text holds only the fault note, if any.
    if (Journaling())
        text = QStringLiteral("frame cmd %1 addr %2  %3").arg(cmd).arg(answerAddr).arg(reply.Note);
    if (!faults.isEmpty())
        text += QStringLiteral("  (fault: %1)").arg(faults.join(QStringLiteral(", ")));
    return true;
}

void TSimLine::AddNoise(QByteArray &answer, QString &text)
{
    if (Faults.NoiseBytes <= 0)
        return;
    // The generator is seeded at the first noisy answer, not in the constructor. ApplyFaultOptions
    // sets Seed after the line is built, so --seed still takes effect.
    if (!FNoiseSeeded) {
        FNoise.seed(Faults.Seed);
        FNoiseSeeded = true;
    }
    // Any byte but the two answer bytes, which would be taken for an answer.
    QByteArray noise;
    // Draws that hit the ack or refuse byte are skipped, so exactly NoiseBytes bytes are
    // prepended.
    while (noise.size() < Faults.NoiseBytes) {
        const quint8 b = quint8(FNoise() & 0xFF);
        if (b != LinkAckByte && b != LinkRefuseByte)
            noise.append(char(b));
    }
    answer.prepend(noise);
    text += QStringLiteral("  (fault: %1 noise bytes first)").arg(noise.size());
}

void TSimLine::Schedule(const QByteArray &answer, const QString &text, qint32 rate)
{
    qint64 delayNs = 0;
    // -1 takes the request's own rate. That rate is 0 when unknown, which gives no delay.
    const qint32 lineRate = Faults.LineRate < 0 ? rate : Faults.LineRate;
    if (lineRate > 0) {
        // The request took its wire time to arrive and the answer takes its
        // own: the answer is complete at the host that long after the
        // request's first byte.
        const qint64 bytesOnWire = (LinkFrameSize + 1) + answer.size();
        // The request counts as a frame plus its trailer. With the help text's block read of 302 +
        // 301 bytes at 10 bits a byte and 9600 bit/s, this is 6030/9600 s, about 628 ms.
        const qint64 wireNs = bytesOnWire * WireBitsPerByte * 1000000000LL / lineRate;
        // The wait is counted from the request's first byte, so time already spent receiving and
        // answering is subtracted. A late answer gets zero or a negative delay.
        delayNs = FFrameStartNs + wireNs - FClock.nsecsElapsed();
    }
    if (delayNs <= 0) {
        // Never inside the host's write: the host waits for the answer only
        // after its bytes have gone out.
        ++FPending;
        QTimer::singleShot(0, this, [this, answer, text, rate] {
            --FPending;
            Send(answer, text, rate);
        });
        return;
    }
    // The timer works in whole milliseconds: it is set to fire a little
    // early and the last part of the wait is spun out, so the answer leaves
    // within a few microseconds of its time.
    ++FPending;
    const qint64 dueNs = FClock.nsecsElapsed() + delayNs;
    // Milliseconds are rounded down, so the timer never fires late. For a 628.125 ms delay, it
    // fires after 628 ms and the last 0.125 ms is spun out.
    QTimer::singleShot(int(delayNs / 1000000), Qt::PreciseTimer, this, [this, answer, text, rate, dueNs] {
        while (FClock.nsecsElapsed() < dueNs) {
        }
        --FPending;
        Send(answer, text, rate);
    });
}

void TSimLine::Send(const QByteArray &bytes, const QString &text, qint32 rate)
{
    Journal(QStringLiteral("ECR>host"), rate, text);
    // With no ToHost set, the answer is only journaled, and Answered is still emitted.
    if (ToHost)
        ToHost(bytes);
    emit Answered();
}
