// qv27k export, import, show --xlsx and sum --xlsx as a script runs them:
// the files written, the set saved, and the exit statuses of bad input.
#include "common/testsupport.h"
#include "qv27krun.h"
#include "reports/reportfetch.h"
#include "reports/reportimage.h"
#include "reports/reportstore.h"
#include "sheets/xlsxread.h"

#include <gtest/gtest.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

class SheetsCliE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "C");  // '.' decimals, ',' between CSV fields
        Store.CreateWorkFolders();
        Dir.Write(QStringLiteral("S.PLU"), "Tea\t2\t1.50\t0\t0\t0.000\t0.000\t0.00\r\n"
                                           "Milk\t3\t0.99\t0\t0\t0.000\t0.000\t0.00\r\n");
    }
    TQv27kRun Run(const QStringList &args) { return RunQv27k(BinDir, QStringList{"--program-dir", Dir.Path()} + args); }
    TTempProgramDir Dir;
    TReportStore Store{Dir.Path()};
};

TEST_F(SheetsCliE2E, ExportAndImportATable)
{
    const TQv27kRun csv = Run({"export", Dir.File("S.PLU"), "--plu", Dir.File("out.csv")});
    ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
    const QList<QByteArray> lines = Dir.Read("out.csv").split('\n');
    EXPECT_EQ(lines.at(0), QByteArray("\xEF\xBB\xBFNO.,Name,Department,Unit price,Barcode,Flag,Stocks,Quantity,Total\r"));
    EXPECT_EQ(lines.at(2), QByteArray("2,Milk,3,0.99,0,0,0.000,0.000,0.00\r"));

    const TQv27kRun xlsx = Run({"export", Dir.File("S.PLU"), "--dept", Dir.File("out.xlsx")});
    ASSERT_EQ(xlsx.Status, 0) << xlsx.Err.toStdString();
    EXPECT_EQ(RowCount(ReadBack(Dir.File("out.xlsx")), QStringLiteral("Departments")), 9);

    // a good file: the set is saved with the row replaced
    Dir.Write("in.csv", "NO.;Name;Unit price\r\n2;\"Milk; 1l\";1,05\r\n");
    const QByteArray before = Dir.Read("S.PLU");
    // ',' decimals are refused where the separator is '.': exit 2, the set as it was
    const TQv27kRun bad = Run({"import", Dir.File("in.csv"), Dir.File("S.PLU"), "--plu"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_TRUE(bad.Err.contains(QStringLiteral("line 2, Unit price: \"1,05\" (a number up to 999999.99, with 2 decimals)")))
        << bad.Err.toStdString();
    EXPECT_EQ(Dir.Read("S.PLU"), before);
    Dir.Write("in.csv", "NO.;Name;Unit price\r\n2;\"Milk; 1l\";1.05\r\n");
    const TQv27kRun good = Run({"import", Dir.File("in.csv"), Dir.File("S.PLU"), "--plu"});
    ASSERT_EQ(good.Status, 0) << good.Err.toStdString();
    EXPECT_EQ(Dir.Read("S.PLU"), QByteArray("Tea\t2\t1.50\t0\t0\t0.000\t0.000\t0.00\r\n"
                                            "Milk; 1l\t3\t1.05\t0\t0\t0.000\t0.000\t0.00\r\n"));
}

TEST_F(SheetsCliE2E, ASetTheGridWouldNotTakeComesBackAsItWas)
{
    // flag 2 and a 14-digit barcode: the register and the item file keep them
    const QByteArray set = "Odd\t200\t1650000.00\t12345678901234\t2\t-85000.000\t1234.500\t-12949672.96\r\n";
    Dir.Write(QStringLiteral("O.PLU"), set);
    const TQv27kRun out = Run({"export", Dir.File("O.PLU"), "--plu", Dir.File("o.csv")});
    ASSERT_EQ(out.Status, 0) << out.Err.toStdString();
    const TQv27kRun in = Run({"import", Dir.File("o.csv"), Dir.File("N.PLU"), "--plu"});
    ASSERT_EQ(in.Status, 0) << in.Err.toStdString();
    EXPECT_EQ(Dir.Read("N.PLU"), set);
    EXPECT_TRUE(in.Err.contains(QStringLiteral("note: taken as it is: line 2, Flag: \"2\" (typed into the grid: 0 to 1)")))
        << in.Err.toStdString();
}

TEST_F(SheetsCliE2E, UsageErrorsExitTwo)
{
    const QStringList cases[] = {
        {"export", Dir.File("S.PLU"), Dir.File("out.csv")},                        // no table
        {"export", Dir.File("S.PLU"), "--plu", "--dept", Dir.File("out.csv")},     // two tables
        {"export", Dir.File("none.PLU"), "--plu", Dir.File("out.csv")},            // no set
        {"import", Dir.File("none.csv"), Dir.File("S.PLU"), "--plu"},              // no file
        {"show", Dir.File("x.hex"), "--kind", "daily", "--csv", "--xlsx", Dir.File("o.xlsx")},
    };
    for (const QStringList &args : cases) {
        const TQv27kRun run = Run(args);
        EXPECT_EQ(run.Status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.Err.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Dir.File("out.csv")));
}

TEST_F(SheetsCliE2E, ShowAndSumWriteWorkbooks)
{
    TReportImage day = DayImage();
    day.Daily(66, "00 00 00 50 25");  // cash in drawer 50.25
    Dir.Write("day.hex", day.Bytes);
    const TQv27kRun show = Run({"show", Dir.File("day.hex"), "--kind", "daily", "--xlsx", Dir.File("day.xlsx")});
    ASSERT_EQ(show.Status, 0) << show.Err.toStdString();
    const QJsonObject book = ReadBack(Dir.File("day.xlsx"));
    bool netSales = false;
    for (int r = 0; r < RowCount(book, QStringLiteral("Daily report")); ++r)
        netSales = netSales || RowTexts(book, QStringLiteral("Daily report"), r)
                                   == QStringList({"s:NET SL", "n:1234.5:0.00"});
    EXPECT_TRUE(netSales);

    Store.OpenReportCatalog(PageCatalog(rpCash)).Append(Dir.File("day.hex"));
    Store.OpenReportCatalog(PageCatalog(rpCash)).Append(Dir.File("day.hex"));
    const TQv27kRun sum = Run({"sum", "cash", "--xlsx", Dir.File("sum.xlsx")});
    ASSERT_EQ(sum.Status, 0) << sum.Err.toStdString();
    const QJsonObject sums = ReadBack(Dir.File("sum.xlsx"));
    ASSERT_EQ(RowCount(sums, QStringLiteral("Cash report")), 4);
    EXPECT_EQ(RowTexts(sums, QStringLiteral("Cash report"), 0).first(), QStringLiteral("s:Report ID!"));
    EXPECT_EQ(RowTexts(sums, QStringLiteral("Cash report"), 2), (QStringList{"n:2:0", "s:15-03-2024", "s:09:05:07", "n:50.25:0.00"}));
    EXPECT_EQ(RowTexts(sums, QStringLiteral("Cash report"), 3), (QStringList{"s:Sum!", "e", "e", "n:100.5:0.00!"}));
}

}  // namespace
