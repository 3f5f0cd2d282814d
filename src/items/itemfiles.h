#pragma once
// Item files: the PLU table in FILE.PLU, the departments in FILE.DEP and the
// recycling table in FILE.RCY beside it. All three are 8-bit text in the code
// page, one TAB-separated line a row, every line ended by CR LF, numbers with
// the run's decimal separator (the PLU and department tables' codec, or the
// codec given for the recycling table). Reading ends a line at LF, drops stray CRs
// and stops at a 0x1A byte; it validates nothing.
//
// The document state of the set (TablesModified, CurrentFileName) and the
// commands New, Open and Save live here without widgets, so that the command
// line uses them as the manager does. File errors raise EFileError.

#include "items/itemtables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The tables were changed by the user since New, Open or the last save.
extern bool TablesModified;
// Full path of the PLU file of the current set; empty when unnamed.
extern QString CurrentFileName;

// The window title with no file, and the title that shows the set's file:
// "QV27K PLU manager~[C:\SHOP\MAY.PLU]", followed by the place of the
// unsaved mark ("[*]": the window shows "*" there while the set is modified).
extern const QString ManagerTitle;
QString FileTitle(const QString &fileName);

// The path with its extension (from the last dot of the file name) replaced
// by ext, e.g. ".DEP"; a name without a dot gets ext appended.
QString CompanionName(const QString &path, const QString &ext);

// The fields of a line between separators: a line without one is one field,
// adjacent separators give an empty field, a final one a final empty field.
QStringList SplitLine(const QString &line, QChar separator);

// Lines of a text file's bytes: each ends at LF, CRs are dropped, a 0x1A
// ends the text.
QList<QByteArray> SplitTextLines(const QByteArray &bytes);

// Rows of the grid from the file: line k into row k, field i into column
// i + 1, unchecked; columns without a field keep their text. At most
// RowCount() - 1 lines are read. A missing file changes nothing.
void ReadGridFile(TItemTableModel &grid, const QString &path);
// One line for every row with a name (column 1), columns 1.. as they stand.
void WriteGridFile(const TItemTableModel &grid, const QString &path);
// RecyTable from the file: lines with fewer than 3 fields are skipped; 3 to 6
// fields set the texts, 7 or more the counters too. A missing file changes
// nothing.
void ReadRecyFile(const QString &path, const TTextCodec &codec);
// The line (1..) of the recycling file that filled each row; 0 for a row no
// line filled (or no file).
std::array<int, RecyCount> RecyFileLines(const QString &path, const TTextCodec &codec);
// The 50 rows of RecyTable, always 50 lines.
void WriteRecyFile(const QString &path, const TTextCodec &codec);

// The file contents as written (for the set writer and the tests).
QByteArray GridFileBytes(const TItemTableModel &grid);
QByteArray RecyFileBytes(const TTextCodec &codec);
// A line for every row 1..lastRow, named or not, so that line k reads back
// as row k whatever rows have no name (the backups of a download).
QByteArray GridFileBytes(const TItemTableModel &grid, int lastRow);
// The recycling file of a table other than RecyTable.
QByteArray RecyFileBytes(const std::array<TRecy, RecyCount> &table, const TTextCodec &codec);

// Every table to its defaults; the set becomes unnamed and unmodified.
void NewTables(TItemTableModel &plu, TItemTableModel &dept);
// Reads the set of path (its .DEP and .RCY beside it) into fresh tables and
// puts them in place only when every file was read, so a failed read leaves
// the tables and CurrentFileName as they were. A save of the set that was
// cut off is finished first (FinishFileSet). CurrentFileName becomes the
// absolute path; the tables are unmodified.
void LoadTables(TItemTableModel &plu, TItemTableModel &dept, const QString &path);
// Writes the set; each file is written whole or not at all, and the set's
// files are replaced only after all three were written out. Clears
// TablesModified. CurrentFileName is not changed.
void SaveTables(const TItemTableModel &plu, const TItemTableModel &dept, const QString &path);

// The question asked before the tables are replaced is ItemTexts.SaveChanges.
enum TSaveAnswer { saYes, saNo, saCancel };
// Whether the current tables may be replaced: at once when they are not
// modified; otherwise ask() decides: Cancel refuses, No drops the changes,
// Yes runs save() and allows only when it saved (a cancelled save dialog or
// a failed save keeps the tables).
bool AskSaveChanges(const std::function<TSaveAnswer()> &ask, const std::function<bool()> &save);
