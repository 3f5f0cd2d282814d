#pragma once
// The sales charts drawn with Qt Charts from the archive's figures: net sales
// a day (a bar a day, stacked by register, and the 7-day average), VAT a
// month stacked by group, the top PLUs as horizontal bars and the
// departments' shares as a pie. The same chart goes on the Sales page and
// into the files `qv27k chart` and Save as... write.

#include "charts/salesfigures.h"

#include <QLocale>
#include <QString>

#include <memory>

class QChart;

// The numbers' locale: the decimal separator the settings give (',' writes
// "1 234,50", '.' writes "1,234.50").
QLocale ChartLocale(QChar decimalSeparator);
// An amount in units of 1 / ArchiveMoneyScale with decimals places.
QString ChartMoney(qint64 units, int decimals, const QLocale &locale);

// The chart's name as the page's chart list and the title give it.
QString SalesChartName(TSalesChart chart, bool byRevenue);
// Name, range and register: "Net sales per day, 2026-11-01 to 2026-11-30".
QString SalesChartTitle(const TSalesQuery &query);

// The chart of the figures, its numbers written in locale. Hovering a bar,
// a point or a slice shows its exact value in a tooltip.
std::unique_ptr<QChart> MakeSalesChart(const TSalesFigures &figures, const QLocale &locale);
