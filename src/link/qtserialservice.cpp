#include "link/qtserialservice.h"

#include "base/protocol.h"
#include "base/runcontext.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <termios.h>
#endif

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
    FPort.setDataTerminalReady(false);
    FPort.setRequestToSend(true);
    FPort.clearError();
    ApplyFlowControl();
    return true;
}

// QSerialPort offers XON/XOFF only in both directions. The register must not
// be able to stop our output (a 0x13 from it is no flow control), but we
// want to hold it off when our input is full: input XON/XOFF alone, set
// straight on the open port.
void TQtSerialService::ApplyFlowControl()
{
#ifdef Q_OS_WIN
    HANDLE h = reinterpret_cast<HANDLE>(FPort.handle());
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (GetCommState(h, &dcb)) {
        dcb.fOutX = FALSE;
        dcb.fInX = TRUE;
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = 500;
        dcb.XoffLim = 500;
        dcb.fNull = FALSE;  // null bytes are data
        SetCommState(h, &dcb);
    }
#else
    const int fd = static_cast<int>(FPort.handle());
    termios tio{};
    if (fd >= 0 && tcgetattr(fd, &tio) == 0) {
        tio.c_iflag &= ~tcflag_t(IXON | IXANY);
        tio.c_iflag |= IXOFF;
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
        tcsetattr(fd, TCSANOW, &tio);
    }
#endif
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
    FPort.setBaudRate(baudRate);
    if (FPort.isOpen()) {
        FPort.clearError();
        ApplyFlowControl();  // keep our flow control whatever the rate change rewrote
    }
}

void TQtSerialService::Write(const QByteArray &bytes)
{
    if (!FPort.isOpen() || bytes.isEmpty())
        return;
    FPort.write(bytes);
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
    if (FPort.isOpen()) {
        FPort.clear(QSerialPort::Input);
        FPort.clearError();
    }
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
    default:
        return {};  // a setting the device refuses (a pseudo-terminal's DTR): no reason to stop
    }
}

void TQtSerialService::OnError(QSerialPort::SerialPortError error)
{
    if (!FPort.isOpen())
        return;
    const QString text = LineFailureText(error, FDevice, FPort.errorString());
    if (text.isEmpty())
        return;
    // The port is closed at once: nothing more is written to it, and its
    // read notifier stops firing.
    FError = text;
    FPort.clearError();
    FDrainTimer.stop();
    FDrainPending = false;
    FPendingBytes = 0;
    FPort.close();
    emit LineFailed(FError);
}
