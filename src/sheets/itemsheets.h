#pragma once
// The item tables in spreadsheets: the PLU, department and recycling tables
// as sheets (the number column first, then the grid's columns under their
// titles), exported as CSV or XLSX, and imported back from CSV.
//
// Import: the columns are matched by their titles (in any order; the
// titles in force, the English ones and those of the language file), or
// taken by position as the export writes them when the first line is no
// title line. Every cell is checked as the grid checks a cell the user
// leaves and rewritten into its normal form. The number column says which
// item a line replaces (without it, the lines are items 1, 2, ... in file
// order); columns the file does not have keep their texts. A value a user
// could not type but that the item file and the register's record hold (a
// flag of 2, a 14-digit barcode, a quantity above 999.999 from an upload) is
// taken as it is, with a note; a value beyond that, one that is no number or
// holds a control character, is a bad cell. A file with any bad cell changes
// nothing: EImportError lists every one.

#include "base/errors.h"
#include "base/sheetdata.h"
#include "items/gridrules.h"
#include "items/itemtables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

enum TSheetTable { stPLU, stDept, stRecy };

// The tables an import or export works on: the two grids' models and the
// program's RecyTable, in the PLU table's code page and decimal separator.
struct TItemTables {
    TItemTableModel &PLU;
    TItemTableModel &Dept;
    // The language file whose titles a file's title line may use besides
    // the built-in and the current ones (empty: none).
    QString LanguageFile;
};

// "plu", "dept", "recy" / "PLU", "Departments", "Recycling".
QString SheetTableName(TSheetTable table);

// Columns of a table's sheet, the number column (0) included.
int SheetColumnCount(TSheetTable table);
// Items of the table: 3000, 8 or 50.
int SheetItemCount(TSheetTable table);
// The titles in force: the number column's title, then the grid's.
QStringList SheetTitles(TSheetTable table);
// The cell rule of column col (1..) as an import checks it: the grid's rule
// (the recycling counters also have to be numbers).
TColumnRule SheetColumnRule(TSheetTable table, int col, QChar separator);
// What the item file and the register's record hold in column col (1..),
// more than a user may type (items/gridrules.h).
TColumnRule SheetHeldRule(TSheetTable table, int col, QChar separator);
// The check of a cell against what the record holds is CheckHeldText
// (items/gridrules.h), which the download shares.

// The table as a sheet: one row an item, all of them, the texts as they
// stand; numeric columns marked with their decimals.
TSheetData ItemTableSheet(TSheetTable table, const TItemTables &tables);

// Writes the table as CSV (throws EFileError naming the file).
void ExportItemCsv(TSheetTable table, const TItemTables &tables, const QString &path);
// Whether a file name asks for a workbook (it ends in ".xlsx").
bool IsXlsxName(const QString &path);
// A workbook when the name ends in ".xlsx", CSV otherwise.
void ExportItemTable(TSheetTable table, const TItemTables &tables, const QString &path);

// A cell the import refused, or took with a note.
struct TCellError {
    int Line = 0;      // the line of the file (1..)
    QString Column;    // the column's title as the file has it (or its position)
    QString Value;
    QString Accepts;   // what the column takes when typed
    bool operator==(const TCellError &) const = default;
};

// An import that changed nothing, with every bad cell.
class EImportError : public EAppError {
public:
    EImportError(const QString &file, QList<TCellError> errors);
    const QList<TCellError> &Errors() const { return FErrors; }

private:
    QList<TCellError> FErrors;
};

// How many cells the lists below name, and how much of a cell's text they
// quote: a file of a million bad lines, or a cell of megabytes, still gives
// a message a person can read.
constexpr int CellLinesShown = 20;

// One line a bad cell: "line 3, Unit price: "abc" (a number up to ...)", for
// the first CellLinesShown cells, then "and N more".
QStringList CellErrorLines(const QList<TCellError> &errors);
// One line a cell taken as it is: "line 3, Flag: "2" (taken as it is; ...)",
// listed as CellErrorLines lists them.
QStringList CellNoteLines(const QList<TCellError> &notes);

// The rows an import replaces: item number -> its texts (columns 1.. of the
// grid, or the 7 recycling fields), checked and in normal form.
struct TImportedRows {
    TSheetTable Table = stPLU;
    std::map<int, QStringList> Rows;
    // Cells a user could not have typed, taken as they are.
    QList<TCellError> Notes;
};

// Reads and checks a CSV file's bytes against the table (name: the file, for
// messages); throws EImportError (bad cells) or EAppError (not CSV).
TImportedRows ReadItemCsv(TSheetTable table, const TItemTables &tables, const QByteArray &bytes,
                          const QString &name);

// What an import makes of a table: every item row of grid, those the import
// names replaced by its rows (the manager puts them in as one undoable step).
std::vector<QStringList> ImportedTableRows(const TItemTableModel &grid, const TImportedRows &rows);
// The recycling table with the import's rows in place of those it names.
std::array<TRecy, RecyCount> ImportedRecyTable(const TImportedRows &rows, QChar separator);

// Puts the rows in place at once and sets TablesModified (the command line's
// import; the manager's goes through its undo history).
void ApplyImportedRows(const TItemTables &tables, const TImportedRows &rows);

// The bytes of a file to import (throws EFileError when it cannot be read).
QByteArray ReadImportFile(const QString &path);

// Reads the file (EFileError when it cannot), ReadItemCsv, ApplyImportedRows.
// Returns the rows replaced and the notes.
TImportedRows ImportItemCsv(TSheetTable table, const TItemTables &tables, const QString &path);
