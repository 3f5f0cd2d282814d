/*
 * Builds the Qt Charts chart of a set of sales figures. MakeSalesChart sets the locale, title font
 * and legend, then either shows only a "no reports" title for empty figures or calls one of four
 * builders chosen by the query: stacked daily bars per register with a seven-day average line,
 * stacked monthly net and tax bars per VAT group, horizontal bars of the top PLUs, or a pie of
 * departments. The builders make series and axes with new and add them to the chart, which owns
 * them from then on. Amounts come as integers scaled by ArchiveMoneyScale or ArchiveQuantityScale
 * and are divided down with Units; each tooltip lambda holds its own copies of the names and
 * amounts it shows.
 */
#include "charts/saleschart.h"

#include "charts/charttexts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Distinct colours for registers and VAT groups, clear on white and in print.
const QColor Palette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                          QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                          QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
                          QColor(0x17, 0xbe, 0xcf)};
// Ten colours; indexes wrap with %, so the eleventh register (r = 10) gets Palette[0] again.
constexpr int PaletteSize = int(sizeof Palette / sizeof Palette[0]);

QString IsoDate(const QDate &date) { return date.toString(Qt::ISODate); }

// Units(12345, 100) is 123.45.
qreal Units(qint64 value, qint64 scale) { return qreal(value) / qreal(scale); }

// Shows text at the mouse while hovered, hides it after.
void ShowTip(bool hovered, const QString &text)
{
    if (hovered)
        QToolTip::showText(QCursor::pos(), text);
    else
        QToolTip::hideText();
}

// A value axis of amounts with places decimals, from 0 (or below, for
// returns) to a round number above the largest value.
QValueAxis *AmountAxis(const QString &title, int places, qreal low, qreal high)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    // low may only take the axis below zero, so bars always start at the zero line; a high of 0 or
    // less becomes 1 so the range is never empty, and applyNiceNumbers then widens both ends to
    // round ticks.
    axis->setRange(std::min<qreal>(0, low), high > 0 ? high : 1);
    axis->applyNiceNumbers();
    // A printf-style label format: places 2 gives "%.2f".
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(places));
    return axis;
}

void Attach(QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y)
{
    series->attachAxis(x);
    series->attachAxis(y);
}

// The day axis: a label every day for a short range, every Monday up to a
// quarter, the first of each month up to a year, of each quarter up to three
// years, else of each year; a bar a day stands on its index.
QCategoryAxis *DayAxis(const QDate &from, int days)
{
    auto *axis = new QCategoryAxis;
    // Labels stand on the values appended below; the range -0.5 to days - 0.5 puts bar i centred
    // on i with half a slot either side, so 3 days run from -0.5 to 2.5.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(-0.5);
    axis->setRange(-0.5, days - 0.5);
    axis->setGridLineVisible(false);
    for (int i = 0; i < days; ++i) {
        const QDate day = from.addDays(i);
        const bool monthStart = day.day() == 1;
        // Traced by days: 16 or fewer label every day; 17 to 92 label Mondays as dd.MM, and a
        // first of the month that is no Monday still gets MM.yyyy from the next branch; 93 to 366
        // label each first of the month; 367 to 1096 the firsts of January, April, July and
        // October; more than 1096 only 1 January.
        if (days <= 16 || (days <= 92 && day.dayOfWeek() == 1))
            axis->append(day.toString(QStringLiteral("dd.MM")), i);
        else if (monthStart && (days <= 366 || (days <= 1096 && day.month() % 3 == 1)))
            axis->append(day.toString(QStringLiteral("MM.yyyy")), i);
        else if (days > 1096 && monthStart && day.month() == 1)
            axis->append(day.toString(QStringLiteral("yyyy")), i);
    }
    return axis;
}

void AddDaily(QChart &chart, const TSalesFigures &f, const QLocale &locale)
{
    const QDate from = f.Query.From;
    // Both ends count: From on the 1st and To on the 7th give 6 + 1 = 7 days.
    const int days = int(from.daysTo(f.Query.To)) + 1;
    QStringList registers;
    // Registers in the order they first appear, which sets their stacking order and colour.
    for (const TDayNetSales &d : f.Days)
        if (!registers.contains(d.Register))
            registers << d.Register;
    // One row per register, one column per day, 0 where a register has no report that day.
    QList<QList<qint64>> amounts(registers.size(), QList<qint64>(days, 0));
    QList<qint64> total(days, 0);
    QList<bool> sold(days, false);
    for (const TDayNetSales &d : f.Days) {
        const int i = int(from.daysTo(d.Day));
        if (i < 0 || i >= days)
            continue;
        amounts[registers.indexOf(d.Register)][i] += d.NetSales;
        total[i] += d.NetSales;
        // A day counts as sold when it has any report, even with net sales of 0 or below, so it
        // still gets a point on the average line.
        sold[i] = true;
    }
    auto *bars = new QStackedBarSeries;
    bars->setBarWidth(0.8);
    for (int r = 0; r < registers.size(); ++r) {
        auto *set = new QBarSet(registers[r]);
        set->setColor(Palette[r % PaletteSize]);
        set->setBorderColor(Palette[r % PaletteSize]);
        for (qint64 amount : amounts[r])
            set->append(Units(amount, ArchiveMoneyScale));
        // Bar index i is the day's offset from From; value(i) gives 0 for an index outside the
        // list.
        QObject::connect(set, &QBarSet::hovered, set,
                         [name = registers[r], sales = amounts[r], from, locale, places = f.Decimals](bool on, int i) {
                             ShowTip(on, ChartTexts.DayTip.arg(name, IsoDate(from.addDays(i)),
                                                               ChartMoney(sales.value(i), places, locale)));
                         });
        bars->append(set);
    }
    // the shop's average: of all registers' sales of the day together
    QList<TDayNetSales> shopDays;
    // Days without any report are left out rather than averaged in as zero.
    for (int i = 0; i < days; ++i)
        if (sold[i])
            shopDays << TDayNetSales{QString(), from.addDays(i), total[i]};
    // The loop below reads averages[k] for shopDays[k], so it needs one average per entry, in the
    // same order.
    const QList<qint64> averages = SevenDayAverage(shopDays);
    auto *line = new QLineSeries;
    line->setName(ChartTexts.Average);
    QPen pen(QColor(0x20, 0x20, 0x20));
    pen.setWidthF(2);
    line->setPen(pen);
    for (int k = 0; k < shopDays.size(); ++k)
        line->append(from.daysTo(shopDays[k].Day), Units(averages[k], ArchiveMoneyScale));
    QObject::connect(line, &QLineSeries::hovered, line,
                     [shopDays, averages, from, locale, places = f.Decimals](const QPointF &p, bool on) {
                         // the day nearest the mouse, not the spot of the line under it
                         const QDate day = from.addDays(std::lround(p.x()));
                         for (int k = 0; k < shopDays.size(); ++k)
                             if (shopDays[k].Day == day) {
                                 ShowTip(on, ChartTexts.AverageTip.arg(IsoDate(day),
                                                                       ChartMoney(averages[k], places, locale)));
                                 return;
                             }
                         ShowTip(false, QString());
                     });

    chart.addSeries(bars);
    chart.addSeries(line);
    // The range follows each day's total of all registers, the height of the whole stack, and goes
    // below zero only for a day whose total is negative.
    qreal low = 0, high = 0;
    for (int i = 0; i < days; ++i) {
        low = std::min(low, Units(total[i], ArchiveMoneyScale));
        high = std::max(high, Units(total[i], ArchiveMoneyScale));
    }
    QCategoryAxis *x = DayAxis(from, days);
    QValueAxis *y = AmountAxis(ChartTexts.NetSales, f.Decimals, low, high);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    Attach(bars, x, y);
    Attach(line, x, y);
}

// The letter 'I' is shown as the tax-free text, any other letter as itself.
QString GroupName(QChar letter) { return letter == QLatin1Char('I') ? ChartTexts.TaxFree : QString(letter); }

void AddVat(QChart &chart, const TSalesFigures &f, const QLocale &locale)
{
    QStringList months;
    // From the first of From's month up to To: the 20th of one month to the 3rd of the month after
    // next gives three months.
    for (QDate m(f.Query.From.year(), f.Query.From.month(), 1); m <= f.Query.To; m = m.addMonths(1))
        months << m.toString(QStringLiteral("yyyy-MM"));
    QList<QChar> letters;
    for (const TVatMonth &v : f.Vat)
        if (!letters.contains(v.Letter))
            letters << v.Letter;
    // Sorted, so groups stack in letter order whatever order the figures list them in.
    std::sort(letters.begin(), letters.end());
    auto *bars = new QStackedBarSeries;
    QList<qreal> heights(months.size(), 0), depths(months.size(), 0);
    for (int l = 0; l < letters.size(); ++l) {
        const QChar letter = letters[l];
        QList<qint64> net(months.size(), 0), tax(months.size(), 0);
        for (const TVatMonth &v : f.Vat) {
            // A row whose month lies outside the range gives -1 and is skipped.
            const int m = int(months.indexOf(v.Month));
            if (v.Letter == letter && m >= 0) {
                net[m] += v.Net;
                tax[m] += v.Tax;
            }
        }
        // Colour by letter, so a group keeps its colour across charts: 'A' is Palette[0], 'I'
        // Palette[8].
        const QColor colour = Palette[int(letter.unicode() - 'A') % PaletteSize];
        const auto addSet = [&](const QString &name, const QList<qint64> &amounts, const QColor &c) {
            auto *set = new QBarSet(name);
            set->setColor(c);
            set->setBorderColor(c.darker(120));
            for (int m = 0; m < months.size(); ++m) {
                const qreal value = Units(amounts[m], ArchiveMoneyScale);
                set->append(value);
                (value < 0 ? depths : heights)[m] += value;
            }
            QObject::connect(set, &QBarSet::hovered, set,
                             [name, months, amounts, locale, places = f.Decimals](bool on, int i) {
                                 ShowTip(on, ChartTexts.VatTip.arg(name, months.value(i),
                                                                   ChartMoney(amounts.value(i), places, locale)));
                             });
            bars->append(set);
        };
        const QString group = GroupName(letter);
        addSet(ChartTexts.GroupNet.arg(group), net, colour);
        // A tax set only when some month has tax, so a group without tax shows its net bars alone.
        if (std::any_of(tax.cbegin(), tax.cend(), [](qint64 t) { return t != 0; }))
            addSet(ChartTexts.GroupTax.arg(group), tax, colour.lighter(150));
    }
    chart.addSeries(bars);
    auto *x = new QBarCategoryAxis;
    x->append(months);
    // The axis runs from the deepest negative pile to the highest positive one.
    QValueAxis *y = AmountAxis(ChartTexts.Amount, f.Decimals, *std::min_element(depths.cbegin(), depths.cend()),
                               *std::max_element(heights.cbegin(), heights.cend()));
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    Attach(bars, x, y);
}

void AddTopPLUs(QChart &chart, const TSalesFigures &f, const QLocale &locale)
{
    const bool revenue = f.Query.ByRevenue;
    const qint64 scale = revenue ? ArchiveMoneyScale : ArchiveQuantityScale;
    int places = f.Decimals;
    // Quantities get three places when any of them has a fraction, else none: all whole gives
    // "12", one of 1.5 makes every value show three places.
    if (!revenue)
        places = std::any_of(f.PLUs.cbegin(), f.PLUs.cend(),
                             [](const TPLUTotal &p) { return p.Quantity % ArchiveQuantityScale != 0; })
                     ? 3
                     : 0;
    // the first sold most, at the top: horizontal bars run from the bottom
    QList<TPLUTotal> plus = f.PLUs;
    std::reverse(plus.begin(), plus.end());
    auto *set = new QBarSet(revenue ? ChartTexts.Revenue : ChartTexts.Quantity);
    set->setColor(Palette[0]);
    QStringList names, tips;
    qreal low = 0, high = 0;
    for (const TPLUTotal &p : plus) {
        const qint64 amount = revenue ? p.Total : p.Quantity;
        const qreal value = Units(amount, scale);
        set->append(value);
        low = std::min(low, value);
        high = std::max(high, value);
        const QString name = p.Name.trimmed();
        // A PLU with a blank name is labelled by its number alone.
        names << (name.isEmpty() ? QString::number(p.No) : QStringLiteral("%1 %2").arg(p.No).arg(name));
        const QString number = revenue ? ChartMoney(amount, places, locale)
                                       : locale.toString(Units(amount, scale), 'f', places);
        // With a blank name the tip still carries the space of the text: "PLU 12 : 3".
        tips << ChartTexts.PLUTip.arg(p.No).arg(name, number);
    }
    QObject::connect(set, &QBarSet::hovered, set, [tips](bool on, int i) { ShowTip(on, tips.value(i)); });
    auto *bars = new QHorizontalBarSeries;
    bars->append(set);
    chart.addSeries(bars);
    auto *y = new QBarCategoryAxis;
    y->append(names);
    QValueAxis *x = AmountAxis(revenue ? ChartTexts.Revenue : ChartTexts.Quantity, places, low, high);
    chart.addAxis(y, Qt::AlignLeft);
    chart.addAxis(x, Qt::AlignBottom);
    // On horizontal bars the value axis is the bottom one, so x goes first.
    Attach(bars, x, y);
    // A single set needs no legend.
    chart.legend()->setVisible(false);
}

void AddDepartments(QChart &chart, const TSalesFigures &f, const QLocale &locale)
{
    auto *pie = new QPieSeries;
    pie->setPieSize(0.7);
    int colour = 0;
    for (const TDepartmentShare &d : f.Departments) {
        // The colour is taken before a department is skipped, so each department keeps the colour
        // of its place in the list.
        const QString name = d.Name.trimmed().isEmpty() ? QString::number(d.No) : d.Name.trimmed();
        // Share is a fraction: 0.2345 becomes "23.5", or "23,5" in the Polish locale.
        const QString percent = locale.toString(d.Share * 100, 'f', 1);
        const QColor c = Palette[colour++ % PaletteSize];
        if (d.Total <= 0)
            continue;  // a pie has no room for a department without sales or with returns only
        QPieSlice *slice = pie->append(ChartTexts.DepartmentLabel.arg(name, percent), Units(d.Total, ArchiveMoneyScale));
        slice->setColor(c);
        slice->setLabelVisible(true);
        const QString tip = ChartTexts.DepartmentTip.arg(name, ChartMoney(d.Total, f.Decimals, locale), percent);
        // The slice is pulled out of the pie while hovered and put back after.
        QObject::connect(slice, &QPieSlice::hovered, slice, [slice, tip](bool on) {
            slice->setExploded(on);
            ShowTip(on, tip);
        });
    }
    chart.addSeries(pie);
    chart.legend()->setAlignment(Qt::AlignRight);
}

}  // namespace

QLocale ChartLocale(QChar decimalSeparator)
{
    // A comma separator gives Polish formatting, anything else US English, so numbers in the chart
    // match the separator the program writes with.
    return decimalSeparator == QLatin1Char(',') ? QLocale(QLocale::Polish, QLocale::Poland)
                                                : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString ChartMoney(qint64 units, int decimals, const QLocale &locale)
{
    // Money amounts divided down by ArchiveMoneyScale and written in the locale with decimals
    // places.
    return locale.toString(Units(units, ArchiveMoneyScale), 'f', decimals);
}

QString SalesChartName(TSalesChart chart, bool byRevenue)
{
    switch (chart) {
    case TSalesChart::Daily:
        return ChartTexts.DailyTitle;
    case TSalesChart::Vat:
        return ChartTexts.VatTitle;
    case TSalesChart::TopPLU:
        // %1 of the title is TopPLUChartCount.
        return (byRevenue ? ChartTexts.TopRevenueTitle : ChartTexts.TopQuantityTitle).arg(TopPLUChartCount);
    case TSalesChart::Departments:
        // Departments breaks out of the switch, and any other value of chart also ends with the
        // departments title after it.
        break;
    }
    return ChartTexts.DepartmentsTitle;
}

QString SalesChartTitle(const TSalesQuery &query)
{
    QString title = ChartTexts.TitleRange.arg(SalesChartName(query.Chart, query.ByRevenue), IsoDate(query.From),
                                              IsoDate(query.To));
    // An empty Register leaves the register out of the title.
    if (!query.Register.isEmpty())
        title = ChartTexts.TitleRegister.arg(title, query.Register);
    return title;
}

std::unique_ptr<QChart> MakeSalesChart(const TSalesFigures &figures, const QLocale &locale)
{
    auto chart = std::make_unique<QChart>();
    chart->setLocale(locale);
    // Axis labels are written in the chart's locale.
    chart->setLocalizeNumbers(true);
    // Without animation the chart is drawn complete at once, also when ChartBytes renders it
    // straight after it is built.
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont font = chart->titleFont();
    // One and a quarter times the default size: 8 points become 10.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    chart->setTitleFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const QString title = SalesChartTitle(figures.Query);
    // Empty figures get only the title with the "no reports" text: no series, axes or legend.
    if (figures.IsEmpty()) {
        chart->setTitle(ChartTexts.TitleEmpty.arg(title, ChartTexts.NoReports));
        chart->legend()->setVisible(false);
        return chart;
    }
    chart->setTitle(title);
    switch (figures.Query.Chart) {
    case TSalesChart::Daily:
        AddDaily(*chart, figures, locale);
        break;
    case TSalesChart::Vat:
        AddVat(*chart, figures, locale);
        break;
    case TSalesChart::TopPLU:
        AddTopPLUs(*chart, figures, locale);
        break;
    case TSalesChart::Departments:
        AddDepartments(*chart, figures, locale);
        break;
    }
    return chart;
}
