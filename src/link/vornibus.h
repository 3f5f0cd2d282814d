#pragma once
// TVornIBusComm: the link component through which every exchange with the
// cash register runs. It owns a serial port service, the frame coding and a
// one-shot timer; its operations are synchronous for the caller and wait in
// local event loops, so the user interface stays alive and Cancel arrives
// through the loop.
//
// Every wait has a deadline: the output-drained wait ends after the bytes'
// wire time plus a margin, the answer wait after its time-out (counted from
// the drained notice, and never before the bytes' wire time has passed, so
// a line that reports its output drained at once, such as a
// pseudo-terminal, gets the same time as a real one). One state tells where
// a wait stands; each attempt's timer has its own id, so a time-out left
// over from an earlier attempt never ends a later wait. A serial port that
// stops working (removed, a read or write error) ends the wait at once, and
// from then on nothing more is written to it until it is opened again.

#include "base/errors.h"
#include "link/frame.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QEventLoop;
class TPrompter;
class TRunContext;
class TSerialService;

enum TBaudRate { tbr9600, tbr19200, tbr38400, tbr57600, tbr115200 };
enum TWaitResult { wrAborted = -3, wrTimedOut = -2, wrRefused = -1, wrAcknowledged = 1, wrFrame = 2 };
// Where the link's current wait stands: nothing sent (idle), bytes on their
// way out (sending), waiting for the answer or a delay (waiting), and how
// the last wait ended: answered or delay over (done), timed out or the port
// failed (failed), cancelled (aborted).
enum TLinkState { lsIdle, lsSending, lsWaiting, lsDone, lsFailed, lsAborted };

// Line rate of a TBaudRate ordinal (9600 ... 115200 bit/s).
qint32 BaudRateValue(TBaudRate rate);

// The 256 data bytes of a block request or answer.
using TLinkBlock = std::array<quint8, LinkDataSize>;

// The hello's defaults: 21 attempts over the line rates, each waiting 800 ms
// for the acknowledgement.
constexpr int DefaultHelloAttempts = 21;
constexpr int DefaultHelloTimeoutMs = 800;

// The port could not be opened. The link has already shown its error box
// (through its prompter, when it has one): callers end their command
// without a further message.
class EPortOpenError : public EAppError {
public:
    EPortOpenError(const QString &message, const QString &reason, bool shown)
        : EAppError(message), FReason(reason), FShown(shown) {}
    // What the serial port service said.
    const QString &Reason() const { return FReason; }
    // Whether the message was shown to the user already.
    bool Shown() const { return FShown; }

private:
    QString FReason;
    bool FShown;
};

// The line shown beneath "Error opening COMn!": the device and the system's
// reason, with a hint for the usual causes ("/dev/ttyUSB0: Permission
// denied. On Linux, add your user to the dialout group."). withCommand: a
// port the user may not open gets the command that adds the user to the
// dialout group instead of the short hint.
QString PortOpenReason(const QString &device, const QString &reason, bool withCommand = false);

class TVornIBusComm : public QObject {
    Q_OBJECT

public:
    // service: the serial port to use (the link takes ownership; a real port
    // is a TQtSerialService the caller makes). context: the program folder
    // DEBUG.LOG goes to and the clock of the hello; it must outlive the link.
    TVornIBusComm(TSerialService *service, const TRunContext &context, QObject *owner = nullptr);
    ~TVornIBusComm() override;

    // --- properties ---
    QString CommName() const { return FCommName; }
    void SetCommName(const QString &name) { FCommName = name; }
    bool isActive() const { return FActive; }
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate rate);  // also sets the port's rate at once
    int RetryInterval() const { return FRetryInterval; }
    void SetRetryInterval(int ms) { FRetryInterval = qMax(0, ms); }
    int RetryCount() const { return FRetryCount; }
    void SetRetryCount(int count) { FRetryCount = qBound(0, count, 10); }
    // How many hellos Connect sends before it gives up (1 to MaxHelloAttempts)
    // and how long each waits for the acknowledgement, in ms (from the
    // moment the hello has left the port; MinHelloTimeoutMs to
    // MaxHelloTimeoutMs). Values outside are taken as the nearest bound.
    static constexpr int MaxHelloAttempts = 1000;
    static constexpr int MinHelloTimeoutMs = 10;
    static constexpr int MaxHelloTimeoutMs = 60000;
    int HelloAttempts() const { return FHelloAttempts; }
    void SetHelloAttempts(int count) { FHelloAttempts = qBound(1, count, MaxHelloAttempts); }
    int HelloTimeout() const { return FHelloTimeoutMs; }
    void SetHelloTimeout(int ms) { FHelloTimeoutMs = qBound(MinHelloTimeoutMs, ms, MaxHelloTimeoutMs); }

    // Every send, answer and retry goes to the log.
    bool LogEnabled = false;
    // The debug log, written to DEBUG.LOG by ClosePort, one text a line (a
    // character beyond Latin-1, as in a device name, is '?').
    QStringList Log() const;
    // Why the last ClosePort could not write DEBUG.LOG (the file's name and
    // the system's reason); empty when it was written.
    const QString &LogError() const { return FLogError; }
    // The warning the user gets about it, after the command's own result
    // (empty when the log was written).
    QString LogWarning() const;

    // --- operations ---
    // Opens CommName; clears the log. On failure shows "Error opening ..."
    // and throws EPortOpenError.
    void OpenPort();
    // Closes the port and writes the log to DEBUG.LOG in the program folder.
    // A log that cannot be written costs nothing else: LogError() says why.
    void ClosePort();
    // The hello (up to HelloAttempts() over the line rates), then the
    // identification read of RAM page 0.
    bool Connect(quint32 station, bool programMode = false);
    // The goodbye carrying code (0 at the normal end, 1 after a failure, a
    // command's own end code); up to three attempts.
    bool Disconnect(quint32 station, quint8 code);
    // Sends data with command and address until it is acknowledged.
    bool WriteBlock(quint8 command, quint16 address, const TLinkBlock &data);
    // Sends the request (its 256 data bytes; zeros when not given) and
    // returns the answer's data bytes; nothing when every attempt failed.
    std::optional<TLinkBlock> ReadBlock(quint8 command, quint16 address, const TLinkBlock &request = {});
    bool BeginProgram(quint16 word);
    bool EndProgram(quint16 word);
    bool WakeUp();
    bool DoubleWakeUp();
    // Ends the wait in progress (wrAborted); retry loops stop. Until the
    // port is opened again, a goodbye makes a single attempt, so that a
    // cancelled exchange ends quickly.
    void Cancel();
    bool CancelRequested() const { return FCancelRequested; }
    // How the last wait for an answer ended: after a failed operation,
    // wrAborted tells a cancel (or a port that stopped working) from a
    // register that refused or did not answer.
    TWaitResult LastResult() const { return FLastResult; }
    TLinkState State() const { return FState; }
    // Why the open port stopped working, naming the device ("the port
    // /dev/ttyUSB0 was disconnected (...)"); empty while it works. Every
    // operation fails at once from then on, and no goodbye is written.
    const QString &LineError() const { return FLineError; }

    // --- seams ---
    TSerialService *SerialService() const { return FService; }
    // What the link was made with; the exchange takes its port from it.
    const TRunContext &Context() const { return *FContext; }
    // Where the "Error opening" box goes (not owned; may be nullptr).
    void SetPrompter(TPrompter *prompter) { FPrompter = prompter; }
    TPrompter *Prompter() const { return FPrompter; }
    // Every wait (answer time-outs, wire-time allowances, drain deadlines,
    // PumpDelay) is multiplied by scale; tests run retry paths in
    // milliseconds with a small scale.
    void SetTimeScale(double scale) { FTimeScale = scale > 0 ? scale : 1.0; }
    double TimeScale() const { return FTimeScale; }
    // The clock whose date and time the hello carries (the context's unless set).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // The station number as 8 packed BCD digits, least significant pair first.
    static std::array<quint8, 4> StationBytes(quint32 station);

signals:
    // A frame or answer byte was taken (after it is logged).
    void AnswerReceived();
    // The hello is sent for the attempt-th time of total.
    void HelloAttempt(int attempt, int total);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void SetPortRate(qint32 rate);
    bool PortWorks() const;
    void SendBytes(const QByteArray &bytes);
    TLinkHeader SendFrame(const TLinkPayload &payload);
    bool WaitDrained();
    TWaitResult WaitAnswer(int timeoutMs);
    bool PumpDelay(double seconds);
    bool SendAcknowledged(const TLinkPayload &payload);
    bool SendWakeUpBurst();
    bool Stopped() const;
    void LogRetry(int attempt);
    void LogLine(QByteArrayView line);
    void LogBytes(QByteArrayView title, const quint8 *bytes, int count);
    void WaitWhile(TLinkState state);
    void EndWait(TLinkState state);
    int Scaled(double ms) const;
    void StartTimer(int scaledMs);
    void StopTimer();
    void OnDataReceived(const QByteArray &piece);
    void OnOutputDrained();
    void OnLineFailed(const QString &reason);

    TSerialService *FService = nullptr;
    const TRunContext *FContext;
    TPrompter *FPrompter = nullptr;
    QString FCommName;
    bool FActive = false;
    // Whether this run was told the command that opens the serial ports to the user.
    bool FDialoutCommandShown = false;
    TBaudRate FBaudRate = tbr9600;
    int FRetryInterval = 800;
    int FRetryCount = 6;
    int FHelloAttempts = DefaultHelloAttempts;
    int FHelloTimeoutMs = DefaultHelloTimeoutMs;
    QByteArray FLogText;  // DEBUG.LOG as it is written, each line with its break

    TLinkState FState = lsIdle;
    bool FCancelRequested = false;
    QString FLineError;
    QString FLogError;
    TWaitResult FLastResult = wrTimedOut;
    int FTimerId = 0;     // the timer of the wait in progress (0: none)
    int FAnswerMs = 0;    // the answer time-out of the wait in progress, scaled
    QElapsedTimer FSent;  // since the bytes of the current attempt were handed to the port
    double FWireMs = 0;   // their wire time at the port's rate
    QEventLoop *FLoop = nullptr;
    TFrameReceiver FReceiver;
    TLinkPayload FRequest{};  // the read request, sent again on each retry
    double FTimeScale = 1.0;
    std::function<QDateTime()> FClock;
};
