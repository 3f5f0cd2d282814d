/*
 * Presents a list of TSummaryRow as a flat, read-only table whose columns are the fields of one
 * report page, and keeps one footer aggregate kind per column. SetRows swaps all rows inside a
 * model reset. Only a switch between report rows and period rows rebuilds the columns and puts the
 * aggregates back to the page's sums. data serves each cell's display text, raw value, sort key
 * and alignment. AggregateText computes a footer text over any list of model rows, so the same
 * code serves one group or the whole table.
 */
#include "reports/summarymodel.h"

#include "reports/reportpagetexts.h"

#include <QLocale>

#include <algorithm>

namespace {

// "DD-MM-YYYY" as "YYYY-MM-DD", so that dates sort by year first; other
// texts as they are.
QString DateKey(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return date;
    return parts.at(2) + QLatin1Char('-') + parts.at(1) + QLatin1Char('-') + parts.at(0);
}

}  // namespace

TSummaryModel::TSummaryModel(TReportPage page, QObject *parent) : QAbstractTableModel(parent), FPage(page)
{
    // A new model starts with report-row columns and the page's default footers, so Field and
    // Aggregate answer before any rows arrive.
    SetColumns(false);
}

void TSummaryModel::SetColumns(bool periods)
{
    FPeriods = periods;
    FFields = SummaryColumns(FPage);
    // The first three page fields are dropped and sfRptDate goes first. Page fields [ID, date,
    // time, A, B] become [sfRptDate, A, B], so the columns of A and B move down by two.
    if (periods)
        FFields = QList<int>{sfRptDate} + FFields.mid(3);  // the period in place of ID, date and time
    // Rebuilt in step with FFields, one entry per column: saSum where the page sums the field,
    // saNone elsewhere. This discards any kinds chosen through SetAggregate.
    FAggregates.clear();
    for (int field : FFields)
        FAggregates << (SummedField(FPage, field) ? saSum : saNone);
}

int TSummaryModel::Field(int column) const { return FFields.value(column, -1); }

int TSummaryModel::ColumnOf(int field) const { return int(FFields.indexOf(field)); }

// Clearing also returns to report-row columns, because SetRows defaults periods to false.
void TSummaryModel::Clear() { SetRows({}); }

void TSummaryModel::SetRows(QList<TSummaryRow> rows, bool periods)
{
    beginResetModel();
    // Columns change only inside the reset, so views read the new column count after
    // endResetModel. Reloading rows of the same kind keeps the footer kinds the user chose.
    if (periods != FPeriods)
        SetColumns(periods);
    FRows = std::move(rows);
    endResetModel();
}

TSummaryAggregate TSummaryModel::Aggregate(int column) const { return FAggregates.value(column, saNone); }

void TSummaryModel::SetAggregate(int column, TSummaryAggregate kind)
{
    // Out-of-range columns and unchanged kinds return without emitting, so AggregatesChanged is
    // emitted only for a real change.
    if (column < 0 || column >= FAggregates.size() || FAggregates.at(column) == kind)
        return;
    const bool numeric = SummaryFieldType(Field(column)) != ftString;
    // Text columns accept only saNone and saCount; FooterMenu disables the other entries to match.
    if (!numeric && kind != saNone && kind != saCount)
        return;
    FAggregates[column] = kind;
    emit AggregatesChanged();
}

QString TSummaryModel::AggregateText(int column, const std::vector<int> &rows) const
{
    const TSummaryAggregate kind = Aggregate(column);
    const int field = Field(column);
    if (kind == saNone || field < 0)
        return QString();
    // Count is the number of rows given, whatever their values, so it also works for text columns.
    if (kind == saCount)
        return QString::number(rows.size());
    // Over no rows a sum reads 0 (as currency where the field is money), while min, max and
    // average have no value and give an empty text.
    if (rows.empty())
        return kind == saSum ? (SummaryFieldType(field) == ftCurrency ? FormatCurrency(0) : QStringLiteral("0"))
                             : QString();
    qint64 sum = 0;
    // low and high start at the first row's value, which is why the empty case must return above.
    // Each value is the row's Numbers entry indexed by the field number.
    qint64 low = FRows.at(rows.front()).Numbers[size_t(field)];
    qint64 high = low;
    for (int r : rows) {
        const qint64 v = FRows.at(r).Numbers[size_t(field)];
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const bool currency = SummaryFieldType(field) == ftCurrency;
    switch (kind) {
    case saSum: return currency ? FormatCurrency(sum) : QString::number(sum);
    case saMin: return currency ? FormatCurrency(low) : QString::number(low);
    case saMax: return currency ? FormatCurrency(high) : QString::number(high);
    case saAverage: {
        // Example: values 1, 2, 3, 4 sum to 10 over 4 rows, so the average is 2.5. A currency
        // field rounds it with qRound64 to 3 before formatting; any other field prints 2.5 with
        // two decimals in the locale's format.
        const double average = double(sum) / double(rows.size());
        return currency ? FormatCurrency(qRound64(average)) : QLocale().toString(average, 'f', 2);
    }
    default: return QString();
    }
}

int TSummaryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TSummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FFields.size());
}

QVariant TSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const TSummaryRow &row = FRows.at(index.row());
    const int field = Field(index.column());
    const TSummaryFieldType type = SummaryFieldType(field);
    switch (role) {
    case Qt::DisplayRole:
        // Money is formatted from the raw number; every other display text is the same value
        // EditRole returns.
        return type == ftCurrency ? QVariant(FormatCurrency(row.Numbers[size_t(field)])) : row.Value(field);
    case Qt::EditRole:
        return row.Value(field);
    case SummarySortRole:
        // A text field other than sfRptDate keys on RptTime. sfRptDate keys on the period name as
        // it stands in period mode, and otherwise on DateKey of the report date. Numeric fields
        // key on their raw Numbers entry.
        if (type == ftString)
            return field != sfRptDate ? row.RptTime : FPeriods ? row.RptDate : DateKey(row.RptDate);
        return row.Numbers[size_t(field)];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(type == ftString ? Qt::AlignLeft | Qt::AlignVCenter
                                                                  : Qt::AlignRight | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant TSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FFields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FPeriods && FFields.at(section) == sfRptDate ? ReportPageTexts.ArchivePeriod
                                                            : SummaryFieldLabel(FFields.at(section));
    return QVariant();
}

Qt::ItemFlags TSummaryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TSummaryModel::LabelsChanged()
{
    // With no columns the last section would be -1, so nothing is emitted.
    if (!FFields.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(FFields.size()) - 1);
}
