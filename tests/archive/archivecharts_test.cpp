// The charts' figures asked of the archive on SQLite and on a real PostgreSQL
// server, against what the decoders read from the reports that count.

#include "archive/archivecharts.h"
#include "common/pgserver.h"
#include "common/testsupport.h"
#include "images/codecs.h"
#include "reports/reportrecords.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A single default text codec is built on the first call and then reused. Because of that, the
// archive's Add and the brute-force NameFromWire decode department names in exactly the same way.
const TTextCodec &Codec()
{
    static const TTextCodec codec;
    return codec;
}

// Converts a decoded amount to the archive's integer units. It multiplies by ArchiveMoneyScale and
// rounds to the nearest unit rather than truncating, so a product like 12.34 × scale that lands
// just below a whole number still gives the intended unit.
qint64 Money(double value) { return std::llround(value * double(ArchiveMoneyScale)); }

// Maps VAT group 0 to 'I', and groups 1, 2, 3… to 'A', 'B', 'C'….
QChar VatLetterOf(int group) { return group == 0 ? QLatin1Char('I') : QChar(ushort('A' + group - 1)); }

// The last fetch of a register's day: its daily and department report.
struct TCountedDay {
    QString Register;
    QDate Day;
    QByteArray Daily, Department;
};

// Five days of registers A and B from 28 November to 2 December 2026; A's
// 1 December fetched twice, the later fetch archived first. B trades no
// Sunday (29 November).
QList<TCountedDay> TradeAcrossMonthEnd(TArchive &archive)
{
    QList<TCountedDay> counted;
    TSimRegister a, b;
    a.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    b.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    // B starts from a different report number than A, so the two registers' report sequences are
    // not the same.
    b.Status.ReportNo = 30;
    // Archives a register's daily and department report under its name at the given time. The file
    // names carry the content hash, so different reports never share a name. The counted day takes
    // its date from the register's own ReportDate.
    const auto add = [&](const QString &name, const TSimRegister &reg, const QDateTime &at) {
        const QByteArray daily = SimReportBytes(reg, TSimReport::Daily), dept = SimReportBytes(reg, TSimReport::Department);
        EXPECT_TRUE(archive.Add({name, rpDaily, QStringLiteral("d-%1.hex").arg(ReportHash(daily)), daily, at}, Codec()));
        EXPECT_TRUE(archive.Add({name, rpDepartment, QStringLiteral("t-%1.hex").arg(ReportHash(dept)), dept, at}, Codec()));
        return TCountedDay{name, reg.Status.ReportDate, daily, dept};
    };
    // d runs from 0 to 4, covering 28 November to 2 December. A sells 8+d receipts a day and B
    // sells 4+d, so each day's totals differ.
    for (int d = 0; d < 5; ++d) {
        const QDate day = QDate(2026, 11, 28).addDays(d);
        const QDateTime evening(day, QTime(21, 0));
        a.Status.ReportDate = b.Status.ReportDate = day;
        sim::Sell(a, 8 + d, quint32(d));
        // On 1 December a copy of A is kept before 6 more receipts are sold. The grown report is
        // archived first, stamped 22:00, and the earlier one afterwards, stamped 20:00. The charts
        // must therefore choose a day's fetch by its time, not by the order of insertion. Only the
        // later fetch goes into counted.
        if (day == QDate(2026, 12, 1)) {
            TSimRegister early = a;
            sim::Sell(a, 6, 99);
            counted << add(QStringLiteral("A"), a, evening.addSecs(3600));
            add(QStringLiteral("A"), early, evening.addSecs(-3600));
        } else {
            counted << add(QStringLiteral("A"), a, evening);
        }
        // On Sunday B sells nothing and nothing is archived for it, yet CloseDay still runs for
        // both registers below.
        if (day.dayOfWeek() != Qt::Sunday) {
            sim::Sell(b, 4 + d, quint32(50 + d));
            counted << add(QStringLiteral("B"), b, evening);
        }
        // The day is closed only after its reports are archived, so each archived report holds
        // that day's sales.
        sim::CloseDay(a);
        sim::CloseDay(b);
    }
    return counted;
}

// Flattens each answer into strings so that a failing EXPECT_EQ shows the differing rows. The
// order is kept, so the archive's row order is checked as well.
QStringList Texts(const QList<TDayNetSales> &days)
{
    QStringList texts;
    for (const TDayNetSales &d : days)
        texts << QStringLiteral("%1 %2 %3").arg(d.Register, d.Day.toString(Qt::ISODate)).arg(d.NetSales);
    return texts;
}

QStringList Texts(const QList<TVatMonth> &months)
{
    QStringList texts;
    for (const TVatMonth &m : months)
        texts << QStringLiteral("%1 %2 %3/%4/%5").arg(m.Month).arg(m.Letter).arg(m.Net).arg(m.Tax).arg(m.Gross);
    return texts;
}

QStringList Texts(const QList<TDepartmentShare> &shares)
{
    QStringList texts;
    for (const TDepartmentShare &s : shares)
        texts << QStringLiteral("%1 %2 %3 %4").arg(s.No).arg(s.Name).arg(s.Quantity).arg(s.Total);
    return texts;
}

// The three answers added up in C++ from the decoded reports of days that
// fall in from..to (and are the register's, unless it is empty).
struct TExpected {
    QStringList Daily, Vat, Departments;
};

// Decodes only the counted reports inside from..to. Because std::map keeps its keys sorted, the
// expected lists come out ordered by (register, day), (month, letter) and department number, and
// the archive's answers must match that order.
TExpected BruteForce(const QList<TCountedDay> &counted, const QDate &from, const QDate &to, const QString &registerName)
{
    std::map<std::pair<QString, QDate>, qint64> daily;
    std::map<std::pair<QString, QChar>, std::array<qint64, 3>> vat;
    std::map<int, std::pair<qint64, qint64>> departments;
    std::map<int, QString> names;
    QDate namedOn;
    for (const TCountedDay &c : counted) {
        if (c.Day < from || c.Day > to || (!registerName.isEmpty() && c.Register != registerName))
            continue;
        const TXZRptRec r = DecodeXZReport(TReportBuffer{c.Daily, QString()}, 0);
        // Each register/day appears at most once in counted, so this += only ever stores one day's
        // net sales.
        daily[{c.Register, c.Day}] += Money(r.NetSales);
        for (int g = 0; g < VatGroupCount; ++g) {
            // VAT sums are keyed by the "yyyy-MM" month and the letter, so the registers' figures
            // for the same month add together.
            auto &v = vat[{c.Day.toString(QStringLiteral("yyyy-MM")), VatLetterOf(g)}];
            v[0] += Money(r.GroupNet[size_t(g)]);
            v[1] += Money(r.GroupTax[size_t(g)]);
            v[2] += Money(r.GroupTotal[size_t(g)]);
        }
        const TReportBuffer buf{c.Department, QString()};
        // Department totals are divided by the price scale from the same report's ECR status
        // before becoming money. Quantities are scaled by ArchiveQuantityScale instead.
        const double scale = double(DecodeEcrStatus(buf, 0).PriceScale());
        for (const TDeptRec &d : DecodeDeptReport(buf)) {
            auto &sum = departments[d.No];
            sum.first += std::llround(d.Quantity * double(ArchiveQuantityScale));
            sum.second += Money(d.Total / scale);
            // A department's name is taken from the latest day processed so far, and a later entry
            // wins on equal days. namedOn starts as a null QDate, which lets the first report in.
            if (c.Day >= namedOn)
                names[d.No] = NameFromWire(d.Name.data(), Codec());
        }
        namedOn = std::max(namedOn, c.Day);
    }
    TExpected e;
    for (const auto &[key, sales] : daily)
        e.Daily << QStringLiteral("%1 %2 %3").arg(key.first, key.second.toString(Qt::ISODate)).arg(sales);
    for (const auto &[key, v] : vat)
        if (v[0] != 0 || v[1] != 0 || v[2] != 0)
            e.Vat << QStringLiteral("%1 %2 %3/%4/%5").arg(key.first).arg(key.second).arg(v[0]).arg(v[1]).arg(v[2]);
    for (const auto &[no, sum] : departments)
        e.Departments << QStringLiteral("%1 %2 %3 %4").arg(no).arg(names[no]).arg(sum.first).arg(sum.second);
    return e;
}

struct TEngine {
    const char *Name;
    bool Postgres;
};

class ArchiveCharts : public ::testing::TestWithParam<TEngine> {
protected:
    // For PostgreSQL, each call creates a fresh unique database, so the test runs do not share
    // data. For SQLite, the URL is parsed with the temporary program folder as its base.
    TArchiveLocation Where()
    {
        if (GetParam().Postgres)
            return ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()), Dir.Path());
        return ParseArchiveUrl(QStringLiteral("sqlite:Data/archive.sqlite"), Dir.Path());
    }
    TTempProgramDir Dir;
};

TEST_P(ArchiveCharts, EachChartIsTheCountedReportsAddedUp)
{
    TArchive archive(Where());
    const QList<TCountedDay> counted = TradeAcrossMonthEnd(archive);
    // The ranges include a day fetched twice, a day without trade, a range with no data, a
    // backwards range and an unknown register. The empty and unknown cases expect empty answers
    // from the brute force as well.
    const struct {
        QDate From, To;
        const char *Register;
    } ranges[] = {
        {QDate(2026, 11, 28), QDate(2026, 12, 2), ""},
        {QDate(2026, 11, 28), QDate(2026, 12, 2), "B"},
        {QDate(2026, 11, 30), QDate(2026, 12, 1), "A"},   // the day fetched twice
        {QDate(2026, 12, 1), QDate(2026, 12, 31), ""},
        {QDate(2026, 11, 29), QDate(2026, 11, 29), "B"},  // a day B did not trade
        {QDate(2027, 1, 1), QDate(2027, 12, 31), ""},
        {QDate(2026, 12, 2), QDate(2026, 11, 28), ""},    // backwards
        {QDate(2026, 11, 28), QDate(2026, 12, 2), "C"},   // no such register
    };
    for (const auto &r : ranges) {
        const QString name = QString::fromLatin1(r.Register);
        SCOPED_TRACE(QStringLiteral("%1..%2 %3").arg(r.From.toString(Qt::ISODate), r.To.toString(Qt::ISODate), name)
                         .toStdString());
        const TExpected e = BruteForce(counted, r.From, r.To, name);
        EXPECT_EQ(Texts(DailyNetSales(archive, r.From, r.To, name)), e.Daily);
        EXPECT_EQ(Texts(VatByMonth(archive, r.From, r.To, name)), e.Vat);
        const QList<TDepartmentShare> shares = DepartmentShares(archive, r.From, r.To, name);
        EXPECT_EQ(Texts(shares), e.Departments);
        // Each share must equal its total divided by the sum of all totals. When there are no
        // shares, the check loop never runs, so the zero sum is never divided by.
        qint64 all = 0;
        for (const TDepartmentShare &s : shares)
            all += s.Total;
        for (const TDepartmentShare &s : shares)
            EXPECT_DOUBLE_EQ(s.Share, double(s.Total) / double(all));
    }
    // the whole range has something in every answer and both months
    const TExpected whole = BruteForce(counted, QDate(2026, 11, 28), QDate(2026, 12, 2), QString());
    // The 9 days are 5 of A plus 4 of B, because B skips the Sunday.
    EXPECT_EQ(whole.Daily.size(), 9);
    // Map order puts November's rows first and December's last.
    EXPECT_TRUE(whole.Vat.first().startsWith(QLatin1String("2026-11")));
    EXPECT_TRUE(whole.Vat.last().startsWith(QLatin1String("2026-12")));
    EXPECT_FALSE(whole.Departments.isEmpty());
    // A null from-date yields no rows, with the register left at its default.
    EXPECT_TRUE(DailyNetSales(archive, QDate(), QDate(2026, 12, 2)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveCharts,
                         ::testing::Values(TEngine{"SQLite", false}, TEngine{"PostgreSQL", true}),
                         [](const auto &param) { return std::string(param.param.Name); });

TEST(SevenDayAverage, IsTheMeanOfTheRegistersDaysWithAReportInTheWeekUpToTheDay)
{
    const QDate d(2026, 3, 1);
    const QList<TDayNetSales> days{
        {QStringLiteral("A"), d, 100},           {QStringLiteral("A"), d.addDays(1), 200},
        {QStringLiteral("A"), d.addDays(3), 301}, // no report on day 2
        {QStringLiteral("A"), d.addDays(7), 50},  // day 0 has left the week
        {QStringLiteral("B"), d.addDays(1), -10}, // another register's days are its own
        {QStringLiteral("B"), d.addDays(2), 15},
    };
    // For A, day 0 gives 100 and day 1 gives (100+200)/2 = 150. Day 3 gives 601/3 = 200.33, which
    // becomes 200. Day 7's week holds days 1, 3 and 7: 551/3 = 183.67 becomes 184, so results are
    // rounded, not truncated. B alone gives -10, then 5/2 = 2.5 becomes 3.
    EXPECT_EQ(SevenDayAverage(days), (QList<qint64>{100, 150, 200, 184, -10, 3}));
    EXPECT_TRUE(SevenDayAverage({}).isEmpty());
}

}  // namespace
