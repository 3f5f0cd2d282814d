#include "transfer/downloadbackup.h"

#include "base/runcontext.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/settings.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/download.h"

#include <QDir>
#include <QFileInfo>

const QString BackupFailedText = QStringLiteral("Backup not written, nothing sent: ");

namespace {

const QString kPLUExt = QStringLiteral(".PLU");
const QString kDeptExt = QStringLiteral(".DEP");
const QString kRecyExt = QStringLiteral(".RCY");

bool SetExists(const QString &pluPath)
{
    for (const QString &ext : {kDeptExt, kRecyExt})
        if (QFileInfo::exists(CompanionName(pluPath, ext)))
            return true;
    return QFileInfo::exists(pluPath);
}

// The records in their rows of a fresh table, and a line for every row up
// to lastRow.
template <class TRec>
QByteArray RecordLines(TItemGridKind kind, const std::vector<TRec> &records, int lastRow, int decimals,
                       void (*toGrid)(const TRec &, TItemTableModel &, int, int), const TTextCodec &codec)
{
    TItemTableModel grid(kind);
    grid.SetCodec(codec);
    ResetTable(grid);
    for (const TRec &rec : records)
        toGrid(rec, grid, rec.No, decimals);
    return GridFileBytes(grid, lastRow);
}

} // namespace

bool BackupEnabled(const TRunContext &context)
{
    return context.SettingsFile().ReadBool(QStringLiteral("Download"), QStringLiteral("Backup"), true);
}

QString BackupSetName(const QString &folder, const QDateTime &time)
{
    const QString stem = QDir(folder).filePath(time.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = stem + kPLUExt;
    for (int n = 2; SetExists(path); ++n)
        path = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(kPLUExt);
    return path;
}

QString SaveBackupSet(const TDownloadWork &work, TItemKind kind, qint32 rangeTo, int decimals,
                      const QDateTime &time, const TRunContext &context)
{
    const QString folder = context.ProgramFile(QStringLiteral("Backup"));
    // Only the Backup folder is made: a program folder that is not there is
    // not the place for the register's records.
    const QDir program(context.ProgramDir());
    if (!program.exists() || !program.mkpath(QStringLiteral("Backup")))
        throw EFileError(WriteErrorText(folder, QStringLiteral("The folder cannot be created.")));
    const QString path = BackupSetName(folder, time);

    // Only the table the download replaces is written: an empty companion
    // would look like a backup of a table that holds nothing.
    QString file;
    QByteArray bytes;
    switch (kind) {
    case ikPLU:
        file = path;
        bytes = RecordLines(igPLU, work.RegisterPLUs, rangeTo, decimals, PLURecToGrid, context.Codec);
        break;
    case ikDepartment:
        file = CompanionName(path, kDeptExt);
        bytes = RecordLines(igDepartment, work.RegisterDepts, DeptmentCount, decimals, DeptRecToGrid, context.Codec);
        break;
    case ikRecycling:
        file = CompanionName(path, kRecyExt);
        bytes = RecyFileBytes(work.RegisterRecy, context.Codec);
        break;
    case ikParameters:
        return QString();
    }
    SaveFileWhole(file, bytes);
    return file;
}
