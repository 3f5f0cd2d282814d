// The report archive on SQLite and on a real PostgreSQL server: reports made
// by the simulated register go in decoded, once, and come back as sums.

#include "archive/archive.h"
#include "archive/archiveschema.h"
#include "archive/archivesql.h"
#include "common/pgserver.h"
#include "common/testsupport.h"
#include "images/codecs.h"
#include "reports/reportrecords.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

namespace {

TSimRegister SampleRegister()
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    return reg;
}

const TTextCodec &Codec()
{
    static const TTextCodec codec;  // windows-1250: Polish letters are single bytes
    return codec;
}

// The file name joins the kind text with the first eight characters of the report hash, so the
// same bytes under the same kind give the same name. The fetch time is left null unless a caller
// passes one.
TArchiveReport Report(const QString &registerName, TReportPage page, const QByteArray &bytes,
                      const QDateTime &fetchedAt = {})
{
    return {registerName, page, QStringLiteral("%1-%2.hex").arg(ArchiveKind(page), ReportHash(bytes).left(8)), bytes,
            fetchedAt};
}

// Scales to whole units of ArchiveMoneyScale and rounds to the nearest unit, with halves away from
// zero. Rounding rather than truncating matters because 12.3 * 10000 comes out just under 123000
// as a double, and llround still gives 123000.
qint64 Money(double value) { return std::llround(value * double(ArchiveMoneyScale)); }
// Rounds the same way as Money, but with the quantity scale, so decoded quantities compare with
// the archived quantity columns.
qint64 Quantity(double value) { return std::llround(value * double(ArchiveQuantityScale)); }

// Maps group 0 to 'I' and group g from 1 up to 'A' + g - 1. For example, group 1 gives 'A' and
// group 2 gives 'B'.
QChar VatLetterOf(int group) { return group == 0 ? QLatin1Char('I') : QChar(ushort('A' + group - 1)); }

// A value read back as text, dates and times as SQLite keeps them.
QString Text(const QVariant &value)
{
    // A QDateTime value is given the same text form, so a row from either engine compares equal to
    // the expected text.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// Every row of a query, its values joined by "|"; amounts (the columns named
// in money / quantities) as units, so that "12.3", "12.30" and 12.3 agree.
QStringList Rows(const TArchive &archive, const QString &sql, const QVariantList &values = {},
                 const QList<int> &money = {}, const QList<int> &quantities = {})
{
    // The values are bound to the statement's placeholders in order. Columns are numbered from 0,
    // as the money and quantities lists use them.
    QSqlQuery q = RunSql(archive.Database(), archive.Location(), sql, values);
    QStringList rows;
    while (q.next()) {
        QStringList row;
        // Each column of the record is converted on its own. A money column at scale 10000 turns
        // both "12.3" and "12.30" into "123000".
        for (int c = 0; c < q.record().count(); ++c)
            row << (money.contains(c)        ? QString::number(ToUnits(q.value(c), ArchiveMoneyScale))
                    : quantities.contains(c) ? QString::number(ToUnits(q.value(c), ArchiveQuantityScale))
                                             : Text(q.value(c)));
        // Gives one string per result row; a query without rows gives an empty list.
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// Builds the same "a|b|c" form that Rows makes from QVariant::toString, so figures worked out in
// the test compare as strings with rows read from the archive.
QString Row(std::initializer_list<QVariant> values)
{
    QStringList row;
    for (const QVariant &v : values)
        row << v.toString();
    return row.join(QLatin1Char('|'));
}

// A sum as one line, to compare two archives' answers.
QString SumText(const TDailySums &s)
{
    // Each VAT group is written as "letter:rate/gross/net/tax" in the order of s.Vat, so two sums
    // agree only if their groups are listed in the same order.
    QStringList vat;
    for (const TVatSum &g : s.Vat)
        vat << QStringLiteral("%1:%2/%3/%4/%5").arg(g.Letter).arg(g.Rate).arg(g.Gross).arg(g.Net).arg(g.Tax);
    QStringList cashiers;
    // Covers every cashier up to CashierCount, including those with no receipts, so a missing or
    // extra cashier changes the text.
    for (int c = 0; c < CashierCount; ++c)
        cashiers << QStringLiteral("%1/%2").arg(s.CashierReceipts[size_t(c)]).arg(s.CashierAmounts[size_t(c)]);
    // The fields are joined with spaces in a fixed order, so any differing figure makes the two
    // lines unequal.
    return QStringList{s.Period, QString::number(s.Reports), s.Registers.join(QLatin1Char(',')),
                       QString::number(s.NetSales), QString::number(s.GrossTotal), QString::number(s.NetTotal),
                       QString::number(s.TaxTotal), QString::number(s.CashInDrawer), QString::number(s.Receipts),
                       QString::number(s.FiscalReceipts), vat.join(QLatin1Char(',')), cashiers.join(QLatin1Char(','))}
        .join(QLatin1Char(' '));
}

// Keeps the order of the input, so comparing two lists also checks that the periods come in the
// same order.
QStringList SumTexts(const QList<TDailySums> &sums)
{
    QStringList texts;
    for (const TDailySums &s : sums)
        texts << SumText(s);
    return texts;
}

// Each PLU becomes "no|name|quantity|total", in list order, so a comparison checks the ranking as
// well as the figures.
QStringList TopTexts(const QList<TPLUTotal> &top)
{
    QStringList texts;
    for (const TPLUTotal &t : top)
        texts << Row({t.No, t.Name, t.Quantity, t.Total});
    return texts;
}

// What the decoders say of daily reports, added up as SumDaily adds them.
TDailySums Expected(const QString &period, const QList<std::pair<QString, QByteArray>> &reports)
{
    // Each report adds one to Reports. Register names are kept in the order they first appear, and
    // the VAT groups are gathered in a map keyed by letter.
    TDailySums s;
    s.Period = period;
    QMap<QChar, TVatSum> vat;
    for (const auto &[name, bytes] : reports) {
        // Decodes from offset 0 of the report bytes, with an empty string as the buffer's second
        // field.
        const TXZRptRec r = DecodeXZReport(TReportBuffer{bytes, QString()}, 0);
        ++s.Reports;
        // A register that sends several reports is listed once.
        if (!s.Registers.contains(name))
            s.Registers << name;
        s.NetSales += Money(r.NetSales);
        // Adds up every group's total as a double and rounds only once per report, at the end.
        double gross = 0;
        for (int g = 0; g < VatGroupCount; ++g) {
            gross += r.GroupTotal[size_t(g)];
            // A group with a zero total gets no VAT entry, so only groups that sold appear in the
            // expected list.
            if (r.GroupTotal[size_t(g)] == 0)
                continue;
            TVatSum &v = vat[VatLetterOf(g)];
            v.Letter = VatLetterOf(g);
            // The rate is overwritten by each report, so the last report's rate for a letter is
            // the one kept.
            v.Rate = r.Status.VatRate[size_t(g)];
            v.Gross += Money(r.GroupTotal[size_t(g)]);
            v.Net += Money(r.GroupNet[size_t(g)]);
            v.Tax += Money(r.GroupTax[size_t(g)]);
        }
        // Rounding the summed gross once can differ by a unit from rounding each group's gross,
        // which is why this follows the per-report sum.
        s.GrossTotal += Money(gross);
        s.NetTotal += Money(r.NetTotal);
        s.TaxTotal += Money(r.TaxTotal);
        s.CashInDrawer += Money(r.CashInDrawer);
        // DayCount is added as receipts, next to FiscalReceipts.
        s.Receipts += r.DayCount;
        s.FiscalReceipts += r.FiscalReceipts;
        for (int c = 0; c < CashierCount; ++c) {
            s.CashierReceipts[size_t(c)] += r.Clerks[size_t(c)].Count;
            s.CashierAmounts[size_t(c)] += Money(r.Clerks[size_t(c)].Amount);
        }
    }
    // QMap::values returns its entries in key order, so the VAT sums come out sorted by letter,
    // for example A, B, then I.
    s.Vat = vat.values();
    return s;
}

// The status block carries the date as "dd-MM-yyyy" text. Text that does not parse gives an
// invalid QDate.
QDate DateOf(const QByteArray &report)
{
    return QDate::fromString(DecodeEcrStatus(TReportBuffer{report, QString()}, 0).ReportDate,
                             QStringLiteral("dd-MM-yyyy"));
}

// A PLU renamed on the register (the 12 name bytes of its record).
void RenamePLU(TSimRegister &reg, int no, const QString &name)
{
    // Reads the register's current record for that PLU number, so every field after the name is
    // kept as it was.
    QByteArray record = reg.PLU(no);
    const TNameBytes wire = NameToWire(name, Codec());
    // Exactly NameSize bytes replace NameSize bytes, so the record keeps its length and the fields
    // after the name stay where they are.
    record.replace(0, NameSize, QByteArray(reinterpret_cast<const char *>(wire.data()), NameSize));
    // Reports made from the register after this call carry the new name.
    reg.SetPLU(no, record);
}

// ---------------------------------------------------------------------------
// Reading an archive URL

struct TUrlCase {
    // Passed to ParseArchiveUrl after conversion from UTF-8.
    const char *Url;
    const char *Expect;  // "host|port|user|db|options" or "file:PATH" (PATH relative to the program folder
                         // unless absolute), or "refused:WORDS" (words the message holds, "|" between)
};

// Accepted URLs are checked for engine and fields. A refused URL must throw EArchiveError whose
// message holds every listed word and never the password text.
TEST(ArchiveUrl, ReadsServersAndFilesAndRefusesWhatItCannotUse)
{
    // The folder ends in '/', so a relative file is appended directly: "sqlite:Data/other.sqlite"
    // becomes "/opt/qv27k/Data/other.sqlite".
    const QString dir = QStringLiteral("/opt/qv27k/");
    // The cases show the following rules. Port 5432 is used when none is given, and a blank or
    // all-space URL gives Data/archive.sqlite. A "host=" option becomes the host and leaves the
    // options, and the remaining options are joined by ';'. A password is refused even when the
    // port is also bad, so that check comes first.
    const TUrlCase cases[] = {
        {"postgresql://shop@db.example:6432/shops", "db.example|6432|shop|shops|"},
        {"postgres://shop@10.0.0.5/chain", "10.0.0.5|5432|shop|chain|"},
        {"postgresql://db.example/chain", "db.example|5432||chain|"},
        {"POSTGRESQL://shop@db/chain?sslmode=require", "db|5432|shop|chain|sslmode=require"},
        {"postgresql://shop@db/chain?sslmode=require&application_name=till@1",
         "db|5432|shop|chain|sslmode=require;application_name=till@1"},
        {"postgresql://db:5433/chain?application_name=till@1", "db|5433||chain|application_name=till@1"},
        {"postgresql://shop@/chain?host=/var/run/postgresql", "/var/run/postgresql|5432|shop|chain|"},
        {"sqlite:Data/other.sqlite", "file:Data/other.sqlite"},
        {"sqlite:/srv/archive/all.sqlite", "file:/srv/archive/all.sqlite"},
        {"", "file:Data/archive.sqlite"},
        {"  ", "file:Data/archive.sqlite"},
        {"postgresql://shop:Sekret99@db/chain", "refused:~/.pgpass|PGPASSWORD"},
        {"postgresql://shop:@db/chain", "refused:~/.pgpass|PGPASSWORD"},
        {"postgresql://shop@db/chain?password=Sekret99", "refused:~/.pgpass|PGPASSWORD"},
        {"postgresql://shop:Sekret99@db:99999/chain", "refused:~/.pgpass|PGPASSWORD"},
        {"postgresql://shop@db:5432/", "refused:name the database"},
        {"postgresql://shop@db", "refused:name the database"},
        {"mysql://shop@db/chain", "refused:postgresql://|sqlite:"},
        {"Data/archive.sqlite", "refused:postgresql://|sqlite:"},
        {"sqlite:", "refused:name the SQLite file"},
        {"postgresql://shop@db:99999/chain", "refused:port"},
        {"postgresql://shop@db:0/chain", "refused:port"},
        {"postgresql://shop@db:x1/chain", "refused:port"},
    };
    // Goes case by case; the trace prints the URL if a check in this case fails.
    for (const TUrlCase &c : cases) {
        SCOPED_TRACE(c.Url);
        const QString expect = QString::fromUtf8(c.Expect);
        // A refused case must throw; if the parse returns, the case is reported as a failure.
        if (expect.startsWith(QLatin1String("refused:"))) {
            try {
                ParseArchiveUrl(QString::fromUtf8(c.Url), dir);
                ADD_FAILURE() << "not refused";
            } catch (const EArchiveError &e) {
                const QString message = QString::fromUtf8(e.what());
                // mid(8) drops the "refused:" prefix, which is 8 characters, and the rest splits
                // at '|' into the words the message must contain.
                for (const QString &word : expect.mid(8).split(QLatin1Char('|')))
                    EXPECT_TRUE(message.contains(word)) << message.toStdString() << " lacks " << word.toStdString();
                // The message must not echo a password given in the URL.
                EXPECT_FALSE(message.contains(QLatin1String("Sekret99"))) << message.toStdString();
            }
            continue;
        }
        // An accepted case must not throw; an exception here ends the whole test.
        const TArchiveLocation where = ParseArchiveUrl(QString::fromUtf8(c.Url), dir);
        if (expect.startsWith(QLatin1String("file:"))) {
            EXPECT_EQ(where.Engine, TArchiveEngine::SQLite);
            const QString path = expect.mid(5);
            // An absolute path is kept as given, and a relative one is taken under the program
            // folder.
            EXPECT_EQ(where.File, path.startsWith(QLatin1Char('/')) ? path : dir + path);
        } else {
            EXPECT_EQ(where.Engine, TArchiveEngine::PostgreSQL);
            // An empty user leaves an empty field, as in "db.example|5432||chain|". The port
            // prints as its digits through QVariant::toString.
            EXPECT_EQ(Row({where.Host, where.Port, where.User, where.Database, where.Options}), expect);
            // The display text must leave out connection options such as sslmode.
            EXPECT_FALSE(where.Display().contains(QLatin1String("sslmode")));
        }
    }
}

// ---------------------------------------------------------------------------
// Exact money

TEST(ArchiveMoney, DecimalTextIsExactAndRoundsHalfAwayFromZero)
{
    // The cases pin rounding half away from zero. 0.125 at 2 places gives "0.13" and -0.125 gives
    // "-0.13", while -0.004 gives "0.00" with no minus sign. 0.1 + 0.2 still gives "0.30".
    const struct {
        double Value;
        int Places;
        const char *Text;
    } cases[] = {
        {12.3, 2, "12.30"},     {-12.3, 2, "-12.30"},   {0.125, 2, "0.13"},      {-0.125, 2, "-0.13"},
        {0.004, 2, "0.00"},     {-0.004, 2, "0.00"},    {-0.05, 2, "-0.05"},     {1e-05, 4, "0.0000"},
        {5e-05, 4, "0.0001"},   {1e-05, 5, "0.00001"},  {0.1 + 0.2, 2, "0.30"},  {1234567.891, 3, "1234567.891"},
        {7, 0, "7"},            {99999999.99, 2, "99999999.99"},                 {1005.01, 2, "1005.01"},
    };
    // Each failure prints the value and the number of places.
    for (const auto &c : cases)
        EXPECT_EQ(DecimalText(c.Value, c.Places), QString::fromLatin1(c.Text)) << c.Value << " at " << c.Places;
}

TEST(ArchiveMoney, ToUnitsReadsEveryFormTheEnginesGiveBack)
{
    // The text forms include an exponent, a leading '+', surrounding spaces and a missing digit
    // before or after the point. A half unit rounds away from zero: "0.00005" at scale 10000 is
    // half a unit and gives 1, and "-2.5e-03" at scale 1000 gives -3. A null QVariant gives 0.
    const struct {
        QVariant Value;
        qint64 Scale;
        qint64 Units;
    } cases[] = {
        {QStringLiteral("12.3"), 10000, 123000},     {QStringLiteral("12.30"), 100, 1230},
        {QStringLiteral("-12.30"), 100, -1230},      {QStringLiteral("0.00005"), 10000, 1},
        {QStringLiteral("-0.00005"), 10000, -1},     {QStringLiteral("0.00004"), 10000, 0},
        {QStringLiteral("0.99995"), 10000, 10000},   {QStringLiteral("1.0e-05"), 100000, 1},
        {QStringLiteral("1e-05"), 10000, 0},         {QStringLiteral("-2.5e-03"), 1000, -3},
        {QStringLiteral("12."), 100, 1200},          {QStringLiteral(".5"), 100, 50},
        {QStringLiteral("+3.5"), 10, 35},            {QStringLiteral(" 7 "), 1000, 7000},
        {QVariant(qint64(42)), 1000, 42000},         {QVariant(12.345), 100, 1235},
        {QVariant(-0.3), 10000, -3000},              {QVariant(), 10000, 0},
        {QStringLiteral("123456789.1234"), 10000, Q_INT64_C(1234567891234)},
    };
    // Each failure prints the value's text and the scale.
    for (const auto &c : cases)
        EXPECT_EQ(ToUnits(c.Value, c.Scale), c.Units) << c.Value.toString().toStdString() << " / " << c.Scale;
}

// ---------------------------------------------------------------------------
// On both engines

struct TEngine {
    // Used as the suffix of each test name by INSTANTIATE_TEST_SUITE_P below.
    const char *Name;
    // Selects a shared PostgreSQL server database instead of a SQLite file.
    bool Postgres;
};

// Each TEST_P below runs once per TEngine value, with its own fixture and temporary program
// folder.
class ArchiveEngines : public ::testing::TestWithParam<TEngine> {
protected:
    // A new, empty archive's place each call.
    TArchiveLocation Where()
    {
        // On PostgreSQL, each call asks the shared server for a new database, so no test sees
        // another's data.
        if (GetParam().Postgres)
            return ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()), Dir.Path());
        // On SQLite, the prefix increment numbers the files from 1: "Data/archive-1.sqlite", then
        // "Data/archive-2.sqlite".
        return ParseArchiveUrl(QStringLiteral("sqlite:Data/archive-%1.sqlite").arg(++FFiles), Dir.Path());
    }
    // The temporary program folder lives as long as the fixture; relative SQLite paths are
    // resolved against it.
    TTempProgramDir Dir;

private:
    // Counts SQLite archives made so far, so each Where call gives a new file name.
    int FFiles = 0;
};

// Adds a daily report twice and a PLU report once, then checks the count, the register sums and
// the top PLUs.
TEST_P(ArchiveEngines, DailyReportGoesInOnceWithItsFigures)
{
    TSimRegister reg = SampleRegister();
    sim::Sell(reg, 20, 7);
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    const QByteArray plu = SimReportBytes(reg, TSimReport::PLU);
    // A new archive must report the latest schema version right away.
    TArchive archive(Where());
    EXPECT_EQ(archive.SchemaVersion(), TArchive::LatestSchemaVersion());
    // The quote and the SQL text in the name must be stored as plain data; the sums below expect
    // it back unchanged as the period.
    const QString name = QStringLiteral("Shop 'A'; DROP TABLE reports; --");
    EXPECT_TRUE(archive.Add({name, rpDaily, QStringLiteral("d.hex"), daily, {}}, TTextCodec()));
    // The same bytes for the same register are refused the second time, so the count below stays
    // at 2.
    EXPECT_FALSE(archive.Add({name, rpDaily, QStringLiteral("d.hex"), daily, {}}, TTextCodec()));
    EXPECT_TRUE(archive.Add({name, rpPLU, QStringLiteral("p.hex"), plu, {}}, TTextCodec()));
    EXPECT_EQ(archive.ReportCount(), 2);
    EXPECT_TRUE(archive.Contains(name, ReportHash(daily)));

    const TXZRptRec rec = DecodeXZReport(TReportBuffer{daily, QString()}, 0);
    const QDate date = QDate::fromString(rec.Status.ReportDate, QStringLiteral("dd-MM-yyyy"));
    // Grouping by register puts the register name in Period.
    const QList<TDailySums> sums = archive.SumDaily(date, date, TArchiveGrouping::Register);
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].Period, name);
    // NetSales is compared in money units, rounded the same way as Money.
    EXPECT_EQ(sums[0].NetSales, std::llround(rec.NetSales * ArchiveMoneyScale));
    EXPECT_EQ(sums[0].FiscalReceipts, rec.FiscalReceipts);
    // The third argument picks ordering by revenue, and the limit is five PLUs.
    const QList<TPLUTotal> top = archive.TopPLUs(date, date, true, 5);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_FALSE(top[0].Name.isEmpty());
    EXPECT_GT(top[0].Total, 0);
}

// Every report kind is archived and read back with raw SQL, then compared row by row with what the
// decoders give for the same bytes.
TEST_P(ArchiveEngines, EveryKindReadsBackAsItsDecoderSaysIt)
{
    TSimRegister reg = SampleRegister();
    sim::Sell(reg, 60, 3);
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    TArchive archive(Where());
    const TReportBuffer dailyBuf{daily, QString()};
    const TXZRptRec r = DecodeXZReport(dailyBuf, 0);
    // The PLU and department reports below carry totals as integers; dividing by this scale turns
    // them into money.
    const qint64 scale = r.Status.PriceScale();

    // the daily block, under each of the three kinds that read it
    for (TReportPage page : {rpDaily, rpCashier, rpCash}) {
        const QString till = QStringLiteral("till ") + ArchiveKind(page);
        SCOPED_TRACE(till.toStdString());
        ASSERT_TRUE(archive.Add(Report(till, page, daily), Codec()));
        // This join-and-filter text is appended to each line-table query, so only rows of this
        // register and kind are read.
        const QString ofTill = QStringLiteral(" JOIN reports r ON r.id = x.report_id JOIN registers g ON g.id = "
                                              "r.register_id WHERE g.name = ? AND r.kind = ?");
        const QVariantList key{till, ArchiveKind(page)};
        // The report row must carry the decoded number, the ISO date, the time and the hash.
        EXPECT_EQ(Rows(archive,
                       QStringLiteral("SELECT r.report_no, r.report_date, r.report_time, r.sha256 FROM reports r"
                                      " JOIN registers g ON g.id = r.register_id WHERE g.name = ?"),
                       {till}),
                  QStringList(Row({r.Status.ReportNo, DateOf(daily).toString(Qt::ISODate), r.Status.ReportTime,
                                   ReportHash(daily)})));
        // Gross is the sum of all group totals, as Expected works it out.
        double gross = 0;
        for (double g : r.GroupTotal)
            gross += g;
        // Columns 0 to 4 and 7 are money and are compared as units; receipts and fiscal receipts
        // stay counts.
        EXPECT_EQ(Rows(archive,
                       QStringLiteral("SELECT x.net_sales, x.gross_total, x.net_total, x.tax_total, x.cash_in_drawer,"
                                      " x.receipts, x.fiscal_receipts, x.day_amount1 FROM daily_totals x")
                           + ofTill,
                       key, {0, 1, 2, 3, 4, 7}),
                  QStringList(Row({Money(r.NetSales), Money(gross), Money(r.NetTotal), Money(r.TaxTotal),
                                   Money(r.CashInDrawer), r.DayCount, r.FiscalReceipts, Money(r.DayAmount1)})));
        // The rate is multiplied by 100 and rounded, so the rate stored by either engine compares
        // as a whole number.
        QStringList vat;
        for (int g = 0; g < VatGroupCount; ++g)
            if (r.GroupTotal[size_t(g)] != 0)
                vat << Row({QString(VatLetterOf(g)), std::llround(r.Status.VatRate[size_t(g)] * 100),
                            Money(r.GroupNet[size_t(g)]), Money(r.GroupTax[size_t(g)]), Money(r.GroupTotal[size_t(g)])});
        // The sample sales must touch at least two VAT groups, or the comparison would prove
        // little.
        ASSERT_GE(vat.size(), 2);
        // Only groups with a non-zero gross are read, sorted by letter as the expected list is.
        QStringList stored = Rows(archive,
                                  QStringLiteral("SELECT x.letter, x.rate * 100, x.net, x.tax, x.gross FROM vat_groups x")
                                      + ofTill + QStringLiteral(" AND x.gross <> 0 ORDER BY x.letter"),
                                  key, {2, 3, 4});
        // An engine can give back the product with decimals: a text such as "2300.00" becomes
        // "2300", while the letter and the money columns are kept.
        for (QString &row : stored)  // the rate * 100 as a whole number
            row = row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                  + QString::number(std::llround(row.section(QLatin1Char('|'), 1, 1).toDouble()))
                  + QLatin1Char('|') + row.section(QLatin1Char('|'), 2);
        // Each expected row starts with its unique letter, so the string sort orders them like the
        // SQL ORDER BY.
        vat.sort();
        EXPECT_EQ(stored, vat);
        // Every cashier up to CashierCount is expected as a row, lettered from 'A', including
        // those without receipts.
        QStringList cashiers;
        for (int c = 0; c < CashierCount; ++c)
            cashiers << Row({QString(QChar(ushort('A' + c))), r.Clerks[size_t(c)].Count, Money(r.Clerks[size_t(c)].Amount)});
        EXPECT_EQ(Rows(archive, QStringLiteral("SELECT x.cashier, x.receipts, x.amount FROM cashiers x") + ofTill
                                    + QStringLiteral(" ORDER BY x.cashier"),
                       key, {2}),
                  cashiers);
    }

    // PLUs: only those with sales, in both record layouts
    for (const bool stock : {false, true}) {
        SCOPED_TRACE(stock ? "stock mode" : "usual mode");
        // The decoded status must show the stock flag that was set on the simulated register.
        reg.Status.StockMode = stock;
        const QByteArray plu = SimReportBytes(reg, TSimReport::PLU);
        const TEcrStatus status = DecodeEcrStatus(TReportBuffer{plu, QString()}, 0);
        ASSERT_EQ(status.StockEnabled, stock);
        // Each layout goes under its own register name, so both PLU reports are kept and filtered
        // apart.
        const QString till = stock ? QStringLiteral("till with stock") : QStringLiteral("till");
        ASSERT_TRUE(archive.Add(Report(till, rpPLU, plu), Codec()));
        QStringList plus;
        // Only PLUs with a quantity or total are expected. The total is divided by the price scale
        // before rounding to money units.
        for (const TPLURec &p : DecodePLUReport(TReportBuffer{plu, QString()}, status))
            if (p.Quantity != 0 || p.Total != 0)
                plus << Row({p.No, NameFromWire(p.Name.data(), Codec()), p.Department, Quantity(p.Quantity),
                             Money(double(p.Total) / double(scale))});
        // At least five sold PLUs keep the comparison meaningful.
        ASSERT_GE(plus.size(), 5);
        // Column 3 is read at the quantity scale and column 4 at the money scale.
        EXPECT_EQ(Rows(archive,
                       QStringLiteral("SELECT x.plu_no, x.name, x.department, x.quantity, x.total FROM plu_lines x"
                                      " JOIN reports r ON r.id = x.report_id JOIN registers g ON g.id = r.register_id"
                                      " WHERE g.name = ? ORDER BY x.plu_no"),
                       {till}, {4}, {3}),
                  plus);
    }
    // Puts the usual layout back for the reports made below.
    reg.Status.StockMode = false;

    // Only one department report is archived, so its lines are read without a register filter.
    const QByteArray dept = SimReportBytes(reg, TSimReport::Department);
    ASSERT_TRUE(archive.Add(Report(QStringLiteral("till"), rpDepartment, dept), Codec()));
    QStringList depts;
    // A tax number from 1 to 9 maps to 'A' to 'I', so tax 2 gives 'B'; any other number expects an
    // empty letter.
    for (const TDeptRec &d : DecodeDeptReport(TReportBuffer{dept, QString()}))
        depts << Row({d.No, NameFromWire(d.Name.data(), Codec()),
                      d.Tax >= 1 && d.Tax <= 9 ? QString(QChar(ushort('A' + d.Tax - 1))) : QString(),
                      Quantity(d.Quantity), Money(double(d.Total) / double(scale))});
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT dept_no, name, vat_letter, quantity, total FROM department_lines"
                                           " ORDER BY dept_no"),
                   {}, {4}, {3}),
              depts);

    // The recycling table is decoded with the daily report's status and the shared codec.
    const QByteArray recy = SimReportBytes(reg, TSimReport::Recycling);
    ASSERT_TRUE(archive.Add(Report(QStringLiteral("till"), rpRecycling, recy), Codec()));
    QStringList entries;
    const TRecyTable table = DecodeRecyReport(TReportBuffer{recy, QString()}, r.Status, Codec());
    // Entries are numbered from 1 by their place in the table, and only entries with some figure
    // are expected.
    for (int i = 0; i < int(table.size()); ++i) {
        const TRecy &e = table[size_t(i)];
        if (e.SoldQty != 0 || e.RtnQty != 0 || e.SoldTotal != 0 || e.RtnTotal != 0)
            entries << Row({i + 1, e.PLUNo.toInt(), e.SoldQty, Money(e.SoldTotal), e.RtnQty, Money(e.RtnTotal)});
    }
    ASSERT_FALSE(entries.isEmpty());
    // Columns 3 and 5 are money. The quantities are compared as the stored text, without a scale.
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT entry_no, plu_no, sold_quantity, sold_total, returned_quantity,"
                                           " returned_total FROM recycling_lines ORDER BY entry_no"),
                   {}, {3, 5}),
              entries);
}

// Sends decimal texts through each engine's NUMERIC type, so rounding cannot come from the test's
// own doubles.
TEST_P(ArchiveEngines, AmountsAndTheirSumsComeBackExact)
{
    TArchive archive(Where());
    const struct {
        const char *A, *B, *C;
        qint64 Units;  // of 1/10000
    } cases[] = {
        {"0.1", "0.2", "0", 3000},
        {"12.30", "-12.3", "0.01", 100},
        {"-0.05", "-0.05", "0", -1000},
        {"99999999.9999", "0.0001", "0", Q_INT64_C(1000000000000)},
        {"98765432101.2345", "0", "0", Q_INT64_C(987654321012345)},
        {"0.0001", "0.0002", "0.0003", 6},
        {"0.00001", "0", "0", 0},
        {"7", "8.000", "0.5", 155000},
    };
    // The single value must read back as the text's own units. The sum must be exact: "0.1" +
    // "0.2" + "0" gives 3000 units at 1/10000, not a value off by the binary error.
    for (const auto &c : cases) {
        // ToUnits has to accept whatever value type the engine's driver returns for NUMERIC.
        QSqlQuery q = RunSql(archive.Database(), archive.Location(),
                             QStringLiteral("SELECT CAST(? AS NUMERIC), CAST(? AS NUMERIC) + CAST(? AS NUMERIC)"
                                            " + CAST(? AS NUMERIC)"),
                             {QString::fromLatin1(c.A), QString::fromLatin1(c.A), QString::fromLatin1(c.B),
                              QString::fromLatin1(c.C)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(ToUnits(q.value(0), ArchiveMoneyScale), ToUnits(QString::fromLatin1(c.A), ArchiveMoneyScale))
            << c.A << " read back as " << q.value(0).toString().toStdString();
        EXPECT_EQ(ToUnits(q.value(1), ArchiveMoneyScale), c.Units)
            << c.A << " + " << c.B << " + " << c.C << " read back as " << q.value(1).toString().toStdString();
    }
}

// Checks that duplicates are refused per register and that a report that fails to decode leaves no
// rows behind.
TEST_P(ArchiveEngines, SameBytesAddNothingAndBrokenReportsLeaveNothing)
{
    TSimRegister reg = SampleRegister();
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    const QByteArray plu = SimReportBytes(reg, TSimReport::PLU);
    TArchive archive(Where());
    // The same bytes are refused for Till 1 a second time but accepted for Till 2, so duplicates
    // are judged per register.
    EXPECT_TRUE(archive.Add(Report(QStringLiteral("Till 1"), rpDaily, daily), Codec()));
    EXPECT_FALSE(archive.Add(Report(QStringLiteral("Till 1"), rpDaily, daily), Codec()));
    EXPECT_TRUE(archive.Add(Report(QStringLiteral("Till 2"), rpDaily, daily), Codec()));
    EXPECT_EQ(archive.ReportCount(), 2);
    EXPECT_TRUE(archive.Contains(QStringLiteral("Till 2"), ReportHash(daily)));
    EXPECT_FALSE(archive.Contains(QStringLiteral("Till 3"), ReportHash(daily)));

    // a cashier report and then the day's daily report with the same bytes
    // (nothing sold in between): the day counts, once, as a daily report
    const QDate day = DateOf(daily);
    // A cashier report with the bytes of a daily report is accepted, yet the next line expects it
    // not to count in the daily sums.
    EXPECT_TRUE(archive.Add(Report(QStringLiteral("Till 3"), rpCashier, daily), Codec()));
    // Only Till 1 and Till 2 have daily reports at this point, so two registers appear.
    EXPECT_EQ(archive.SumDaily(day, day, TArchiveGrouping::Register).size(), 2);
    // Add returns false, since no report is added. Still, Till 3's stored report now counts as
    // daily: the daily count rises to 3 while the total stays 3.
    EXPECT_FALSE(archive.Add(Report(QStringLiteral("Till 3"), rpDaily, daily), Codec()));
    // A cash report of the same bytes adds nothing either.
    EXPECT_FALSE(archive.Add(Report(QStringLiteral("Till 3"), rpCash, daily), Codec()));
    QStringList tills;
    for (const TDailySums &s : archive.SumDaily(day, day, TArchiveGrouping::Register))
        tills << s.Period + QLatin1Char(' ') + QString::number(s.Reports);
    EXPECT_EQ(tills, (QStringList{QStringLiteral("Till 1 1"), QStringLiteral("Till 2 1"), QStringLiteral("Till 3 1")}));
    EXPECT_EQ(archive.ReportCount(QStringLiteral("daily")), 3);
    EXPECT_EQ(archive.ReportCount(), 3);

    // Expected to fail with EConvertError.
    QByteArray badDigits = daily;
    badDigits[ReportStatusSize + 2] = char(0xAF);  // a nibble above 9 in the first amount
    QByteArray badPLU = plu;
    badPLU[5] = char(0xFB);  // the first VAT rate of the status block
    QByteArray badDecimals = daily;
    // The first status byte is set one above the most decimals allowed, which is expected to fail
    // with EFileError.
    badDecimals[0] = char(MaxReportDecimals + 1);
    // Truncated reports and impossible decimals expect EFileError; bad digit and status bytes
    // expect EConvertError.
    const struct {
        const char *Name;
        TReportPage Page;
        QByteArray Bytes;
        const char *Error;
    } broken[] = {
        {"short daily", rpDaily, daily.left(300), "file"},
        {"status only", rpCash, daily.left(ReportStatusSize - 1), "file"},
        {"short PLU", rpPLU, plu.left(5000), "file"},
        {"garbled daily", rpDaily, badDigits, "convert"},
        {"PLU with a garbled status", rpPLU, badPLU, "convert"},
        {"no decimals a register has", rpDaily, badDecimals, "file"},
    };
    // Each broken report is tried under the register "Broken". Another std::exception records its
    // message, so a mismatch shows what was thrown, and no exception leaves "nothing".
    for (const auto &b : broken) {
        SCOPED_TRACE(b.Name);
        QString caught = QStringLiteral("nothing");
        try {
            archive.Add(Report(QStringLiteral("Broken"), b.Page, b.Bytes), Codec());
        } catch (const EConvertError &) {
            caught = QStringLiteral("convert");
        } catch (const EFileError &) {
            caught = QStringLiteral("file");
        } catch (const std::exception &e) {
            caught = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(caught, QString::fromLatin1(b.Error));
    }
    // A failed Add must undo everything, including the register row it would have made, so only
    // the three earlier registers and daily rows remain.
    EXPECT_EQ(archive.ReportCount(), 3);
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT name FROM registers ORDER BY name")),
              (QStringList{QStringLiteral("Till 1"), QStringLiteral("Till 2"), QStringLiteral("Till 3")}));
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT COUNT(*) FROM daily_totals")), QStringList(QStringLiteral("3")));
}

// Checks that a statement failing inside a transaction leaves the connection usable.
TEST_P(ArchiveEngines, AFailedStatementLeavesNoTransactionOpen)
{
    TArchive archive(Where());
    const QSqlDatabase db = archive.Database();
    // A second round only passes if the first left no transaction open on the connection.
    for (int round = 0; round < 2; ++round) {
        try {
            // Leaving this scope without Commit must undo the insert, because the final check
            // expects no "kept?" row.
            TArchiveTransaction transaction(db, archive.Location());
            RunSql(db, archive.Location(), QStringLiteral("INSERT INTO registers (name) VALUES (?)"),
                   {QStringLiteral("kept?")});
            // The missing table makes RunSql throw EArchiveError, so Commit is not reached.
            RunSql(db, archive.Location(), QStringLiteral("INSERT INTO no_such_table (x) VALUES (?)"), {1});
            transaction.Commit();
            // Reached only if both statements ran without an error.
            ADD_FAILURE() << "no error";
        } catch (const EArchiveError &) {
        }
    }
    TSimRegister reg = SampleRegister();
    // Adding works after two failed rounds, and the registers table holds only "Till".
    EXPECT_TRUE(archive.Add(Report(QStringLiteral("Till"), rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec()));
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT name FROM registers")), QStringList(QStringLiteral("Till")));
}

// Checks that quotes, SQL text and Polish letters in names are stored and matched as text.
TEST_P(ArchiveEngines, NamesWithQuotesAndPolishLettersAreText)
{
    TSimRegister reg = SampleRegister();
    const QString pluName = QStringLiteral("Żół'w\";--DRO");  // the 12 bytes a name has
    // The register name mixes a quote, SQL text and non-ASCII letters; it must come back verbatim.
    const QString till = QStringLiteral("Kasa 'Łódź'; DROP TABLE plu_lines;-- \"ą\"");
    RenamePLU(reg, 3, pluName);
    RenamePLU(reg, 5, QString());  // sold, and without a name
    const QByteArray plu = SimReportBytes(reg, TSimReport::PLU);
    TArchive archive(Where());
    ASSERT_TRUE(archive.Add(Report(till, rpPLU, plu), Codec()));
    ASSERT_TRUE(archive.Add(Report(till, rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec()));
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT name FROM registers")), QStringList(till));
    // Lookups by number and by name both go through bound parameters.
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT name FROM plu_lines WHERE plu_no = ?"), {3}), QStringList(pluName));
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT plu_no FROM plu_lines WHERE name = ?"), {pluName}),
              QStringList(QStringLiteral("3")));
    // The unnamed PLU must be stored as an empty string, because "= ''" would not match a NULL.
    EXPECT_EQ(Rows(archive, QStringLiteral("SELECT plu_no FROM plu_lines WHERE name = ?"), {QStringLiteral("")}),
              QStringList(QStringLiteral("5")));
    const QDate day = DateOf(plu);
    QStringList names;
    // Ordered by quantity, with a limit high enough to hold every sold PLU.
    for (const TPLUTotal &t : archive.TopPLUs(day, day, false, 100))
        names << t.Name;
    EXPECT_TRUE(names.contains(pluName)) << names.join(QLatin1Char(',')).toStdString();
    // The daily sum by register must use the quoted name as its period.
    const QList<TDailySums> sums = archive.SumDaily(day, day, TArchiveGrouping::Register);
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].Period, till);
    EXPECT_TRUE(archive.Contains(till, ReportHash(plu)));
}

// Four days of two registers, from 29 November to 2 December 2026.
struct TTradedDays {
    QList<std::pair<QString, QByteArray>> Daily;   // the last fetch of each register's day
    // Holds the last PLU report fetched of each register's day, A's before B's, like Daily.
    QList<std::pair<QString, QByteArray>> PLU;
    // Holds each traded day's date, taken from A at the start of the loop.
    QList<QDate> Days;
};

// Both registers start from the sample state and the same date. Each day's reports are archived at
// the clock's time, and the list keeps each register's final bytes for the expected sums.
TTradedDays TradeFourDays(TArchive &archive)
{
    TTradedDays days;
    TSimRegister a = SampleRegister(), b = SampleRegister();
    a.Status.ReportDate = b.Status.ReportDate = QDate(2026, 11, 29);
    // B's counter starts elsewhere than A's.
    b.Status.ReportNo = 17;
    // The fetch time of the day's reports, moved one day per loop.
    QDateTime clock(QDate(2026, 11, 29), QTime(20, 0));
    for (int d = 0; d < 4; ++d) {
        days.Days << a.Status.ReportDate;
        if (d == 3) {  // the last day's PLU 1 has a new name on both registers
            RenamePLU(a, 1, QStringLiteral("RYE NEW"));
            RenamePLU(b, 1, QStringLiteral("RYE NEW"));
        }
        sim::Sell(a, 10 + d, quint32(d));
        if (d == 1) {
            // fetched during the day, then later with more sales: the same
            // number twice; the later fetch counts even when it is archived
            // first (a catalogue imported afterwards brings the early one)
            const QByteArray early = SimReportBytes(a, TSimReport::Daily);
            const QByteArray earlyPLU = SimReportBytes(a, TSimReport::PLU);
            sim::Sell(a, 7, 77);
            const QByteArray late = SimReportBytes(a, TSimReport::Daily);
            const QByteArray latePLU = SimReportBytes(a, TSimReport::PLU);
            // The later fetch goes in first at clock + 1 hour and the earlier one at clock - 1
            // hour. Both are accepted because their bytes differ, and the fetch time decides which
            // counts.
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpDaily, late, clock.addSecs(3600)), Codec()));
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpPLU, latePLU, clock.addSecs(3600)), Codec()));
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpDaily, early, clock.addSecs(-3600)), Codec()));
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpPLU, earlyPLU, clock.addSecs(-3600)), Codec()));
        } else {
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpDaily, SimReportBytes(a, TSimReport::Daily), clock),
                                    Codec()));
            EXPECT_TRUE(archive.Add(Report(QStringLiteral("A"), rpPLU, SimReportBytes(a, TSimReport::PLU), clock),
                                    Codec()));
        }
        // The bytes recorded here are A's final state, so for the day fetched twice the expected
        // sums follow the later fetch.
        days.Daily << std::pair{QStringLiteral("A"), SimReportBytes(a, TSimReport::Daily)};
        days.PLU << std::pair{QStringLiteral("A"), SimReportBytes(a, TSimReport::PLU)};
        // B sells and its reports are archived once a day, at the clock's time.
        sim::Sell(b, 5 + d, quint32(100 + d));
        days.Daily << std::pair{QStringLiteral("B"), SimReportBytes(b, TSimReport::Daily)};
        days.PLU << std::pair{QStringLiteral("B"), SimReportBytes(b, TSimReport::PLU)};
        // last() is B's report appended just above.
        EXPECT_TRUE(archive.Add(Report(QStringLiteral("B"), rpDaily, days.Daily.last().second, clock), Codec()));
        EXPECT_TRUE(archive.Add(Report(QStringLiteral("B"), rpPLU, days.PLU.last().second, clock), Codec()));
        sim::CloseDay(a);
        sim::CloseDay(b);
        // Moves the fetch clock one day on, to the next loop's day.
        clock = clock.addDays(1);
    }
    return days;
}

// Compares SumDaily and TopPLUs against figures added up by the test itself from the decoded
// reports.
TEST_P(ArchiveEngines, DailySumsCountEachDayOnceByItsLastFetch)
{
    TArchive archive(Where());
    const TTradedDays t = TradeFourDays(archive);
    // Picks the recorded daily reports whose register name and date pass the predicate.
    const auto pick = [&](auto keep) {
        QList<std::pair<QString, QByteArray>> list;
        for (int i = 0; i < t.Daily.size(); ++i)
            if (keep(t.Daily[i].first, DateOf(t.Daily[i].second)))
                list << t.Daily[i];
        return list;
    };
    const QDate first = t.Days.first(), last = t.Days.last();
    QStringList byDay;
    for (const QDate &d : t.Days)
        byDay << SumText(Expected(d.toString(Qt::ISODate), pick([&](const QString &, QDate x) { return x == d; })));
    EXPECT_EQ(SumTexts(archive.SumDaily(first, last, TArchiveGrouping::Day)), byDay);
    // A range of the middle two days must give exactly those two entries.
    EXPECT_EQ(SumTexts(archive.SumDaily(t.Days[1], t.Days[2], TArchiveGrouping::Day)), byDay.mid(1, 2));

    // Month grouping uses "yyyy-MM" periods; the reports are split at the end of the first month.
    const QDate endOfNovember(2026, 11, 30);
    EXPECT_EQ(SumTexts(archive.SumDaily(first, last, TArchiveGrouping::Month)),
              (QStringList{SumText(Expected(QStringLiteral("2026-11"),
                                            pick([&](const QString &, QDate x) { return x <= endOfNovember; }))),
                           SumText(Expected(QStringLiteral("2026-12"),
                                            pick([&](const QString &, QDate x) { return x > endOfNovember; })))}));
    // 29 November 2026 is a Sunday
    EXPECT_EQ(SumTexts(archive.SumDaily(first, last, TArchiveGrouping::Week)),
              (QStringList{SumText(Expected(QStringLiteral("2026-W48"),
                                            pick([&](const QString &, QDate x) { return x == first; }))),
                           SumText(Expected(QStringLiteral("2026-W49"),
                                            pick([&](const QString &, QDate x) { return x > first; })))}));
    // Grouping by register gives A, then B, each with its name as the period.
    EXPECT_EQ(SumTexts(archive.SumDaily(first, last, TArchiveGrouping::Register)),
              (QStringList{SumText(Expected(QStringLiteral("A"), pick([](const QString &n, QDate) { return n == "A"; }))),
                           SumText(Expected(QStringLiteral("B"), pick([](const QString &n, QDate) { return n == "B"; })))}));
    // A range after the last report gives an empty list.
    EXPECT_TRUE(archive.SumDaily(last.addDays(1), last.addDays(30), TArchiveGrouping::Day).isEmpty());

    // the PLUs: of the two fetches of day 2, the later; the name of the last day
    std::map<int, TPLUTotal> plus;
    // Adds up the recorded PLU reports. Each later report overwrites the name, so the last day's
    // name is the one expected.
    for (const auto &[name, bytes] : t.PLU) {
        const TReportBuffer buf{bytes, QString()};
        const TEcrStatus status = DecodeEcrStatus(buf, 0);
        for (const TPLURec &p : DecodePLUReport(buf, status)) {
            // Unsold PLUs are skipped, as the archive's lines leave them out.
            if (p.Quantity == 0 && p.Total == 0)
                continue;
            TPLUTotal &sum = plus[p.No];
            sum.No = p.No;
            sum.Name = NameFromWire(p.Name.data(), Codec());
            sum.Quantity += Quantity(p.Quantity);
            // Each report's total is divided by that report's own price scale before rounding to
            // money units.
            sum.Total += Money(double(p.Total) / double(status.PriceScale()));
        }
    }
    // Makes sure the rename on the last day reached the expected data.
    ASSERT_EQ(plus[1].Name, QStringLiteral("RYE NEW"));
    for (const bool byRevenue : {false, true}) {
        QList<TPLUTotal> expected;
        for (const auto &[no, sum] : plus)
            expected << sum;
        // The sort is descending and stable, and the map runs in PLU number order, so ties must
        // also be broken by ascending number in TopPLUs.
        std::stable_sort(expected.begin(), expected.end(), [byRevenue](const TPLUTotal &x, const TPLUTotal &y) {
            return byRevenue ? x.Total > y.Total : x.Quantity > y.Quantity;
        });
        SCOPED_TRACE(byRevenue ? "by revenue" : "by quantity");
        EXPECT_EQ(TopTexts(archive.TopPLUs(first, last, byRevenue, 1000)), TopTexts(expected));
        // A limit of 3 must give the first three of the full ranking.
        EXPECT_EQ(TopTexts(archive.TopPLUs(first, last, byRevenue, 3)), TopTexts(expected.mid(0, 3)));
    }
    // A limit of zero or below gives an empty list.
    EXPECT_TRUE(archive.TopPLUs(first, last, true, 0).isEmpty());
    EXPECT_TRUE(archive.TopPLUs(first, last, false, -1).isEmpty());
}

// ---------------------------------------------------------------------------
// The top PLUs of any range, from month sums and lines

// PLU reports of two registers from 31 October 2026 to 10 January 2027, with
// days fetched twice: A's day of 15 December has its later fetch archived
// first; B's day of 15 November its earlier fetch first; A's day of 31
// October, its only day of the month, is fetched again with other contents
// (PLUs sold in the first fetch left out).
void TradePLUDays(TArchive &archive)
{
    // Two registers start from the same sample state.
    TSimRegister a = SampleRegister(), b = SampleRegister();
    sim::CloseDay(a);  // the sample's own sales of the day are gone
    sim::CloseDay(b);
    // B's counter starts away from A's.
    b.Status.ReportNo = 40;
    // Archives the register's PLU report on its report date at 20:00 plus the given minutes, so
    // -60 means 19:00 and 60 means 21:00.
    const auto add = [&](const QString &name, const TSimRegister &reg, int minutes) {
        const QDateTime at(reg.Status.ReportDate, QTime(20, 0).addSecs(60 * minutes));
        EXPECT_TRUE(archive.Add(Report(name, rpPLU, SimReportBytes(reg, TSimReport::PLU), at), Codec()));
    };
    const struct {
        TSimRegister *Reg;
        const char *Name;
        QDate Date;
        int Twice;   // 0: once; 1: later fetch archived first; 2: earlier first; 3: again with other contents
    } days[] = {
        {&a, "A", QDate(2026, 10, 31), 3}, {&a, "A", QDate(2026, 11, 1), 0},  {&a, "A", QDate(2026, 11, 15), 0},
        {&a, "A", QDate(2026, 11, 30), 0}, {&a, "A", QDate(2026, 12, 1), 0},  {&a, "A", QDate(2026, 12, 15), 1},
        {&a, "A", QDate(2026, 12, 31), 0}, {&a, "A", QDate(2027, 1, 1), 0},   {&a, "A", QDate(2027, 1, 10), 0},
        {&b, "B", QDate(2026, 11, 15), 2}, {&b, "B", QDate(2026, 11, 30), 0}, {&b, "B", QDate(2026, 12, 31), 0},
        {&b, "B", QDate(2027, 1, 2), 0},
    };
    // Raised before each sale, so every sale gets a seed of its own.
    quint32 seed = 0;
    for (const auto &d : days) {
        TSimRegister &reg = *d.Reg;
        const QString name = QString::fromLatin1(d.Name);
        // The entries list each register's days in date order, and the date is set before selling.
        reg.Status.ReportDate = d.Date;
        // A copy taken before the day's sales, which case 3 uses to make a second content for the
        // same day.
        const TSimRegister other = reg;
        sim::Sell(reg, 6, ++seed);
        // Cases 1 and 2 snapshot the register after the first sales, sell more, and archive both
        // fetches in the order the case names.
        if (d.Twice == 1 || d.Twice == 2) {
            const TSimRegister early = reg;
            sim::Sell(reg, 4, ++seed);
            if (d.Twice == 1) {
                add(name, reg, 60);
                add(name, early, -60);
            } else {
                add(name, early, -60);
                add(name, reg, 60);
            }
        } else if (d.Twice == 3) {
            TSimRegister again = other;
            sim::Sell(again, 1, 9999);
            const auto sold = [](const TSimRegister &x) {
                QSet<int> plus;
                const TReportBuffer buf{SimReportBytes(x, TSimReport::PLU), QString()};
                for (const TPLURec &p : DecodePLUReport(buf, DecodeEcrStatus(buf, 0)))
                    if (p.Quantity != 0 || p.Total != 0)
                        plus << p.No;
                return plus;
            };
            // QSet::contains with a set is true when the whole set is inside, so false means some
            // PLU sold in the first fetch is missing from the second.
            EXPECT_FALSE(sold(again).contains(sold(reg)));
            add(name, reg, -60);
            add(name, again, 60);
        } else {
            add(name, reg, 0);
        }
        // Closes the register's day after each entry.
        sim::CloseDay(reg);
    }
}

// The top PLUs worked out from the lines themselves: of the PLU reports of
// one register and number the last fetched (by time, then by row) counts;
// a PLU's name is that of the last report of the range that has it.
QList<TPLUTotal> CountedLinesTop(const TArchive &archive, const QDate &from, const QDate &to, bool byRevenue,
                                 const QString &registerName = QString())
{
    // Key joins register id and report number, for example "1/40". The date and fetch time are
    // kept as text.
    struct TReportRow {
        qint64 Id;
        QString Key, Date, FetchedAt;
    };
    QList<TReportRow> reports;
    QMap<QString, TReportRow> counted;
    // Reads every PLU report with its register name, unordered.
    QSqlQuery r = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT r.id, r.register_id, r.report_no, r.report_date, r.fetched_at, g.name"
                                        " FROM reports r JOIN registers g ON g.id = r.register_id WHERE r.kind = 'plu'"));
    while (r.next()) {
        // When a register name is given, reports of other registers are skipped.
        if (!registerName.isEmpty() && r.value(5).toString() != registerName)
            continue;
        // The date and fetch time go through Text, so both engines give the same comparable text.
        const TReportRow row{r.value(0).toLongLong(), Text(r.value(1)) + QLatin1Char('/') + Text(r.value(2)),
                             Text(r.value(3)), Text(r.value(4))};
        reports << row;
        const auto it = counted.constFind(row.Key);
        // Keeps per key the report with the greater pair of fetch text and id. That text is
        // "yyyy-MM-dd HH:mm:ss", so it orders by time, and the id breaks ties.
        if (it == counted.cend() || std::pair(it->FetchedAt, it->Id) < std::pair(row.FetchedAt, row.Id))
            counted[row.Key] = row;
    }
    // ISO date texts compare as strings in date order, so the range test below works on text.
    const QString first = from.toString(Qt::ISODate), last = to.toString(Qt::ISODate);
    std::map<int, TPLUTotal> sums;
    std::map<int, std::tuple<QString, QString, qint64>> namedBy;   // the report a name comes from
    // Every line is read, and its report is found by id in the list gathered above.
    QSqlQuery l = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT report_id, plu_no, name, quantity, total FROM plu_lines"));
    while (l.next()) {
        const qint64 id = l.value(0).toLongLong();
        const auto report = std::find_if(reports.cbegin(), reports.cend(), [id](const TReportRow &x) { return x.Id == id; });
        // With from after to no date passes both bounds, which is why the backwards range gives an
        // empty list.
        if (report == reports.cend() || report->Date < first || report->Date > last)
            continue;
        const int no = l.value(1).toInt();
        // A name comes from the report latest by date, then fetch time, then id, even when that
        // report is not the counted one.
        const std::tuple<QString, QString, qint64> order{report->Date, report->FetchedAt, id};
        if (!namedBy.count(no) || namedBy[no] < order) {
            namedBy[no] = order;
            sums[no].Name = l.value(2).toString();
        }
        // Only lines of the counted fetch add to quantity and total.
        if (counted.value(report->Key).Id != id)
            continue;
        TPLUTotal &sum = sums[no];
        sum.No = no;
        sum.Quantity += ToUnits(l.value(3), ArchiveQuantityScale);
        sum.Total += ToUnits(l.value(4), ArchiveMoneyScale);
    }
    QList<TPLUTotal> list;
    // An entry made only to hold a name keeps No at 0 and is left out, so a PLU seen only in a
    // superseded fetch is not ranked.
    for (const auto &[no, sum] : sums)
        if (sum.No != 0)
            list << sum;
    // A stable descending sort over number order, the same tie rule as the archive's ranking is
    // expected to follow.
    std::stable_sort(list.begin(), list.end(), [byRevenue](const TPLUTotal &x, const TPLUTotal &y) {
        return byRevenue ? x.Total > y.Total : x.Quantity > y.Quantity;
    });
    return list;
}

// For each range and both orderings, TopPLUs is compared with CountedLinesTop: the full ranking,
// the first three, each register alone, and an unknown register.
void ExpectTopsOfRanges(const TArchive &archive)
{
    const struct {
        const char *Name;
        QDate From, To;
    } ranges[] = {
        {"the whole year", QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"one whole month", QDate(2026, 11, 1), QDate(2026, 11, 30)},
        {"mid-month to mid-month", QDate(2026, 10, 31), QDate(2026, 12, 15)},
        {"inside one month", QDate(2026, 11, 2), QDate(2026, 11, 30)},
        {"one day", QDate(2026, 12, 15), QDate(2026, 12, 15)},
        {"from a first to mid-month", QDate(2026, 11, 1), QDate(2026, 12, 14)},
        {"over the year end", QDate(2026, 12, 2), QDate(2027, 1, 2)},
        {"whole months over the year end", QDate(2026, 10, 1), QDate(2027, 1, 31)},
        {"backwards", QDate(2026, 12, 31), QDate(2026, 11, 1)},
    };
    for (const auto &range : ranges)
        for (const bool byRevenue : {false, true}) {
            SCOPED_TRACE(std::string(range.Name) + (byRevenue ? " by revenue" : " by quantity"));
            const QList<TPLUTotal> expected = CountedLinesTop(archive, range.From, range.To, byRevenue);
            // Only the backwards range may be empty; every other range must hit some archived
            // lines.
            EXPECT_EQ(expected.isEmpty(), QString::fromLatin1(range.Name) == QLatin1String("backwards"));
            EXPECT_EQ(TopTexts(archive.TopPLUs(range.From, range.To, byRevenue, 1000)), TopTexts(expected));
            EXPECT_EQ(TopTexts(archive.TopPLUs(range.From, range.To, byRevenue, 3)), TopTexts(expected.mid(0, 3)));
            // one register's PLUs only
            QSqlQuery names = RunSql(archive.Database(), archive.Location(), QStringLiteral("SELECT name FROM registers"));
            while (names.next()) {
                const QString name = names.value(0).toString();
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(TopTexts(archive.TopPLUs(range.From, range.To, byRevenue, 1000, name)),
                          TopTexts(CountedLinesTop(archive, range.From, range.To, byRevenue, name)));
            }
            // A register name not in the archive gives no PLUs.
            EXPECT_TRUE(archive.TopPLUs(range.From, range.To, byRevenue, 1000, QStringLiteral("no such till")).isEmpty());
        }
}

// Checks the rankings in the archive itself, in a copy pushed into the other engine, and after the
// schema is put back to version 1 and reopened.
TEST_P(ArchiveEngines, TopPLUsOfAnyRangeAreTheCountedLinesAddedUp)
{
    const TArchiveLocation where = Where();
    TArchive archive(where);
    // Fills the archive with the PLU days described above TradePLUDays.
    TradePLUDays(archive);
    {
        SCOPED_TRACE("as archived");
        ExpectTopsOfRanges(archive);
    }
    {
        SCOPED_TRACE("pushed into the other engine");
        // A PostgreSQL run pushes into a new SQLite file, and a SQLite run into a new server
        // database.
        TArchive other(GetParam().Postgres
                           ? ParseArchiveUrl(QStringLiteral("sqlite:Data/pushed.sqlite"), Dir.Path())
                           : ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()), Dir.Path()));
        // Every report must be copied.
        EXPECT_EQ(archive.PushTo(other).Copied, archive.ReportCount());
        ExpectTopsOfRanges(other);
    }

    // the archive as a program of schema version 1 left it (the same tables
    // without the month sums and the view of counted reports) is brought up
    // to date when it is opened
    const QString monthSums = QStringLiteral("SELECT g.name, m.month, m.plu_no, m.quantity, m.total, m.line_count"
                                             " FROM plu_month_totals m JOIN registers g ON g.id = m.register_id"
                                             " ORDER BY g.name, m.month, m.plu_no");
    // Keeps the month sums as they are now; column 3 is a quantity and column 4 money.
    const QStringList kept = Rows(archive, monthSums, {}, {4}, {3});
    EXPECT_FALSE(kept.isEmpty());
    // These three statements remove what comes after version 1: the view, the month table and the
    // higher version rows.
    RunSql(archive.Database(), where, QStringLiteral("DROP VIEW counted_reports"));
    RunSql(archive.Database(), where, QStringLiteral("DROP TABLE plu_month_totals"));
    RunSql(archive.Database(), where, QStringLiteral("DELETE FROM schema_version WHERE version > 1"));
    // Reopening must bring the schema to version 2 and rebuild month sums equal to those kept
    // above.
    TArchive migrated(where);
    EXPECT_EQ(migrated.SchemaVersion(), 2);
    EXPECT_EQ(Rows(migrated, monthSums, {}, {4}, {3}), kept);
    SCOPED_TRACE("migrated from version 1");
    ExpectTopsOfRanges(migrated);
}

// ---------------------------------------------------------------------------
// Check

struct TCheckCase {
    const char *Name;
    int SkipFetch = -1;       // the day whose report is not archived
    int DayOffAfter = -1;     // the shop is closed the day after this one
    int RepeatNoAfter = -1;   // the counter goes back one after this day
    int FetchTwice = -1;      // this day is fetched, traded further and fetched again
    QStringList Findings;     // "Kind number|date" with numbers from 500 and days from 1 March 2027
};

// Five register runs of five days each; each case breaks the run once and expects exactly its
// listed findings.
TEST_P(ArchiveEngines, CheckFindsGapsRepeatsTwoContentsAndDaysWithout)
{
    // The expected findings show that day d's report has number 500 + d. Skipping day 2 gives
    // Missing 502 and a date with no daily report. A day off shows only as a date without a
    // report. Setting the counter back after day 2 gives Repeated 502, and fetching day 3 twice
    // gives TwoContents 503.
    const TCheckCase cases[] = {
        {"clean run", -1, -1, -1, -1, {}},
        {"removed number", 2, -1, -1, -1, {QStringLiteral("Missing 502"), QStringLiteral("NoDaily 2027-03-03")}},
        {"shop closed a day", -1, 1, -1, -1, {QStringLiteral("NoDaily 2027-03-03")}},
        {"number doubled on two dates", -1, -1, 2, -1, {QStringLiteral("Repeated 502")}},
        {"one number, one date, two contents", -1, -1, -1, 3, {QStringLiteral("TwoContents 503")}},
    };
    for (const TCheckCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TArchive archive(Where());
        TSimRegister reg = SampleRegister();
        // Fixes the start date and number, so the findings listed in the cases can be predicted.
        reg.Status.ReportDate = QDate(2027, 3, 1);
        reg.Status.ReportNo = 500;
        for (int d = 0; d < 5; ++d) {
            sim::Sell(reg, 3, quint32(d));
            // The day is fetched, sells more, and is fetched again: one number and one date with
            // two contents.
            if (d == c.FetchTwice) {
                archive.Add(Report(QStringLiteral("Till"), rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec());
                sim::Sell(reg, 2, 99);
            }
            // A skipped day leaves a gap in the numbers and a date without a daily report.
            if (d != c.SkipFetch)
                archive.Add(Report(QStringLiteral("Till"), rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec());
            sim::CloseDay(reg);
            // After the day is closed, one more day is added to the date, so one date gets no
            // report.
            if (d == c.DayOffAfter)
                reg.Status.ReportDate = reg.Status.ReportDate.addDays(1);
            // The counter goes back one, so the next day's report repeats the previous number.
            if (d == c.RepeatNoAfter)
                reg.Status.ReportNo -= 1;
        }
        // a PLU report's own numbers take no part in the daily counter
        archive.Add(Report(QStringLiteral("Till"), rpPLU, SimReportBytes(reg, TSimReport::PLU)), Codec());
        QStringList found;
        for (const TArchiveFinding &f : archive.Check()) {
            // Indexed by f.Kind, so the order of these texts must follow the enum's values.
            static const char *const kinds[] = {"Missing", "Repeated", "TwoContents", "NoDaily"};
            found << QString::fromLatin1(kinds[f.Kind]) + QLatin1Char(' ')
                         + (f.Kind == TArchiveFinding::NoDaily ? f.Date.toString(Qt::ISODate) : QString::number(f.ReportNo));
            EXPECT_EQ(f.Register, QStringLiteral("Till"));
            // Each finding's text begins with the register name and ": ".
            EXPECT_TRUE(f.Text.startsWith(QStringLiteral("Till: "))) << f.Text.toStdString();
        }
        // The findings are compared in the order Check returns them.
        EXPECT_EQ(found, c.Findings);
    }
}

// ---------------------------------------------------------------------------
// Schema

TEST_P(ArchiveEngines, SchemaIsVersionedKeyedAndKeepsItsData)
{
    // Opens a new archive, checks keys, reopens it silently, then opens it with a newer version
    // row.
    const TArchiveLocation where = Where();
    TSimRegister reg = SampleRegister();
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    {
        TArchive archive(where);
        EXPECT_EQ(archive.SchemaVersion(), TArchive::LatestSchemaVersion());
        EXPECT_TRUE(archive.Add(Report(QStringLiteral("Till"), rpDaily, daily), Codec()));
        // a line of a report that is not there is refused
        EXPECT_THROW(RunSql(archive.Database(), where,
                            QStringLiteral("INSERT INTO plu_lines (report_id, plu_no, name, department, quantity, total)"
                                           " VALUES (?, ?, ?, ?, ?, ?)"),
                            {987654, 1, QStringLiteral("x"), 1, QStringLiteral("1"), QStringLiteral("1")}),
                     EArchiveError);
        // A report row for a register id no row has is refused too, as EArchiveError.
        EXPECT_THROW(RunSql(archive.Database(), where, QStringLiteral("INSERT INTO reports (register_id, kind,"
                                                                      " report_no, decimals, file, sha256, size,"
                                                                      " fetched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {987654, QStringLiteral("daily"), 1, 2, QStringLiteral("f"), QStringLiteral("h"), 1,
                             QStringLiteral("2026-01-01 00:00:00")}),
                     EArchiveError);
    }
    {
        // opened again: nothing for the terminal (a server notice went to it)
        std::fflush(stderr);
        // Catches what is written to file descriptor 2 while the archive is reopened.
        QTemporaryFile errors;
        ASSERT_TRUE(errors.open());
        // dup keeps the old stderr, and dup2 points descriptor 2 at the file. The fflush calls
        // around it make buffered text land on the right side of the switch.
        const int saved = ::dup(2);
        ::dup2(errors.handle(), 2);
        // The optional lets the archive be built inside the try and still be used after stderr is
        // put back; has_value then shows whether opening worked.
        std::optional<TArchive> opened;
        try {
            opened.emplace(where);
        } catch (...) {
        }
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        ASSERT_TRUE(opened.has_value());
        errors.seek(0);
        // Reopening must write nothing to stderr.
        EXPECT_EQ(errors.readAll(), QByteArray());
        TArchive &again = *opened;
        EXPECT_EQ(again.ReportCount(), 1);
        EXPECT_TRUE(again.Contains(QStringLiteral("Till"), ReportHash(daily)));
        // The version table must hold as many rows as the latest version number, so reopening
        // applied nothing twice.
        EXPECT_EQ(Rows(again, QStringLiteral("SELECT COUNT(*) FROM schema_version")),
                  QStringList(QString::number(TArchive::LatestSchemaVersion())));
        // A version row above the latest makes the archive look like one written by a newer
        // program.
        RunSql(again.Database(), where, QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"),
               {TArchive::LatestSchemaVersion() + 1, QStringLiteral("2030-01-01T00:00:00Z")});
    }
    // Opening must fail with a message that names the location, says "newer program" and gives the
    // higher version.
    try {
        TArchive newer(where);
        ADD_FAILURE() << "an archive of a newer program was opened";
    } catch (const EArchiveError &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(where.Display())) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("newer program"))) << e.what();
        EXPECT_TRUE(message.contains(QString::number(TArchive::LatestSchemaVersion() + 1))) << e.what();
    }
}

// Two threads open the same new archive at once, three times over. Both must succeed and leave one
// version row per version.
TEST_P(ArchiveEngines, TwoProgramsMakingOneNewArchiveAtOnceBothOpenIt)
{
    for (int round = 0; round < 3; ++round) {
        const TArchiveLocation where = Where();
        // Each thread adds one to ready and spins until both have, so their constructors run as
        // close together as possible.
        std::atomic<int> ready{0};
        QString errors[2];
        std::thread threads[2];
        for (int k = 0; k < 2; ++k)
            threads[k] = std::thread([&, k] {
                ++ready;
                while (ready < 2) {
                }
                // Any exception, or a schema version other than the latest, is recorded as text
                // for the checks after join.
                try {
                    TArchive archive(where);
                    if (archive.SchemaVersion() != TArchive::LatestSchemaVersion())
                        errors[k] = QStringLiteral("schema %1").arg(archive.SchemaVersion());
                } catch (const std::exception &e) {
                    errors[k] = QString::fromUtf8(e.what());
                }
            });
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(errors[0], QString());
        EXPECT_EQ(errors[1], QString());
        // Opening once more and counting the version rows shows that no version was applied twice.
        TArchive archive(where);
        EXPECT_EQ(Rows(archive, QStringLiteral("SELECT COUNT(*) FROM schema_version")),
                  QStringList(QString::number(TArchive::LatestSchemaVersion())));
    }
}

// The archive file and any -wal or -shm side files must have permission bits 0600.
TEST(ArchiveFile, IsReadableByItsOwnerOnly)
{
    TTempProgramDir dir;
    // The default location is Data/archive.sqlite under the program folder, as checked at the end.
    const TArchiveLocation where = DefaultArchiveLocation(dir.Path());
    {
        TArchive archive(where);
        TSimRegister reg = SampleRegister();
        archive.Add(Report(QStringLiteral("Till"), rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec());
        // The main file must exist. The -wal and -shm files are checked only if stat finds them.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            struct stat st{};
            const QByteArray path = QFile::encodeName(where.File + suffix);
            if (suffix.isEmpty())
                ASSERT_EQ(::stat(path.constData(), &st), 0);
            else if (::stat(path.constData(), &st) != 0)
                continue;
            // Masking with 0777 keeps the permission bits, so 0600 means read and write for the
            // owner only.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << path.constData();
        }
    }
    EXPECT_EQ(where.File, dir.Path() + QStringLiteral("Data/archive.sqlite"));
}

// ---------------------------------------------------------------------------
// Push from a shop's SQLite archive to a central PostgreSQL server

class ArchivePush : public ::testing::Test {
protected:
    // Each call gives a new, empty server database; a server URL needs no program folder.
    TArchiveLocation Central() { return ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()), {}); }
    // A shop's archive with three days of daily and PLU reports of each of
    // its registers.
    TArchiveLocation Shop(TTempProgramDir &dir, const QStringList &registers)
    {
        // The shop's archive lives at the default place in its program folder.
        const TArchiveLocation where = DefaultArchiveLocation(dir.Path());
        TArchive archive(where);
        // The seed is shared across registers. The second register's counter starts at 103,
        // because the first register's three days raise the seed to 3.
        int seed = 0;
        for (const QString &name : registers) {
            TSimRegister reg = SampleRegister();
            reg.Status.ReportNo = 100 + seed;
            for (int d = 0; d < 3; ++d) {
                sim::Sell(reg, 4 + d, quint32(++seed + name.size()));
                // Three days of one daily and one PLU report give 6 reports per register, so two
                // registers give 12.
                archive.Add(Report(name, rpDaily, SimReportBytes(reg, TSimReport::Daily)), Codec());
                archive.Add(Report(name, rpPLU, SimReportBytes(reg, TSimReport::PLU)), Codec());
                sim::CloseDay(reg);
            }
        }
        return where;
    }
    // Puts every answer an archive gives for one month into one text: sums by register and by day,
    // both rankings, the findings, each report row, and the row count of each line table.
    static QString Answers(const TArchive &archive)
    {
        const QDate from(2026, 12, 1), to(2026, 12, 31);
        QStringList all = SumTexts(archive.SumDaily(from, to, TArchiveGrouping::Register))
                          + SumTexts(archive.SumDaily(from, to, TArchiveGrouping::Day))
                          + TopTexts(archive.TopPLUs(from, to, true, 1000))
                          + TopTexts(archive.TopPLUs(from, to, false, 1000));
        for (const TArchiveFinding &f : archive.Check())
            all << f.Text;
        // The rows are sorted by hash, then register name, and no ids are selected, so two
        // archives with different ids still compare equal.
        all << Rows(archive, QStringLiteral("SELECT g.name, r.kind, r.report_no, r.report_date, r.report_time,"
                                            " r.sha256, r.size, r.fetched_at FROM reports r JOIN registers g"
                                            " ON g.id = r.register_id ORDER BY r.sha256, g.name"));
        for (const TArchiveTable &table : ArchiveLineTables())
            all << Rows(archive, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.Name));
        return all.join(QLatin1Char('\n'));
    }
    // Lists each register and hash stored more than once, joined by commas; no duplicates gives an
    // empty string.
    static QString Duplicates(const TArchive &archive)
    {
        return Rows(archive, QStringLiteral("SELECT g.name, r.sha256 FROM reports r JOIN registers g"
                                            " ON g.id = r.register_id GROUP BY g.name, r.sha256 HAVING COUNT(*) > 1"))
            .join(QLatin1Char(','));
    }
};

// Options in the URL are passed on unchanged as Qt connect options joined by ';'. Without any,
// connect_timeout=15 is set.
TEST(ArchiveServer, TheUrlsOptionsArePassedOnAsGiven)
{
    const QString url = SharedPgServer().Url(SharedPgServer().UniqueDatabase());
    EXPECT_EQ(TArchive(ParseArchiveUrl(url + QStringLiteral("?sslmode=disable&connect_timeout=5"), {}))
                  .Database()
                  .connectOptions(),
              QStringLiteral("sslmode=disable;connect_timeout=5"));
    EXPECT_EQ(TArchive(ParseArchiveUrl(url, {})).Database().connectOptions(), QStringLiteral("connect_timeout=15"));
}

// Pushes a shop's 12 reports to the server twice, then from the server into a new SQLite archive,
// comparing the answers each time.
TEST_F(ArchivePush, CopiesEverythingWithTheSameFiguresAndNothingTwice)
{
    TTempProgramDir dir;
    const TArchiveLocation shop = Shop(dir, {QStringLiteral("Till 1"), QStringLiteral("Till 'two'")});
    TArchive source(shop), target(Central());
    // The first push copies all 12 reports, and the second finds all 12 already there.
    const TPushResult first = source.PushTo(target);
    EXPECT_EQ(first.Copied, 12);
    EXPECT_EQ(first.AlreadyThere, 0);
    EXPECT_EQ(Answers(target), Answers(source));
    const TPushResult again = source.PushTo(target);
    EXPECT_EQ(again.Copied, 0);
    EXPECT_EQ(again.AlreadyThere, 12);
    EXPECT_EQ(target.ReportCount(), 12);

    // and back into a new SQLite archive: the same answers again
    TTempProgramDir other;
    // Pushing back from the server into a new SQLite archive gives the same answers as the shop's
    // archive.
    TArchive back(DefaultArchiveLocation(other.Path()));
    EXPECT_EQ(target.PushTo(back).Copied, 12);
    EXPECT_EQ(Answers(back), Answers(source));
}

// A daily report pushed to a server that holds the same bytes as a cashier report counts as
// already there.
TEST_F(ArchivePush, ADailyReportTheServerHasAsCashierReportBecomesTheDailyOne)
{
    TSimRegister reg = SampleRegister();
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    TTempProgramDir dir;
    TArchive source(DefaultArchiveLocation(dir.Path())), target(Central());
    // After the push the server holds one report, now counted as daily.
    ASSERT_TRUE(target.Add(Report(QStringLiteral("Till"), rpCashier, daily), Codec()));
    ASSERT_TRUE(source.Add(Report(QStringLiteral("Till"), rpDaily, daily), Codec()));
    const TPushResult pushed = source.PushTo(target);
    EXPECT_EQ(pushed.Copied, 0);
    EXPECT_EQ(pushed.AlreadyThere, 1);
    EXPECT_EQ(target.ReportCount(QStringLiteral("daily")), 1);
    EXPECT_EQ(target.ReportCount(), 1);
}

// A push stopped by its callback copies part of the reports; the next push copies the rest and
// finds the earlier ones.
TEST_F(ArchivePush, APushStoppedMidwayResumesWhereItStopped)
{
    TTempProgramDir dir;
    TArchive source(Shop(dir, {QStringLiteral("Till")}));
    TArchive target(Central());
    int calls = 0;
    // The callback runs after each report with the number done. Done 1 to 3 return true and done 4
    // returns false, so there are four calls and four copies.
    const TPushResult stopped = source.PushTo(target, [&](int done, int count) {
        ++calls;
        EXPECT_EQ(count, 6);
        return done < 4;
    });
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(stopped.Copied, 4);
    EXPECT_EQ(target.ReportCount(), 4);
    // The second push copies the two reports left and finds the four already there.
    const TPushResult rest = source.PushTo(target);
    EXPECT_EQ(rest.Copied, 2);
    EXPECT_EQ(rest.AlreadyThere, 4);
    EXPECT_EQ(Answers(target), Answers(source));
}

// Two shops push to one server at once, twice; reports both shops hold must be stored once.
TEST_F(ArchivePush, TwoShopsPushingAtOnceGiveEachReportOnce)
{
    // both shops hold the reports of "Shared" (one folder copied from the other)
    TTempProgramDir dir1, dir2;
    // Both shops build "Shared" first, from the same sample and seeds, so they hold the same 6
    // reports of it.
    const TArchiveLocation shop1 = Shop(dir1, {QStringLiteral("Shared"), QStringLiteral("North")});
    const TArchiveLocation shop2 = Shop(dir2, {QStringLiteral("Shared"), QStringLiteral("South")});
    const TArchiveLocation central = Central();
    { TArchive opened(central); }  // made before: the pushes meet over the reports, not the schema
    for (int round = 0; round < 2; ++round) {
        TPushResult results[2];
        QString errors[2];
        std::thread threads[2];
        const TArchiveLocation shops[2] = {shop1, shop2};
        for (int k = 0; k < 2; ++k)
            threads[k] = std::thread([&, k] {
                try {
                    TArchive source(shops[k]), target(central);
                    results[k] = source.PushTo(target);
                } catch (const std::exception &e) {
                    errors[k] = QString::fromUtf8(e.what());
                }
            });
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(errors[0], QString());
        EXPECT_EQ(errors[1], QString());
        // Each push accounts for all 12 of its reports, as copied or as already there.
        EXPECT_EQ(results[0].Copied + results[0].AlreadyThere, 12);
        EXPECT_EQ(results[1].Copied + results[1].AlreadyThere, 12);
        if (round == 0)
            EXPECT_EQ(results[0].Copied + results[1].Copied, 18);
        else
            EXPECT_EQ(results[0].Copied + results[1].Copied, 0);
    }
    TArchive target(central);
    EXPECT_EQ(target.ReportCount(), 18);
    EXPECT_EQ(Duplicates(target), QString());
    const QDate from(2000, 1, 1), to(2099, 12, 31);   // whole months: the month sums alone
    // Compares the ranking over whole months with the counted lines.
    const QList<TPLUTotal> expected = CountedLinesTop(target, from, to, true);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(TopTexts(target.TopPLUs(from, to, true, 1000)), TopTexts(expected));
    // The shared register appears once among the registers.
    EXPECT_EQ(Rows(target, QStringLiteral("SELECT name FROM registers ORDER BY name")),
              (QStringList{QStringLiteral("North"), QStringLiteral("Shared"), QStringLiteral("South")}));
}

// Runs each ArchiveEngines test once on SQLite and once on PostgreSQL, naming each run after the
// engine's Name.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveEngines,
                         ::testing::Values(TEngine{"SQLite", false}, TEngine{"PostgreSQL", true}),
                         [](const auto &param) { return std::string(param.param.Name); });

}  // namespace
