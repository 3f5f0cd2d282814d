/*
 * Maps a report page to its item grid. The PLU, department and recycling pages get their titles,
 * their full file size and one row of cell texts per decoded record. Every other page gets empty
 * titles, no rows and the daily report's size. PLU and department rows get a number cell in front
 * of the record's texts, while recycling rows are built whole by RecyRowTexts.
 */
#include "reports/itemreport.h"

#include "images/codecs.h"
#include "items/itemtables.h"

QStringList ItemReportTitles(TReportPage page)
{
    switch (page) {
    case rpPLU: return PLUTitles;
    case rpDepartment: return DeptmentTitles;
    case rpRecycling: return RecyTitles;
    default: return {};
    }
}

bool IsItemReport(TReportPage page) { return page == rpPLU || page == rpDepartment || page == rpRecycling; }

int FullReportSize(TReportPage page, const TEcrStatus &status)
{
    switch (page) {
    case rpPLU: return PLUReportSize(status.StockEnabled);
    case rpDepartment: return DeptReportSize;
    case rpRecycling: return RecyReportSize;
    // Any page other than the three item pages, such as the daily, cashier or cash page, is sized
    // as a daily report.
    default: return DailyReportSize;
    }
}

QStringList RecyRowTexts(const TRecy &r, QChar separator)
{
    // Seven cells: quantities as plain integers, and totals fixed to two decimals with the given
    // separator in place of the decimal point.
    return {r.PLUNo, r.PkgPrice, r.BCode, QString::number(r.SoldQty), FormatFixed(r.SoldTotal, 2, separator),
            QString::number(r.RtnQty), FormatFixed(r.RtnTotal, 2, separator)};
}

QList<QStringList> ItemReportRows(TReportPage page, const TReportBuffer &buf, const TEcrStatus &status,
                                  const TTextCodec &codec)
{
    QList<QStringList> rows;
    switch (page) {
    case rpPLU:
        // The PLU decode takes the whole status block, and its rows use the status block's
        // Decimals. The record's number becomes the leading cell.
        for (const TPLURec &rec : DecodePLUReport(buf, status))
            rows.append(QStringList{QString::number(rec.No)} + PLURecToTexts(rec, status.Decimals, codec));
        break;
    case rpDepartment:
        for (const TDeptRec &rec : DecodeDeptReport(buf))
            rows.append(QStringList{QString::number(rec.No)} + DeptRecToTexts(rec, status.Decimals, codec));
        break;
    case rpRecycling:
        for (const TRecy &r : DecodeRecyReport(buf, status, codec))
            rows.append(RecyRowTexts(r, codec.DecimalSeparator()));
        break;
    default:
        break;
    }
    return rows;
}
