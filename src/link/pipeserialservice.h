#pragma once
// An in-process serial line to a TLinePeer (the simulated register or a test
// double). Written bytes go to the peer at once together with the current
// rate; the "output drained" notice and the peer's answers reach the host
// through the event loop, never inside Write.

#include "link/serialservice.h"

class TPipeSerialService : public TSerialService {
    Q_OBJECT
public:
    explicit TPipeSerialService(TLinePeer *peer, QObject *parent = nullptr);
    ~TPipeSerialService() override;

    bool Open(const QString &portName, qint32 baudRate) override;
    void Close() override;
    bool IsOpen() const override { return FOpen; }
    void SetBaudRate(qint32 baudRate) override { FBaudRate = baudRate; }
    qint32 BaudRate() const override { return FBaudRate; }
    void Write(const QByteArray &bytes) override;
    void ClearInput() override { ++FInput; }
    QString ErrorString() const override { return FError; }
    QString DeviceName() const override { return FPortName; }

    QString PortName() const { return FPortName; }
    // The line goes away as a USB adapter pulled out would: the port closes
    // and LineFailed names it.
    void Vanish();
    // Delays the "output drained" notice of every write by ms (0: at once,
    // through the event loop), as a slow line would.
    void SetDrainDelay(int ms) { FDrainDelay = ms; }
    // Makes the next Open fail with this reason (empty: opens normally).
    void SetOpenError(const QString &error) { FOpenError = error; }

private:
    void Deliver(const QByteArray &bytes);

    TLinePeer *FPeer;
    bool FOpen = false;
    qint32 FBaudRate = 9600;
    QString FPortName;
    QString FError;
    QString FOpenError;
    int FDrainDelay = 0;
    quint64 FSession = 0;  // events queued in an earlier session are dropped
    quint64 FInput = 0;    // pieces queued before the last ClearInput are dropped
};
