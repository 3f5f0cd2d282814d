#pragma once
// The reports as spreadsheet tables (TSheetData): the item reports as their
// grids, the daily, cashier and cash reports as their figures (a label and
// a value a line, as the till roll has them), and the selected-report
// summary with its sums as the footer. The command line and the report
// pages hand them to the workbook writer.

#include "base/sheetdata.h"
#include "reports/reportfetch.h"
#include "reports/reportsummary.h"
#include "reports/tillroll.h"

#include <QList>
#include <QStringList>

// An item report's grid: titles of ItemReportTitles, rows as
// ItemReportRows or TItemSums::Rows give them, numbers with separator.
TSheetData ItemReportSheet(TReportPage page, const QList<QStringList> &rows, QChar separator);

// A daily, cashier or cash report: the screen's words (texts) left, the
// figures right (money without its '*'); the title line bold; blank and
// hyphen lines left out; numbers with separator.
TSheetData TillRollSheet(TTillReport report, const TXZRptRec &rec, QChar separator,
                         const TReportTexts &texts = ReportTexts);
// The till-roll report of a daily, cashier or cash page.
TTillReport TillReportOf(TReportPage page);

// The summary's cells: currency with two decimals and separator, the rest as
// they are.
QStringList SummaryCells(TReportPage page, const TSummaryRow &row, QChar separator);
// The sums of the page's summed fields over the rows (the others zero).
TSummaryRow SummarySums(TReportPage page, const QList<TSummaryRow> &rows);
// The summary table of a page: its columns, a row a report, and the footer
// row: SummaryTexts.Sum, then the sums of the summed columns.
TSheetData SummarySheet(TReportPage page, const QList<TSummaryRow> &rows, QChar separator);

// The worksheet name of a page's report: "PLU report", "Daily report", ...
QString ReportSheetName(TReportPage page);
