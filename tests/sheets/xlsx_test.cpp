// Workbooks as a spreadsheet program reads them: every kind of table is
// written and read back with openpyxl (tests/sheets/xlsxdump.py), checking
// values, cell types, number formats, bold titles and sums; money as its
// digits in the stored XML.
#include "sheets/sheetprint.h"
#include "sheets/xlsxread.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "reports/reportsheets.h"
#include "sheets/itemsheets.h"
#include "sheets/xlsxfile.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Two item tables share a codec whose decimal separator is a comma. NewTables empties both before
// and after each test, so rows set by one test do not reach the next.
class XlsxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // numbers are read with the user's separator
        const TTextCodec codec(QStringLiteral("windows-1250"), sep);
        plu.SetCodec(codec);
        dept.SetCodec(codec);
        NewTables(plu, dept);
    }
    void TearDown() override
    {
        NewTables(plu, dept);
    }
    const QChar sep = QLatin1Char(',');
    TTempProgramDir dir;
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
};

TEST_F(XlsxTest, EveryKindOfTableReadsBackWithNumbersAsNumbers)
{
    // an item table
    dept.SetRow(2, {QStringLiteral("Bakery"), QStringLiteral("3"), QString(), QStringLiteral("1"),
                    QStringLiteral("12,50"), QStringLiteral("1,250"), QStringLiteral("99,99")});
    // an item report: PLU number, name, department, price, barcode, flag, stocks, quantity, total
    const QList<QStringList> pluReport = {
        {QStringLiteral("1"), QStringLiteral("Tea"), QStringLiteral("2"), QStringLiteral("-3,10"),
         QStringLiteral("5901234123457"), QStringLiteral("0"), QStringLiteral("-2,500"), QStringLiteral("4,000"),
         QStringLiteral("12,40")}};
    // a cash report
    TXZRptRec cash;
    cash.Status.ReportDate = QStringLiteral("15-03-2024");
    cash.Status.ReportTime = QStringLiteral("09:05:07");
    cash.Status.ReportNo = 123;
    // The footer letter 1 comes out as "A", next to the report time in the last checked row.
    cash.Status.FooterLetter = 1;
    cash.CashInDrawer = 1234.5;
    // a summary of two daily reports: 10.10 + 0.25 in group A, 7 in group B of the tax
    TSummaryRow a, b;
    a.RptDate = QStringLiteral("01.03.2024");
    a.Numbers[sfRptID] = 4;
    // Ten-thousandths again: 101000 is 10.10, 2500 is 0.25 and 70000 is 7. Group A therefore sums
    // to 10.35 and group B to 7.
    a.Numbers[sfNoTAXA] = 101000;
    b.RptDate = QStringLiteral("02.03.2024");
    b.Numbers[sfRptID] = 5;
    b.Numbers[sfNoTAXA] = 2500;
    b.Numbers[sfTotTAXB] = 70000;

    const QString path = dir.File(QStringLiteral("all.xlsx"));
    // All four sheet kinds go into one workbook, and each is found again by its sheet name.
    SaveXlsx(path, {ItemTableSheet(stDept, {plu, dept, QString()}), ItemReportSheet(rpPLU, pluReport, sep),
                    TillRollSheet(trCash, cash, sep), SummarySheet(rpDaily, {a, b}, sep)});
    const QJsonObject book = ReadBack(path);
    // On a wrong sheet count, the first 400 characters of the dump are printed to show what
    // openpyxl saw.
    ASSERT_EQ(book.keys().size(), 4) << QJsonDocument(book).toJson().left(400).toStdString();

    {
        SCOPED_TRACE("department table");
        EXPECT_EQ(RowTexts(book, QStringLiteral("Departments"), 0),
                  (QStringList{"s:NO.!", "s:Name!", "s:Limitation!", "s:Tax!", "s:Flag!", "s:Unit price!",
                               "s:Quantity!", "s:Total!"}));
        EXPECT_EQ(RowTexts(book, QStringLiteral("Departments"), 2),
                  (QStringList{"n:2:0", "s:Bakery", "n:3:0", "e", "n:1:0", "n:12.5:0.00", "n:1.25:0.000",
                               "n:99.99:0.00"}));
        // Every department row is written, empty ones included, plus the title row.
        EXPECT_EQ(RowCount(book, QStringLiteral("Departments")), DeptmentCount + 1);
    }
    {
        SCOPED_TRACE("PLU report");
        EXPECT_EQ(RowTexts(book, QStringLiteral("PLU report"), 0).first(), QStringLiteral("s:NO.!"));
        // the barcode stays text: every digit counts
        EXPECT_EQ(RowTexts(book, QStringLiteral("PLU report"), 1),
                  (QStringList{"n:1:0", "s:Tea", "n:2:0", "n:-3.1:0.00", "s:5901234123457", "n:0:0", "n:-2.5:0.000",
                               "n:4:0.000", "n:12.4:0.00"}));
    }
    {
        SCOPED_TRACE("cash report");
        const QString s = QStringLiteral("Cash report");
        // Six rows; the row between the drawer amount and the footer is not checked here.
        ASSERT_EQ(RowCount(book, s), 6);
        EXPECT_EQ(RowTexts(book, s, 0), (QStringList{"s:15-03-2024", "n:123:0"}));
        EXPECT_EQ(RowTexts(book, s, 1), (QStringList{"s:# NON-FISCAL #", "e"}));
        EXPECT_EQ(RowTexts(book, s, 2), (QStringList{"s:CASH IN DRAWER REPORT!", "e"}));
        EXPECT_EQ(RowTexts(book, s, 3), (QStringList{"s:CSH ID", "n:1234.5:0.00"}));
        EXPECT_EQ(RowTexts(book, s, 5), (QStringList{"s:A", "s:09:05:07"}));
    }
    {
        SCOPED_TRACE("daily summary");
        const QString s = QStringLiteral("Daily report");
        ASSERT_EQ(RowCount(book, s), 4);
        const QStringList titles = RowTexts(book, s, 0);
        EXPECT_EQ(titles.mid(0, 4), (QStringList{"s:" + SummaryFieldLabel(sfRptID) + "!",
                                                 "s:" + SummaryFieldLabel(sfRptDate) + "!",
                                                 "s:" + SummaryFieldLabel(sfRptTime) + "!",
                                                 "s:" + SummaryFieldLabel(sfNoTAXA) + "!"}));
        // The tax B column is looked up from the summary's column list rather than counted, so its
        // position can change without breaking the test.
        const int taxB = int(SummaryColumns(rpDaily).indexOf(sfTotTAXB));
        const QStringList first = RowTexts(book, s, 1), sums = RowTexts(book, s, 3);
        // Day 1 has no time, so its cell is empty; group A shows 10.1 with format "0.00".
        EXPECT_EQ(first.mid(0, 4), (QStringList{"n:4:0", "s:01.03.2024", "e", "n:10.1:0.00"}));
        EXPECT_EQ(first.at(taxB), QStringLiteral("n:0:0.00"));
        // Row 3 is the sum row after the title and two days. The date and time columns stay empty
        // there, and every sum is bold.
        EXPECT_EQ(sums.mid(0, 5), (QStringList{"s:Sum!", "e", "e", "n:10.35:0.00!", "n:0:0.00!"}));
        EXPECT_EQ(sums.at(taxB), QStringLiteral("n:7:0.00!"));
    }
}

// The value and number format of a cell as openpyxl reads them.
std::pair<double, QString> NumberCell(const QJsonObject &book, const QString &sheet, int row, int col)
{
    // A missing cell yields an empty object: the kind check fails and the value reads as 0.
    const QJsonObject c = book.value(sheet).toObject().value(QStringLiteral("rows")).toArray().at(row).toArray().at(col).toObject();
    EXPECT_EQ(c.value(QStringLiteral("t")).toString(), QStringLiteral("n")) << sheet.toStdString() << " row " << row;
    return {c.value(QStringLiteral("v")).toDouble(), c.value(QStringLiteral("f")).toString()};
}

TEST_F(XlsxTest, MoneyIsStoredAsWrittenAndRatesAsPercentages)
{
    // doubles whose 16 printed digits are not the amount: 775124.69 prints
    // as 775124.6899999999, 99999999.99 as 99999999.98999999
    TSheetData money;
    money.Name = QStringLiteral("Money");
    money.DecimalSeparator = sep;
    money.Columns = {TSheetColumn{QStringLiteral("Amount"), 2}, TSheetColumn{QStringLiteral("Quantity"), 3}};
    money.Rows = {{QStringLiteral("775124,69"), QStringLiteral("77512,469")},
                  {QStringLiteral("99999999,99"), QStringLiteral("-79999,999")},
                  {QStringLiteral("*1234,50"), QStringLiteral("0,1")}};
    // the daily report's VAT rates
    TXZRptRec daily;
    daily.Status.VatEnabled.fill(false);
    daily.Status.VatEnabled[2] = true;
    // A rate of 23 must come out as 0.23 with format "0.00%", that is, as a percentage and not as
    // 23.
    daily.Status.VatRate[1] = 23;
    const QString path = dir.File(QStringLiteral("money.xlsx"));
    SaveXlsx(path, {money, TillRollSheet(trDaily, daily, sep)});
    const QJsonObject book = ReadBack(path);

    const struct {
        int Row, Col;
        double Value;
        const char *Format;
    } cells[] = {{1, 0, 775124.69, "0.00"},   {1, 1, 77512.469, "0.000"}, {2, 0, 99999999.99, "0.00"},
                 {2, 1, -79999.999, "0.000"}, {3, 0, 1234.5, "0.00"},     {3, 1, 0.1, "0.000"}};
    for (const auto &c : cells) {
        const auto [value, format] = NumberCell(book, QStringLiteral("Money"), c.Row, c.Col);
        // Exact comparison of doubles: the value read back must be the very double of the literal.
        EXPECT_EQ(value, c.Value) << "row " << c.Row << " col " << c.Col;  // the very double, not one near it
        EXPECT_EQ(format, QLatin1String(c.Format));
    }
    // stored as written, not as 16 digits print the double
    const QString xml = SheetXml(path, 1);
    for (const char *stored : {"<v>775124.69</v>", "<v>77512.469</v>", "<v>99999999.99</v>", "<v>0.1</v>"})
        EXPECT_THAT(xml, ContainsText(QLatin1String(stored))) << stored << " in " << xml.left(1200).toStdString();
    // "99999999.989" would appear if the amount were printed from the double with 16 digits
    // instead of as written.
    EXPECT_THAT(xml, Not(ContainsText(QStringLiteral("99999999.989")))) << xml.left(1200).toStdString();
    // "VAT A  23.00%": the number 0.23 shown as a percentage
    const QString s = ReportSheetName(rpDaily);
    int rateRow = -1;
    // Stops at the first row whose label ends in " A"; that row holds the group A rate in column
    // 1.
    for (int r = 0; r < RowCount(book, s) && rateRow < 0; ++r)
        if (RowTexts(book, s, r).value(0).endsWith(QStringLiteral(" A")))
            rateRow = r;
    ASSERT_GE(rateRow, 0);
    const auto [rate, rateFormat] = NumberCell(book, s, rateRow, 1);
    EXPECT_EQ(rate, 0.23);
    EXPECT_EQ(rateFormat, QStringLiteral("0.00%"));
}

TEST_F(XlsxTest, AFailedWriteNamesTheFileAndLeavesTheOldOne)
{
    const QString path = dir.File(QStringLiteral("keep.xlsx"));
    dir.Write(QStringLiteral("keep.xlsx"), "old");
    // The fault scope makes every write step fail; the error must name the target path.
    TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsWrite; });
    try {
        SaveXlsx(path, {ItemTableSheet(stRecy, {plu, dept, QString()})});
        ADD_FAILURE() << "no error";
    } catch (const EFileError &e) {
        EXPECT_THAT(e.Message(), ContainsText(path));
    }
    EXPECT_EQ(dir.Read(QStringLiteral("keep.xlsx")), QByteArray("old"));
    // Hidden files are listed too, so any temporary file left from the failed write would show up
    // next to keep.xlsx.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.xlsx")});
}

}  // namespace
