#pragma once
// Cell ranges as tab-separated text, the form spreadsheets copy and paste:
// the fields of a row separated by TAB, rows ended by a line break. A field
// that holds a TAB, a line break or begins with a double quote is written in
// double quotes with its quotes doubled, and read back the same way.
//
// A paste is planned here, without widgets: the pasted block is laid over the
// grid from the cursor cell, cut at the table's edge, and every cell goes
// through its column's rules as if typed (CharAllowed) and then checked as
// when the user leaves it (CheckCellText). Any bad cell makes the whole paste
// refused.

#include "items/gridrules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemModel;

// Rows of fields as tab-separated text; every row ends with a line break,
// but for a single cell with a text (which pastes into a text field as it is).
QString CellsToTsv(const std::vector<QStringList> &rows);
// Rows of fields from tab-separated text: LF, CR LF and a lone CR end a
// row; a trailing line break adds no empty row; an empty text has no rows.
std::vector<QStringList> ParseTsv(const QString &text);

// The texts of the model's cells in the rectangle (model coordinates,
// inclusive), row by row.
std::vector<QStringList> RangeTexts(const QAbstractItemModel &model, int top, int left, int bottom,
                                    int right);

// One cell of a planned paste, in model coordinates, with the text it gets
// (the column's normal form).
struct TPasteCell {
    int Row = 0;
    int Col = 0;
    QString Text;
};

// A pasted cell that its column refuses.
struct TPasteFault {
    int Row = 0;       // model coordinates
    int Col = 0;
    QString Value;     // as pasted
    QString Reason;    // "longer than 12 characters", "'x' is not taken", "not valid"
    QString Accepts;   // RuleHint of the column
};

struct TPastePlan {
    std::vector<TPasteCell> Cells;    // empty when any cell failed
    std::vector<TPasteFault> Faults;
    int Rows = 0;                     // the block laid over the grid, after the cut
    int Cols = 0;
    int CutOff = 0;                   // pasted cells beyond the table's edge, left out
};

// Lays rows over a grid of colCount x rowCount cells from (atRow, atCol);
// rules(col) gives each column's rules.
TPastePlan PlanPaste(const std::vector<QStringList> &rows, int atRow, int atCol, int rowCount,
                     int colCount, const std::function<TColumnRule(int col)> &rules);

// Why a pasted text does not fit its column, or an empty text when it does;
// normal receives the cell's normal form.
QString PasteRefusal(const TColumnRule &rule, const QString &text, QString *normal = nullptr);

// The faults as lines for a message: "Row 12, Unit price: "abc" - not valid
// (takes a number up to 999999.99, with 2 decimals)"; rows are numbered from 1
// and the columns named by the model's titles. At most maxLines lines, then
// "... and N more".
QStringList PasteFaultLines(const std::vector<TPasteFault> &faults, const QAbstractItemModel &model,
                            int maxLines = 20);
