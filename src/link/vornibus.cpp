#include "link/vornibus.h"

#include "base/safefile.h"

#include "base/runcontext.h"
#include "base/tracing.h"
#include "link/prompter.h"
#include "link/serialservice.h"

#include <QEventLoop>
#include <QTimerEvent>

#include <cmath>
#include <cstring>

namespace {

constexpr int GoodbyeAttempts = 3;
constexpr int GoodbyeWaitMs = 100;
// How long a port may take beyond the wire time to report its output drained.
constexpr double DrainMarginMs = 2000;

double WireMs(qsizetype bytes, qint32 rate) { return double(bytes) * WireBitsPerByte * 1000.0 / qMax(rate, 1); }

#ifdef Q_OS_WIN
constexpr char LogLineBreak[] = "\r\n";
#else
constexpr char LogLineBreak[] = "\n";
#endif
constexpr qsizetype LogLineBreakSize = sizeof LogLineBreak - 1;

// DEBUG.LOG writes the bytes 16 to a line, each as two lower-case hex digits
// and a space; the text of every byte value is looked up, not formatted.
constexpr int LogBytesPerLine = 16;
constexpr int LogByteWidth = 3;
struct THexTable {
    char Text[256][LogByteWidth];
};
constexpr THexTable MakeHexTable()
{
    THexTable table{};
    constexpr char digits[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
        table.Text[b][0] = digits[b >> 4];
        table.Text[b][1] = digits[b & 0x0F];
        table.Text[b][2] = ' ';
    }
    return table;
}
constexpr THexTable HexTable = MakeHexTable();

// Hello (address 1) and goodbye (address 2): command 14, the station number
// at offsets 3 to 6, the rest zero (checksum not yet stored).
TLinkPayload SessionPayload(quint8 address, quint32 station)
{
    TLinkPayload payload{};
    payload[PayloadCommand] = ItemCommand;
    payload[PayloadAddress] = address;
    const std::array<quint8, 4> bytes = TVornIBusComm::StationBytes(station);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + HelloStation);
    return payload;
}

quint8 Bcd(int value) { return static_cast<quint8>(((value / 10) % 10) << 4 | (value % 10)); }

}  // namespace

qint32 BaudRateValue(TBaudRate rate) { return LineRates[qBound(0, int(rate), LineRateCount - 1)]; }

TVornIBusComm::TVornIBusComm(TSerialService *service, const TRunContext &context, QObject *owner)
    : QObject(owner), FService(service), FContext(&context)
{
    Q_ASSERT(FService);
    FService->setParent(this);
    FService->SetBaudRate(LineRates[tbr9600]);
    connect(FService, &TSerialService::DataReceived, this, &TVornIBusComm::OnDataReceived);
    connect(FService, &TSerialService::OutputDrained, this, &TVornIBusComm::OnOutputDrained);
    connect(FService, &TSerialService::LineFailed, this, &TVornIBusComm::OnLineFailed);
}

TVornIBusComm::~TVornIBusComm()
{
    StopTimer();
    if (FService->IsOpen())
        FService->Close();
}

std::array<quint8, 4> TVornIBusComm::StationBytes(quint32 station)
{
    std::array<quint8, 4> bytes{};
    for (int i = 0; i < StationBytesCount; ++i) {
        bytes[i] = Bcd(static_cast<int>(station % 100));
        station /= 100;
    }
    return bytes;
}

void TVornIBusComm::SetBaudRate(TBaudRate rate)
{
    FBaudRate = static_cast<TBaudRate>(qBound(0, int(rate), LineRateCount - 1));
    SetPortRate(BaudRateValue(FBaudRate));
}

void TVornIBusComm::SetPortRate(qint32 rate) { FService->SetBaudRate(rate); }

// --- port ------------------------------------------------------------------

bool IsPermissionReason(const QString &reason) { return reason.contains(QLatin1String("ermission")); }

QString PortOpenReason(const QString &device, const QString &reason, bool withCommand)
{
    QString text = device.isEmpty() ? reason : device + QStringLiteral(": ") + reason;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
#ifdef Q_OS_LINUX
    if (IsPermissionReason(reason) && withCommand)
        text += TVornIBusComm::tr("\n\nOn Linux only members of the dialout group may use the serial ports. "
                                  "Add your user to it with the command\n\n    sudo adduser $USER dialout\n\n"
                                  "then log out and log in again.");
    else if (IsPermissionReason(reason))
        text += TVornIBusComm::tr(" On Linux, add your user to the dialout group.");
    else if (reason.contains(QLatin1String("No such file")) || reason.contains(QLatin1String("not found")))
        text += TVornIBusComm::tr(" Check that the register's cable or USB adapter is plugged in, "
                                  "or choose another port.");
#endif
    return text;
}

void TVornIBusComm::OpenPort()
{
    if (FService->IsOpen())
        FService->Close();
    FActive = false;
    FLineError.clear();
    FCancelRequested = false;
    FState = lsIdle;
    if (!FService->Open(FCommName, FService->BaudRate())) {
        const QString message = tr("Error opening ") + FCommName + QStringLiteral("!\n")
                                + tr("please select other ports.");
        if (FPrompter) {
            // The command that lets the user open the port is told once a
            // run; afterwards the short hint.
            const bool withCommand = !FDialoutCommandShown && IsPermissionReason(FService->ErrorString());
            FDialoutCommandShown = FDialoutCommandShown || withCommand;
            FPrompter->Error(message + QStringLiteral("\n\n")
                             + PortOpenReason(FService->DeviceName(), FService->ErrorString(), withCommand));
        }
        throw EPortOpenError(message, FService->ErrorString(), FPrompter != nullptr);
    }
    FActive = true;
    FLogText.resize(0);  // keeps the buffer of the last exchange
    qCDebug(lcLink) << "opened" << FCommName << "as" << FService->DeviceName();
}

void TVornIBusComm::ClosePort()
{
    FActive = false;
    StopTimer();
    FState = lsIdle;
    FService->Close();
    qCDebug(lcLink) << "closed" << FCommName;

    const QString fileName = FContext->ProgramFile(QStringLiteral("DEBUG.LOG"));
    try {
        SaveFileWhole(fileName, FLogText);
        FLogError.clear();
    } catch (const EFileError &e) {
        FLogError = e.Message();
    }
}

QString TVornIBusComm::LogWarning() const
{
    return FLogError.isEmpty() ? QString() : tr("The debug log was not saved. %1").arg(FLogError);
}

bool TVornIBusComm::PortWorks() const { return FActive && FLineError.isEmpty() && FService->IsOpen(); }

// --- sending and waiting -----------------------------------------------------

// Input that arrived before an attempt is sent answers an earlier attempt (a
// late acknowledgement): it is dropped with the receiver's state.
void TVornIBusComm::SendBytes(const QByteArray &bytes)
{
    FService->ClearInput();
    FReceiver.Reset();
    FState = lsSending;
    FWireMs = WireMs(bytes.size(), FService->BaudRate());
    FSent.start();
    FService->Write(bytes);  // a write error ends the state as failed at once
    qCDebug(lcLinkBytes) << "sent" << bytes.size() << "bytes at" << FService->BaudRate() << "bit/s:"
                         << bytes.toHex(' ').constData();
    if (LogEnabled)
        LogBytes(">>>>>>Send data<<<<<<<<", reinterpret_cast<const quint8 *>(bytes.constData()),
                 static_cast<int>(bytes.size()));
}

TLinkHeader TVornIBusComm::SendFrame(const TLinkPayload &payload)
{
    const TLinkFrame frame = EncodeFrame(payload);
    QByteArray bytes(reinterpret_cast<const char *>(frame.data()), LinkFrameSize);
    bytes.append(static_cast<char>(LinkTrailerByte));
    SendBytes(bytes);
    return {frame[1], frame[2], frame[FrameHeaderBytes]};
}

void TVornIBusComm::WaitWhile(TLinkState state)
{
    while (FState == state) {
        QEventLoop loop;
        QEventLoop *outer = FLoop;
        FLoop = &loop;
        loop.exec();
        FLoop = outer;
    }
}

void TVornIBusComm::EndWait(TLinkState state)
{
    StopTimer();
    FState = state;
    if (FLoop)
        FLoop->quit();
}

int TVornIBusComm::Scaled(double ms) const
{
    return ms <= 0 ? 0 : qMax(1, static_cast<int>(std::lround(ms * FTimeScale)));
}

void TVornIBusComm::StartTimer(int scaledMs)
{
    StopTimer();
    FTimerId = startTimer(scaledMs, Qt::PreciseTimer);
}

void TVornIBusComm::StopTimer()
{
    if (FTimerId)
        killTimer(FTimerId);
    FTimerId = 0;
}

void TVornIBusComm::timerEvent(QTimerEvent *event)
{
    // Only the timer of the wait in progress counts; one left over from an
    // earlier attempt is dropped.
    if (event->timerId() != FTimerId) {
        killTimer(event->timerId());
        return;
    }
    StopTimer();
    switch (FState) {
    case lsSending:
        // The port kept the bytes far longer than the line needs for them:
        // it does not work.
        OnLineFailed(tr("the port %1 did not send its data in time").arg(FService->DeviceName()));
        break;
    case lsWaiting:
        // The answer's time-out, or the end of a delay (FAnswerMs < 0).
        EndWait(FAnswerMs < 0 ? lsDone : lsFailed);
        break;
    default:
        break;
    }
}

// Until the bytes of the attempt have left the port: bounded by their wire
// time and a margin. False when the wait was cancelled or the port failed.
bool TVornIBusComm::WaitDrained()
{
    if (FState == lsSending) {
        StartTimer(Scaled(FWireMs + DrainMarginMs));
        WaitWhile(lsSending);
    }
    return FState != lsAborted && FState != lsFailed;
}

TWaitResult TVornIBusComm::WaitAnswer(int timeoutMs)
{
    // The time-out counts from the moment the bytes have left the port.
    FAnswerMs = Scaled(timeoutMs);
    if (FState == lsSending && PortWorks())
        WaitDrained();
    WaitWhile(lsWaiting);
    TWaitResult result;
    if (FState == lsAborted || !PortWorks())
        result = wrAborted;
    else if (FState == lsFailed && !FReceiver.Complete())
        result = wrTimedOut;
    else if (FReceiver.Expectation() == exAnswer && FReceiver.AnswerByte() == LinkRefuseByte)
        result = wrRefused;
    else if (FReceiver.Expectation() == exAnswer)
        result = wrAcknowledged;
    else
        result = wrFrame;
    StopTimer();
    FLastResult = result;
    return result;
}

bool TVornIBusComm::PumpDelay(double seconds)
{
    if (!PortWorks()) {
        FLastResult = wrAborted;
        return false;
    }
    FAnswerMs = -1;
    FState = lsWaiting;
    StartTimer(Scaled(seconds * 1000));
    WaitWhile(lsWaiting);
    const bool ended = FState == lsDone && PortWorks();
    if (!ended)
        FLastResult = wrAborted;
    return ended;
}

bool TVornIBusComm::Stopped() const { return FLastResult == wrAborted; }

void TVornIBusComm::Cancel()
{
    FCancelRequested = true;
    if (FState == lsSending || FState == lsWaiting)
        EndWait(lsAborted);
}

void TVornIBusComm::OnDataReceived(const QByteArray &piece)
{
    qCDebug(lcLinkBytes) << "received" << piece.size() << "bytes:" << piece.toHex(' ').constData();
    if (!FReceiver.Feed(piece.constData(), piece.size()))
        return;
    if (LogEnabled) {
        if (FReceiver.Expectation() == exFrame) {
            LogBytes(">>>>>>Receive data<<<<<<<<", FReceiver.Frame().data(), LinkFrameSize);
        } else {
            const quint8 answer = FReceiver.AnswerByte();
            LogBytes(">>>>>>Receive data<<<<<<<<", &answer, 1);
        }
    }
    emit AnswerReceived();
    if (FState == lsWaiting && FAnswerMs >= 0)
        EndWait(lsDone);
}

void TVornIBusComm::OnOutputDrained()
{
    if (FState != lsSending)
        return;
    // A wake-up burst (no answer wanted) is done now; so is an attempt
    // whose answer came before the notice.
    if (FAnswerMs < 0 || FReceiver.Complete()) {
        EndWait(lsDone);
        return;
    }
    // A line that reports its output drained before the bytes' wire time
    // (a pseudo-terminal, an in-process line) gets the rest of that time on
    // top of the time-out, as the register takes it to receive them.
    const qint64 wireLeft = qMax<qint64>(0, Scaled(FWireMs) - FSent.elapsed());
    StopTimer();
    FState = lsWaiting;
    StartTimer(static_cast<int>(FAnswerMs + wireLeft));
    if (FLoop)
        FLoop->quit();  // the wait goes on as the answer's
}

void TVornIBusComm::OnLineFailed(const QString &reason)
{
    // A port that stopped working (a USB adapter pulled out, a read or write
    // error) never drains and never answers: the wait ends at once.
    if (FLineError.isEmpty())
        FLineError = reason.isEmpty() ? tr("the port %1 stopped working").arg(FService->DeviceName()) : reason;
    if (LogEnabled) {
        LogLine(FLineError.toLatin1());
        LogLine({});
    }
    if (FState == lsSending || FState == lsWaiting)
        EndWait(lsFailed);
}

// --- log ---------------------------------------------------------------------

void TVornIBusComm::LogLine(QByteArrayView line)
{
    FLogText.append(line);
    FLogText.append(LogLineBreak, LogLineBreakSize);
}

void TVornIBusComm::LogBytes(QByteArrayView title, const quint8 *bytes, int count)
{
    LogLine(title);
    // The lines go straight into the log's buffer: the text of each byte is
    // looked up, and the buffer grows only when an exchange is longer than
    // the one before.
    for (int at = 0; at < count; at += LogBytesPerLine) {
        const int n = qMin(LogBytesPerLine, count - at);
        const qsizetype start = FLogText.size();
        FLogText.resize(start + qsizetype(n) * LogByteWidth + LogLineBreakSize);
        char *out = FLogText.data() + start;
        for (int i = 0; i < n; ++i, out += LogByteWidth)
            std::memcpy(out, HexTable.Text[bytes[at + i]], LogByteWidth);
        std::memcpy(out, LogLineBreak, LogLineBreakSize);
    }
    LogLine({});
}

QStringList TVornIBusComm::Log() const
{
    if (FLogText.isEmpty())
        return {};
    QStringList lines = QString::fromLatin1(FLogText).split(QString::fromLatin1(LogLineBreak, LogLineBreakSize));
    lines.removeLast();  // after the last line's break
    return lines;
}

void TVornIBusComm::LogRetry(int attempt)
{
    if (attempt > 0)
        qCDebug(lcLink) << "retry" << attempt << "after" << FLastResult;
    if (attempt > 0 && LogEnabled) {
        LogLine({});
        LogLine("Retry:" + QByteArray::number(attempt));
    }
}

// --- operations --------------------------------------------------------------

bool TVornIBusComm::SendAcknowledged(const TLinkPayload &payload)
{
    if (!PortWorks())
        return false;
    for (int n = 0;; ++n) {
        LogRetry(n);
        SendFrame(payload);
        FReceiver.Expect(exAnswer);
        if (WaitAnswer(FRetryInterval) == wrAcknowledged) {
            qCDebug(lcLink) << "write" << payload[PayloadCommand] << "acknowledged";
            return true;
        }
        if (Stopped() || n >= FRetryCount)
            return false;
    }
}

bool TVornIBusComm::WriteBlock(quint8 command, quint16 address, const TLinkBlock &data)
{
    return SendAcknowledged(MakePayload(command, address, data.data(), data.size()));
}

bool TVornIBusComm::BeginProgram(quint16 word)
{
    const quint8 data[] = {static_cast<quint8>(word & 0xFF), static_cast<quint8>(word >> 8)};
    return SendAcknowledged(MakePayload(ProgramFrameCommand, ProgramBeginAddress, data, sizeof data));
}

bool TVornIBusComm::EndProgram(quint16 word)
{
    const quint8 data[] = {static_cast<quint8>(word & 0xFF), static_cast<quint8>(word >> 8)};
    return SendAcknowledged(MakePayload(ProgramFrameCommand, ProgramEndAddress, data, sizeof data));
}

std::optional<TLinkBlock> TVornIBusComm::ReadBlock(quint8 command, quint16 address, const TLinkBlock &request)
{
    if (!PortWorks())
        return std::nullopt;
    FRequest = MakePayload(command, address, request.data(), request.size());
    for (int n = 0;; ++n) {
        LogRetry(n);
        const TLinkHeader header = SendFrame(FRequest);
        FReceiver.Expect(exFrame, header);
        if (WaitAnswer(FRetryInterval) == wrFrame) {
            TLinkPayload answer;
            if (DecodeFrame(FReceiver.Frame(), answer)) {
                TLinkBlock data;
                std::copy_n(answer.begin() + PayloadData, LinkDataSize, data.begin());
                qCDebug(lcLink) << "read" << command << address << "answered";
                return data;
            }
        }
        if (Stopped() || n >= FRetryCount) {
            qCDebug(lcLink) << "read" << command << address << "failed:" << FLastResult;
            return std::nullopt;
        }
    }
}

bool TVornIBusComm::Connect(quint32 station, bool programMode)
{
    if (!PortWorks())
        return false;
    TLinkPayload hello = SessionPayload(HelloAddress, station);
    const QDateTime now = FClock ? FClock() : FContext->Clock ? FContext->Clock() : QDateTime::currentDateTime();
    hello[HelloYear] = Bcd(now.date().year() % 100);
    hello[HelloMonth] = Bcd(now.date().month());
    hello[HelloDay] = Bcd(now.date().day());
    hello[HelloHour] = Bcd(now.time().hour());
    hello[HelloMinute] = Bcd(now.time().minute());
    hello[HelloSecond] = Bcd(now.time().second());
    hello[HelloRate] = static_cast<quint8>(FBaudRate);
    hello[HelloMode] = programMode ? HelloProgramMode : HelloNormalMode;
    StorePayloadChecksum(hello);

    // The rate is searched: 9600 first, then the rates in turn.
    const int attempts = FHelloAttempts;
    for (int n = 0;; ++n) {
        LogRetry(n);
        emit HelloAttempt(n + 1, attempts);
        SetPortRate(n == 0 ? LineRates[0] : LineRates[(n - 1) % LineRateCount]);
        SendFrame(hello);
        FReceiver.Expect(exAnswer);
        const TWaitResult r = WaitAnswer(FHelloTimeoutMs);
        if (r == wrAcknowledged) {
            SetPortRate(BaudRateValue(FBaudRate));
            break;
        }
        // In program mode a refusal is the register's final word.
        if (Stopped() || (programMode && r == wrRefused) || n >= attempts - 1)
            return false;
    }

    // The identification read: RAM page 0; its contents are not used.
    TLinkBlock request{};
    request[MemoryRequestPage] = quint8(IdentificationPage & 0xFF);
    request[MemoryRequestPage + 1] = quint8(IdentificationPage >> 8);
    request[MemoryRequestArea] = RamAreaByte;
    return ReadBlock(ItemCommand, MemoryReadAddress, request).has_value();
}

bool TVornIBusComm::Disconnect(quint32 station, quint8 code)
{
    // Nothing is written to a port that is gone.
    if (!PortWorks())
        return false;
    TLinkPayload goodbye = SessionPayload(GoodbyeAddress, station);
    goodbye[GoodbyeCode] = code;
    StorePayloadChecksum(goodbye);
    // After a cancel one attempt: the user wants the program to end now.
    const int attempts = FCancelRequested ? 1 : GoodbyeAttempts;
    for (int n = 0; n < attempts; ++n) {
        SendFrame(goodbye);
        FReceiver.Expect(exAnswer);
        const TWaitResult r = WaitAnswer(GoodbyeWaitMs);
        if (r == wrAcknowledged)
            return true;
        if (r == wrAborted)
            break;
    }
    return false;
}

bool TVornIBusComm::SendWakeUpBurst()
{
    // A burst wants no answer: done once it has left the port.
    FAnswerMs = -1;
    SendBytes(QByteArray(WakeUpBurstSize, static_cast<char>(WakeUpByte)));
    const bool sent = WaitDrained() && PortWorks();
    if (!sent)
        FLastResult = wrAborted;
    return sent;
}

bool TVornIBusComm::WakeUp()
{
    if (!PortWorks())
        return false;
    SetPortRate(WakeUpBaudRate);
    const bool sent = SendWakeUpBurst();
    SetPortRate(BaudRateValue(FBaudRate));
    return sent;
}

bool TVornIBusComm::DoubleWakeUp()
{
    if (!PortWorks())
        return false;
    SetPortRate(WakeUpBaudRate);
    if (!SendWakeUpBurst() || !PumpDelay(1.0) || !SendWakeUpBurst())
        return false;
    SetPortRate(BaudRateValue(FBaudRate));
    return true;
}
