#pragma once
// Workbooks through libxlsxwriter: one worksheet a sheet, the titles bold,
// numbers as numbers rounded to their decimals ("0.00" for two decimals,
// "0.000" for three, "0" for whole numbers), rates ("23.00%") as numbers
// shown as percentages ("0.00%"), the footer bold, the columns as wide as
// their texts. Each number is stored as its shortest text (775124.69).
// libxlsxwriter writes a file itself: it writes beside the target first and
// the safe writer then puts the bytes in place, whole or not at all.

#include "base/sheetdata.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writes the sheets as an XLSX workbook to path (throws EFileError naming it).
void SaveXlsx(const QString &path, const QList<TSheetData> &sheets);
