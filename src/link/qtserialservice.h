#pragma once
// The real serial port: QSerialPort with the register's line settings
// (8N1, DTR off, RTS on, no output flow control, input XON/XOFF) and an
// "output drained" notice that waits until the bytes have left the port,
// not merely until the system has taken them.

#include "link/serialservice.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

class TRunContext;

class TQtSerialService : public TSerialService {
    Q_OBJECT
public:
    // context: where "COMn" names are resolved (its --com overrides and
    // SYSTEM.CFG); it must outlive the service.
    explicit TQtSerialService(const TRunContext &context, QObject *parent = nullptr);
    ~TQtSerialService() override;

    // portName "COMn" is resolved with the context's ResolvePortDevice(); other names are
    // device paths.
    bool Open(const QString &portName, qint32 baudRate) override;
    void Close() override;
    bool IsOpen() const override { return FPort.isOpen(); }
    void SetBaudRate(qint32 baudRate) override;
    qint32 BaudRate() const override { return FBaudRate; }
    void Write(const QByteArray &bytes) override;
    void ClearInput() override;
    QString ErrorString() const override { return FError; }
    // The device the last Open used.
    QString DeviceName() const override { return FDevice; }

    // What LineFailed says for an error of the open port (empty for
    // NoError). Every error the port reports while open ends the line,
    // except the modem-line settings of Open, which a pseudo-terminal or a
    // three-wire adapter refuses.
    static QString LineFailureText(QSerialPort::SerialPortError error, const QString &device,
                                   const QString &reason);

    // Bytes still waiting in the driver's output queue (-1: unknown).
    qint64 DriverOutputQueue() const;
    // Whether the input XON/XOFF setting took on the open port.
    bool InputXonXoff() const;

private:
    // Marks a QSerialPort call whose result the caller checks: the error it
    // signals on the way is told by the caller, once.
    class TCheckedCall {
    public:
        explicit TCheckedCall(bool &flag) : FFlag(flag), FWas(flag) { FFlag = true; }
        ~TCheckedCall() { FFlag = FWas; }
        TCheckedCall(const TCheckedCall &) = delete;
        TCheckedCall &operator=(const TCheckedCall &) = delete;

    private:
        bool &FFlag;
        bool FWas;
    };

    const TRunContext &FContext;
    // Input-only XON/XOFF on the open port; the system's reason when it
    // could not be set, else empty.
    QString ApplyFlowControl();
    // The open port stopped working: it is closed, the reason is logged and
    // LineFailed tells it.
    void FailLine(const QString &reason);
    void CheckDrained();
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort FPort;
    qint32 FBaudRate = 9600;
    QString FDevice;
    QString FError;
    bool FCheckedCall = false;
    bool FDrainPending = false;
    qint64 FPendingBytes = 0;  // bytes of the writes not yet drained
    bool FQueueSeen = false;   // the driver reported bytes queued since the last write
    QElapsedTimer FSince;      // since the last write
    QTimer FDrainTimer;
};
