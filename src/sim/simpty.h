#pragma once
// A pseudo-terminal for the simulated register: the host (the manager, the
// command line) opens the device path like a serial port; the register reads
// and writes the other end. The rate the host set on its end is read back
// from the terminal settings with every piece of input.

#include <QObject>
#include <QString>

class QSocketNotifier;
class TLinePeer;

class TSimPty : public QObject {
    Q_OBJECT
public:
    explicit TSimPty(QObject *parent = nullptr);
    ~TSimPty() override;

    // Creates the pseudo-terminal in raw mode; false with ErrorString() set.
    bool Open();
    QString DevicePath() const { return FPath; }
    QString ErrorString() const { return FError; }
    // The rate the host's end is set to, 0 when it cannot be read.
    qint32 HostRate() const;

    // Joins the register's line: host bytes go to peer->HostWrote, the
    // peer's answers come back to the host.
    void Attach(TLinePeer *peer);
    void Write(const QByteArray &bytes);

signals:
    void WriteFailed(const QString &why);

private:
    void ReadReady();

    int FMaster = -1;
    int FSlave = -1;   // kept open so the line stays up between host sessions
    QString FPath;
    QString FError;
    QSocketNotifier *FNotifier = nullptr;
    TLinePeer *FPeer = nullptr;
};
