#pragma once
// The numbers of a workbook as a person wrote them. libxlsxwriter writes a
// number cell with 16 significant digits, so 775124.69 (a double a hair
// below it) is stored as 775124.6899999999, and a spreadsheet or script
// reading the file gets that value. This rewrites each number cell of the
// worksheets to the shortest text that reads back as the very double the
// program wrote (775124.69), and writes the point as the decimal mark
// whatever the C library's locale gave.

#include <QByteArray>

// The workbook's bytes (a ZIP archive) with its worksheets' number cells
// rewritten; the other parts are copied as they are. Bytes that are not such
// an archive come back unchanged.
QByteArray ShortestXlsxNumbers(const QByteArray &xlsx);

// The shortest text of the double that "%.16G" printed as text (a comma taken
// as the decimal mark), within two steps of the double the text reads as;
// text itself when it is no number.
QByteArray ShortestNumberText(const QByteArray &text);
