#pragma once
// What a sales chart shows: which chart, of which days and register, and the
// figures the archive gives for it (SQL aggregates, see archivecharts.h).

#include "archive/archivecharts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

enum class TSalesChart { Daily, Vat, TopPLU, Departments };
constexpr int SalesChartCount = 4;
// The PLUs the top chart ranks.
constexpr int TopPLUChartCount = 20;

// The command line's word for a chart ("daily", "vat", "top-plu",
// "departments"); FindSalesChart is false for another word.
QString SalesChartWord(TSalesChart chart);
bool FindSalesChart(const QString &word, TSalesChart &chart);

struct TSalesQuery {
    TSalesChart Chart = TSalesChart::Daily;
    QDate From, To;        // report dates, both included
    QString Register;      // empty: all registers
    bool ByRevenue = true; // the top PLUs: by revenue, else by quantity
};

// The ranges the Sales page offers; Custom is the From and To fields'.
enum class TRangePreset { ThisWeek, ThisMonth, LastMonth, ThisYear, Custom };
constexpr int RangePresetCount = 5;
// The preset's first and last day for today (a week starts on Monday).
std::pair<QDate, QDate> PresetRange(TRangePreset preset, const QDate &today);

struct TSalesFigures {
    TSalesQuery Query;
    int Decimals = 2;                 // places of the amounts
    QList<TDayNetSales> Days;         // Daily
    QList<TVatMonth> Vat;             // Vat
    QList<TPLUTotal> PLUs;            // TopPLU, first sold most
    QList<TDepartmentShare> Departments;  // Departments
    bool IsEmpty() const;
};

// Asks the archive for the query's figures; throws EArchiveError.
TSalesFigures LoadSalesFigures(const TArchive &archive, const TSalesQuery &query);
