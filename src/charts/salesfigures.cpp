/*
 * Maps the sales charts to their command-line words, turns a range preset into its first and last
 * day, and fills a TSalesFigures for a query. LoadSalesFigures copies the query, asks the archive
 * for the decimals and then only for the chart's own figures, so the other lists stay empty and
 * IsEmpty checks only the list that chart uses.
 */
#include "charts/salesfigures.h"

#include <algorithm>

namespace {

// Indexed by the TSalesChart value, so these words must stay in the enum's order.
const char *const ChartWords[SalesChartCount] = {"daily", "vat", "top-plu", "departments"};

}  // namespace

QString SalesChartWord(TSalesChart chart) { return QString::fromLatin1(ChartWords[int(chart)]); }

bool FindSalesChart(const QString &word, TSalesChart &chart)
{
    for (int c = 0; c < SalesChartCount; ++c)
        if (word == QLatin1String(ChartWords[c])) {
            chart = TSalesChart(c);
            return true;
        }
    return false;
}

std::pair<QDate, QDate> PresetRange(TRangePreset preset, const QDate &today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case TRangePreset::ThisWeek: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Thursday (4) steps back 3 days to
        // its Monday.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case TRangePreset::ThisMonth:
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case TRangePreset::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case TRangePreset::ThisYear:
    case TRangePreset::Custom:
        break;
    }
    return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
}

bool TSalesFigures::IsEmpty() const
{
    switch (Query.Chart) {
    case TSalesChart::Daily:
        return Days.isEmpty();
    case TSalesChart::Vat:
        return Vat.isEmpty();
    case TSalesChart::TopPLU:
        return PLUs.isEmpty();
    case TSalesChart::Departments:
        // A department list whose totals are all zero counts as empty, since there is no share to
        // draw.
        return std::none_of(Departments.cbegin(), Departments.cend(),
                            [](const TDepartmentShare &d) { return d.Total != 0; });
    }
    return true;
}

TSalesFigures LoadSalesFigures(const TArchive &archive, const TSalesQuery &query)
{
    TSalesFigures f;
    f.Query = query;
    f.Decimals = MoneyDecimals(archive, query.From, query.To, query.Register);
    switch (query.Chart) {
    case TSalesChart::Daily:
        f.Days = DailyNetSales(archive, query.From, query.To, query.Register);
        break;
    case TSalesChart::Vat:
        f.Vat = VatByMonth(archive, query.From, query.To, query.Register);
        break;
    case TSalesChart::TopPLU:
        // An invalid or reversed range leaves PLUs empty without asking the archive.
        if (query.From.isValid() && query.To.isValid() && query.From <= query.To)
            f.PLUs = archive.TopPLUs(query.From, query.To, query.ByRevenue, TopPLUChartCount, query.Register);
        break;
    case TSalesChart::Departments:
        f.Departments = DepartmentShares(archive, query.From, query.To, query.Register);
        break;
    }
    return f;
}
