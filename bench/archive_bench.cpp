// The report archive on real engines, over a year of four registers: 1,460
// daily and 1,460 PLU reports of 2026, about 300 PLUs sold a day, made by
// the simulated register in the program itself (untimed; the time it takes
// is the counter gen_s of the first benchmark), and 1,460 department reports
// added after the timed adding, for the charts.
//
//   the year added report by report to a new SQLite archive    goal under 30 s
//   November's VAT totals by day                                goal under 50 ms
//   the top 20 PLUs of the year by revenue and by quantity      goal under 200 ms
//   the year pushed from SQLite to a new PostgreSQL database    goal under 60 s
//   the sales charts' figures (net sales a day, VAT a month,
//   department shares, top 20 PLUs) of the year together        goal under 200 ms
//   the same of a month (a range changed)                       goal under 100 ms
//   and each chart's figures alone, of the year and of a month
//   the Sales page opened on each chart of the year, drawn     goal under 200 ms
//   the page drawn again when its range changes to a month     goal under 100 ms
//
// Each figure is a counter beside its goal: add_s / goal_s (add_cpu_s: of it
// on the processor; the rest is waiting for the disk or for other programs),
// ms / goal_ms, push_s / goal_s.
//
//   cmake --build build -j2 --target bench_archive_bench && build/bin/bench_archive_bench
//
// QV27K_BENCH_KEEP_ARCHIVE=FILE keeps a copy of the year's SQLite archive.
//
// The PostgreSQL server is a throw-away cluster the benchmark starts itself
// (TPgServer: a temporary folder, a free loopback port, an ordinary user under
// root) and stops at the end. It runs with fsync off, as the tests' server
// does, so the push figure leaves out the disk's flushes.

#include "archive/archive.h"
#include "archive/archivecharts.h"
#include "archive/archivelocation.h"
#include "charts/salespage.h"
#include "common/benchcodec.h"
#include "common/pgserver.h"
#include "sim/simrecords.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPixmap>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

constexpr int Registers = 4;
constexpr int Days = 365;
constexpr int PLUsInUse = 400;
// Receipts of 1 to 5 lines on 400 PLUs: 185 a day sell about 300 of them.
constexpr int ReceiptsPerDay = 185;
const QDate FirstDay(2026, 1, 1);

constexpr double AddGoalSeconds = 30;
constexpr double SumGoalMs = 50;
constexpr double TopGoalMs = 200;
constexpr double PushGoalSeconds = 60;
constexpr double ChartsOfYearGoalMs = 200;
constexpr double ChartsOfRangeGoalMs = 100;

// Departments 1-8 on the VAT letters in use: C (5 %), A (23 %), B (8 %)
// and the tax-free I.
const char *const DepartmentNames[8] = {"BAKERY", "DAIRY", "FRUIT VEG", "DRINKS",
                                        "SWEETS", "HOUSEHOLD", "BOOKS", "STAMPS"};
const int DepartmentTax[8] = {3, 3, 3, 1, 1, 1, 2, 9};
// PLU names fit the register's 12 characters: "DAIRY 234".
const char *const PLUWords[8] = {"BREAD", "DAIRY", "VEG", "DRINK", "SWEET", "SOAP", "BOOK", "STAMP"};

// The sample register with 400 named, priced PLUs in eight departments and
// a day not yet traded: report 1 of 2026-01-01.
QJsonObject YearStartState()
{
    QFile file(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read tools/sample-state.json: " + file.errorString().toStdString());
    QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();

    QJsonObject status = state.value(QStringLiteral("status")).toObject();
    status.insert(QStringLiteral("reportDate"), FirstDay.toString(Qt::ISODate));
    status.insert(QStringLiteral("reportNo"), 1);
    state.insert(QStringLiteral("status"), status);

    QJsonArray departments;
    for (int d = 1; d <= 8; ++d)
        departments.append(QJsonObject{{QStringLiteral("no"), d},
                                       {QStringLiteral("name"), QLatin1String(DepartmentNames[d - 1])},
                                       {QStringLiteral("limitation"), 0},
                                       {QStringLiteral("tax"), DepartmentTax[d - 1]},
                                       {QStringLiteral("flag"), 0},
                                       {QStringLiteral("price"), 0}});
    state.insert(QStringLiteral("departments"), departments);

    QJsonArray plus;
    for (int no = 1; no <= PLUsInUse; ++no) {
        const int department = 1 + (no - 1) % 8;
        // every tenth fruit or vegetable sold by weight
        const bool weighed = department == 3 && no % 10 == 3;
        plus.append(QJsonObject{{QStringLiteral("no"), no},
                                {QStringLiteral("name"), QStringLiteral("%1 %2").arg(QLatin1String(PLUWords[department - 1])).arg(no)},
                                {QStringLiteral("department"), department},
                                {QStringLiteral("price"), 0.49 + (no * 37 % 2000) / 100.0},
                                {QStringLiteral("barcode"), 0},
                                {QStringLiteral("flag"), weighed ? 1 : 0}});
    }
    state.insert(QStringLiteral("plu"), plus);

    QJsonArray recycling;
    for (const QJsonValue &entry : state.value(QStringLiteral("recycling")).toArray()) {
        QJsonObject e = entry.toObject();
        e.insert(QStringLiteral("sold"), 0);
        e.insert(QStringLiteral("returned"), 0);
        recycling.append(e);
    }
    state.insert(QStringLiteral("recycling"), recycling);
    state.remove(QStringLiteral("daily"));
    return state;
}

int PLUsSold(const TSimRegister &reg)
{
    const sim::TField &quantity = sim::FieldOf(sim::PLULayout(), "quantity");
    int sold = 0;
    for (int no = 1; no <= PLUsInUse; ++no) {
        const QByteArray rec = reg.PLU(no);
        const auto q = sim::GetUnits(quantity, reinterpret_cast<const unsigned char *>(rec.constData()) + quantity.Offset);
        sold += q && *q != 0;
    }
    return sold;
}

// The year's reports, made once a run and kept in memory.
struct TYear {
    QList<TArchiveReport> Reports;
    QList<TArchiveReport> Departments;  // a department report a day, added after the timed part
    double Seconds = 0;       // to make them
    double PLUsPerDay = 0;    // distinct PLUs sold, on average
};

const TYear &Year()
{
    static const TYear year = [] {
        TYear y;
        QElapsedTimer clock;
        clock.start();
        const QJsonObject start = YearStartState();
        qint64 sold = 0;
        y.Reports.reserve(Registers * Days * 2);
        for (int r = 1; r <= Registers; ++r) {
            TSimRegister reg;
            reg.FromJson(start);
            const QString name = QStringLiteral("Shop %1").arg(r);
            for (int day = 0; day < Days; ++day) {
                const QDate date = reg.Status.ReportDate;
                sim::Sell(reg, ReceiptsPerDay, quint32(r));
                sold += PLUsSold(reg);
                const QDateTime fetched(date, QTime(21, 30));
                const QString folder = QStringLiteral("duFile/%1/").arg(date.toString(QStringLiteral("yyyyMMdd")));
                const QString stamp = date.toString(QStringLiteral("yyMMdd"));
                y.Reports << TArchiveReport{name, rpDaily, folder + QStringLiteral("upXRpt_%1_213000.hex").arg(stamp),
                                            SimReportBytes(reg, TSimReport::Daily), fetched};
                y.Reports << TArchiveReport{name, rpPLU, folder + QStringLiteral("upXPLURpt_%1_213000.hex").arg(stamp),
                                            SimReportBytes(reg, TSimReport::PLU), fetched};
                y.Departments << TArchiveReport{name, rpDepartment,
                                                folder + QStringLiteral("upXDeptRpt_%1_213000.hex").arg(stamp),
                                                SimReportBytes(reg, TSimReport::Department), fetched};
                sim::CloseDay(reg);
            }
        }
        y.Seconds = clock.nsecsElapsed() / 1e9;
        y.PLUsPerDay = double(sold) / (Registers * Days);
        return y;
    }();
    return year;
}

// The year in an SQLite archive of its own.
struct TYearArchive {
    QTemporaryDir Dir;
    std::unique_ptr<TArchive> Archive;
    double Seconds = 0;       // to add the year
    double CpuSeconds = 0;    // of them on the processor (the rest: waits, other programs)

    TYearArchive()
    {
        Archive = std::make_unique<TArchive>(ParseArchiveUrl(QStringLiteral("sqlite:archive.sqlite"), Dir.path()));
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpu = std::clock();
        for (const TArchiveReport &report : Year().Reports)
            if (!Archive->Add(report, BenchCodec()))
                throw std::runtime_error("a report of the year was taken for one already there: "
                                         + report.File.toStdString());
        Seconds = clock.nsecsElapsed() / 1e9;
        CpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        for (const TArchiveReport &report : Year().Departments)
            if (!Archive->Add(report, BenchCodec()))
                throw std::runtime_error("a department report of the year was taken for one already there: "
                                         + report.File.toStdString());
        // QV27K_BENCH_KEEP_ARCHIVE=FILE keeps a copy of the year's archive
        // (e.g. to look at the Sales page on a year of four registers)
        const QString keep = qEnvironmentVariable("QV27K_BENCH_KEEP_ARCHIVE");
        if (!keep.isEmpty() && !QFile::copy(Dir.filePath(QStringLiteral("archive.sqlite")), keep))
            throw std::runtime_error("the archive cannot be copied to " + keep.toStdString());
    }
};

// The archive the questions are asked of: the one the first benchmark
// filled, or filled now when that one did not run.
std::unique_ptr<TYearArchive> &SharedArchive()
{
    static std::unique_ptr<TYearArchive> archive;
    static const bool closedWithApplication = [] {
        // the connection goes while Qt's SQL drivers still stand
        qAddPostRoutine([] { SharedArchive().reset(); });
        return true;
    }();
    Q_UNUSED(closedWithApplication);
    return archive;
}

const TArchive &FilledArchive()
{
    if (!SharedArchive())
        SharedArchive() = std::make_unique<TYearArchive>();
    return *SharedArchive()->Archive;
}

void BM_ArchiveYearIntoSQLite(benchmark::State &state)
{
    try {
        const TYear &year = Year();
        for (auto _ : state) {
            SharedArchive().reset();
            SharedArchive() = std::make_unique<TYearArchive>();
            state.SetIterationTime(SharedArchive()->Seconds);
        }
        const TArchive &archive = *SharedArchive()->Archive;
        if (archive.ReportCount(QStringLiteral("daily")) != Registers * Days
            || archive.ReportCount(QStringLiteral("plu")) != Registers * Days)
            state.SkipWithError("the archive does not hold the year's 1,460 daily and 1,460 PLU reports");
        state.counters["reports"] = double(year.Reports.size());
        state.counters["plus_a_day"] = year.PLUsPerDay;
        state.counters["gen_s"] = year.Seconds;
        state.counters["add_s"] = SharedArchive()->Seconds;
        state.counters["add_cpu_s"] = SharedArchive()->CpuSeconds;
        state.counters["goal_s"] = AddGoalSeconds;
        state.counters["per_report_ms"] = SharedArchive()->Seconds * 1000 / double(year.Reports.size());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_ArchiveYearIntoSQLite)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Runs ask() as the timed body; its time in ms is also the counter "ms"
// beside "goal_ms".
template <typename Ask>
void TimeQuestion(benchmark::State &state, double goalMs, Ask ask)
{
    try {
        const TArchive &archive = FilledArchive();
        QElapsedTimer clock;
        double total = 0;
        for (auto _ : state) {
            clock.start();
            if (!ask(archive))
                state.SkipWithError("the answer is not the year's");
            total += clock.nsecsElapsed() / 1e6;
        }
        state.counters["ms"] = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["goal_ms"] = goalMs;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void BM_NovemberVatByDay(benchmark::State &state)
{
    TimeQuestion(state, SumGoalMs, [](const TArchive &archive) {
        const QList<TDailySums> days = archive.SumDaily(QDate(2026, 11, 1), QDate(2026, 11, 30), TArchiveGrouping::Day);
        benchmark::DoNotOptimize(days.data());
        return days.size() == 30 && days.first().Reports == Registers && !days.first().Vat.isEmpty();
    });
}
BENCHMARK(BM_NovemberVatByDay)->Unit(benchmark::kMillisecond);

void BM_TopPLUsOfYear(benchmark::State &state)
{
    const bool byRevenue = state.range(0) != 0;
    state.SetLabel(byRevenue ? "by revenue" : "by quantity");
    TimeQuestion(state, TopGoalMs, [byRevenue](const TArchive &archive) {
        const QList<TPLUTotal> top = archive.TopPLUs(QDate(2026, 1, 1), QDate(2026, 12, 31), byRevenue, 20);
        benchmark::DoNotOptimize(top.data());
        return top.size() == 20 && !top.first().Name.isEmpty();
    });
}
BENCHMARK(BM_TopPLUsOfYear)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The charts' ranges: the year, and November (a range changed to a month).
const QDate ChartFrom[2] = {QDate(2026, 1, 1), QDate(2026, 11, 1)};
const QDate ChartTo[2] = {QDate(2026, 12, 31), QDate(2026, 11, 30)};
const int ChartDays[2] = {Days, 30};
const int ChartMonths[2] = {12, 1};

bool DailyNetSalesOf(const TArchive &archive, int range)
{
    const QList<TDayNetSales> days = DailyNetSales(archive, ChartFrom[range], ChartTo[range]);
    const QList<qint64> averages = SevenDayAverage(days);
    benchmark::DoNotOptimize(averages.data());
    return days.size() == Registers * ChartDays[range] && days.first().NetSales > 0;
}

bool VatByMonthOf(const TArchive &archive, int range)
{
    const QList<TVatMonth> months = VatByMonth(archive, ChartFrom[range], ChartTo[range]);
    benchmark::DoNotOptimize(months.data());
    // the four letters in use, every month
    return months.size() == 4 * ChartMonths[range] && months.first().Gross > 0;
}

bool DepartmentSharesOf(const TArchive &archive, int range)
{
    const QList<TDepartmentShare> shares = DepartmentShares(archive, ChartFrom[range], ChartTo[range]);
    benchmark::DoNotOptimize(shares.data());
    return shares.size() == 8 && shares.first().Name == QLatin1String(DepartmentNames[0]) && shares.first().Total > 0;
}

// A chart's figures of the range state.range(0) (0: the year, 1: a month).
void TimeChart(benchmark::State &state, bool (*ask)(const TArchive &, int))
{
    const int range = int(state.range(0));
    state.SetLabel(range == 0 ? "year" : "month");
    TimeQuestion(state, range == 0 ? ChartsOfYearGoalMs : ChartsOfRangeGoalMs,
                 [range, ask](const TArchive &archive) { return ask(archive, range); });
}

void BM_ChartDailyNetSales(benchmark::State &state) { TimeChart(state, DailyNetSalesOf); }
BENCHMARK(BM_ChartDailyNetSales)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_ChartVatByMonth(benchmark::State &state) { TimeChart(state, VatByMonthOf); }
BENCHMARK(BM_ChartVatByMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_ChartDepartmentShares(benchmark::State &state) { TimeChart(state, DepartmentSharesOf); }
BENCHMARK(BM_ChartDepartmentShares)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// All four charts of a range, as the sales page opens (the year) or redraws
// (a month).
bool AllChartsOf(const TArchive &archive, int range)
{
    const QList<TPLUTotal> top = archive.TopPLUs(ChartFrom[range], ChartTo[range], true, 20);
    benchmark::DoNotOptimize(top.data());
    return DailyNetSalesOf(archive, range) && VatByMonthOf(archive, range) && DepartmentSharesOf(archive, range)
           && top.size() == 20;
}

void BM_ChartsAllTogether(benchmark::State &state) { TimeChart(state, AllChartsOf); }
BENCHMARK(BM_ChartsAllTogether)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The Sales page on the year of four registers, state.range(0) the chart:
// made, its registers listed, the year's chart drawn and painted (the time a
// person waits from Report > Sales to the picture).
void BM_SalesPageOpensOnTheYear(benchmark::State &state)
{
    const auto chart = TSalesChart(state.range(0));
    state.SetLabel(SalesChartWord(chart).toStdString());
    TimeQuestion(state, ChartsOfYearGoalMs, [chart](const TArchive &archive) {
        TSalesPage page([&archive]() -> const TArchive & { return archive; }, [] { return QLatin1Char(','); });
        page.resize(1366, 600);
        page.SetQuery({chart, ChartFrom[0], ChartTo[0], QString(), true});
        page.Refresh();
        const QPixmap shown = page.ChartView->grab();
        return !shown.isNull() && !page.Figures().IsEmpty() && page.cbRegister->count() == Registers + 1;
    });
}
BENCHMARK(BM_SalesPageOpensOnTheYear)->DenseRange(0, SalesChartCount - 1)->Unit(benchmark::kMillisecond);

// The open page's From field changed: the chart of December, then of the
// second of December onwards, in turn (a range of a month), drawn and painted.
void BM_SalesPageRedrawsAMonth(benchmark::State &state)
{
    const auto chart = TSalesChart(state.range(0));
    state.SetLabel(SalesChartWord(chart).toStdString());
    try {
        const TArchive &archive = FilledArchive();
        TSalesPage page([&archive]() -> const TArchive & { return archive; }, [] { return QLatin1Char(','); });
        page.resize(1366, 600);
        page.SetQuery({chart, ChartFrom[0], ChartTo[0], QString(), true});
        page.Refresh();
        QElapsedTimer clock;
        double total = 0;
        int turn = 0;
        for (auto _ : state) {
            clock.start();
            page.edFrom->setDate(QDate(2026, 12, 1 + turn++ % 2));
            const QPixmap shown = page.ChartView->grab();
            total += clock.nsecsElapsed() / 1e6;
            if (shown.isNull() || page.Figures().IsEmpty() || page.Figures().Query.From.month() != 12)
                state.SkipWithError("the page does not show December");
        }
        state.counters["ms"] = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["goal_ms"] = ChartsOfRangeGoalMs;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_SalesPageRedrawsAMonth)->DenseRange(0, SalesChartCount - 1)->Unit(benchmark::kMillisecond);

void BM_PushYearToPostgreSQL(benchmark::State &state)
{
    try {
        const TArchive &source = FilledArchive();
        TPgServer server;
        server.Start();
        TPushResult result;
        for (auto _ : state) {
            const QString database = server.UniqueDatabase();
            TArchive target(ParseArchiveUrl(server.Url(database), QDir::tempPath()));
            QElapsedTimer clock;
            clock.start();
            result = source.PushTo(target);
            state.SetIterationTime(clock.nsecsElapsed() / 1e9);
            state.counters["push_s"] = clock.nsecsElapsed() / 1e9;
            if (result.Copied != Registers * Days * 3 || target.ReportCount() != Registers * Days * 3)
                state.SkipWithError("the push did not copy the whole year");
        }
        state.counters["copied"] = result.Copied;
        state.counters["goal_s"] = PushGoalSeconds;
        server.Stop();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PushYearToPostgreSQL)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
