#pragma once
// The summary dataset dxShowSelect as a table model: one row a report, the
// columns of one page (daily: RptID, RptDate, RptTime, NoTAXA..H,
// TotTAXA..H; cashier: the four cashiers' counts and amounts; cash:
// CASHID). Display texts in the system's currency format, Qt::EditRole the
// values (int, QString, double), SummarySortRole a key that orders as the
// user expects (dates by year, month, day). Read-only.
//
// The footer of the table and of each group shows an aggregate of each
// column over a set of rows: by default the sums of the page's summed
// columns, nothing in the others.

#include "reports/reportsummary.h"

#include <QAbstractTableModel>

// The key that sorts and groups a cell.
constexpr int SummarySortRole = Qt::UserRole + 20;

enum TSummaryAggregate { saNone, saSum, saMin, saMax, saCount, saAverage };

class TSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSummaryModel(TReportPage page, QObject *parent = nullptr);

    TReportPage Page() const { return FPage; }
    // The field shown in a column (-1 outside).
    int Field(int column) const;
    int ColumnOf(int field) const;

    // dxShowSelect: emptied, then filled at once. periods: the rows are the
    // archive's sums, a row a period (its name in RptDate), shown in one
    // column "Period" in place of report ID, date and time; otherwise a row
    // a report. A change of kind sets the footers back to the page's sums.
    void Clear();
    void SetRows(QList<TSummaryRow> rows, bool periods = false);
    const QList<TSummaryRow> &Rows() const { return FRows; }
    bool PeriodRows() const { return FPeriods; }

    // The footer aggregate of a column; Sum and Average only for numbers.
    TSummaryAggregate Aggregate(int column) const;
    void SetAggregate(int column, TSummaryAggregate kind);
    // The aggregate of the column over those rows, as the footer writes it
    // (empty for saNone).
    QString AggregateText(int column, const std::vector<int> &rows) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The labels changed (a language file): tell the views.
    void LabelsChanged();

signals:
    // An aggregate kind changed: the footers are to be written again.
    void AggregatesChanged();

private:
    // The columns of the kind of rows, and their default footers.
    void SetColumns(bool periods);

    TReportPage FPage;
    bool FPeriods = false;
    QList<int> FFields;
    QList<TSummaryAggregate> FAggregates;
    QList<TSummaryRow> FRows;
};
