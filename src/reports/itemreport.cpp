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
    default: return DailyReportSize;
    }
}

QStringList RecyRowTexts(const TRecy &r)
{
    return {r.PLUNo, r.PkgPrice, r.BCode, QString::number(r.SoldQty), FormatFloat(r.SoldTotal, 2),
            QString::number(r.RtnQty), FormatFloat(r.RtnTotal, 2)};
}

QList<QStringList> ItemReportRows(TReportPage page, const TReportBuffer &buf, const TEcrStatus &status)
{
    QList<QStringList> rows;
    switch (page) {
    case rpPLU:
        for (const TPLURec &rec : DecodePLUReport(buf, status))
            rows.append(QStringList{QString::number(rec.No)} + PLURecToTexts(rec, status.Decimals));
        break;
    case rpDepartment:
        for (const TDeptRec &rec : DecodeDeptReport(buf))
            rows.append(QStringList{QString::number(rec.No)} + DeptRecToTexts(rec, status.Decimals));
        break;
    case rpRecycling:
        for (const TRecy &r : DecodeRecyReport(buf, status))
            rows.append(RecyRowTexts(r));
        break;
    default:
        break;
    }
    return rows;
}
