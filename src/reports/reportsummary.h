#pragma once
// Show selected report: several stored reports of one page combined. The
// daily, cashier and cash reports give one row each of the summary dataset
// dxShowSelect (TSummaryRow, 28 fields); the PLU, department and recycling
// reports are added up item by item into work tables (TItemSums).
//
// The walk over the selection is the same on every page: the rows in the
// list's selection order, the file label "first ----- last", files that do
// not exist skipped without a word. File and conversion errors end the walk
// with an exception, as they end Show.

#include "reports/reportfetch.h"
#include "reports/reportrecords.h"
#include "reports/reporttexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// A selected catalogue row.
struct TSelectedReport {
    TRecvId RecvId = 0;
    QString RecvFile;
};

// --- the summary dataset dxShowSelect ----------------------------------

enum TSummaryField {
    sfRptID, sfRptDate, sfRptTime,
    // GroupNet[1..8] and GroupTax[1..8]
    sfNoTAXA, sfNoTAXB, sfNoTAXC, sfNoTAXD, sfNoTAXE, sfNoTAXF, sfNoTAXG, sfNoTAXH,
    sfTotTAXA, sfTotTAXB, sfTotTAXC, sfTotTAXD, sfTotTAXE, sfTotTAXF, sfTotTAXG, sfTotTAXH,
    // Clerks[0..3]: Count, Amount
    sfClerkACnt, sfClerkAAmt, sfClerkBCnt, sfClerkBAmt, sfClerkCCnt, sfClerkCAmt, sfClerkDCnt, sfClerkDAmt,
    sfCASHID,
};
static_assert(sfCASHID + 1 == SummaryFieldCount);

enum TSummaryFieldType { ftInteger, ftString, ftCurrency };

// "RptID", "NoTAXA", ...
QString SummaryFieldName(int field);
TSummaryFieldType SummaryFieldType(int field);
// The column caption: the label in force, the field's name when it is empty.
QString SummaryFieldLabel(int field);

// Currency values are fixed point with four decimals, so sums are exact.
constexpr qint64 CurrencyScale = 10000;
qint64 ToCurrency(double value);
// A currency value in the system's currency format.
QString FormatCurrency(qint64 currency);

// One record of dxShowSelect.
struct TSummaryRow {
    QString RptDate, RptTime;
    // The integer fields as they are, the currency fields in 1/CurrencyScale;
    // the two string fields' entries are unused.
    std::array<qint64, SummaryFieldCount> Numbers{};

    // int for the integer fields, QString for RptDate and RptTime, double
    // (currency units) for the currency fields.
    QVariant Value(int field) const;
};

// The row of a decoded daily block whose catalogue row has that RECV_ID.
TSummaryRow SummaryRowOf(TRecvId recvId, const TXZRptRec &rec);

// The fields a page's summary table shows, in order, and whether its footer
// sums a field.
QList<int> SummaryColumns(TReportPage page);
bool SummedField(TReportPage page, int field);

// --- the walk -----------------------------------------------------------

// The file label over a walk of count rows: row 0 sets it to its RECV_ID and
// " ----- ", the last row (when count > 1) adds its RECV_ID. A page updates
// it only for the rows its rule names; the last row's number is added only
// to a label this walk began, never to the label of an earlier Show.
class TSelectionLabel {
public:
    TSelectionLabel(QString &label, int count) : FLabel(label), FCount(count) {}
    void Update(int k, TRecvId recvId);

private:
    QString &FLabel;
    int FCount;
    bool FStarted = false;
};

// Told the index k of each row as the walk reaches it (the page makes it
// the catalogue's current row).
using TWalkVisit = std::function<void(int k)>;

// The daily, cashier and cash pages: one row for each selected file that
// exists and is not empty, in selection order, appended to rows as each
// report is read; a file or conversion error ends the walk with the rows
// read before it in rows.
void SumDailyReports(const QList<TSelectedReport> &selection, QString &label, QList<TSummaryRow> &rows,
                     const TWalkVisit &visit = {});
QList<TSummaryRow> SumDailyReports(const QList<TSelectedReport> &selection, QString &label,
                                   const TWalkVisit &visit = {});

// The work tables of the item pages. The descriptive columns come from the
// last report read, the quantities and totals are sums (the totals in 64
// bits, in units of the last report's price scale).
struct TItemSums {
    TReportPage Page = rpPLU;
    std::vector<TPLURec> PLUs = std::vector<TPLURec>(PLUCount);
    std::vector<qint64> PLUTotals = std::vector<qint64>(PLUCount);
    std::array<TDeptRec, DeptmentCount> Depts{};
    std::array<qint64, DeptmentCount> DeptTotals{};
    TRecyTable Recys{};
    // The status block of the last report read (the starting status when
    // none was read) and its price decimals.
    TEcrStatus Status;
    int Decimals = 0;
    // the code page of the names and the separator of the rows' numbers
    TTextCodec Codec;
    // The recycling page: the entries of the last report read, as Show of
    // that report reads them.
    TRecyTable LastRecys{};

    // The grid's rows as Show writes them, column 0 the item's number: 3000
    // PLUs, 8 departments or 50 recycling entries.
    QList<QStringList> Rows() const;
    // The same without column 0, for the PLU and department grids.
    std::vector<QStringList> ValueRows() const;
};

// The PLU, department and recycling pages. nullopt when the walk was ended
// by an empty PLU or recycling file (nothing is to be written then). start:
// the status in force before the first report (the page's, of the report
// it shows); each report read governs its own records and is the result's
// Status when it is the last.
std::optional<TItemSums> SumItemReports(TReportPage page, const QList<TSelectedReport> &selection, QString &label,
                                        const TTextCodec &codec, const TWalkVisit &visit = {},
                                        const TEcrStatus &start = TEcrStatus());
