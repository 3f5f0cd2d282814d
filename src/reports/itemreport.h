#pragma once
// The PLU, department and recycling reports as the report pages' grids show
// them: the column titles of the item grids and one row of cell texts per
// item (column 0 the item's number), decoded with the price decimals and
// the stock mode of the file's own status block.

#include "reports/reportfetch.h"
#include "reports/reportrecords.h"

#include <QList>
#include <QStringList>

// The titles of the page's grid (PLU, department or recycling titles).
QStringList ItemReportTitles(TReportPage page);
// The rows of the grid: 3000 PLUs (fewer when the file is short), 8
// departments or 50 recycling entries; names in the codec's code page,
// numbers with its separator.
QList<QStringList> ItemReportRows(TReportPage page, const TReportBuffer &buf, const TEcrStatus &status,
                                  const TTextCodec &codec);
// One row of the recycling grid: PLUNo, PkgPrice, BCode, the quantities in
// decimal and the totals with two decimals and separator.
QStringList RecyRowTexts(const TRecy &r, QChar separator);
// Whether the page shows an item grid (PLU, department, recycling).
bool IsItemReport(TReportPage page);
// The size of a whole report file of the page, by its status block (the
// PLU report's size follows its stock mode).
int FullReportSize(TReportPage page, const TEcrStatus &status);
