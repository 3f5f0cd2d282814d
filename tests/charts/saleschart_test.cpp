// The sales charts drawn offscreen from a small archive: each chart's series
// against the archive's figures, the numbers in the settings' decimal
// separator, the files (PNG, SVG, PDF) and the Sales page's controls.

#include "archive/archivecharts.h"
#include "charts/chartexport.h"
#include "charts/charttexts.h"
#include "charts/saleschart.h"
#include "charts/salespage.h"
#include "common/testsupport.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// Function-local static, so the codec is built on the first call and the same one is passed to
// every archive add of the suite.
const TTextCodec &Codec()
{
    static const TTextCodec codec;
    return codec;
}

// Days 0 to 18 from Monday 2 November end on Friday 20 November (2 + 18). The range holds two
// Sundays, 8 and 15 November, so Till 2 has 17 trading days against Till 1's 19.
const QDate First(2026, 11, 2);   // a Monday
constexpr int TradingDays = 19;   // to Friday 20 November

// Two registers trading from 2 to 20 November 2026, each day's daily,
// department and PLU report archived; Till 2 rests on Sundays.
void Trade(TArchive &archive)
{
    // Both registers load the same sample state. Till 2 then starts from report number 40.
    TSimRegister one, two;
    one.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    two.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    two.Status.ReportNo = 40;
    // Archives the daily, department and PLU report of one register at one time. Each is named by
    // the hash of its bytes. A failed ASSERT here returns only from the lambda, so trading goes on
    // to the next report and day.
    const auto add = [&](const QString &name, const TSimRegister &reg, const QDateTime &at) {
        for (const auto &[page, kind] : {std::pair{rpDaily, TSimReport::Daily}, std::pair{rpDepartment, TSimReport::Department},
                                         std::pair{rpPLU, TSimReport::PLU}}) {
            const QByteArray bytes = SimReportBytes(reg, kind);
            ASSERT_TRUE(archive.Add({name, page, QStringLiteral("r-%1.hex").arg(ReportHash(bytes)), bytes, at}, Codec()));
        }
    };
    // Each day sets both report dates and lets Till 1 sell. Till 2 sells and is archived except on
    // Sundays. Both registers close the day every day, trading or not.
    for (int d = 0; d < TradingDays; ++d) {
        const QDate day = First.addDays(d);
        one.Status.ReportDate = two.Status.ReportDate = day;
        sim::Sell(one, 6 + d % 5, quint32(d));
        add(QStringLiteral("Till 1"), one, QDateTime(day, QTime(21, 0)));
        if (day.dayOfWeek() != Qt::Sunday) {
            sim::Sell(two, 3 + d % 3, quint32(100 + d));
            add(QStringLiteral("Till 2"), two, QDateTime(day, QTime(21, 5)));
        }
        sim::CloseDay(one);
        sim::CloseDay(two);
    }
}

// The archive is built once for the whole suite and read by every TEST_F below. The folder is made
// before the archive because the archive's path lies inside it. Teardown deletes them in reverse
// order.
class SalesChart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Dir = new TTempProgramDir;
        // The sqlite path is relative and is handed over together with the temporary program
        // folder as its base.
        Archive = new TArchive(ParseArchiveUrl(QStringLiteral("sqlite:Data/archive.sqlite"), Dir->Path()));
        Trade(*Archive);
    }
    static void TearDownTestSuite()
    {
        delete Archive;
        delete Dir;
    }
    // Always spans the whole trading range, First to First+18 inclusive. An empty register name,
    // as the tests below use it, takes both registers. Revenue is the default ordering.
    static TSalesFigures Figures(TSalesChart chart, const QString &registerName = QString(), bool byRevenue = true)
    {
        return LoadSalesFigures(*Archive, {chart, First, First.addDays(TradingDays - 1), registerName, byRevenue});
    }
    // Inline static members, so they need no definition outside the class.
    static inline TTempProgramDir *Dir = nullptr;
    static inline TArchive *Archive = nullptr;
};

// Returns the first series that casts to T, or nullptr when the chart has none of that kind.
template <class T> T *OnlySeries(QChart &chart)
{
    for (QAbstractSeries *s : chart.series())
        if (auto *found = qobject_cast<T *>(s))
            return found;
    return nullptr;
}

// Turns a drawn value back into the archive's integer units. Rounding to the nearest unit absorbs
// the floating-point error of the division done when drawing.
qint64 Units(qreal value) { return std::llround(value * ArchiveMoneyScale); }

TEST_F(SalesChart, DailyBarsAreEachRegistersDayStackedWithTheShopsSevenDayAverage)
{
    const TSalesFigures f = Figures(TSalesChart::Daily);
    // 19 Till 1 days plus 17 Till 2 days gives 36 rows.
    ASSERT_EQ(f.Days.size(), TradingDays + TradingDays - 2);  // two Sundays without Till 2
    const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char('.')));
    auto *bars = OnlySeries<QStackedBarSeries>(*chart);
    auto *line = OnlySeries<QLineSeries>(*chart);
    ASSERT_TRUE(bars && line);
    ASSERT_EQ(bars->count(), 2);
    // Keyed by register and day. A Till 2 Sunday has no key, so the lookup below expects a zero
    // bar for it.
    std::map<std::pair<QString, QDate>, qint64> expected;
    std::map<QDate, qint64> shop;
    for (const TDayNetSales &d : f.Days) {
        expected[{d.Register, d.Day}] = d.NetSales;
        shop[d.Day] += d.NetSales;
    }
    for (QBarSet *set : bars->barSets()) {
        // Every set holds one value per day of the range. A day without a report is drawn as 0,
        // not left out.
        ASSERT_EQ(set->count(), TradingDays);
        for (int i = 0; i < TradingDays; ++i) {
            const auto it = expected.find({set->label(), First.addDays(i)});
            EXPECT_EQ(Units(set->at(i)), it == expected.end() ? 0 : it->second)
                << set->label().toStdString() << " day " << i;
        }
    }
    EXPECT_EQ(bars->barSets().first()->label(), QStringLiteral("Till 1"));
    // the average of the shop's days: day 6 is the mean of days 0..6
    ASSERT_EQ(line->count(), TradingDays);
    // Sums the shop total (both registers) of days 0 to 6. Line point 6 must equal that sum
    // divided by 7 and rounded.
    qint64 week = 0;
    for (int i = 0; i < 7; ++i)
        week += shop[First.addDays(i)];
    EXPECT_EQ(line->at(6).x(), 6);
    EXPECT_EQ(Units(line->at(6).y()), std::llround(double(week) / 7));
    // Point 0 equals day 0's total alone, so the average over the first days takes only the days
    // the range already has.
    EXPECT_EQ(Units(line->at(0).y()), shop[First]);

    // one register: its bars only
    const std::unique_ptr<QChart> two = MakeSalesChart(Figures(TSalesChart::Daily, QStringLiteral("Till 2")),
                                                       ChartLocale(QLatin1Char('.')));
    // With only Till 2 there is a single bar set. Index 6 is Sunday 8 November, which has no
    // report and so holds 0.
    ASSERT_EQ(OnlySeries<QStackedBarSeries>(*two)->count(), 1);
    EXPECT_EQ(OnlySeries<QStackedBarSeries>(*two)->barSets().first()->at(6), 0);  // Sunday 8 November
    EXPECT_TRUE(two->title().endsWith(QLatin1String("register Till 2")));
}

// Each case fills every day of a range starting 2 November 2026. The expected first label changes
// with the range's length: day.month up to 31 days, month.year from 120 days, a bare year at 2000.
// From 120 days on, the first label is a later month than the range's start.
TEST(SalesChartDays, TheDayAxisKeepsItsLabelsFewForAnyRange)
{
    // a day's sales in every day of the range; at most 26 labels stay legible
    // on a 1366-pixel screen
    const struct {
        int Days;
        const char *FirstLabel;
    } cases[] = {{7, "02.11"}, {31, "02.11"}, {120, "12.2026"}, {365, "12.2026"}, {800, "01.2027"}, {2000, "2027"}};
    for (const auto &c : cases) {
        TSalesFigures f;
        f.Query = {TSalesChart::Daily, First, First.addDays(c.Days - 1), QString(), true};
        for (int i = 0; i < c.Days; ++i)
            f.Days << TDayNetSales{QStringLiteral("Till 1"), First.addDays(i), 10000 + i};
        const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char('.')));
        auto *days = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(days) << c.Days;
        EXPECT_GE(days->count(), 1) << c.Days;
        EXPECT_LE(days->count(), 26) << c.Days;
        EXPECT_EQ(days->categoriesLabels().value(0), QLatin1String(c.FirstLabel)) << c.Days;
        // There is always one bar per day, however few labels the axis shows.
        EXPECT_EQ(OnlySeries<QStackedBarSeries>(*chart)->barSets().first()->count(), c.Days);
    }
}

// All 19 trading days fall in November 2026, so the month axis has the one category "2026-11".
TEST_F(SalesChart, VatBarsStackEachGroupsNetAndTaxPerMonth)
{
    const TSalesFigures f = Figures(TSalesChart::Vat);
    ASSERT_FALSE(f.Vat.isEmpty());
    const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char('.')));
    auto *bars = OnlySeries<QStackedBarSeries>(*chart);
    ASSERT_TRUE(bars);
    auto *months = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(months);
    EXPECT_EQ(months->categories(), QStringList{QStringLiteral("2026-11")});
    std::map<QString, qint64> drawn;
    for (QBarSet *set : bars->barSets())
        drawn[set->label()] = Units(set->at(0));
    for (const TVatMonth &v : f.Vat) {
        const QString group = v.Letter == QLatin1Char('I') ? QStringLiteral("Tax-free") : QString(v.Letter);
        EXPECT_EQ(drawn[group + QStringLiteral(" net")], v.Net) << group.toStdString();
        if (v.Tax != 0) {
            EXPECT_EQ(drawn[group + QStringLiteral(" tax")], v.Tax) << group.toStdString();
        }
    }
}

TEST_F(SalesChart, TopPLUsRunDownFromTheOneSoldMostByRevenueOrQuantity)
{
    for (const bool revenue : {true, false}) {
        const TSalesFigures f = Figures(TSalesChart::TopPLU, QString(), revenue);
        const int count = int(f.PLUs.size());
        ASSERT_GE(count, 10);
        const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char('.')));
        auto *bars = OnlySeries<QHorizontalBarSeries>(*chart);
        ASSERT_TRUE(bars);
        QBarSet *set = bars->barSets().first();
        auto *names = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(names);
        // horizontal bars run from the bottom: the last is the first of the list
        const int last = count - 1;
        // A category label is the PLU number, a space, and the trimmed name.
        EXPECT_EQ(names->categories().at(last), QStringLiteral("%1 %2").arg(f.PLUs[0].No).arg(f.PLUs[0].Name.trimmed()));
        const qint64 scale = revenue ? ArchiveMoneyScale : ArchiveQuantityScale;
        ASSERT_EQ(set->count(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::llround(set->at(last - i) * scale), revenue ? f.PLUs[i].Total : f.PLUs[i].Quantity);
        EXPECT_TRUE(chart->title().startsWith(revenue ? QLatin1String("Top 20 PLUs by revenue")
                                                      : QLatin1String("Top 20 PLUs by quantity")));
    }
}

TEST_F(SalesChart, DepartmentSlicesAreTheirShareInTheSettingsDecimalSeparator)
{
    const TSalesFigures f = Figures(TSalesChart::Departments);
    const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char(',')));
    auto *pie = OnlySeries<QPieSeries>(*chart);
    ASSERT_TRUE(pie);
    // Only departments with a positive total get a slice, in the figures' order. sold counts them
    // and indexes the slice expected next.
    int sold = 0;
    for (const TDepartmentShare &d : f.Departments)
        if (d.Total > 0) {
            QPieSlice *slice = pie->slices().value(sold++);
            ASSERT_TRUE(slice);
            EXPECT_EQ(Units(slice->value()), d.Total);
            // The share as a percent to one decimal, with the comma of the settings: a share of
            // 0.1234 gives 12.34, printed "12.3", then "12,3".
            const QString percent = QString::number(d.Share * 100, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
            EXPECT_EQ(slice->label(), QStringLiteral("%1 %2 %").arg(d.Name.trimmed(), percent));
        }
    EXPECT_GT(sold, 1);
    EXPECT_EQ(pie->count(), sold);
    // The pie series works out a slice's percentage from the slice values. Matching Share shows
    // the share is the slice's fraction of the drawn total.
    EXPECT_NEAR(pie->slices().first()->percentage(), f.Departments.first().Share, 1e-9);
}

TEST_F(SalesChart, NumbersFollowTheDecimalSeparatorAndTheRegistersDecimals)
{
    const TSalesFigures f = Figures(TSalesChart::Daily);
    EXPECT_EQ(f.Decimals, 2);
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(separator));
        // With localizeNumbers on, the axes print numbers in the chart's locale. This is how the
        // decimal separator reaches the axis labels.
        EXPECT_TRUE(chart->localizeNumbers());
        EXPECT_EQ(chart->locale().decimalPoint(), QString(separator));
        auto *amounts = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(amounts);
        // Two register decimals give a "%.2f" axis format.
        EXPECT_EQ(amounts->labelFormat(), QStringLiteral("%.2f"));
        // the tooltip of a bar: the exact amount
        QBarSet *set = OnlySeries<QStackedBarSeries>(*chart)->barSets().first();
        // Emitting hovered directly drives the chart's tooltip handler without a mouse. The
        // tooltip must read "register, date: amount".
        emit set->hovered(true, 0);
        const TDayNetSales &day = f.Days.first();
        const QString amount = ChartLocale(separator).toString(double(day.NetSales) / ArchiveMoneyScale, 'f', 2);
        // A two-decimal 'f' format always prints a decimal point, so this checks that ChartLocale
        // really uses the chosen separator.
        EXPECT_TRUE(amount.contains(separator));
        EXPECT_TRUE(QToolTip::text().endsWith(amount)) << QToolTip::text().toStdString() << " / " << amount.toStdString();
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Till 1, 2026-11-02: ")));
        // Ends the hover before the next separator's chart is built.
        emit set->hovered(false, 0);
    }
    // -1234567 units print as -123,46, rounded to two decimals. With '.' as decimal point,
    // 123456789 units get a comma group separator: "12,345.68".
    EXPECT_EQ(ChartMoney(-1234567, 2, ChartLocale(QLatin1Char(','))), QStringLiteral("-123,46"));
    EXPECT_EQ(ChartMoney(123456789, 2, ChartLocale(QLatin1Char('.'))), QStringLiteral("12,345.68"));
}

TEST_F(SalesChart, ARangeWithoutReportsSaysSoAndDrawsNothing)
{
    // No reports exist in January 2027. Every chart kind must come out empty, without series, and
    // say so after the range in its title.
    for (int c = 0; c < SalesChartCount; ++c) {
        const TSalesFigures f =
            LoadSalesFigures(*Archive, {TSalesChart(c), QDate(2027, 1, 1), QDate(2027, 1, 31), QString(), true});
        EXPECT_TRUE(f.IsEmpty());
        const std::unique_ptr<QChart> chart = MakeSalesChart(f, ChartLocale(QLatin1Char('.')));
        EXPECT_TRUE(chart->series().isEmpty());
        EXPECT_TRUE(chart->title().endsWith(QLatin1String("2027-01-01 to 2027-01-31: no reports in the archive")))
            << chart->title().toStdString();
    }
}

// Runs pdftotext with its text sent to standard output ("-"). If the tool does not finish within
// 20 s, or cannot start, the result is empty, so the title check fails instead of hanging.
QString PdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(SalesChart, EveryChartIsWrittenAsAReadablePngSvgAndPdf)
{
    for (int c = 0; c < SalesChartCount; ++c) {
        const TSalesFigures f = Figures(TSalesChart(c));
        const QString title = SalesChartTitle(f.Query);
        const QString base = Dir->File(SalesChartWord(TSalesChart(c)));
        SCOPED_TRACE(base.toStdString());
        SaveSalesChart(f, ChartLocale(QLatin1Char(',')), base + QStringLiteral(".png"));
        const QImage image(base + QStringLiteral(".png"));
        EXPECT_EQ(image.size(), ChartFileSize);
        // the chart is drawn on the white ground: a good part is coloured
        qint64 coloured = 0;
        // Samples every fourth pixel in both directions, about 1/16 of the image. More than 1/20
        // of the samples must be non-white. A 1000×800 image gives 50000 samples and needs more
        // than 2500 coloured.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                coloured += image.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_GT(coloured, image.width() * image.height() / 16 / 20) << "hardly anything drawn";

        // The upper-case .SVG extension is accepted like the lower-case ones.
        SaveSalesChart(f, ChartLocale(QLatin1Char(',')), base + QStringLiteral(".SVG"));
        QFile svg(base + QStringLiteral(".SVG"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        bool titled = false;
        // Each title element found overwrites titled. So the result reflects the last title in the
        // file.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title"))
                titled = xml.readElementText() == title;
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_TRUE(titled);

        SaveSalesChart(f, ChartLocale(QLatin1Char(',')), base + QStringLiteral(".pdf"));
        // simplified() joins the lines and spaces pdftotext puts out, so a title wrapped in the
        // PDF still matches.
        EXPECT_TRUE(PdfText(base + QStringLiteral(".pdf")).simplified().contains(title)) << title.toStdString();
    }
    // another extension, and a folder that is not there
    const TSalesFigures f = Figures(TSalesChart::Vat);
    // An extension outside PNG, SVG and PDF is a conversion error. A missing folder is a file
    // error that names the file and creates nothing.
    EXPECT_THROW(SaveSalesChart(f, QLocale::c(), Dir->File(QStringLiteral("vat.jpg"))), EConvertError);
    const QString missing = Dir->File(QStringLiteral("no/such/folder/vat.png"));
    try {
        SaveSalesChart(f, QLocale::c(), missing);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("vat.png"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(SalesChartRanges, PresetsAreTheWeekMonthLastMonthAndYearOfToday)
{
    const QDate today(2026, 3, 5);  // a Thursday
    const struct {
        TRangePreset Preset;
        QDate From, To;
    } cases[] = {
        {TRangePreset::ThisWeek, QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {TRangePreset::ThisMonth, QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {TRangePreset::LastMonth, QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {TRangePreset::ThisYear, QDate(2026, 1, 1), QDate(2026, 12, 31)},
    };
    // Weeks run Monday to Sunday, months are whole calendar months, and February 2026 has 28 days.
    for (const auto &c : cases)
        EXPECT_EQ(PresetRange(c.Preset, today), std::make_pair(c.From, c.To)) << int(c.Preset);
    // Last month from January reaches back into December of the year before.
    EXPECT_EQ(PresetRange(TRangePreset::LastMonth, QDate(2026, 1, 15)),
              std::make_pair(QDate(2025, 12, 1), QDate(2025, 12, 31)));
    // A Sunday still belongs to the week that began the Monday before.
    EXPECT_EQ(PresetRange(TRangePreset::ThisWeek, QDate(2026, 3, 8)).first, QDate(2026, 3, 2));  // a Sunday
}

TEST_F(SalesChart, ThePageRedrawsOnEachChoiceAndSavesTheChartShown)
{
    // The page asks these two callbacks for the archive and the decimal separator.
    TSalesPage page([] () -> const TArchive & { return *Archive; }, [] { return QLatin1Char(','); });
    page.resize(1366, 600);
    page.Refresh();
    // the registers of the archive, after "All registers"
    ASSERT_EQ(page.cbRegister->count(), 3);
    EXPECT_EQ(page.cbRegister->itemText(1), QStringLiteral("Till 1"));
    page.edFrom->setDate(First);
    page.edTo->setDate(First.addDays(6));
    // Setting the dates by hand switches the range choice to Custom.
    EXPECT_EQ(page.cbRange->currentIndex(), int(TRangePreset::Custom));
    EXPECT_EQ(page.Figures().Query.To, First.addDays(6));
    // Till 1's seven days plus Till 2's six, since Sunday 8 November has no Till 2 report.
    EXPECT_EQ(page.Figures().Days.size(), 7 + 6);
    page.cbRegister->setCurrentIndex(2);
    EXPECT_EQ(page.Figures().Query.Register, QStringLiteral("Till 2"));
    EXPECT_EQ(page.Figures().Days.size(), 6);
    // The revenue/quantity choice is enabled only for the top-PLU chart.
    EXPECT_FALSE(page.cbBy->isEnabled());
    page.cbChart->setCurrentIndex(int(TSalesChart::TopPLU));
    EXPECT_TRUE(page.cbBy->isEnabled());
    page.cbBy->setCurrentIndex(1);
    EXPECT_FALSE(page.Figures().Query.ByRevenue);
    // Index 1 of cbBy is by quantity, so the page must match the archive's top 20 by quantity for
    // Till 2.
    const QList<TPLUTotal> top = Archive->TopPLUs(First, First.addDays(6), false, 20, QStringLiteral("Till 2"));
    ASSERT_EQ(page.Figures().PLUs.size(), top.size());
    for (int i = 0; i < top.size(); ++i)
        EXPECT_EQ(page.Figures().PLUs[i].Quantity, top[i].Quantity);
    EXPECT_TRUE(OnlySeries<QHorizontalBarSeries>(*page.Chart()));
    // a query set whole, its register before the registers are listed
    TSalesPage other([] () -> const TArchive & { return *Archive; }, [] { return QLatin1Char('.'); });
    // The query, with its register, is set before any Refresh has listed the registers. After the
    // refresh the register is still Till 2.
    other.SetQuery({TSalesChart::Vat, First, First.addDays(6), QStringLiteral("Till 2"), true});
    other.Refresh();
    EXPECT_EQ(other.cbRegister->count(), 3);
    EXPECT_EQ(other.Figures().Query.Register, QStringLiteral("Till 2"));
    EXPECT_EQ(other.Figures().Query.Chart, TSalesChart::Vat);
    EXPECT_FALSE(other.Figures().Vat.isEmpty());

    // a preset sets the dates
    page.cbRange->setCurrentIndex(int(TRangePreset::ThisYear));
    EXPECT_EQ(page.edFrom->date(), QDate(QDate::currentDate().year(), 1, 1));

    QString shown, error;
    // These hooks stand in for the dialogs, so the Save As button runs without windows. Success
    // reports the path, and a refused extension reports an error.
    page.ShowResult = [&](const QString &text) { shown = text; };
    page.ShowError = [&](const QString &text) { error = text; };
    const QString path = Dir->File(QStringLiteral("page.svg"));
    page.GetSaveFileName = [&] { return path; };
    page.btnSaveAs->click();
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_TRUE(shown.contains(QLatin1String("page.svg")));
    page.GetSaveFileName = [&] { return Dir->File(QStringLiteral("page.bmp")); };
    page.btnSaveAs->click();
    EXPECT_TRUE(error.startsWith(QLatin1String("The chart was not saved: "))) << error.toStdString();
}

TEST(SalesPage, AnArchiveThatCannotBeOpenedIsSaidOnThePage)
{
    int tries = 0;
    // The archive callback always throws. tries counts how often the page asks for the archive.
    TSalesPage page(
        [&tries]() -> const TArchive & {
            ++tries;
            throw EArchiveError(QStringLiteral("cannot open the archive x: no"));
        },
        [] { return QLatin1Char('.'); });
    page.Refresh();
    // One Refresh asks once. The error is shown on the page, no series are drawn and only "All
    // registers" is listed.
    EXPECT_EQ(tries, 1);  // a server that is down is not waited for twice
    EXPECT_FALSE(page.lblError->isHidden());
    EXPECT_EQ(page.lblError->text(), QStringLiteral("The archive cannot be read: cannot open the archive x: no"));
    EXPECT_TRUE(page.Chart()->series().isEmpty());
    EXPECT_EQ(page.cbRegister->count(), 1);
    // a person's next choice asks again
    page.cbChart->setCurrentIndex(int(TSalesChart::Vat));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(page.Figures().Query.Chart, TSalesChart::Vat);
}

}  // namespace
