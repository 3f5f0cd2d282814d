/*
 * Builds TSheetData tables from report data. Each builder sets the page's sheet name and decimal
 * separator, then the columns with their decimals, then rows of text cells. Item grids take rows
 * that are already formatted, and till-roll sheets take the lines that TillRollLines gives.
 * Summary sheets format each TSummaryRow through SummaryCells and add a footer of sums from
 * SummarySums.
 */
#include "reports/reportsheets.h"

#include "images/codecs.h"
#include "items/gridrules.h"
#include "reports/itemreport.h"
#include "reports/reportpagetexts.h"

namespace {

// The decimals of column col of an item report's grid.
int ItemReportDecimals(TReportPage page, int col)
{
    // a column's decimals do not depend on the separator
    const QChar point = QLatin1Char('.');
    // Column 0 of the PLU and department grids takes 0 decimals without asking its column rule.
    // Every recycling column is asked, and other pages give -1.
    switch (page) {
    case rpPLU: return col == 0 ? 0 : SheetDecimals(ColumnRule(igPLU, col, point));
    case rpDepartment: return col == 0 ? 0 : SheetDecimals(ColumnRule(igDepartment, col, point));
    case rpRecycling: return SheetDecimals(RecyImportRule(col, point));
    default: return -1;
    }
}

int SummaryDecimals(int field)
{
    // Currency takes 2 decimals, as SummaryCells formats it; strings give -1.
    switch (SummaryFieldType(field)) {
    case ftInteger: return 0;
    case ftCurrency: return 2;
    case ftString: break;
    }
    return -1;
}

}  // namespace

QString ReportSheetName(TReportPage page)
{
    switch (page) {
    case rpPLU: return ReportPageTexts.SheetPLU;
    case rpDepartment: return ReportPageTexts.SheetDepartment;
    case rpRecycling: return ReportPageTexts.SheetRecycling;
    case rpDaily: return ReportPageTexts.SheetDaily;
    case rpCashier: return ReportPageTexts.SheetCashier;
    case rpCash: return ReportPageTexts.SheetCash;
    }
    return {};
}

TSheetData ItemReportSheet(TReportPage page, const QList<QStringList> &rows, QChar separator)
{
    TSheetData sheet;
    sheet.DecimalSeparator = separator;
    sheet.Name = ReportSheetName(page);
    const QStringList titles = ItemReportTitles(page);
    for (int c = 0; c < titles.size(); ++c)
        sheet.Columns << TSheetColumn{titles.at(c), ItemReportDecimals(page, c)};
    sheet.Rows = rows;
    return sheet;
}

TTillReport TillReportOf(TReportPage page)
{
    // Every page other than cashier and cash gives the daily report, item pages included.
    return page == rpCashier ? trCashier : page == rpCash ? trCash : trDaily;
}

TSheetData TillRollSheet(TTillReport report, const TXZRptRec &rec, QChar separator, const TReportTexts &texts)
{
    TSheetData sheet;
    sheet.DecimalSeparator = separator;
    sheet.Name = ReportSheetName(report == trCashier ? rpCashier : report == trCash ? rpCash : rpDaily);
    // no titles: the report's own title line leads, in bold
    sheet.Columns = {TSheetColumn{QString(), -1}, TSheetColumn{QString(), 0}};
    // Only a line whose Centre is exactly TillRollWidth hyphens counts as a rule line and is
    // dropped.
    const QString hyphens(TillRollWidth, QLatin1Char('-'));
    for (const TTillLine &line : TillRollLines(report, rec, tvScreen, separator, texts)) {
        if (line.IsBlank() || line.Centre == hyphens)
            continue;
        // The index is the row count before the append, which is the index of the row added next.
        if (line.Title)
            sheet.BoldRows << int(sheet.Rows.size());
        // A centred line goes in the first column, otherwise its left text does; the right text
        // fills the second column.
        sheet.Rows << QStringList{line.Centre.isEmpty() ? line.Left : line.Centre, line.Right};
    }
    return sheet;
}

QStringList SummaryCells(TReportPage page, const TSummaryRow &row, QChar separator)
{
    // Currency fields are stored scaled by CurrencyScale and shown with two decimals; the other
    // fields come as text from TSummaryRow::Value.
    QStringList cells;
    for (int field : SummaryColumns(page))
        cells << (SummaryFieldType(field) == ftCurrency
                      ? FormatFixed(double(row.Numbers[size_t(field)]) / CurrencyScale, 2, separator)
                      : row.Value(field).toString());
    return cells;
}

TSummaryRow SummarySums(TReportPage page, const QList<TSummaryRow> &rows)
{
    // Starts from a default row, so the fields that are not summed keep the defaults of
    // TSummaryRow.
    TSummaryRow sum;
    for (const TSummaryRow &row : rows)
        for (int field : SummaryColumns(page))
            if (SummedField(page, field))
                sum.Numbers[size_t(field)] += row.Numbers[size_t(field)];
    return sum;
}

TSheetData SummarySheet(TReportPage page, const QList<TSummaryRow> &rows, QChar separator)
{
    TSheetData sheet;
    sheet.DecimalSeparator = separator;
    sheet.Name = ReportSheetName(page);
    const QList<int> fields = SummaryColumns(page);
    for (int field : fields)
        sheet.Columns << TSheetColumn{SummaryFieldLabel(field), SummaryDecimals(field)};
    for (const TSummaryRow &row : rows)
        sheet.Rows << SummaryCells(page, row, separator);
    // The footer's first cell is the Sum label, which takes the first column's place, so that
    // column's sum is not shown. Each later column gets its sum or an empty cell, one cell per
    // column.
    const QStringList sums = SummaryCells(page, SummarySums(page, rows), separator);
    sheet.Footer << SummaryTexts.Sum;
    for (int i = 1; i < fields.size(); ++i)
        sheet.Footer << (SummedField(page, fields.at(i)) ? sums.at(i) : QString());
    return sheet;
}
