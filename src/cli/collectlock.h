#pragma once
// The lock of a collection run: Data/collect.lock in a program folder, so that
// two runs never fetch into the same folder at once (two catalogues written
// by two processes would lose rows). The file holds its holder's pid, user,
// host and start time; a lock whose process is gone (killed, a power cut) is
// taken over.

#include "base/errors.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Who holds a lock.
struct TCollectLockHolder {
    qint64 Pid = 0;
    QString User, Host;
    QDateTime Start;

    // "pid N, user U on HOST, since HH:MM"
    QString Text() const;
};

// Another run holds the lock.
class ECollectLocked : public EAppError {
public:
    ECollectLocked(const TCollectLockHolder &holder);
    TCollectLockHolder Holder;
};

class TCollectLock {
public:
    // DIR/Data/collect.lock.
    static QString PathIn(const QString &programDir);

    // Takes the lock of programDir. Throws ECollectLocked when a running
    // process holds it, EFileError when the lock file cannot be written.
    // tell gets a line when a lock left behind by a process that is gone is
    // taken over.
    TCollectLock(const QString &programDir, const std::function<void(const QString &)> &tell);
    // Gives the lock back (the file is removed while it is still this run's).
    ~TCollectLock();
    TCollectLock(const TCollectLock &) = delete;
    TCollectLock &operator=(const TCollectLock &) = delete;

private:
    QString FPath;
};
