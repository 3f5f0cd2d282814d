#include "link/qtserialservice.h"

#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/tracing.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

// The system's reason for the last failed call of this thread.
QString SystemReason()
{
#ifdef Q_OS_WIN
    return qt_error_string(int(GetLastError()));
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

}  // namespace

TQtSerialService::TQtSerialService(const TRunContext &context, QObject *parent)
    : TSerialService(parent), FContext(context)
{
    FDrainTimer.setSingleShot(true);
    FDrainTimer.setTimerType(Qt::PreciseTimer);
    connect(&FDrainTimer, &QTimer::timeout, this, &TQtSerialService::CheckDrained);
    connect(&FPort, &QSerialPort::readyRead, this, &TQtSerialService::OnReadyRead);
    connect(&FPort, &QSerialPort::bytesWritten, this, [this] { CheckDrained(); });
    connect(&FPort, &QSerialPort::errorOccurred, this, &TQtSerialService::OnError);
}

TQtSerialService::~TQtSerialService() { Close(); }

bool TQtSerialService::Open(const QString &portName, qint32 baudRate)
{
    Close();
    FError.clear();
    FBaudRate = baudRate;
    // Everything is configured before opening; QSerialPort applies it on open.
    FDevice = FContext.ResolvePortDevice(portName);
    FPort.setPortName(FDevice);
    FPort.setBaudRate(baudRate);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!FPort.open(QIODevice::ReadWrite)) {
        FError = FPort.errorString();
        FPort.clearError();
        return false;
    }
    // Modem lines: a pseudo-terminal or a three-wire adapter refuses them,
    // which is no reason to give up the port.
    {
        const TCheckedCall modemLines(FCheckedCall);
        FPort.setDataTerminalReady(false);
        FPort.setRequestToSend(true);
    }
    FPort.clearError();
    if (const QString reason = ApplyFlowControl(); !reason.isEmpty()) {
        // The link's open error names the device before this.
        FError = tr("the line settings were not taken (%1)").arg(reason);
        qCWarning(lcLink).noquote() << FDevice << FError;
        FPort.close();
        FPort.clearError();
        return false;
    }
    return true;
}

// QSerialPort offers XON/XOFF only in both directions. The register must not
// be able to stop our output (a 0x13 from it is no flow control), but we
// want to hold it off when our input is full: input XON/XOFF alone, set
// straight on the open port.
QString TQtSerialService::ApplyFlowControl()
{
#ifdef Q_OS_WIN
    HANDLE h = reinterpret_cast<HANDLE>(FPort.handle());
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb))
        return SystemReason();
    dcb.fOutX = FALSE;
    dcb.fInX = TRUE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = 500;
    dcb.XoffLim = 500;
    dcb.fNull = FALSE;  // null bytes are data
    if (!SetCommState(h, &dcb))
        return SystemReason();
#else
    const int fd = static_cast<int>(FPort.handle());
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return SystemReason();
    tio.c_iflag &= ~tcflag_t(IXON | IXANY);
    tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return SystemReason();
#endif
    return QString();
}

bool TQtSerialService::InputXonXoff() const
{
    if (!FPort.isOpen())
        return false;
#ifdef Q_OS_WIN
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    return GetCommState(reinterpret_cast<HANDLE>(FPort.handle()), &dcb) && dcb.fInX && !dcb.fOutX;
#else
    termios tio{};
    return tcgetattr(static_cast<int>(FPort.handle()), &tio) == 0 && (tio.c_iflag & IXOFF)
           && !(tio.c_iflag & IXON);
#endif
}

void TQtSerialService::Close()
{
    FDrainTimer.stop();
    FDrainPending = false;
    FQueueSeen = false;
    FPendingBytes = 0;
    if (FPort.isOpen())
        FPort.close();
    FPort.clearError();
}

void TQtSerialService::SetBaudRate(qint32 baudRate)
{
    FBaudRate = baudRate;
    if (!FPort.isOpen()) {
        FPort.setBaudRate(baudRate);  // applied on open
        return;
    }
    bool set = false;
    {
        const TCheckedCall call(FCheckedCall);
        set = FPort.setBaudRate(baudRate);
    }
    if (!set) {
        FailLine(tr("the port %1 did not take the rate %2 bit/s (%3)").arg(FDevice).arg(baudRate).arg(FPort.errorString()));
        return;
    }
    FPort.clearError();
    // Keep our flow control whatever the rate change rewrote.
    if (const QString reason = ApplyFlowControl(); !reason.isEmpty())
        FailLine(tr("the port %1 did not take its line settings (%2)").arg(FDevice, reason));
}

void TQtSerialService::Write(const QByteArray &bytes)
{
    if (!FPort.isOpen() || bytes.isEmpty())
        return;
    qint64 taken = -1;
    {
        const TCheckedCall call(FCheckedCall);
        taken = FPort.write(bytes);
    }
    if (taken != bytes.size()) {
        FailLine(tr("the port %1 failed while writing (%2)").arg(FDevice, FPort.errorString()));
        return;
    }
    FPendingBytes += bytes.size();
    FDrainPending = true;
    FQueueSeen = false;
    FSince.start();
    // The bytes cannot have left before their wire time: look then first.
    const qint64 wireMs = FPendingBytes * WireBitsPerByte * 1000 / qMax<qint32>(FBaudRate, 1);
    FDrainTimer.start(static_cast<int>(qMin<qint64>(wireMs, 60000)));
}

qint64 TQtSerialService::DriverOutputQueue() const
{
    if (!FPort.isOpen())
        return -1;
#ifdef Q_OS_WIN
    DWORD errors = 0;
    COMSTAT stat;
    ZeroMemory(&stat, sizeof stat);
    if (!ClearCommError(reinterpret_cast<HANDLE>(FPort.handle()), &errors, &stat))
        return -1;
    return stat.cbOutQue;
#else
    int queued = 0;
    if (ioctl(static_cast<int>(FPort.handle()), TIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
#endif
}

void TQtSerialService::CheckDrained()
{
    if (!FDrainPending || !FPort.isOpen())
        return;
    const bool inQt = FPort.bytesToWrite() > 0;
    const qint64 queued = inQt ? 1 : DriverOutputQueue();
    if (queued > 0) {
        // Still on its way: look again in a millisecond (a few bytes at the
        // highest rate).
        FQueueSeen = FQueueSeen || !inQt;
        if (!FDrainTimer.isActive())
            FDrainTimer.start(1);
        return;
    }
    // A pseudo-terminal never holds bytes back: drained at once. A real
    // port whose driver queue ran empty may still have bytes in the UART's
    // FIFO or a USB adapter, and a driver without an output queue count says
    // nothing: those have drained once the bytes' wire time has passed.
    const qint64 wireMs = FPendingBytes * WireBitsPerByte * 1000 / qMax<qint32>(FBaudRate, 1);
    if ((queued < 0 || FQueueSeen) && FSince.elapsed() < wireMs) {
        if (!FDrainTimer.isActive())
            FDrainTimer.start(static_cast<int>(wireMs - FSince.elapsed()));
        return;
    }
    FDrainTimer.stop();
    FDrainPending = false;
    FQueueSeen = false;
    FPendingBytes = 0;
    emit OutputDrained();
}

void TQtSerialService::OnReadyRead()
{
    const QByteArray piece = FPort.readAll();
    if (!piece.isEmpty())
        emit DataReceived(piece);
}

void TQtSerialService::ClearInput()
{
    if (!FPort.isOpen())
        return;
    bool cleared = false;
    {
        const TCheckedCall call(FCheckedCall);
        cleared = FPort.clear(QSerialPort::Input);
    }
    if (!cleared) {
        FailLine(tr("the port %1 could not drop its received bytes (%2)").arg(FDevice, FPort.errorString()));
        return;
    }
    FPort.clearError();
}

QString TQtSerialService::LineFailureText(QSerialPort::SerialPortError error, const QString &device,
                                          const QString &reason)
{
    switch (error) {
    case QSerialPort::ResourceError:
        return tr("the port %1 was disconnected (%2)").arg(device, reason);
    case QSerialPort::WriteError:
        return tr("the port %1 failed while writing (%2)").arg(device, reason);
    case QSerialPort::ReadError:
        return tr("the port %1 failed while reading (%2)").arg(device, reason);
    case QSerialPort::TimeoutError:
        return tr("the port %1 timed out (%2)").arg(device, reason);
    case QSerialPort::NoError:
        return {};
    default:
        return tr("the port %1 failed (%2)").arg(device, reason);
    }
}

void TQtSerialService::OnError(QSerialPort::SerialPortError error)
{
    // A call whose result is checked tells its own failure; an error of a
    // port that is not open (or of closing it) ends nothing.
    if (!FPort.isOpen() || FCheckedCall)
        return;
    const QString text = LineFailureText(error, FDevice, FPort.errorString());
    if (!text.isEmpty())
        FailLine(text);
}

void TQtSerialService::FailLine(const QString &reason)
{
    if (!FPort.isOpen())
        return;
    qCWarning(lcLink).noquote() << reason;
    // The port is closed at once: nothing more is written to it, and its
    // read notifier stops firing.
    FError = reason;
    FPort.clearError();
    FDrainTimer.stop();
    FDrainPending = false;
    FPendingBytes = 0;
    {
        const TCheckedCall closing(FCheckedCall);
        FPort.close();
    }
    emit LineFailed(FError);
}
