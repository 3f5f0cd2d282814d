#include "base/safefile.h"

#include "base/errors.h"

#include <QDir>
#include <QSaveFile>

#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Written in pieces so that a device that fills up part-way is noticed at the
// piece that failed, not later.
constexpr qint64 kPieceSize = 64 * 1024;

TWriteFaultScope::TFault &Fault()
{
    static TWriteFaultScope::TFault fault;
    return fault;
}

const QString kNoSpace = QStringLiteral("No space left on device");

bool Injected(TWriteStep step, const QString &path)
{
    const TWriteFaultScope::TFault &fault = Fault();
    return fault && fault(step, path);
}

[[noreturn]] void Fail(const QString &path, const QString &reason)
{
    throw EFileError(WriteErrorText(path, reason));
}

bool SyncToDisk(QSaveFile &file)
{
    const int handle = file.handle();
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

QString SystemReason(const QSaveFile &file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? qt_error_string() : reason;
}

// Opens path's temporary file and writes, flushes and syncs the bytes; the
// caller commits.
std::unique_ptr<QSaveFile> WriteTemporary(const QString &path, const QByteArray &bytes)
{
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered: each write reaches the system at once and its result is seen.
    if (Injected(wsOpen, path))
        Fail(path, kNoSpace);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(path, SystemReason(*file));
    // Any failure from here on: the temporary file is dropped, the target kept.
    const auto abandon = [&](const QString &reason) {
        file->cancelWriting();
        Fail(path, reason);
    };
    for (qint64 at = 0; at < bytes.size(); at += kPieceSize) {
        const qint64 size = qMin(kPieceSize, bytes.size() - at);
        if (Injected(wsWrite, path))
            abandon(kNoSpace);
        if (file->write(bytes.constData() + at, size) != size)
            abandon(SystemReason(*file));
    }
    if (Injected(wsFlush, path))
        abandon(kNoSpace);
    if (!file->flush())
        abandon(SystemReason(*file));
    if (Injected(wsSync, path))
        abandon(kNoSpace);
    if (!SyncToDisk(*file))
        abandon(qt_error_string());
    return file;
}

void Commit(QSaveFile &file, const QString &path)
{
    if (Injected(wsCommit, path)) {
        file.cancelWriting();
        file.commit();  // discards the temporary file
        Fail(path, kNoSpace);
    }
    if (!file.commit())
        Fail(path, SystemReason(file));
}

} // namespace

QString WriteErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason);
}

void SaveFileWhole(const QString &path, const QByteArray &bytes)
{
    const std::unique_ptr<QSaveFile> file = WriteTemporary(path, bytes);
    Commit(*file, path);
}

void SaveFilesWhole(const std::vector<std::pair<QString, QByteArray>> &files)
{
    std::vector<std::unique_ptr<QSaveFile>> written;
    written.reserve(files.size());
    for (const auto &[path, bytes] : files)
        written.push_back(WriteTemporary(path, bytes));
    for (size_t i = 0; i < files.size(); ++i)
        Commit(*written[i], files[i].first);
}

TWriteFaultScope::TWriteFaultScope(TFault fail) : FPrevious(std::move(Fault()))
{
    Fault() = std::move(fail);
}

TWriteFaultScope::~TWriteFaultScope() { Fault() = std::move(FPrevious); }
