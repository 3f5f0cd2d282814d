#include "link/vornibus.h"

#include "base/safefile.h"

#include "base/settings.h"
#include "link/prompter.h"
#include "link/qtserialservice.h"
#include "link/serialservice.h"

#include <QEventLoop>
#include <QTimerEvent>

#include <cmath>

namespace {

constexpr qint32 RateTable[] = {9600, 19200, 38400, 57600, 115200};
constexpr int HelloAttempts = 21;
constexpr int HelloWaitMs = 800;
constexpr int GoodbyeAttempts = 3;
constexpr int GoodbyeWaitMs = 100;

#ifdef Q_OS_WIN
const char *const LogLineBreak = "\r\n";
#else
const char *const LogLineBreak = "\n";
#endif

// Hello (address 1) and goodbye (address 2): command 14, the station number
// at offsets 3 to 6, the rest zero (checksum not yet stored).
TLinkPayload SessionPayload(quint8 address, quint32 station)
{
    TLinkPayload payload{};
    payload[0] = 14;
    payload[1] = address;
    const std::array<quint8, 4> bytes = TVornIBusComm::StationBytes(station);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + 3);
    return payload;
}

quint8 Bcd(int value) { return static_cast<quint8>(((value / 10) % 10) << 4 | (value % 10)); }

}  // namespace

qint32 BaudRateValue(TBaudRate rate) { return RateTable[qBound(0, int(rate), 4)]; }

TVornIBusComm::TVornIBusComm(QObject *owner, TSerialService *service)
    : QObject(owner), FService(service ? service : new TQtSerialService), FClock(&QDateTime::currentDateTime)
{
    FService->setParent(this);
    FService->SetBaudRate(RateTable[tbr9600]);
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
    for (int i = 0; i < 4; ++i) {
        bytes[i] = Bcd(static_cast<int>(station % 100));
        station /= 100;
    }
    return bytes;
}

void TVornIBusComm::SetBaudRate(TBaudRate rate)
{
    FBaudRate = static_cast<TBaudRate>(qBound(0, int(rate), 4));
    SetPortRate(BaudRateValue(FBaudRate));
}

void TVornIBusComm::SetPortRate(qint32 rate) { FService->SetBaudRate(rate); }

// --- port ------------------------------------------------------------------

void TVornIBusComm::OpenPort()
{
    if (FService->IsOpen())
        FService->Close();
    FActive = false;
    if (!FService->Open(FCommName, FService->BaudRate())) {
        const QString message = tr("Error opening ") + FCommName + QStringLiteral("!\n")
                                + tr("please select other ports.");
        if (FPrompter)
            FPrompter->Error(message);
        throw EPortOpenError(message, FService->ErrorString(), FPrompter != nullptr);
    }
    FActive = true;
    FSendDone = true;
    FLog.clear();
}

void TVornIBusComm::ClosePort()
{
    FActive = false;
    StopTimer();
    FService->Close();
    FSendDone = true;

    QByteArray text;
    for (const QString &line : std::as_const(FLog)) {
        text += line.toLatin1();
        text += LogLineBreak;
    }
    const QString fileName = ProgramFile(QStringLiteral("DEBUG.LOG"));
    SaveFileWhole(fileName, text);
}

// --- sending and waiting -----------------------------------------------------

void TVornIBusComm::SendBytes(const QByteArray &bytes)
{
    FSendDone = false;
    FService->Write(bytes);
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
    return {frame[1], frame[2], frame[3]};
}

void TVornIBusComm::WaitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QEventLoop loop;
        QEventLoop *outer = FLoop;
        FLoop = &loop;
        loop.exec();
        FLoop = outer;
    }
}

void TVornIBusComm::Wake()
{
    if (FLoop)
        FLoop->quit();
}

void TVornIBusComm::StartTimer(int ms)
{
    StopTimer();
    FTimedOut = false;
    const int scaled = ms <= 0 ? 0 : qMax(1, static_cast<int>(std::lround(ms * FTimeScale)));
    FTimerId = startTimer(scaled, Qt::PreciseTimer);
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
    FTimedOut = true;
    Wake();
}

TWaitResult TVornIBusComm::WaitAnswer(int timeoutMs)
{
    FAbort = false;
    FReceiver.Reset();
    // The time-out counts from the moment the bytes have left the port.
    WaitUntil([this] { return FSendDone || FAbort; });
    StartTimer(timeoutMs);
    WaitUntil([this] { return FTimedOut || FAbort || FReceiver.Complete(); });
    TWaitResult result;
    if (FAbort)
        result = wrAborted;
    else if (FTimedOut && !FReceiver.Complete())
        result = FBroadCast ? wrAcknowledged : wrTimedOut;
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
    StartTimer(static_cast<int>(std::lround(seconds * 1000)));
    WaitUntil([this] { return FTimedOut || FAbort; });
    StopTimer();
    if (FAbort)
        FLastResult = wrAborted;
    return !FAbort;
}

void TVornIBusComm::Cancel()
{
    FAbort = true;
    Wake();
}

void TVornIBusComm::OnDataReceived(const QByteArray &piece)
{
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
    Wake();
}

void TVornIBusComm::OnOutputDrained()
{
    FSendDone = true;
    Wake();
}

void TVornIBusComm::OnLineFailed()
{
    // A port that stopped working (a USB adapter pulled out) never drains and
    // never answers: end the wait as a cancel would.
    FAbort = true;
    Wake();
}

// --- log ---------------------------------------------------------------------

void TVornIBusComm::LogBytes(const char *title, const quint8 *bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    FLog.append(QString::fromLatin1(title));
    QString line;
    for (int i = 0; i < count; ++i) {
        line += QLatin1Char(digits[bytes[i] >> 4]);
        line += QLatin1Char(digits[bytes[i] & 0x0F]);
        line += QLatin1Char(' ');
        if (i % 16 == 15) {
            FLog.append(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        FLog.append(line);
    FLog.append(QString());
}

void TVornIBusComm::LogRetry(int attempt)
{
    if (attempt > 0 && LogEnabled) {
        FLog.append(QString());
        FLog.append(QStringLiteral("Retry:") + QString::number(attempt));
    }
}

// --- operations --------------------------------------------------------------

bool TVornIBusComm::SendAcknowledged(const TLinkPayload &payload)
{
    if (!FActive)
        return false;
    if (FBroadCast) {
        SendFrame(payload);
        FReceiver.Expect(exAnswer);
        const TWaitResult r = WaitAnswer(FBroadCastInterval);
        if (r == wrAcknowledged)
            return true;
        FAbort = true;
        return false;
    }
    for (int n = 0;; ++n) {
        LogRetry(n);
        SendFrame(payload);
        FReceiver.Expect(exAnswer);
        if (WaitAnswer(FRetryInterval) == wrAcknowledged)
            return true;
        if (FAbort || n >= FRetryCount) {
            FAbort = true;
            return false;
        }
    }
}

bool TVornIBusComm::WriteBlock(quint8 command, quint16 address)
{
    return SendAcknowledged(MakePayload(command, address, Block.data(), Block.size()));
}

bool TVornIBusComm::BeginProgram(quint16 word)
{
    const quint8 data[] = {static_cast<quint8>(word & 0xFF), static_cast<quint8>(word >> 8)};
    return SendAcknowledged(MakePayload(15, 0, data, sizeof data));
}

bool TVornIBusComm::EndProgram(quint16 word)
{
    const quint8 data[] = {static_cast<quint8>(word & 0xFF), static_cast<quint8>(word >> 8)};
    return SendAcknowledged(MakePayload(15, 1, data, sizeof data));
}

bool TVornIBusComm::ReadBlock(quint8 command, quint16 address)
{
    if (!FActive)
        return false;
    FRequest = MakePayload(command, address, Block.data(), Block.size());
    for (int n = 0;; ++n) {
        LogRetry(n);
        const TLinkHeader header = SendFrame(FRequest);
        FReceiver.Expect(exFrame, header);
        if (WaitAnswer(FRetryInterval) == wrFrame) {
            TLinkPayload answer;
            if (DecodeFrame(FReceiver.Frame(), answer)) {
                std::copy_n(answer.begin() + 3, LinkDataSize, Block.begin());
                return true;
            }
        }
        if (FAbort || n >= FRetryCount) {
            FAbort = true;
            return false;
        }
    }
}

bool TVornIBusComm::Connect(quint32 station, bool programMode)
{
    if (!FActive)
        return false;
    TLinkPayload hello = SessionPayload(1, FBroadCast ? 0 : station);
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    hello[7] = Bcd(now.date().year() % 100);
    hello[8] = Bcd(now.date().month());
    hello[9] = Bcd(now.date().day());
    hello[10] = Bcd(now.time().hour());
    hello[11] = Bcd(now.time().minute());
    hello[12] = Bcd(now.time().second());
    hello[13] = static_cast<quint8>(FBaudRate);
    hello[14] = programMode ? 0 : 1;

    if (FBroadCast) {
        hello[14] = FBroadCastScaleType == tbs1024 ? 0x5A : 0xA5;
        for (int i = 0; i < BroadCastStationCount; ++i) {
            FStations[i].Reached = false;
            const std::array<quint8, 4> b = StationBytes(FStations[i].Number);
            std::copy(b.begin(), b.end(), hello.begin() + 35 + 4 * i);
        }
        StorePayloadChecksum(hello);
        SetPortRate(BaudRateValue(FBaudRate));
        SendFrame(hello);
        FReceiver.Expect(exAnswer);
        if (WaitAnswer(FBroadCastInterval) != wrAcknowledged) {
            FAbort = true;
            return false;
        }
    } else {
        StorePayloadChecksum(hello);
        bool acknowledged = false;
        for (int n = 0; n < HelloAttempts && !acknowledged; ++n) {
            LogRetry(n);
            SetPortRate(n == 0 ? RateTable[0] : RateTable[(n - 1) % 5]);
            SendFrame(hello);
            FReceiver.Expect(exAnswer);
            const TWaitResult r = WaitAnswer(HelloWaitMs);
            if (r == wrAcknowledged) {
                SetPortRate(BaudRateValue(FBaudRate));
                acknowledged = true;
                break;
            }
            if (programMode && r == wrRefused)
                FAbort = true;
            if (FAbort || n == HelloAttempts - 1) {
                FAbort = true;
                return false;
            }
        }
    }

    // The identification read: RAM page 0.
    Block.fill(0);
    Block[2] = 0x10;
    return ReadBlock(14, 16);
}

bool TVornIBusComm::Disconnect(quint32 station, quint8 code)
{
    if (!FActive)
        return false;
    TLinkPayload goodbye = SessionPayload(2, station);
    goodbye[7] = DisconnectCode > 0 ? DisconnectCode : code;
    StorePayloadChecksum(goodbye);
    for (int n = 0; n < GoodbyeAttempts; ++n) {
        SendFrame(goodbye);
        FReceiver.Expect(exAnswer);
        const TWaitResult r = WaitAnswer(GoodbyeWaitMs);
        if (r == wrAcknowledged)
            return true;
        if (r == wrAborted)
            break;
    }
    FAbort = true;
    return false;
}

bool TVornIBusComm::SendWakeUpBurst()
{
    SendBytes(QByteArray(WakeUpBurstSize, static_cast<char>(WakeUpByte)));
    WaitUntil([this] { return FSendDone || FAbort; });
    if (FAbort)
        FLastResult = wrAborted;
    return !FAbort;
}

bool TVornIBusComm::WakeUp()
{
    if (!FActive)
        return false;
    FAbort = false;
    SetPortRate(WakeUpBaudRate);
    const bool sent = SendWakeUpBurst();
    SetPortRate(BaudRateValue(FBaudRate));
    return sent;
}

bool TVornIBusComm::DoubleWakeUp()
{
    if (!FActive)
        return false;
    FAbort = false;
    SetPortRate(WakeUpBaudRate);
    if (!SendWakeUpBurst() || !PumpDelay(1.0) || !SendWakeUpBurst())
        return false;
    SetPortRate(BaudRateValue(FBaudRate));
    return true;
}
