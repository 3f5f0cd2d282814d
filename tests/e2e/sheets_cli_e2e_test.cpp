// qv27k export, import, show --xlsx and sum --xlsx as a script runs them:
// the files written, the set saved, and the exit statuses of bad input.
#include "common/testsupport.h"
#include "qv27krun.h"
#include "reports/reportfetch.h"
#include "reports/reportimage.h"
#include "reports/reportstore.h"
#include "sheets/xlsxread.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Folder of the built qv27k binary; Run and the SIGTERM test both start qv27k from it.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

class SheetsCliE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set in the test's own environment before any qv27k run, so each run after it sees this
        // locale.
        qputenv("LC_ALL", "C");  // '.' decimals, ',' between CSV fields
        // The report catalog folders must exist before ShowAndSumWriteWorkbooks appends reports to
        // them.
        Store.CreateWorkFolders();
        // Eight TAB-separated fields a row, in the order of the CSV header checked below: name,
        // department, unit price, barcode, flag, stocks, quantity, total.
        Dir.Write(QStringLiteral("S.PLU"), "Tea\t2\t1.50\t0\t0\t0.000\t0.000\t0.00\r\n"
                                           "Milk\t3\t0.99\t0\t0\t0.000\t0.000\t0.00\r\n");
    }
    // Every command is given this fixture's folder as its program folder.
    TQv27kRun Run(const QStringList &args) { return RunQv27k(BinDir, QStringList{"--program-dir", Dir.Path()} + args); }
    TTempProgramDir Dir;
    // Declared after Dir, so Dir.Path() already exists when the store is built from it.
    TReportStore Store{Dir.Path()};
};

TEST_F(SheetsCliE2E, ExportAndImportATable)
{
    const TQv27kRun csv = Run({"export", Dir.File("S.PLU"), "--plu", Dir.File("out.csv")});
    ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
    const QList<QByteArray> lines = Dir.Read("out.csv").split('\n');
    // The CSV opens with a UTF-8 byte order mark and ends lines with CR LF; splitting on '\n'
    // leaves the '\r' at each line's end.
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
    EXPECT_THAT(bad.Err, ContainsText(QStringLiteral("line 2, Unit price: \"1,05\" (a number up to 999999.99, with 2 decimals)")));
    EXPECT_EQ(Dir.Read("S.PLU"), before);
    Dir.Write("in.csv", "NO.;Name;Unit price\r\n2;\"Milk; 1l\";1.05\r\n");
    const TQv27kRun good = Run({"import", Dir.File("in.csv"), Dir.File("S.PLU"), "--plu"});
    ASSERT_EQ(good.Status, 0) << good.Err.toStdString();
    // Only row 2 changes, and only the columns the file has: department 3 and the other fields
    // stay as they were.
    EXPECT_EQ(Dir.Read("S.PLU"), QByteArray("Tea\t2\t1.50\t0\t0\t0.000\t0.000\t0.00\r\n"
                                            "Milk; 1l\t3\t1.05\t0\t0\t0.000\t0.000\t0.00\r\n"));
}

TEST_F(SheetsCliE2E, ASetTheGridWouldNotTakeComesBackAsItWas)
{
    // flag 2 and a 14-digit barcode: the register and the item file keep them
    const QByteArray set = "Odd\t200\t1650000.00\t12345678901234\t2\t-85000.000\t1234.500\t-12949672.96\r\n";
    // Each field is outside what the grid accepts, yet the export and import bring the set back
    // byte for byte with only a note on stderr.
    Dir.Write(QStringLiteral("O.PLU"), set);
    const TQv27kRun out = Run({"export", Dir.File("O.PLU"), "--plu", Dir.File("o.csv")});
    ASSERT_EQ(out.Status, 0) << out.Err.toStdString();
    const TQv27kRun in = Run({"import", Dir.File("o.csv"), Dir.File("N.PLU"), "--plu"});
    ASSERT_EQ(in.Status, 0) << in.Err.toStdString();
    EXPECT_EQ(Dir.Read("N.PLU"), set);
    EXPECT_THAT(in.Err, ContainsText(QStringLiteral("note: taken as it is: line 2, Flag: \"2\" (typed into the grid: 0 to 1)")));
}

TEST_F(SheetsCliE2E, FormulaNamesAreExportedAsTextAndComeBackExactly)
{
    // Names starting with '=', '+', '@', '-' and a quote, which a spreadsheet could read as
    // formulas.
    const QByteArray set = "=1+1\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\n"
                           "+cmd|x\t1\t-1.50\t0\t0\t0.000\t0.000\t0.00\r\n"
                           "@SUM(A1)\t1\t2.00\t0\t0\t0.000\t0.000\t0.00\r\n"
                           "=cmd|'/C'!A\t1\t3.00\t0\t0\t0.000\t0.000\t0.00\r\n"
                           "'=1+1\t1\t4.00\t0\t0\t0.000\t0.000\t0.00\r\n"
                           "-2+3\t1\t5.00\t0\t0\t0.000\t0.000\t0.00\r\n";
    Dir.Write(QStringLiteral("F.PLU"), set);
    const TQv27kRun out = Run({"export", Dir.File("F.PLU"), "--plu", Dir.File("out.csv")});
    ASSERT_EQ(out.Status, 0) << out.Err.toStdString();
    // as a spreadsheet's CSV reader sees it: every name a text marked with ',
    // the negative price a number
    QProcess python;
    // Python's csv reader with utf-8-sig drops the byte order mark; for data rows 1 to 6 it prints
    // column 1 (name) and column 3 (unit price).
    python.start(Python(), {QStringLiteral("-c"), QStringLiteral("import csv,sys\n"
                                                                 "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
                                                                 "for r in rows[1:7]: print(r[1] + '|' + r[3])\n"),
                            Dir.File("out.csv")});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Each name gets one leading ', even one that already starts with it ("''=1+1"), while the
    // -1.50 price is written bare.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"'=1+1|1.00", "'+cmd|x|-1.50", "'@SUM(A1)|2.00", "'=cmd|'/C'!A|3.00", "''=1+1|4.00",
                           "'-2+3|5.00"}))
        << python.readAllStandardError().toStdString();
    // read back into a new set: the item file as it was, byte for byte
    const TQv27kRun in = Run({"import", Dir.File("out.csv"), Dir.File("G.PLU"), "--plu"});
    ASSERT_EQ(in.Status, 0) << in.Err.toStdString();
    // The import takes exactly one leading ' off each name, so G.PLU equals F.PLU; the re-export
    // then equals the first one.
    EXPECT_EQ(Dir.Read("G.PLU"), set);
    ASSERT_EQ(Run({"export", Dir.File("G.PLU"), "--plu", Dir.File("again.csv")}).Status, 0);
    EXPECT_EQ(Dir.Read("again.csv"), Dir.Read("out.csv"));
    // a workbook keeps them as texts, unmarked
    ASSERT_EQ(Run({"export", Dir.File("F.PLU"), "--plu", Dir.File("out.xlsx")}).Status, 0);
    const QJsonObject book = ReadBack(Dir.File("out.xlsx"));
    // Cells come back as "s:" plus text, and row 1 is the first data row; no ' mark is added in a
    // workbook.
    EXPECT_EQ(RowTexts(book, QStringLiteral("PLU"), 1).value(1), QStringLiteral("s:=1+1"));
    EXPECT_EQ(RowTexts(book, QStringLiteral("PLU"), 4).value(1), QStringLiteral("s:=cmd|'/C'!A"));
}

#ifdef Q_OS_LINUX
// Whether process pid has a handler of its own for SIGTERM.
bool CatchesTerm(qint64 pid)
{
    // SigCgt in /proc/PID/status is the hex mask of caught signals; SIGTERM 15 is bit 14 (0x4000);
    // an unreadable file, such as one for a process already gone, counts as not caught.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST_F(SheetsCliE2E, SigtermEndsALongImportWithTheSetAsItWas)
{
    // A million rows, about 10 MB, so the import is still at work when SIGTERM comes.
    QByteArray big = "Name,Unit price\r\n";
    for (int n = 0; n < 1000000; ++n)
        big += "Tea,1.50\r\n";
    Dir.Write(QStringLiteral("big.csv"), big);
    const QByteArray before = Dir.Read("S.PLU");
    QProcess run;
    run.start(BinDir + QStringLiteral("/qv27k"),
              {"--program-dir", Dir.Path(), "import", Dir.File("big.csv"), Dir.File("S.PLU"), "--plu"});
    ASSERT_TRUE(run.waitForStarted(5000));
    // once its handler is in place, it is at work on the file
    const QDeadlineTimer deadline(10000);
    // Polls each millisecond until the handler is in place, the process has ended or 10 s pass;
    // SIGTERM is sent in every case.
    while (run.state() == QProcess::Running && !CatchesTerm(run.processId()) && !deadline.hasExpired())
        QThread::msleep(1);
    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(30000));
    // cancelled (1), not refused at the end of the file (2)
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_THAT(run.readAllStandardError(), ContainsText("cancelled"));
    EXPECT_EQ(Dir.Read("S.PLU"), before);
    // Only S.PLU is left; no other S.* file stays in the folder after the cancel.
    EXPECT_EQ(QDir(Dir.Path()).entryList({"S.*"}, QDir::Files), QStringList{"S.PLU"});
}
#endif

TEST_F(SheetsCliE2E, UsageErrorsExitTwo)
{
    // The last case gives both --csv and --xlsx to show.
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
    // None of the refused exports created the output file.
    EXPECT_FALSE(QFileInfo::exists(Dir.File("out.csv")));
}

TEST_F(SheetsCliE2E, ShowAndSumWriteWorkbooks)
{
    TReportImage day = DayImage();
    // Offset 66 of the daily image holds cash in drawer as BCD digits.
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

    // The same file is appended twice, so the catalog holds IDs 1 and 2 with equal figures:
    // header, two rows and the sum row give 4 rows, and 2 * 50.25 = 100.5.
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
