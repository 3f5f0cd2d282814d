#pragma once
// The backup a download keeps of what it replaces: the register's records
// as its read-back found them, saved before the first block is written as
// the one item file of the downloaded table in the program folder's Backup
// folder, named by the date and time: Backup/20261212_183000.PLU for PLUs,
// Backup/20261212_183000.DEP for departments, .RCY for the recycling table.
// No file is written for the other two tables (a set whose companions are
// missing opens them as default tables). Restoring is an ordinary download
// of that file (the same table and range): "download 20261212_183000.DEP
// --dept".
//
// So that line k of a backup is PLU k (department k), its PLU file has a
// line for every row from 1 to the last of the range and its department file
// one for each of the 8 departments, named or not; rows before the range are
// default rows.
//
// [Download] Backup in SYSTEM.CFG turns it off (0); it is on by default.

#include "transfer/downloadkinds.h"

#include <QDateTime>
#include <QString>

struct TDownloadWork;

// The start of the refusal when the set could not be written; the file
// error follows.
class TRunContext;

extern const QString BackupFailedText;  // "Backup not written, nothing sent: "

// [Download] Backup of the context's SYSTEM.CFG (default on).
bool BackupEnabled(const TRunContext &context);

// The PLU file name of a new set in folder for the time: yyyyMMdd_HHmmss.PLU,
// with _2, _3, ... added when any file of that set exists already.
QString BackupSetName(const QString &folder, const QDateTime &time);

// Writes the register's records of kind that work holds (PLUs up to rangeTo) to
// its file in Backup of the context's program folder, in its code page, whole
// or not at all (throws EFileError naming the file). Returns that file's path
// (empty for the parameters, which have no backup).
QString SaveBackupSet(const TDownloadWork &work, TItemKind kind, qint32 rangeTo, int decimals,
                      const QDateTime &time, const TRunContext &context);
