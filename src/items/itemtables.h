#pragma once
// The item tables: the PLU table (3000 rows) and the department table (8 rows)
// as table models holding the cell texts, and the recycling table RecyTable.
//
// Addressing follows the grids the user sees: column 0 is the number column
// (drawn from the row position, never stored), columns 1.. hold the values;
// row 0 is the title row, rows 1.. are the items, so PLU n lives in row n.
// The Qt model exposes only the data cells: model index (row - 1, col - 1).

#include "base/textcodec.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Column titles; replaced by the language file at first show.
extern QStringList PLUTitles;       // 9 texts, column 0 included
extern QStringList DeptmentTitles;  // 8 texts
extern QStringList RecyTitles;      // 7 texts, one a field of TRecy
// The English titles the program starts with (the arrays above begin as
// copies of these).
extern const QStringList BuiltinPLUTitles, BuiltinDeptmentTitles, BuiltinRecyTitles;

// Width factors (and, for columns 1.., maximum lengths) of the columns.
extern const std::array<int, 9> PLUWidths;
extern const std::array<int, 8> DeptmentWidths;
// Default texts of columns 1.. (index 0 is column 1).
extern const QStringList PLUDefaults;       // 8 texts
extern const QStringList DeptmentDefaults;  // 7 texts

// Stocks takes 10 characters ("-79999.999"), one more than its width factor.
constexpr int StocksMaxLength = 10;

constexpr int PLUCount = 3000;
constexpr int DeptmentCount = 8;
constexpr int RecyCount = 50;

enum TItemGridKind { igPLU, igDepartment };

// setData role of a cell text that the program writes on the user's behalf
// (the normal form after a cell check): it is not a change of the user's.
constexpr int CellRewriteRole = Qt::UserRole + 1;

class TItemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TItemTableModel(TItemGridKind kind, QObject *parent = nullptr);

    TItemGridKind Kind() const { return FKind; }
    // The code page the table's files and records hold its names in, and the
    // separator its numbers are written with: the defaults (windows-1250,
    // the locale's separator) unless the table's owner sets its run's.
    // Setting it changes no cell.
    const TTextCodec &Codec() const { return FCodec; }
    void SetCodec(const TTextCodec &codec) { FCodec = codec; }
    QChar DecimalSeparator() const { return FCodec.DecimalSeparator(); }
    // Grid dimensions, title row and number column included.
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }

    // Text of a value cell: col 1..ColCount()-1, row 1..RowCount()-1. Out of
    // range reads give the empty text and writes are ignored.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    // Columns 1.. of a row, as one list.
    QStringList Row(int row) const;
    // Replaces columns 1.. of a row at once; a short list leaves the rest
    // empty, extra texts are dropped.
    void SetRow(int row, const QStringList &texts);
    // Replaces rows first, first + 1, ... at once (one change notice).
    void SetRows(int first, std::vector<QStringList> rows);
    // Moves item row `from` to position `to` (both 1-based); the rows in
    // between shift by one. The moved row takes the number of its new place.
    void MoveItemRow(int from, int to);

    QString Title(int col) const;
    int WidthFactor(int col) const;
    // Maximum length of column col (1..): the width factor, but for Stocks.
    int MaxLength(int col) const;
    QString DefaultText(int col) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Tells the views that the titles changed (after a language file).
    void TitlesChanged();

signals:
    // A cell or the row order was changed by setData (Qt::EditRole) or
    // MoveItemRow, that is, through a view.
    void UserChanged();
    // Rows were replaced through SetRow or SetRows (a file, an upload, sample
    // data, an undo step).
    void RowsReplaced();

private:
    bool ValidCell(int col, int row) const;

    TItemGridKind FKind;
    int FColCount;
    int FRowCount;
    TTextCodec FCodec;
    std::vector<QStringList> FRows;  // FRows[row - 1] holds columns 1..
};

// Moves rows[from - 1] to index to - 1 (1-based positions, both valid).
void MoveRowInList(std::vector<QStringList> &rows, int from, int to);

// Every row from first to last (inclusive) gets the default texts in columns
// 1.. (column 0 holds no text). Nothing happens when first > last.
void ResetRows(TItemTableModel &grid, int first, int last);
void ResetTable(TItemTableModel &grid);

// One returnable package of the recycling table.
struct TRecy {
    QString PLUNo;           // PLU number of the package, 1..50 when edited
    QString PkgPrice;        // package price, two decimals
    QString BCode;           // package barcode, plain decimal
    qint32 SoldQty = 0;
    double SoldTotal = 0;
    qint32 RtnQty = 0;
    double RtnTotal = 0;
    bool operator==(const TRecy &) const = default;
};
extern std::array<TRecy, RecyCount> RecyTable;
void ResetRecyTable(QChar separator);

// Fills the PLU, department and recycling tables with sample data; the
// counters keep their values.
void FillSampleData(TItemTableModel &pluGrid, TItemTableModel &deptGrid);
