#include "cli/collectlock.h"

#include "base/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QString UserName()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("?") : user;
}

QByteArray HolderBytes(const TCollectLockHolder &h)
{
    return QStringLiteral("pid=%1\nuser=%2\nhost=%3\nstart=%4\n")
        .arg(h.Pid)
        .arg(h.User, h.Host, h.Start.toString(Qt::ISODate))
        .toUtf8();
}

// The holder written in a lock file; none when the file is gone or does
// not read.
std::optional<TCollectLockHolder> ReadHolder(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TCollectLockHolder h;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "pid")
            h.Pid = value.toLongLong();
        else if (key == "user")
            h.User = value;
        else if (key == "host")
            h.Host = value;
        else if (key == "start")
            h.Start = QDateTime::fromString(value, Qt::ISODate);
    }
    if (h.Pid <= 0)
        return std::nullopt;
    return h;
}

#ifdef Q_OS_LINUX
// When this system was started; a lock older than that was left by a run
// cut off by a power cut or a reboot (its pid may be another process now).
QDateTime BootTime()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : stat.readAll().split('\n'))
        if (line.startsWith("btime "))
            return QDateTime::fromSecsSinceEpoch(line.mid(6).trimmed().toLongLong());
    return {};
}
#endif

// Whether the holder still runs. A holder on another host (a program folder
// on a share) cannot be asked: it counts as running.
bool HolderRuns(const TCollectLockHolder &h)
{
    if (h.Host != QSysInfo::machineHostName())
        return true;
#ifdef Q_OS_LINUX
    const QDateTime boot = BootTime();
    if (boot.isValid() && h.Start.isValid() && h.Start < boot)
        return false;
#endif
#ifdef Q_OS_UNIX
    return ::kill(pid_t(h.Pid), 0) == 0 || errno == EPERM;
#elif defined(Q_OS_WIN)
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(h.Pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
#else
    return true;
#endif
}

// Puts the whole file from in place at to, only when to does not exist.
bool PlaceIfMissing(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return QFile::rename(from, to);
#endif
}

}  // namespace

QString TCollectLockHolder::Text() const
{
    return QStringLiteral("pid %1, user %2 on %3, since %4")
        .arg(Pid)
        .arg(User, Host, Start.toString(QStringLiteral("HH:mm")));
}

ECollectLocked::ECollectLocked(const TCollectLockHolder &holder)
    : EAppError(QStringLiteral("collect: another collection is running (%1)").arg(holder.Text())), Holder(holder)
{
}

QString TCollectLock::PathIn(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Data/collect.lock"));
}

TCollectLock::TCollectLock(const QString &programDir, const std::function<void(const QString &)> &tell)
    : FPath(PathIn(programDir))
{
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    TCollectLockHolder me;
    me.Pid = QCoreApplication::applicationPid();
    me.User = UserName();
    me.Host = QSysInfo::machineHostName();
    me.Start = QDateTime::currentDateTime();
    // The lock file appears whole or not at all: written beside it, then
    // linked to its name, which fails when another run's lock is there.
    const QString mine = FPath + QStringLiteral(".%1").arg(me.Pid);
    SaveFileWhole(mine, HolderBytes(me));
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (PlaceIfMissing(mine, FPath)) {
            QFile::remove(mine);
            return;
        }
        const std::optional<TCollectLockHolder> holder = ReadHolder(FPath);
        if (holder && HolderRuns(*holder)) {
            QFile::remove(mine);
            FPath.clear();
            throw ECollectLocked(*holder);
        }
        if (holder && tell)
            tell(QStringLiteral("collect: %1 of a collection that no longer runs (%2) is taken over")
                     .arg(QDir::toNativeSeparators(FPath), holder->Text()));
        QFile::remove(FPath);
    }
    QFile::remove(mine);
    const QString path = FPath;
    FPath.clear();
    throw EFileError(WriteErrorText(path, QStringLiteral("the lock could not be taken")));
}

TCollectLock::~TCollectLock()
{
    if (FPath.isEmpty())
        return;
    const std::optional<TCollectLockHolder> holder = ReadHolder(FPath);
    if (holder && holder->Pid == QCoreApplication::applicationPid())
        QFile::remove(FPath);
}
