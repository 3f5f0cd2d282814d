/*
 * Joins the host to a TLinePeer in the same process. Open and Close advance FSession, and
 * ClearInput advances FInput. Every notice or piece is queued together with the counters of its
 * moment and is dropped when they have moved, so nothing from a closed session or cleared input
 * reaches the host.
 */
#include "link/pipeserialservice.h"

#include <QMetaObject>
#include <QTimer>

TPipeSerialService::TPipeSerialService(TLinePeer *peer, QObject *parent)
    : TSerialService(parent), FPeer(peer)
{
    // The peer answers through Deliver; the destructor clears ToHost so the peer cannot call a
    // destroyed service.
    if (FPeer)
        FPeer->ToHost = [this](const QByteArray &bytes) { Deliver(bytes); };
}

TPipeSerialService::~TPipeSerialService()
{
    if (FPeer)
        FPeer->ToHost = nullptr;
}

bool TPipeSerialService::Open(const QString &portName, qint32 baudRate)
{
    if (FOpen)
        Close();
    FPortName = portName;
    FBaudRate = baudRate;
    // While FOpenError is non-empty, Open fails with it.
    if (!FOpenError.isEmpty()) {
        FError = FOpenError;
        return false;
    }
    if (!FPeer) {
        FError = tr("No register is joined to this line.");
        return false;
    }
    FError.clear();
    FOpen = true;
    ++FSession;
    return true;
}

void TPipeSerialService::Close()
{
    FOpen = false;
    ++FSession;
}

void TPipeSerialService::Write(const QByteArray &bytes)
{
    if (!FOpen)
        return;
    const quint64 session = FSession;
    // The line has no buffer of its own: the bytes have left as soon as the
    // peer has them. The notice is queued before the peer can answer.
    const auto drained = [this, session] {
        if (FOpen && session == FSession)
            emit OutputDrained();
    };
    // This is queued before HostWrote, so with no delay it arrives ahead of any answer the peer
    // sends during that call.
    if (FDrainDelay > 0)
        QTimer::singleShot(FDrainDelay, Qt::PreciseTimer, this, drained);
    else
        QMetaObject::invokeMethod(this, drained, Qt::QueuedConnection);
    FPeer->HostWrote(bytes, FBaudRate);
}

void TPipeSerialService::Deliver(const QByteArray &bytes)
{
    if (!FOpen || bytes.isEmpty())
        return;
    const quint64 session = FSession;
    const quint64 input = FInput;
    QMetaObject::invokeMethod(
        this,
        [this, session, input, bytes] {
            if (FOpen && session == FSession && input == FInput)
                emit DataReceived(bytes);
        },
        Qt::QueuedConnection);
}

void TPipeSerialService::Vanish()
{
    if (!FOpen)
        return;
    Close();
    FError = tr("the port %1 was disconnected").arg(FPortName);
    emit LineFailed(FError);
}
