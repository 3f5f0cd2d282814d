/*
 * Holds the PLU and department tables as one list of cell texts per item row. It also keeps the
 * global title, width and default lists and the recycling array with its reset and sample-data
 * helpers. TItemTableModel uses 1-based (col, row) coordinates in which row 0 is the title row and
 * col 0 the number column; neither is stored. A Qt index (r, c) is therefore cell (c + 1, r + 1).
 * SetCell and setData emit dataChanged for one cell, SetRows emits it for a block and then
 * RowsReplaced, and user edits and row moves also emit UserChanged.
 */
#include "items/itemtables.h"

#include "base/textcodec.h"

// Title indexes these lists by col directly, so entry 0 ("NO.") belongs to the number column and
// Qt column c shows entry c + 1.
const QStringList BuiltinPLUTitles = {
    QStringLiteral("NO."),   QStringLiteral("Name"),     QStringLiteral("Department"),
    QStringLiteral("Unit price"), QStringLiteral("Barcode"), QStringLiteral("Flag"),
    QStringLiteral("Stocks"), QStringLiteral("Quantity"), QStringLiteral("Total")};
const QStringList BuiltinDeptmentTitles = {
    QStringLiteral("NO."),  QStringLiteral("Name"),       QStringLiteral("Limitation"),
    QStringLiteral("Tax"),  QStringLiteral("Flag"),       QStringLiteral("Unit price"),
    QStringLiteral("Quantity"), QStringLiteral("Total")};
const QStringList BuiltinRecyTitles = {
    QStringLiteral("PLU #"), QStringLiteral("Package price"), QStringLiteral("Barcode"),
    QStringLiteral("Sold quantity"), QStringLiteral("Sold total"),
    QStringLiteral("Returned quantity"), QStringLiteral("Returned total")};
// Title reads these non-const copies, not the builtin lists; after they change, TitlesChanged
// tells the views to repaint the titles.
QStringList PLUTitles = BuiltinPLUTitles;
QStringList DeptmentTitles = BuiltinDeptmentTitles;
QStringList RecyTitles = BuiltinRecyTitles;

// There is one factor per column, with the number column at index 0, and the array size sets
// FColCount: PLU has 9 columns, of which 8 are stored.
const std::array<int, 9> PLUWidths = {4, 12, 1, 9, 13, 1, 9, 7, 11};
const std::array<int, 8> DeptmentWidths = {1, 12, 1, 1, 1, 8, 7, 11};
// There is one default per stored column (col 1 onward), written with '.' as the separator.
// Localised swaps in the table's separator when it is read.
const QStringList PLUDefaults = {
    QString(), QStringLiteral("1"), QStringLiteral("0.00"), QStringLiteral("0"),
    QStringLiteral("0"), QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.00")};
const QStringList DeptmentDefaults = {
    QString(), QStringLiteral("0"), QString(), QStringLiteral("0"),
    QStringLiteral("0.00"), QStringLiteral("0.000"), QStringLiteral("0.00")};

std::array<TRecy, RecyCount> RecyTable;

namespace {

// The default texts carry the table's decimal separator.
QString Localised(const QString &text, QChar separator)
{
    // For example, "0.000" with ',' becomes "0,000". A text without '.' is returned as it is.
    if (separator == QChar('.') || !text.contains(QChar('.')))
        return text;
    QString t = text;
    t.replace(QChar('.'), separator);
    return t;
}

QStringList LocalisedDefaults(TItemGridKind kind, QChar separator)
{
    QStringList list = kind == igPLU ? PLUDefaults : DeptmentDefaults;
    for (QString &t : list)
        t = Localised(t, separator);
    return list;
}

} // namespace

// FRowCount counts the title row as well, so a PLU table has PLUCount + 1 rows but stores only
// PLUCount lists.
TItemTableModel::TItemTableModel(TItemGridKind kind, QObject *parent)
    : QAbstractTableModel(parent),
      FKind(kind),
      FColCount(kind == igPLU ? int(PLUWidths.size()) : int(DeptmentWidths.size())),
      FRowCount((kind == igPLU ? PLUCount : DeptmentCount) + 1),
      FRows(size_t(FRowCount - 1), QStringList())
{
    // Each stored row gets FColCount - 1 empty texts so that Cell's at() and SetCell's index stay
    // in range.
    for (QStringList &row : FRows)
        for (int c = 1; c < FColCount; ++c)
            row << QString();
}

bool TItemTableModel::ValidCell(int col, int row) const
{
    return col >= 1 && col < FColCount && row >= 1 && row < FRowCount;
}

QString TItemTableModel::Cell(int col, int row) const
{
    return ValidCell(col, row) ? FRows[size_t(row - 1)].at(col - 1) : QString();
}

// Out-of-range cells and unchanged text return without emitting anything.
void TItemTableModel::SetCell(int col, int row, const QString &text)
{
    if (!ValidCell(col, row))
        return;
    QString &cell = FRows[size_t(row - 1)][col - 1];
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = createIndex(row - 1, col - 1);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

QStringList TItemTableModel::Row(int row) const
{
    return row >= 1 && row < FRowCount ? FRows[size_t(row - 1)] : QStringList();
}

void TItemTableModel::SetRow(int row, const QStringList &texts) { SetRows(row, {texts}); }

// The block is clipped at the table's end. For example, three rows starting at FRowCount - 2 write
// only two. Each list is cut or padded with empty texts to FColCount - 1 entries.
void TItemTableModel::SetRows(int first, std::vector<QStringList> rows)
{
    const int last = std::min(first + int(rows.size()) - 1, FRowCount - 1);
    if (first < 1 || last < first)
        return;
    for (int row = first; row <= last; ++row) {
        QStringList &list = rows[size_t(row - first)];
        if (list.size() != FColCount - 1) {
            list = list.mid(0, FColCount - 1);
            while (list.size() < FColCount - 1)
                list << QString();
        }
        FRows[size_t(row - 1)] = std::move(list);
    }
    // One dataChanged covers the whole block (Qt columns 0 to FColCount - 2), so views repaint
    // once rather than per cell.
    emit dataChanged(createIndex(first - 1, 0), createIndex(last - 1, FColCount - 2),
                     {Qt::DisplayRole, Qt::EditRole});
    emit RowsReplaced();
}

// from and to are 1-based item rows; both must be stored rows and must differ.
void TItemTableModel::MoveItemRow(int from, int to)
{
    if (from < 1 || from >= FRowCount || to < 1 || to >= FRowCount || from == to)
        return;
    // Qt's destination is the row before which the moved row lands.
    beginMoveRows(QModelIndex(), from - 1, from - 1, QModelIndex(), to > from ? to : to - 1);
    MoveRowInList(FRows, from, to);
    endMoveRows();
    // Unlike SetRows, a move counts as a user change.
    emit UserChanged();
}

QString TItemTableModel::Title(int col) const
{
    const QStringList &titles = FKind == igPLU ? PLUTitles : DeptmentTitles;
    return col >= 0 && col < titles.size() ? titles.at(col) : QString();
}

int TItemTableModel::WidthFactor(int col) const
{
    if (col < 0 || col >= FColCount)
        return 0;
    return FKind == igPLU ? PLUWidths[size_t(col)] : DeptmentWidths[size_t(col)];
}

int TItemTableModel::MaxLength(int col) const
{
    // PLU column 6 ("Stocks") has its own limit; every other column's maximum length is its width
    // factor.
    return FKind == igPLU && col == 6 ? StocksMaxLength : WidthFactor(col);
}

QString TItemTableModel::DefaultText(int col) const
{
    const QStringList &defaults = FKind == igPLU ? PLUDefaults : DeptmentDefaults;
    // DefaultText(col) reads defaults[col - 1], so col 0 and columns past the list give an empty
    // text.
    return col >= 1 && col <= defaults.size() ? Localised(defaults.at(col - 1), DecimalSeparator()) : QString();
}

int TItemTableModel::rowCount(const QModelIndex &parent) const
{
    // The title row is drawn by the header, so it is not a model row.
    return parent.isValid() ? 0 : FRowCount - 1;
}

int TItemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColCount - 1;
}

QVariant TItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Cell(index.column() + 1, index.row() + 1);
    return {};
}

bool TItemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // CellRewriteRole changes the cell just as EditRole does, but without UserChanged.
    if ((role != Qt::EditRole && role != CellRewriteRole)
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const QString text = value.toString();
    // Equal text counts as success without signals, so rewriting a cell to the text it has changes
    // nothing.
    if (Cell(index.column() + 1, index.row() + 1) == text)
        return true;
    SetCell(index.column() + 1, index.row() + 1, text);
    if (role == Qt::EditRole)
        emit UserChanged();
    return true;
}

QVariant TItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FColCount - 1 ? QVariant(Title(section + 1)) : QVariant();
    return section >= 0 && section < FRowCount - 1 ? QVariant(QString::number(section + 1))
                                                   : QVariant();
}

Qt::ItemFlags TItemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void TItemTableModel::TitlesChanged()
{
    // This covers all stored columns, Qt sections 0 to FColCount - 2.
    emit headerDataChanged(Qt::Horizontal, 0, FColCount - 2);
}

// Rows are 1-based, and the caller keeps both rows in range. Erasing and then inserting at to - 1
// leaves the row at position to: A B C D with 1 to 3 gives B C A D.
void MoveRowInList(std::vector<QStringList> &rows, int from, int to)
{
    QStringList moved = std::move(rows[size_t(from - 1)]);
    rows.erase(rows.begin() + (from - 1));
    rows.insert(rows.begin() + (to - 1), std::move(moved));
}

// Every row from first to last gets the localised defaults. first > last does nothing, and SetRows
// clips rows past the end.
void ResetRows(TItemTableModel &grid, int first, int last)
{
    if (first > last)
        return;
    grid.SetRows(first, std::vector<QStringList>(size_t(last - first + 1),
                                                 LocalisedDefaults(grid.Kind(), grid.DecimalSeparator())));
}

// This covers the stored rows 1 to RowCount() - 1.
void ResetTable(TItemTableModel &grid) { ResetRows(grid, 1, grid.RowCount() - 1); }

// Each entry is reset to a default TRecy, then given a zero package price with two decimals and
// barcode "0".
void ResetRecyTable(QChar separator)
{
    for (TRecy &r : RecyTable) {
        r = TRecy();
        r.PkgPrice = FormatFixed(0, 2, separator);
        r.BCode = QStringLiteral("0");
    }
}

namespace {
// "1234567890" followed by n with at least three digits.
QString SampleBarcode(int n)
{
    // For example, n = 7 gives "007" and the barcode "1234567890007"; 1234 keeps all four digits.
    QString digits = QString::number(n);
    if (digits.size() < 3)
        digits.prepend(QString(3 - digits.size(), QChar('0')));
    return QStringLiteral("1234567890") + digits;
}
} // namespace

// Each row starts from its current texts (Row), so only the first five stored columns change and
// the rest keep their values.
void FillSampleData(TItemTableModel &pluGrid, TItemTableModel &deptGrid)
{
    // Prices n x 10 are whole numbers: written as digits and zero decimals.
    const QChar separator = pluGrid.DecimalSeparator();
    const QString zeroDecimals = QString(separator) + QStringLiteral("00");
    const QString zero = QStringLiteral("0");
    std::vector<QStringList> rows;
    rows.reserve(size_t(pluGrid.RowCount() - 1));
    for (int n = 1; n < pluGrid.RowCount(); ++n) {
        QStringList row = pluGrid.Row(n);
        row[0] = QStringLiteral("PLU-") + QString::number(n);
        // The PLU department cycles 1 to 8, and the price n × 10 is written as digits plus zero
        // decimals: n = 3 gives "30.00" with '.'.
        row[1] = QString::number(n % 8 + 1);
        row[2] = QString::number(n * 10) + zeroDecimals;
        row[3] = SampleBarcode(n);
        row[4] = zero;
        rows.push_back(std::move(row));
    }
    pluGrid.SetRows(1, std::move(rows));
    // The vector was moved into SetRows; clear leaves it empty for reuse by the department rows.
    rows.clear();
    for (int n = 1; n < deptGrid.RowCount(); ++n) {
        QStringList row = deptGrid.Row(n);
        row[0] = QStringLiteral("Deptment-") + QString::number(n);
        // For departments, row[1] is the limitation (0 to 7), row[2] the tax (1 to 9), row[3] the
        // flag and row[4] the unit price.
        row[1] = QString::number(n % 8);
        row[2] = QString::number(n % 9 + 1);
        row[3] = zero;
        row[4] = QString::number(n * 10) + zeroDecimals;
        rows.push_back(std::move(row));
    }
    deptGrid.SetRows(1, std::move(rows));
    // Recycling entry n gets PLU number n, package price n × 9 with two decimals (n = 2 gives
    // "18.00"), and a sample barcode.
    for (int n = 1; n <= RecyCount; ++n) {
        TRecy &r = RecyTable[size_t(n - 1)];
        r.PLUNo = QString::number(n);
        r.PkgPrice = FormatFixed(n * 9.0, 2, separator);
        r.BCode = SampleBarcode(n);
    }
}
