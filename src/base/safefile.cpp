#include "base/safefile.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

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

bool SyncToDisk(QFileDevice &file)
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

QString SystemReason(const QFileDevice &file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? qt_error_string() : reason;
}

// Writes, flushes and syncs the bytes to the open file; any failure calls
// abandon with the reason (which throws). label names the file in the
// fault checks.
void WriteOut(QFileDevice &file, const QString &label, const QByteArray &bytes,
              const std::function<void(const QString &)> &abandon)
{
    for (qint64 at = 0; at < bytes.size(); at += kPieceSize) {
        const qint64 size = qMin(kPieceSize, bytes.size() - at);
        if (Injected(wsWrite, label))
            abandon(kNoSpace);
        // A write the disk cuts off part-way returns what fitted, with no
        // error; the next write of the rest says why (ENOSPC).
        for (qint64 done = 0; done < size;) {
            const qint64 written = file.write(bytes.constData() + at + done, size - done);
            if (written <= 0)
                abandon(SystemReason(file));
            done += written;
        }
    }
    if (Injected(wsFlush, label))
        abandon(kNoSpace);
    if (!file.flush())
        abandon(SystemReason(file));
    if (Injected(wsSync, label))
        abandon(kNoSpace);
    if (!SyncToDisk(file))
        abandon(qt_error_string());
}

// Opens path's temporary file and writes, flushes and syncs the bytes; the
// caller commits. Failures name shownPath (path when empty).
std::unique_ptr<QSaveFile> WriteTemporary(const QString &path, const QByteArray &bytes,
                                          const QString &shownPath = QString())
{
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered: each write reaches the system at once and its result is seen.
    if (Injected(wsOpen, path))
        Fail(shown, kNoSpace);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(shown, SystemReason(*file));
    // Any failure from here on: the temporary file is dropped, the target kept.
    WriteOut(*file, path, bytes, [&](const QString &reason) {
        file->cancelWriting();
        Fail(shown, reason);
    });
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

namespace {

// A set is saved in steps that a kill can cut off at any point:
//  1. the journal FIRST.~setprep lists each temporary file beside its target
//     ("TEMP<TAB>TARGET", file names relative to the journal's folder);
//  2. each temporary file is written and synced;
//  3. renaming the journal to FIRST.~set commits the set (one rename);
//  4. each temporary file is renamed over its target;
//  5. the journal is removed.
// FinishFileSet finds a journal left by a cut-off save: a prepared one means
// the old files stand and its temporary files go; a committed one means the
// renames are finished.
const QString kPrepared = QStringLiteral(".~setprep");
const QString kCommitted = QStringLiteral(".~set");
const QString kTempMark = QStringLiteral(".~");

// A temporary file's name beside target that does not exist yet.
QString TemporaryName(const QString &target)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = target + kTempMark;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))]);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Renames from over to, replacing it; the system's reason on failure.
std::optional<QString> RenameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

// The temp/target pairs of a journal, absolute; pairs that are not a
// temporary file of ours beside a target in the journal's folder are left
// out, so that a journal never moves or removes anything else.
std::vector<std::pair<QString, QString>> JournalPairs(const QString &journal)
{
    std::vector<std::pair<QString, QString>> pairs;
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return pairs;
    const QDir dir = QFileInfo(journal).absoluteDir();
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() != 2)
            continue;
        const QString temp = QDir::cleanPath(dir.absoluteFilePath(QString::fromUtf8(fields[0])));
        const QString target = QDir::cleanPath(dir.absoluteFilePath(QString::fromUtf8(fields[1])));
        if (QFileInfo(target).absolutePath() == dir.absolutePath() && temp.startsWith(target + kTempMark)
            && temp.size() == target.size() + kTempMark.size() + 6)
            pairs.emplace_back(temp, target);
    }
    return pairs;
}

QByteArray JournalBytes(const QString &journal, const std::vector<std::pair<QString, QString>> &pairs)
{
    const QDir dir = QFileInfo(journal).absoluteDir();
    QByteArray bytes;
    for (const auto &[temp, target] : pairs)
        bytes += dir.relativeFilePath(temp).toUtf8() + '\t' + dir.relativeFilePath(target).toUtf8() + "\r\n";
    return bytes;
}

// Removes the temporary files of a save that did not commit, and its journal.
void DropTemporaries(const std::vector<std::pair<QString, QString>> &pairs, const QString &journal)
{
    for (const auto &pair : pairs)
        QFile::remove(pair.first);
    QFile::remove(journal);
}

// Removes what the safe writer may have left of a journal's own save when a
// kill cut it off: "JOURNAL.XXXXXX" beside it.
void DropJournalLeftovers(const QString &journal)
{
    const QFileInfo info(journal);
    const QString pattern = info.fileName() + QStringLiteral(".??????");
    for (const QString &name : info.absoluteDir().entryList({pattern}, QDir::Files | QDir::Hidden))
        QFile::remove(info.absoluteDir().filePath(name));
}

// Puts every temporary file in place; throws with the first that fails
// (the journal stays, so the next open or save tries again).
void RenameAll(const std::vector<std::pair<QString, QString>> &pairs, const QString &journal)
{
    for (const auto &[temp, target] : pairs) {
        if (!QFileInfo::exists(temp))
            continue;  // put in place before the cut
        if (const std::optional<QString> reason = RenameOver(temp, target))
            Fail(target, *reason);
    }
    QFile::remove(journal);
}

} // namespace

void FinishFileSet(const QString &firstPath)
{
    const QString prepared = firstPath + kPrepared, committed = firstPath + kCommitted;
    DropJournalLeftovers(prepared);
    if (QFileInfo::exists(committed))
        RenameAll(JournalPairs(committed), committed);
    if (QFileInfo::exists(prepared))
        DropTemporaries(JournalPairs(prepared), prepared);
}

void SaveFilesWhole(const std::vector<std::pair<QString, QByteArray>> &files)
{
    if (files.empty())
        return;
    const QString &first = files.front().first;
    FinishFileSet(first);
    const QString prepared = first + kPrepared, committed = first + kCommitted;

    std::vector<std::pair<QString, QString>> pairs;
    for (const auto &file : files)
        pairs.emplace_back(TemporaryName(QFileInfo(file.first).absoluteFilePath()),
                           QFileInfo(file.first).absoluteFilePath());
    // The journal comes first, so that a kill from here on leaves nothing
    // the next open or save does not clear away; its failure names the set.
    Commit(*WriteTemporary(prepared, JournalBytes(prepared, pairs), first), first);
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            const QString &path = files[i].first;
            QFile temp(pairs[i].first);
            if (Injected(wsOpen, path))
                Fail(path, kNoSpace);
            if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                Fail(path, SystemReason(temp));
            WriteOut(temp, path, files[i].second, [&](const QString &reason) { Fail(path, reason); });
        }
        for (const auto &file : files) {
            if (Injected(wsCommit, file.first))
                Fail(file.first, kNoSpace);
            // The one thing that keeps a rename in the same folder from
            // replacing its target; found before the commit, not half-way.
            if (const QFileInfo target(file.first); target.exists() && target.isDir())
                Fail(file.first, qt_error_string(EISDIR));
        }
        // The commit point: from here on the set is the new one.
        if (const std::optional<QString> reason = RenameOver(prepared, committed))
            Fail(first, *reason);
    } catch (const EFileError &) {
        DropTemporaries(pairs, prepared);
        throw;
    }
    RenameAll(pairs, committed);
}

TWriteFaultScope::TWriteFaultScope(TFault fail) : FPrevious(std::move(Fault()))
{
    Fault() = std::move(fail);
}

TWriteFaultScope::~TWriteFaultScope() { Fault() = std::move(FPrevious); }
