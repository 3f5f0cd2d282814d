// qv27k sum over hand-made stored reports: the daily lines with their sums,
// the summed PLU table, JSON and CSV, and the input errors.

#include "common/testsupport.h"
#include "qv27krun.h"
#include "reports/reportimage.h"
#include "reports/reportfetch.h"
#include "reports/reportstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Folder of the built qv27k binary that Sum runs.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// A daily report of 2 decimals, rate slot 1 23.00 %, on that date (YY MM
// DD), with that gross sale in VAT group 1 and that cash in drawer.
QByteArray Day(const char *date, const char *gross1, const char *cash)
{
    // Writes BCD bytes at fixed offsets of the daily image: 40 the date, 186 the VAT group 1
    // gross, 66 the cash. Gross "00 00 01 23 00" is 123.00, at 23.00 % net 100.00 and tax 23.00.
    TReportImage img = DayImage();
    img.Put(40, date);
    img.Daily(186, gross1);
    img.Daily(66, cash);
    return img.Bytes;
}

class SumE2E : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    // Declared after Dir, so its path exists when the store is built from it.
    TReportStore Store{Dir.Path()};

    void SetUp() override
    {
        qputenv("LC_ALL", "C");
        Store.CreateWorkFolders();
    }
    // A null bytes only lists the name in the catalog: the file may be missing (gone.hex), or
    // already written for another report kind.
    void Add(TReportPage page, const QString &name, const QByteArray *bytes)
    {
        if (bytes)
            Dir.Write(name, *bytes);
        // Catalog IDs follow the order of appends: daily gets a = 1, gone = 2, b = 3, so the
        // second report found has RptID 3; cash gets a = 1, b = 2.
        Store.OpenReportCatalog(PageCatalog(page)).Append(Dir.File(name));
    }
    TQv27kRun Sum(const QStringList &args) { return RunQv27k(BinDir, QStringList{"--program-dir", Dir.Path(), "sum"} + args); }
};

TEST_F(SumE2E, DailyLinesAndSums)
{
    const QByteArray a = Day("24 03 15", "00 00 01 23 00", "00 00 00 50 00");   // net 100.00, tax 23.00
    const QByteArray b = Day("24 03 16", "00 00 00 61 50", "00 00 00 25 25");   // net 50.00, tax 11.50
    Add(rpDaily, QStringLiteral("a.hex"), &a);
    Add(rpDaily, QStringLiteral("gone.hex"), nullptr);
    Add(rpDaily, QStringLiteral("b.hex"), &b);
    Add(rpCash, QStringLiteral("a.hex"), nullptr);
    Add(rpCash, QStringLiteral("b.hex"), nullptr);

    // The missing gone.hex is named on stderr, yet the run succeeds with the two reports that
    // remain.
    const TQv27kRun all = Sum({"daily", "--json"});
    ASSERT_EQ(all.Status, 0) << all.Err.toStdString();
    EXPECT_THAT(all.Err, ContainsText(QStringLiteral("gone.hex")));
    const QJsonObject o = QJsonDocument::fromJson(all.Out.toUtf8()).object();
    const QJsonArray reports = o.value(QStringLiteral("reports")).toArray();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(1).toObject().value(QStringLiteral("RptID")).toInt(), 3);
    EXPECT_EQ(reports.at(1).toObject().value(QStringLiteral("RptDate")).toString(), QStringLiteral("16-03-2024"));
    const QJsonObject sums = o.value(QStringLiteral("sums")).toObject();
    // 100.00 + 50.00 net and 23.00 + 11.50 tax.
    EXPECT_DOUBLE_EQ(sums.value(QStringLiteral("NoTAXA")).toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(sums.value(QStringLiteral("TotTAXA")).toDouble(), 34.5);
    EXPECT_THAT(sums, Not(ContainsText(QStringLiteral("RptID"))));
    EXPECT_THAT(sums, Not(ContainsText(QStringLiteral("CASHID"))));

    // the rows given, in the order given, as CSV
    const TQv27kRun csv = Sum({"cash", "2", "1", "--csv"});
    ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
    const QStringList lines = csv.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << csv.Out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Report ID,Date,Time,Cash in drawer"));
    EXPECT_EQ(lines.at(1), QStringLiteral("2,16-03-2024,09:05:07,25.25"));
    EXPECT_EQ(lines.at(2), QStringLiteral("1,15-03-2024,09:05:07,50.00"));
    // 25.25 + 50.00 = 75.25, under the rows in the order 2 then 1.
    EXPECT_EQ(lines.at(3), QStringLiteral("Sum,,,75.25"));
}

TEST_F(SumE2E, PLUTableSummedAndInputErrors)
{
    // A 256-byte head and 5 records of 34 bytes; PLU 5 starts at 256 + 4 * 34 = 392. Each record
    // is a 12-byte name, 13 fixed bytes with unit price 1.50, then a 4-byte quantity and a 5-byte
    // total.
    const auto plu = [](const char *name, const char *quantity, const char *total) {
        TReportImage img(256 + 5 * 34);
        img.Put(0, "02");
        const QByteArray rec = QByteArray(name).leftJustified(12, ' ') +
                               FromHex("01 00 00 01 50 00 00 00 00 00 00 00 00") + FromHex(quantity) + FromHex(total);
        img.Bytes.replace(256 + 4 * 34, rec.size(), rec);  // PLU 5
        return img.Bytes;
    };
    const QByteArray a = plu("APPLE", "00 00 20 00", "00 00 00 03 00");
    const QByteArray b = plu("APPLES", "00 00 30 00", "00 00 00 04 50");
    const QByteArray empty;
    Add(rpPLU, QStringLiteral("a.hex"), &a);
    Add(rpPLU, QStringLiteral("b.hex"), &b);
    // A zero-byte file, catalog ID 3, left out of the summed IDs 1 and 2.
    Add(rpPLU, QStringLiteral("empty.hex"), &empty);

    const TQv27kRun json = Sum({"plu", "1", "2", "--json"});
    ASSERT_EQ(json.Status, 0) << json.Err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(json.Out.toUtf8()).object().value(QStringLiteral("items")).toArray();
    // The table has 3000 rows, one for each PLU number, set or not.
    ASSERT_EQ(items.size(), 3000);
    const QJsonObject five = items.at(4).toObject();
    EXPECT_EQ(five.value(QStringLiteral("No")).toInt(), 5);
    // The names differ; the sum carries the name as report 2 has it.
    EXPECT_EQ(five.value(QStringLiteral("Name")).toString(), QStringLiteral("APPLES"));
    // Quantities 2.000 + 3.000 and totals 3.00 + 4.50.
    EXPECT_DOUBLE_EQ(five.value(QStringLiteral("Quantity")).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(five.value(QStringLiteral("Total")).toDouble(), 7.5);

    const TQv27kRun text = Sum({"plu", "1", "2"});
    ASSERT_EQ(text.Status, 0) << text.Err.toStdString();
    const QStringList rows = text.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header line plus the 3000 PLU rows.
    ASSERT_EQ(rows.size(), 3001);
    EXPECT_EQ(rows.at(5).simplified(), QStringLiteral("5 APPLES 1 1.50 0 0 0.000 5.000 7.50"));

    const struct {
        QStringList Args;
        const char *Says;
    } errors[] = {
        {{"plu"}, "empty.hex"},               // an empty PLU report ends the command
        {{"weekly"}, "unknown report kind"},
        {{"plu", "9"}, "no report ID 9"},
        {{"daily", "--json", "--csv"}, "give one of --json, --csv and --xlsx"},
        {{}, "name the report kind"},
    };
    for (const auto &e : errors) {
        const TQv27kRun run = Sum(e.Args);
        // Each input error gives exit 2 and nothing on stdout.
        EXPECT_EQ(run.Status, 2) << e.Says;
        EXPECT_THAT(run.Err, ContainsText(QLatin1String(e.Says)));
        EXPECT_EQ(run.Out, QString()) << e.Says;
    }
}

}  // namespace
