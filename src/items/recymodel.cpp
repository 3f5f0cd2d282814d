/*
 * Holds the recycling grid's texts as 50 rows of 7 strings and converts between them and
 * RecyTable. Fill formats each TRecy into texts with the separator given at construction. The grid
 * then edits those texts through setData, and WriteToRecyTable parses them back and reports
 * whether anything differs. No title row or number column is stored: model column c is cell column
 * c, and model row r is cell row r + 1.
 */
#include "items/recymodel.h"

#include "base/textcodec.h"
#include "items/gridrules.h"

TRecyGridModel::TRecyGridModel(QChar separator, QObject *parent)
    : QAbstractTableModel(parent), FDecimalSeparator(separator), FRows(size_t(RecyCount), QStringList())
{
    // Every row gets all seven cells up front, so Cell and SetCell can index any column 0..6
    // without a size check.
    for (QStringList &row : FRows)
        for (int c = 0; c < ColumnCount; ++c)
            row << QString();
}

QString TRecyGridModel::Cell(int col, int row) const
{
    if (col < 0 || col >= ColumnCount || row < 1 || row > RecyCount)
        return {};
    return FRows[size_t(row - 1)].at(col);
}

void TRecyGridModel::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColumnCount || row < 1 || row > RecyCount)
        return;
    QString &cell = FRows[size_t(row - 1)][col];
    // An unchanged text sends no dataChanged, so writing a cell's own text back causes no repaint.
    if (cell == text)
        return;
    cell = text;
    // Model rows start at 0 and cell rows at 1. Columns match on both sides because there is no
    // number column.
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void TRecyGridModel::FillFromRecyTable() { Fill(RecyTable); }

void TRecyGridModel::Fill(const std::array<TRecy, RecyCount> &table)
{
    // A model reset replaces all 350 cells at once instead of sending one dataChanged per cell.
    beginResetModel();
    for (int row = 1; row <= RecyCount; ++row) {
        const TRecy &r = table[size_t(row - 1)];
        FRows[size_t(row - 1)] = {r.PLUNo,
                                  r.PkgPrice,
                                  r.BCode,
                                  QString::number(r.SoldQty),
                                  FormatFixed(r.SoldTotal, 2, FDecimalSeparator),
                                  QString::number(r.RtnQty),
                                  FormatFixed(r.RtnTotal, 2, FDecimalSeparator)};
    }
    endResetModel();
}

bool TRecyGridModel::WriteToRecyTable() const
{
    bool changed = false;
    for (int row = 1; row <= RecyCount; ++row) {
        const QStringList &cells = FRows[size_t(row - 1)];
        TRecy r;
        r.PLUNo = cells[0];
        r.PkgPrice = cells[1];
        r.BCode = cells[2];
        // cells[3..6] follow the column order Fill writes: sold quantity, sold total, return
        // quantity, return total.
        r.SoldQty = Int32OrZero(cells[3]);
        r.SoldTotal = ParseNumber(cells[4], FDecimalSeparator).value_or(0);
        r.RtnQty = Int32OrZero(cells[5]);
        r.RtnTotal = ParseNumber(cells[6], FDecimalSeparator).value_or(0);
        TRecy &target = RecyTable[size_t(row - 1)];
        // After the first differing row, the comparison is skipped for the rest, but every row is
        // still written to target. Totals are compared exactly, so a stored total with more than
        // two decimals, such as 2.345, comes back from its two-decimal text as another value and
        // counts as a change.
        changed = changed || r.PLUNo != target.PLUNo || r.PkgPrice != target.PkgPrice
                  || r.BCode != target.BCode || r.SoldQty != target.SoldQty
                  || r.SoldTotal != target.SoldTotal || r.RtnQty != target.RtnQty
                  || r.RtnTotal != target.RtnTotal;
        target = r;
    }
    return changed;
}

int TRecyGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RecyCount;
}

int TRecyGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRecyGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Cell(index.column(), index.row() + 1);
    return {};
}

bool TRecyGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A user's edit and a program rewrite of a cell both end in SetCell; every other role is
    // refused.
    if ((role != Qt::EditRole && role != CellRewriteRole)
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    SetCell(index.column(), index.row() + 1, value.toString());
    return true;
}

QVariant TRecyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < RecyTitles.size() ? QVariant(RecyTitles.at(section))
                                                           : QVariant();
    // Vertical sections are numbered 1..50. On the horizontal side, a section beyond RecyTitles
    // shows no title.
    return section >= 0 && section < RecyCount ? QVariant(QString::number(section + 1))
                                               : QVariant();
}

Qt::ItemFlags TRecyGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell can be edited, the counters and totals included.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
