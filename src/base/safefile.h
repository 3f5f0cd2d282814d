#pragma once
// The one way the programs write a file: whole or not at all. The bytes go to a
// temporary file beside the target, every write, the flush and the sync to disk
// are checked, and only then is the temporary file renamed over the target. Any
// failure throws EFileError naming the file and the system's reason, and leaves
// the old file exactly as it was.

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// Writes bytes to path (throws EFileError).
void SaveFileWhole(const QString &path, const QByteArray &bytes);

// Writes several files as one set, all old or all new: all are written and
// synced first beside their targets, listed in a journal beside the first
// file, then put in place one after another. A failure while writing leaves
// every file of the set as it was and no temporary file (throws EFileError);
// a kill or crash part-way is finished by the next FinishFileSet of the set.
void SaveFilesWhole(const std::vector<std::pair<QString, QByteArray>> &files);

// Finishes a set save of SaveFilesWhole that was cut off, its first file
// being firstPath: committed, its remaining files are put in place; not yet
// committed, its temporary files are removed and the old files stand. Nothing
// to do when no save was cut off. Throws EFileError when a file cannot be put
// in place.
void FinishFileSet(const QString &firstPath);

// The message of a failed write: Cannot write file "PATH". REASON
QString WriteErrorText(const QString &path, const QString &reason);

// --- fault injection for tests ---------------------------------------------
// The steps of a save; a test makes any one of them fail as a full disk would.
enum TWriteStep { wsOpen, wsWrite, wsFlush, wsSync, wsCommit };

// While an instance lives, every save asks fail(step, path) before each step
// and fails that step with "No space left on device" when it answers true.
class TWriteFaultScope {
public:
    using TFault = std::function<bool(TWriteStep step, const QString &path)>;
    explicit TWriteFaultScope(TFault fail);
    ~TWriteFaultScope();
    TWriteFaultScope(const TWriteFaultScope &) = delete;
    TWriteFaultScope &operator=(const TWriteFaultScope &) = delete;

private:
    TFault FPrevious;
};
