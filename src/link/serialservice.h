#pragma once
// The serial port as the link component sees it, and the register's end of
// an in-process line. Protocol code talks only to these interfaces, so every
// retry and time-out path can be run against a simulated register.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// The serial port as the link component sees it.
class TSerialService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Open(const QString &portName, qint32 baudRate) = 0;  // false: ErrorString() says why
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetBaudRate(qint32 baudRate) = 0;                    // also while open
    virtual qint32 BaudRate() const = 0;
    virtual void Write(const QByteArray &bytes) = 0;                   // asynchronous
    // Drops every byte received so far that has not been delivered yet
    // (the system's input buffer too): what comes after is new.
    virtual void ClearInput() = 0;
    virtual QString ErrorString() const = 0;
    // The device the port is (or was last) opened on, for messages.
    virtual QString DeviceName() const = 0;
signals:
    void DataReceived(const QByteArray &piece);  // in order, pieces of any size
    void OutputDrained();                        // the bytes written have left the port
    // The open port stopped working (device removed, a read or write
    // error); it is closed. reason names the device: "the port
    // /dev/ttyUSB0 was disconnected (Input/output error)".
    void LineFailed(const QString &reason);
};

// The register's end of an in-process line (the simulated register implements it).
class TLinePeer {
public:
    virtual ~TLinePeer() = default;
    // Bytes the host wrote, at the rate the host's port was set to when writing.
    virtual void HostWrote(const QByteArray &bytes, qint32 baudRate) = 0;
    // Set by the pipe service: the peer calls it to send bytes to the host.
    std::function<void(const QByteArray &)> ToHost;
};
