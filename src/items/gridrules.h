#pragma once
// Editing rules of the item grids and the recycling grid, as plain functions
// of a column's rule and a cell text: which typed characters a cell takes,
// how a cell is checked and rewritten into its normal form when the user
// leaves it, and where Enter moves the cursor. The grid widgets only route
// their events here.

#include "items/itemtables.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a column holds and how it is checked when the user leaves a cell.
enum TColumnKind {
    ckText,     // any text up to the maximum length
    ckInteger,  // a 64-bit integer, optionally within bounds, rewritten plain
    ckNumber,   // a number, optionally within bounds, rewritten with Decimals
    ckLength    // only the length is checked (recycling counters)
};

// Which typed characters a column takes (besides the length rule).
enum TKeyFilter { kfAny, kfDigits, kfNumber };

struct TColumnRule {
    TColumnKind Kind = ckText;
    TKeyFilter Filter = kfAny;
    // The filter a pasted text passes: the typing filter, except where the
    // cell shows more than can be typed (the recycling totals show decimals).
    TKeyFilter PasteFilter = kfAny;
    int MaxLength = 0;
    QString Default;   // with Separator
    QChar Separator = QLatin1Char('.');  // the decimal separator of numbers
    int Decimals = 0;  // ckNumber: decimals of the normal form
    std::optional<double> Min, Max;  // bounds, inclusive (ckInteger, ckNumber)
};

// Rules of column col (1..) of the PLU or department grid.
TColumnRule ColumnRule(TItemGridKind kind, int col, QChar separator);
// Rules of column col (0..6) of the recycling grid.
TColumnRule RecyColumnRule(int col, QChar separator);

// The rule a recycling cell read from a spreadsheet is checked with (col
// 0..6): the grid's, but the counters must be numbers too (whole quantities,
// totals with two decimals), for they are stored as numbers.
TColumnRule RecyImportRule(int col, QChar separator);
// The decimals of a column in a spreadsheet: a number column's decimals, 0
// for bounded whole numbers, -1 (text) for the rest: names, and barcodes,
// whose every digit counts.
int SheetDecimals(const TColumnRule &rule);

// What a cell of the column accepts, for the status bar after a refused
// entry: "1 to 8", "a number up to 999999.99 with 2 decimals", "up to 12
// characters" (numbers with the rule's decimal separator).
QString RuleHint(const TColumnRule &rule);

// Text that a key press types: no control characters (Backspace, Enter,
// Escape, Delete, Ctrl combinations).
bool IsPrintableText(const QString &text);

// Whether ch is a decimal digit 0..9.
bool IsDigitKey(QChar ch);
// Whether ch may be added to the number cellText: a digit, the minus sign
// (when the text holds no minus yet) or the decimal separator (when the text
// holds none yet).
bool IsNumberKey(const QString &cellText, QChar ch, QChar separator);
// Whether a printable character typed into a cell holding cellText is taken.
// Characters below code 32 always pass. At the maximum length only a typed
// character that replaces selected text is taken.
bool CharAllowed(const TColumnRule &rule, const QString &cellText, QChar ch, bool hasSelection);

// Text to number with the decimal separator sep; nullopt when the text is
// not a number.
std::optional<double> ParseNumber(const QString &text, QChar sep);
// Text to 64-bit integer; nullopt when it does not convert.
std::optional<qint64> ParseInteger(const QString &text);

// A 32-bit counter from its text; 0 when it does not convert.
qint32 Int32OrZero(const QString &text);

// The check made when the user leaves a cell: nullopt when the text is not
// valid, else the cell's normal form (the default for an empty text).
std::optional<QString> CheckCellText(const TColumnRule &rule, const QString &text);

// Checks cell (col, row) of an item grid and rewrites it into its normal
// form; the rewrite is not a user change. Returns whether it is valid.
bool CheckCell(TItemTableModel &grid, int col, int row);

// A cell position in model coordinates (0-based).
struct TCellPos {
    int Col = 0;
    int Row = 0;
    bool operator==(const TCellPos &) const = default;
};
// Where Enter moves the cursor in a grid of colCount x rowCount cells: one
// column right; from the last column to column wrapCol of the next row (the
// first column of the item grids; the recycling grid skips its PLU # column);
// on the last cell of the last row it stays.
TCellPos EnterTarget(TCellPos from, int colCount, int rowCount, int wrapCol = 0);

// What an item file and the register's record can hold in column col (1..)
// of the PLU or department grid, which is more than a user may type: any
// byte for a department number, limitation, tax index or flag; barcodes of
// up to 19 digits; prices and totals as far as the record's 32-bit units go
// at two decimals; stocks and quantities as far as their eight digits go.
// An import takes such a value as it is (with a note); beyond it, nothing.
TColumnRule HeldColumnRule(TItemGridKind kind, int col, QChar separator);
// The same for column col (0..6) of the recycling table.
TColumnRule HeldRecyRule(int col, QChar separator);
// Whether text holds a control character (below code 32, or DEL), which no
// cell of an item file can hold.
bool HasControlChars(const QString &text);
// The check of a cell against what the item file and the record hold:
// nullopt for a control character or a value beyond held, else the cell's
// normal form.
std::optional<QString> CheckHeldText(const TColumnRule &held, const QString &text);

// A cell of an item table that the register's record cannot take.
struct THeldFault {
    int Row = 0;      // the item (1..)
    int Col = 0;      // the grid's column (1..), or the recycling field (0..6)
    QString Value;
    QString Reason;   // what is wrong, or what the column takes when typed
    bool operator==(const THeldFault &) const = default;
};
// The cells of rows first..last that the register's record cannot take:
// a control character, a number that does not parse or is beyond what the
// record holds, and on a named department an empty Limitation, Flag or Unit
// price (the record has no default for them). Every other cell converts.
QList<THeldFault> HeldGridFaults(const TItemTableModel &grid, int first, int last);
// The texts of a recycling row as the item file writes them.
QStringList RecyFileTexts(const TRecy &row, QChar separator);
// The same check of the recycling rows' texts.
QList<THeldFault> HeldRecyFaults(const std::array<TRecy, RecyCount> &table, QChar separator);
// A cell's text for a message: at most CellTextShown characters (then
// "…"), a control character shown as \xNN.
constexpr int CellTextShown = 60;
QString QuotedCellText(const QString &text);
