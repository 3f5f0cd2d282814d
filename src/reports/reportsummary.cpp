/*
 * Builds the data of Show selected report from stored report files. The daily, cashier and cash
 * pages decode each selected file's daily block into a TSummaryRow, with currency held as scaled
 * integers. SummaryColumns and SummedField then choose which of the 28 fields a page shows and
 * which its footer totals. The PLU, department and recycling pages fold each file into TItemSums:
 * each item's descriptive fields come from the latest report, its quantities and totals are added,
 * and Rows turns the result into grid texts. Both walks call visit with each index first and keep
 * the file label through TSelectionLabel.
 */
#include "reports/reportsummary.h"

#include "images/codecs.h"
#include "reports/itemreport.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

// Indexed by TSummaryField, so the order here must match the enum's; SummaryFieldName reads it
// only for valid fields.
const char *const FieldNames[SummaryFieldCount] = {
    "RptID",     "RptDate",   "RptTime",   "NoTAXA",    "NoTAXB",    "NoTAXC",    "NoTAXD",
    "NoTAXE",    "NoTAXF",    "NoTAXG",    "NoTAXH",    "TotTAXA",   "TotTAXB",   "TotTAXC",
    "TotTAXD",   "TotTAXE",   "TotTAXF",   "TotTAXG",   "TotTAXH",   "ClerkACnt", "ClerkAAmt",
    "ClerkBCnt", "ClerkBAmt", "ClerkCCnt", "ClerkCAmt", "ClerkDCnt", "ClerkDAmt", "CASHID",
};

bool ValidField(int field) { return field >= 0 && field < SummaryFieldCount; }

// Gives the count consecutive field numbers starting at first; FieldRange(sfNoTAXA, 16) gives
// NoTAXA through TotTAXH.
QList<int> FieldRange(int first, int count)
{
    QList<int> fields;
    for (int f = first; f < first + count; ++f)
        fields << f;
    return fields;
}

// Whether the file is there to be read; a missing one is skipped.
bool Exists(const TSelectedReport &row) { return QFileInfo(row.RecvFile).isFile(); }

}  // namespace

QString SummaryFieldName(int field)
{
    return ValidField(field) ? QString::fromLatin1(FieldNames[field]) : QString();
}

TSummaryFieldType SummaryFieldType(int field)
{
    if (field == sfRptDate || field == sfRptTime)
        return ftString;
    // The integer fields are RptID and the four clerk counts. Counts sit at even offsets from
    // sfClerkACnt, so ClerkBCnt (offset 2) is an integer and ClerkBAmt (offset 3) a currency; the
    // upper bound keeps CASHID out.
    if (field == sfRptID || (field >= sfClerkACnt && field < sfCASHID && (field - sfClerkACnt) % 2 == 0))
        return ftInteger;
    return ftCurrency;
}

QString SummaryFieldLabel(int field)
{
    if (!ValidField(field))
        return QString();
    const QString &label = SummaryTexts.FieldLabels[size_t(field)];
    return label.isEmpty() ? SummaryFieldName(field) : label;
}

qint64 ToCurrency(double value)
{
    // Non-finite input gives 0; otherwise the value is scaled by 10000 and rounded to the nearest
    // integer, so 1.23456 becomes 12346 and 2.5 becomes 25000.
    return std::isfinite(value) ? std::llround(value * double(CurrencyScale)) : 0;
}

QString FormatCurrency(qint64 currency)
{
    // Divides back to currency units and formats with the default locale's currency format.
    return QLocale().toCurrencyString(double(currency) / double(CurrencyScale));
}

QVariant TSummaryRow::Value(int field) const
{
    if (!ValidField(field))
        return QVariant();
    // Follows SummaryFieldType, so the date and time fields return their strings and never read
    // Numbers; integer fields are narrowed to int.
    switch (SummaryFieldType(field)) {
    case ftString: return field == sfRptDate ? RptDate : RptTime;
    case ftInteger: return int(Numbers[size_t(field)]);
    case ftCurrency: return double(Numbers[size_t(field)]) / double(CurrencyScale);
    }
    return QVariant();
}

TSummaryRow SummaryRowOf(TRecvId recvId, const TXZRptRec &rec)
{
    TSummaryRow row;
    row.Numbers[sfRptID] = recvId;
    row.RptDate = rec.Status.ReportDate;
    row.RptTime = rec.Status.ReportTime;
    // GroupNet and GroupTax are read at indexes 1 to 8. Index i lands in field sfNoTAXA + i - 1
    // (or sfTotTAXA + i - 1), so GroupNet[1] fills NoTAXA and GroupTax[8] fills TotTAXH.
    for (int i = 1; i <= 8; ++i) {
        row.Numbers[size_t(sfNoTAXA + i - 1)] = ToCurrency(rec.GroupNet[size_t(i)]);
        row.Numbers[size_t(sfTotTAXA + i - 1)] = ToCurrency(rec.GroupTax[size_t(i)]);
    }
    for (int c = 0; c < CashierCount; ++c) {
        // Each clerk takes two adjacent fields, count then amount: clerk 2 fills ClerkCCnt (field
        // 23) and ClerkCAmt (field 24).
        row.Numbers[size_t(sfClerkACnt + 2 * c)] = rec.Clerks[size_t(c)].Count;
        row.Numbers[size_t(sfClerkACnt + 2 * c + 1)] = ToCurrency(rec.Clerks[size_t(c)].Amount);
    }
    row.Numbers[sfCASHID] = ToCurrency(rec.CashInDrawer);
    return row;
}

QList<int> SummaryColumns(TReportPage page)
{
    const QList<int> head{sfRptID, sfRptDate, sfRptTime};
    // Every page's table starts with ID, date and time; pages other than these three get no
    // columns at all.
    switch (page) {
    case rpDaily: return head + FieldRange(sfNoTAXA, 16);
    case rpCashier: return head + FieldRange(sfClerkACnt, 2 * CashierCount);
    case rpCash: return head + QList<int>{sfCASHID};
    default: return {};
    }
}

bool SummedField(TReportPage page, int field)
{
    // The head columns are never summed, RptID included, although it is an integer field.
    return field > sfRptTime && SummaryColumns(page).contains(field);
}

void TSelectionLabel::Update(int k, TRecvId recvId)
{
    // Only row 0 starts the label. If row 0 never reaches Update, the earlier label stays and
    // FStarted stays false, so no last number is added either. With IDs 5, 7 and 9 the label ends
    // as "5 ----- 9"; a single row gives "5 ----- ".
    if (k == 0) {
        FLabel = QString::number(recvId) + QStringLiteral(" ----- ");
        FStarted = true;
    }
    if (k == FCount - 1 && FCount > 1 && FStarted)
        FLabel += QString::number(recvId);
}

void SumDailyReports(const QList<TSelectedReport> &selection, QString &label, QList<TSummaryRow> &rows,
                     const TWalkVisit &visit)
{
    constexpr int ReportBufferSize = 8192;
    TSelectionLabel lbl(label, int(selection.size()));
    for (int k = 0; k < selection.size(); ++k) {
        const TSelectedReport &sel = selection.at(k);
        // Visit runs before the file is checked, so rows that are skipped are still reached.
        if (visit)
            visit(k);
        if (!Exists(sel))
            continue;
        // Reads at most the first 8192 bytes; an empty result skips the row without touching the
        // label.
        const QByteArray bytes = ReadReportBytes(sel.RecvFile, 0, ReportBufferSize);
        if (bytes.isEmpty())
            continue;
        // The label is updated before decoding. The row is appended only after DecodeXZReport
        // returns, so a conversion error leaves rows holding just the earlier reports.
        lbl.Update(k, sel.RecvId);
        rows << SummaryRowOf(sel.RecvId, DecodeXZReport(TReportBuffer{bytes, sel.RecvFile}, 0));
    }
}

QList<TSummaryRow> SumDailyReports(const QList<TSelectedReport> &selection, QString &label, const TWalkVisit &visit)
{
    QList<TSummaryRow> rows;
    SumDailyReports(selection, label, rows, visit);
    return rows;
}

QList<QStringList> TItemSums::Rows() const
{
    QList<QStringList> rows;
    switch (Page) {
    case rpPLU:
        for (int j = 0; j < PLUCount; ++j) {
            QStringList texts = PLURecToTexts(PLUs[size_t(j)], Decimals, Codec);
            // The last text column becomes the summed 64-bit total, divided by the price scale of
            // the last report's decimals and shown with 2 decimals; column 0 is the item number j
            // + 1.
            texts.last() = FormatFloat(static_cast<long double>(PLUTotals[size_t(j)]) / PriceScale(Decimals), 2, Codec);
            rows << QStringList{QString::number(j + 1)} + texts;
        }
        break;
    case rpDepartment:
        for (int i = 0; i < DeptmentCount; ++i) {
            QStringList texts = DeptRecToTexts(Depts[size_t(i)], Decimals, Codec);
            texts.last() = FormatFloat(static_cast<long double>(DeptTotals[size_t(i)]) / PriceScale(Decimals), 2, Codec);
            rows << QStringList{QString::number(i + 1)} + texts;
        }
        break;
    case rpRecycling:
        for (const TRecy &r : Recys)
            rows << RecyRowTexts(r, Codec.DecimalSeparator());
        break;
    default:
        break;
    }
    return rows;
}

std::vector<QStringList> TItemSums::ValueRows() const
{
    std::vector<QStringList> values;
    for (const QStringList &row : Rows())
        values.push_back(row.mid(1));
    return values;
}

std::optional<TItemSums> SumItemReports(TReportPage page, const QList<TSelectedReport> &selection, QString &label,
                                        const TTextCodec &codec, const TWalkVisit &visit, const TEcrStatus &start)
{
    TItemSums sums;
    sums.Page = page;
    sums.Codec = codec;
    sums.Status = start;
    sums.Decimals = start.Decimals;
    TSelectionLabel lbl(label, int(selection.size()));
    for (int k = 0; k < selection.size(); ++k) {
        const TSelectedReport &sel = selection.at(k);
        if (visit)
            visit(k);
        if (page == rpPLU)
            lbl.Update(k, sel.RecvId);  // before the file is looked for
        if (!Exists(sel))
            continue;
        switch (page) {
        case rpPLU: {
            const TReportBuffer buf{ReadReportBytes(sel.RecvFile), sel.RecvFile};
            // An empty PLU file ends the whole walk with nullopt, whereas the department page
            // skips such a file.
            if (buf.Size() == 0)
                return std::nullopt;
            sums.Status = DecodeEcrStatus(buf, 0);
            for (const TPLURec &rec : DecodePLUReport(buf, sums.Status)) {
                // A record's No picks its slot, with No 1 at slot 0.
                const size_t j = size_t(rec.No - 1);
                TPLURec &work = sums.PLUs[j];
                // The quantity is saved first because the assignment copies all of rec, names and
                // prices included, over the slot; the total is summed in its own 64-bit table.
                const double quantity = work.Quantity;
                work = rec;
                work.Quantity = quantity + rec.Quantity;
                sums.PLUTotals[j] += rec.Total;
            }
            break;
        }
        case rpDepartment: {
            const TReportBuffer buf{ReadReportBytes(sel.RecvFile, 0, DeptReportSize), sel.RecvFile};
            if (buf.Size() == 0)
                continue;
            lbl.Update(k, sel.RecvId);
            sums.Status = DecodeEcrStatus(buf, 0);
            const auto depts = DecodeDeptReport(buf);
            for (size_t i = 0; i < depts.size(); ++i) {
                const double quantity = sums.Depts[i].Quantity;
                sums.Depts[i] = depts[i];
                sums.Depts[i].Quantity = quantity + depts[i].Quantity;
                sums.DeptTotals[i] += depts[i].Total;
            }
            break;
        }
        case rpRecycling: {
            lbl.Update(k, sel.RecvId);
            const QByteArray head = ReadReportBytes(sel.RecvFile, 0, ReportStatusSize);
            if (head.isEmpty())
                return std::nullopt;
            // The status block and the recycling memory are read separately, from offset 0 and
            // from ReportStatusSize, and joined into one buffer; only an empty status part ends
            // the walk.
            const TReportBuffer buf{head + ReadReportBytes(sel.RecvFile, ReportStatusSize, RecyMemorySize),
                                    sel.RecvFile};
            sums.Status = DecodeEcrStatus(buf, 0);
            sums.LastRecys = DecodeRecyReport(buf, sums.Status, codec);
            // LastRecys keeps this report's own entries. In the running table the PLU number,
            // package price and bar code are taken from this report, while sold and returned
            // quantities and totals are added.
            for (size_t r = 0; r < sums.LastRecys.size(); ++r) {
                const TRecy &in = sums.LastRecys[r];
                TRecy &work = sums.Recys[r];
                work.PLUNo = in.PLUNo;
                work.PkgPrice = in.PkgPrice;
                work.BCode = in.BCode;
                work.SoldQty += in.SoldQty;
                work.SoldTotal += in.SoldTotal;
                work.RtnQty += in.RtnQty;
                work.RtnTotal += in.RtnTotal;
            }
            break;
        }
        default:
            return std::nullopt;
        }
        // Decimals follows the status of each report actually read; rows left by continue keep the
        // previous value.
        sums.Decimals = sums.Status.Decimals;
    }
    return sums;
}
