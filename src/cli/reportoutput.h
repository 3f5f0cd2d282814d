#pragma once
// What qv27k show and qv27k sum print alike: tables in columns or CSV, the
// report kind word, a catalogue opened, and item records as JSON.

#include "base/sheetdata.h"
#include "reports/reportfetch.h"
#include "reports/reportrecords.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTextStream>

class TCli;
class TReportCatalog;

// A money or quantity figure as the grids show it: rounded to its places.
double Rounded(double value, double scale);

// A table in columns wide enough for every cell, left-aligned.
void PrintTable(QTextStream &out, const QStringList &titles, const QList<QStringList> &rows);
// The same as CSV (fields quoted where needed, CRLF line ends).
void PrintCsv(QTextStream &out, const QStringList &titles, const QList<QStringList> &rows);
// One of the two: CSV when csv is set, else the table in columns.
void PrintRows(QTextStream &out, bool csv, const QStringList &titles, const QList<QStringList> &rows);
// A sheet's titles, rows and footer (when it has one) the same way.
void PrintSheet(QTextStream &out, bool csv, const TSheetData &sheet);

// The page of a KIND word; a usage error of the command otherwise.
TReportPage KindOption(const char *command, const QString &word);
// The page's catalogue in the command line's report store, opened (its notes
// go to stderr).
const TReportCatalog &OpenCliCatalog(TCli &cli, TReportPage page);

// Item records in currency units (scale: the price scale); total in units
// of 1 / scale.
QJsonObject PLUJson(const TPLURec &p, double scale, qint64 total, const TTextCodec &codec);
QJsonObject DeptJson(const TDeptRec &d, double scale, qint64 total, const TTextCodec &codec);
QJsonObject RecyJson(const TRecy &r, double scale, QChar separator);
