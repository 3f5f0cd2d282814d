// The item tables to CSV and back: round trips of whole tables under both
// decimal separators, files as spreadsheets write them (separators, quotes,
// byte-order mark, CR LF, code page), titles in any order or language, and
// files with bad cells that change nothing and name every bad cell.
#include "sheets/sheetprint.h"

#include "base/errors.h"
#include "base/languagefile.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "sheets/csvtext.h"
#include "sheets/itemsheets.h"

#include <gtest/gtest.h>

namespace {

// Tests the export of the item tables to CSV and the import back, each run under the decimal
// separator given as the test parameter. SetUp gives both grids a windows-1250 codec with that
// separator, and SetUp and TearDown clear the tables and TablesModified, which are not fixture
// members and so outlive a test. FillTables and the row helpers make snapshots to compare. Read
// only parses and checks a file; Import also applies it, returning the bad cells of a refused
// file. ItemCsvCommaTest and ItemCsvPointTest reuse the fixture for cases that hold under one
// separator only.
class ItemCsvTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override
    {
        // The grids, N and F all use the parameter's separator, so expected texts such as "1,50"
        // or "1.50" match what the grid holds.
        const TTextCodec codec(QStringLiteral("windows-1250"), QChar(GetParam()));
        plu.SetCodec(codec);
        dept.SetCodec(codec);
        NewTables(plu, dept);
        // Cleared after NewTables so a later EXPECT_TRUE(TablesModified) can only be met by the
        // import under test.
        TablesModified = false;
    }
    void TearDown() override
    {
        // RecyTable and TablesModified live outside the fixture, so they are reset here for the
        // next test.
        NewTables(plu, dept);
        TablesModified = false;
    }
    // A number text with the separator of the test.
    static QString N(const char *text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), QChar(GetParam())); }
    // A number written with the separator of the test.
    static QString F(double value, int decimals) { return FormatFixed(value, decimals, QChar(GetParam())); }

    // Every PLU, department and recycling row filled with valid cells in
    // their normal form, names holding the characters CSV has to quote.
    void FillTables()
    {
        std::vector<QStringList> rows;
        for (int n = 1; n <= PLUCount; ++n) {
            // Multiples of 5 get ';', '"' and ',' to force quoting; other multiples of 7 get
            // code-page letters and blanks at both ends. For n = 35 the first branch wins, giving
            // "a;\"b\",35"; left(12) keeps each name within the 12 characters the grid allows.
            QString name = n % 5 == 0   ? QStringLiteral("a;\"b\",%1").arg(n)
                           : n % 7 == 0 ? QStringLiteral(" Čaj ž %1 ").arg(n % 1000)
                                        : QStringLiteral("PLU %1").arg(n);
            // Department n % 8 + 1 stays in 1..8, prices turn negative for multiples of 11, and
            // barcodes 1000000000000 + 7n are 13 digits.
            rows.push_back({name.left(12), QString::number(n % 8 + 1),
                            F(n % 11 == 0 ? -n * 1.25 : n * 1.25, 2),
                            QString::number(1000000000000LL + n * 7), QString::number(n % 2),
                            F((n % 3 == 0 ? -1 : 1) * n * 1.001, 3), F(n % 1000 + 0.125, 3),
                            F(n * 33.33, 2)});
        }
        plu.SetRows(1, rows);
        rows.clear();
        // Department 3 gets an empty third cell, so an empty value must also round-trip.
        for (int n = 1; n <= DeptmentCount; ++n)
            rows.push_back({QStringLiteral("Dept \"%1\"").arg(n), QString::number(n % 8),
                            n == 3 ? QString() : QString::number(n), QString::number(n % 2),
                            F(n * 10.5, 2), F(n * 0.5, 3), F(n * 99.99, 2)});
        dept.SetRows(1, rows);
        for (int n = 1; n <= RecyCount; ++n) {
            TRecy &r = RecyTable[size_t(n - 1)];
            // Every fourth recycling entry has no PLU number, for the same reason.
            r.PLUNo = n % 4 == 0 ? QString() : QString::number(n);
            r.PkgPrice = F(n * 0.25 - 3, 2);
            r.BCode = QString::number(5900000000000LL + n);
            r.SoldQty = n * 3;
            r.SoldTotal = n * 1.5;
            r.RtnQty = n;
            r.RtnTotal = n * 0.75;
        }
    }
    // Collects rows 1 to RowCount() - 1, the range FillTables writes with SetRows(1, ...).
    std::vector<QStringList> Rows(const TItemTableModel &grid) const
    {
        std::vector<QStringList> rows;
        for (int n = 1; n < grid.RowCount(); ++n)
            rows.push_back(grid.Row(n));
        return rows;
    }
    std::vector<QStringList> RecyRows() const
    {
        std::vector<QStringList> rows;
        for (const TRecy &r : RecyTable)
            rows.push_back({r.PLUNo, r.PkgPrice, r.BCode, QString::number(r.SoldQty), F(r.SoldTotal, 2),
                            QString::number(r.RtnQty), F(r.RtnTotal, 2)});
        return rows;
    }
    TImportedRows Read(TSheetTable table, const QByteArray &bytes)
    {
        // Only parses and checks against the tables; the tests catch EImportError from here for a
        // file with bad cells.
        return ReadItemCsv(table, tables, bytes, QStringLiteral("in.csv"));
    }
    // Imports the bytes; the bad cells of a refused file.
    QList<TCellError> Import(TSheetTable table, const QByteArray &bytes)
    {
        try {
            // ApplyImportedRows runs only after Read returned, so a refused file never reaches the
            // tables; an empty list means the file was taken.
            ApplyImportedRows(tables, Read(table, bytes));
        } catch (const EImportError &e) {
            return e.Errors();
        }
        return {};
    }

    TTempProgramDir dir;
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
    // Declared after dir, plu and dept, so those are built first and can be passed in.
    TItemTables tables{plu, dept, LanguageFileName(dir.Context)};
};

TEST_P(ItemCsvTest, WholeTablesComeBackAsTheyWere)
{
    FillTables();
    const std::vector<QStringList> pluRows = Rows(plu), deptRows = Rows(dept), recyRows = RecyRows();
    // Each table goes to its own file named by SheetTableName.
    for (TSheetTable t : {stPLU, stDept, stRecy})
        ExportItemCsv(t, tables, dir.File(SheetTableName(t) + QStringLiteral(".csv")));
    NewTables(plu, dept);
    // Proves the clear changed the grid; otherwise equality after the import would prove nothing.
    ASSERT_NE(Rows(plu), pluRows);
    for (TSheetTable t : {stPLU, stDept, stRecy})
        EXPECT_EQ(ImportItemCsv(t, tables, dir.File(SheetTableName(t) + QStringLiteral(".csv"))).Rows.size(), size_t(SheetItemCount(t)));
    EXPECT_EQ(Rows(plu), pluRows);
    EXPECT_EQ(Rows(dept), deptRows);
    EXPECT_EQ(RecyRows(), recyRows);
    EXPECT_TRUE(TablesModified);
}

TEST_P(ItemCsvTest, ExportWritesTitlesBomSeparatorAndQuotes)
{
    plu.SetRow(1, {QStringLiteral("a;b \"c\""), QStringLiteral("2"), N("1.50")});
    plu.SetRow(2, {QStringLiteral("x,y")});
    ExportItemCsv(stPLU, tables, dir.File(QStringLiteral("p.csv")));
    const QByteArray bytes = dir.Read(QStringLiteral("p.csv"));
    // Under ',' decimals the field separator is ';', under '.' it is ','.
    const bool comma = GetParam() == ',';
    const QList<QByteArray> lines = bytes.split('\n');
    // The trailing CR LF leaves an empty piece after the split, so PLUCount items give PLUCount +
    // 2 pieces.
    ASSERT_EQ(lines.size(), PLUCount + 2);  // the title line, the items, nothing after the last CR LF
    EXPECT_EQ(lines.at(0), comma ? QByteArray("\xEF\xBB\xBFNO.;Name;Department;Unit price;Barcode;Flag;Stocks;Quantity;Total\r")
                                 : QByteArray("\xEF\xBB\xBFNO.,Name,Department,Unit price,Barcode,Flag,Stocks,Quantity,Total\r"));
    EXPECT_EQ(lines.at(1), comma ? QByteArray("1;\"a;b \"\"c\"\"\";2;1,50;;;;;\r")
                                 : QByteArray("1,\"a;b \"\"c\"\"\",2,1.50,,,,,\r"));
    // "x,y" needs quotes only when ',' separates fields; under ';' it is written bare.
    EXPECT_EQ(lines.at(2), comma ? QByteArray("2;x,y;;;;;;;\r") : QByteArray("2,\"x,y\",,,,,,,\r"));
    EXPECT_EQ(lines.last(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Separators, ItemCsvTest, ::testing::Values('.', ','));

class ItemCsvCommaTest : public ItemCsvTest {};

TEST_P(ItemCsvCommaTest, SpreadsheetFileWithSemicolonsQuotesBomAndCrLf)
{
    // columns in another order, Unit price before Name; no Barcode column
    const QByteArray file = "\xEF\xBB\xBF"
                            "Unit price;NO.;Name;Department;Stocks\r\n"
                            "12,5;7;\"Milk; 1\"\"l\"\"\";3;-2,25\r\n"
                            "0,99;2;\"say \"\"hi\"\"\";8;\r\n"
                            "\r\n";
    // Column 4 is Barcode, absent from the file, so this preset value must survive the import.
    plu.SetCell(4, 7, QStringLiteral("123"));
    ASSERT_EQ(Import(stPLU, file), QList<TCellError>());
    // The defaults the grid shows for empty cells under ',' decimals.
    const QString z2 = QStringLiteral("0,00"), z3 = QStringLiteral("0,000"), zero = QStringLiteral("0");
    EXPECT_EQ(plu.Row(7), (QStringList{QStringLiteral("Milk; 1\"l\""), QStringLiteral("3"), QStringLiteral("12,50"),
                                       QStringLiteral("123"), zero, QStringLiteral("-2,250"), z3, z2}));
    // an empty cell gets the column's default, as in the grid
    EXPECT_EQ(plu.Row(2), (QStringList{QStringLiteral("say \"hi\""), QStringLiteral("8"), QStringLiteral("0,99"),
                                       zero, zero, z3, z3, z2}));
    // a row the file does not name stays
    EXPECT_EQ(plu.Row(1), (QStringList{QString(), QStringLiteral("1"), z2, zero, zero, z3, z3, z2}));
    EXPECT_TRUE(TablesModified);
}

INSTANTIATE_TEST_SUITE_P(CommaDecimals, ItemCsvCommaTest, ::testing::Values(','));

class ItemCsvPointTest : public ItemCsvTest {};

TEST_P(ItemCsvPointTest, EncodingsAndSeparatorsAreFound)
{
    struct TCase {
        const char *Name;
        QByteArray Bytes;
        TCsvEncoding Encoding;
        char Separator;
    };
    // "Čaj" and "Šunka": windows-1250 C8 and 8A, UTF-8 C4 8C and C5 A0
    const TCase cases[] = {
        {"windows-1250", QByteArray("NO.,Name\r\n1,\xC8" "aj\r\n2,\x8Aunka\r\n"), ceCodePage, ','},
        {"UTF-8 without mark", QByteArray("NO.;Name\n1;\xC4\x8C" "aj\n2;\xC5\xA0unka\n"), ceUtf8, ';'},
        {"UTF-8 with mark, TAB", QByteArray("\xEF\xBB\xBFNO.\tName\r\n1\t\xC4\x8C" "aj\r\n2\t\xC5\xA0unka"), ceUtf8Bom, '\t'},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The detection is checked on its own before the same bytes are imported.
        const TCsvText text = ParseCsv(c.Bytes, QStringLiteral("in.csv"), plu.Codec());
        EXPECT_EQ(text.Encoding, c.Encoding);
        EXPECT_EQ(text.Separator, c.Separator);
        // Cleared per case so names from the previous case cannot satisfy the checks.
        NewTables(plu, dept);
        ASSERT_EQ(Import(stPLU, c.Bytes), QList<TCellError>());
        EXPECT_EQ(plu.Cell(1, 1), QStringLiteral("Čaj"));
        EXPECT_EQ(plu.Cell(1, 2), QStringLiteral("Šunka"));
        EXPECT_EQ(plu.Cell(3, 2), QStringLiteral("0.00"));  // columns the file lacks keep their texts
    }
}

TEST_P(ItemCsvPointTest, TitlesOfTheLanguageFileAndColumnsByPosition)
{
    // The language file supplies PLU titles 0, 1 and 3 in code-page bytes; the CSV below names
    // them in UTF-8, in another order and case.
    dir.Write(QStringLiteral("qv27k-manager.LNG"), "[PLU Titles]\r\n0=\xC8\xCD" "SLO\r\n1=N\xC1ZEV\r\n3=Cena\r\n");
    // titles compared without regard to case or blanks at the ends
    ASSERT_EQ(Import(stPLU, "cena,  n\xC3\xA1zev ,\xC4\x8D\xC3\xADslo\n1.5,Tea,5\n"), QList<TCellError>());
    // Item 5 comes from the number column, which stands third in the file.
    EXPECT_EQ(plu.Cell(1, 5), QStringLiteral("Tea"));
    EXPECT_EQ(plu.Cell(3, 5), QStringLiteral("1.50"));
    // no title line: the columns of the export, the first the item number
    ASSERT_EQ(Import(stDept, "4,Food,7,,1,2.5\n"), QList<TCellError>());
    EXPECT_EQ(dept.Row(4), (QStringList{QStringLiteral("Food"), QStringLiteral("7"), QString(), QStringLiteral("1"),
                                        QStringLiteral("2.50"), QStringLiteral("0.000"), QStringLiteral("0.00")}));
    // without an item number column the lines are items 1, 2, ... in order
    ASSERT_EQ(Import(stRecy, "Package price,PLU #\n2,9\n3,\n"), QList<TCellError>());
    EXPECT_EQ(RecyTable[0].PkgPrice, QStringLiteral("2.00"));
    EXPECT_EQ(RecyTable[0].PLUNo, QStringLiteral("9"));
    EXPECT_EQ(RecyTable[1].PkgPrice, QStringLiteral("3.00"));
}

TEST_P(ItemCsvPointTest, BadCellsImportNothingAndAreEachNamed)
{
    FillTables();
    const std::vector<QStringList> before = Rows(plu);
    // Reset after FillTables so the final EXPECT_FALSE is about the import alone.
    TablesModified = false;
    const QByteArray file = "NO.,Name,Department,Unit price,Flag,Colour\n"
                            "1,Good,2,1.5,0,\n"
                            "2,Thirteen char,256,abc,0,\n"
                            "3001,x,1,1,1,red\n"
                            "1,again,1,99999999,-1,\n"
                            "4,\"bell\x07\",1,1,0,\n";
    const QList<TCellError> expected = {
        {1, QStringLiteral("column 6"), QStringLiteral("Colour"),
         QStringLiteral("a title of the table: NO., Name, Department, Unit price, Barcode, Flag, Stocks, Quantity, Total")},
        {3, QStringLiteral("Name"), QStringLiteral("Thirteen char"), QStringLiteral("up to 12 characters")},
        {3, QStringLiteral("Department"), QStringLiteral("256"), QStringLiteral("1 to 8")},
        {3, QStringLiteral("Unit price"), QStringLiteral("abc"), QStringLiteral("a number up to 999999.99, with 2 decimals")},
        {4, QStringLiteral("NO."), QStringLiteral("3001"), QStringLiteral("an item number from 1 to 3000, each once")},
        {5, QStringLiteral("NO."), QStringLiteral("1"), QStringLiteral("an item number from 1 to 3000, each once")},
        {5, QStringLiteral("Unit price"), QStringLiteral("99999999"), QStringLiteral("a number up to 999999.99, with 2 decimals")},
        {5, QStringLiteral("Flag"), QStringLiteral("-1"), QStringLiteral("0 to 1")},
        {6, QStringLiteral("Name"), QStringLiteral("bell\a"), QStringLiteral("no control characters")},
    };
    EXPECT_EQ(Import(stPLU, file), expected);
    EXPECT_EQ(Rows(plu), before);
    // A refused file must not mark the tables changed.
    EXPECT_FALSE(TablesModified);
    // the message lists them too
    try {
        // Read alone already refuses the file, without applying anything.
        Read(stPLU, file);
        ADD_FAILURE() << "no error";
    } catch (const EImportError &e) {
        EXPECT_THAT(e.Message(), ContainsText(QStringLiteral("line 3, Unit price: \"abc\" (a number up to 999999.99, with 2 decimals)")));
    }
    // a quote never closed is no CSV at all
    EXPECT_THROW(Read(stPLU, "NO.,Name\n1,\"open\n2,x\n"), EAppError);
    // nor is one inside a field that is not quoted; the message names its line
    try {
        Read(stPLU, "NO.,Name\n1,Tea\n2,12\" pizza\n");
        ADD_FAILURE() << "no error";
    } catch (const EAppError &e) {
        EXPECT_THAT(e.Message(), ContainsText(QStringLiteral("line 3 has a quote out of place")));
    }
    // Neither parse failure may touch the grid.
    EXPECT_EQ(Rows(plu), before);
}

TEST_P(ItemCsvPointTest, FormulaTextsAreMarkedAndReadBackAsTheyWere)
{
    struct TCase {
        const char *Text;
        const char *Written;
    };
    // Texts starting with '=', '+', '@', '-', TAB or CR get a leading '; CR also forces quotes,
    // and a leading ' is doubled so that reading removes exactly one.
    const TCase cases[] = {
        {"=1+1", "'=1+1"},
        {"+cmd|x", "'+cmd|x"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=cmd|'/C'!A", "'=cmd|'/C'!A"},
        {"-2+3", "'-2+3"},
        {"-", "'-"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        // a text beginning with ' is marked too, so that one ' comes off
        {"'=1", "''=1"},
        {"'abc", "''abc"},
        {"''", "'''"},
        // numbers and other texts as they are
        {"-1.50", "-1.50"},
        {"+7", "+7"},
        {"Tea", "Tea"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const TCase &c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        // A title row "T,U" and one record whose first field is the case text.
        const QByteArray bytes = CsvBytes({QStringLiteral("T"), QStringLiteral("U")}, {{text, QStringLiteral("x")}}, ',');
        EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFT,U\r\n") + c.Written + ",x\r\n") << c.Text;
        const TCsvText read = ParseCsv(bytes, QStringLiteral("t.csv"), plu.Codec());
        ASSERT_EQ(read.Records.size(), 2) << c.Text;
        // Reading back must drop the mark and give the original text.
        EXPECT_EQ(read.Records.at(1).Fields.value(0), text) << c.Text;
    }
    // a ' that the writer would not have put there is the file's own
    for (const char *own : {"'abc", "'-5", "'"})
        EXPECT_EQ(ParseCsv(QByteArray(own) + ",x\r\n", QStringLiteral("t.csv"), plu.Codec()).Records.at(0).Fields.value(0),
                  QString::fromLatin1(own));
}

TEST_P(ItemCsvPointTest, LongListsAndHugeCellsAreCutInTheMessage)
{
    QByteArray file = "NO.,Name\n";
    file += "1," + QByteArray(100000, 'x') + "\n";
    // Items 2 to 30 each have a 13-character name: 29 errors, plus the long name of item 1, make
    // 30.
    for (int n = 2; n <= 30; ++n)
        file += QByteArray::number(n) + ",Thirteen char\n";
    try {
        Read(stPLU, file);
        ADD_FAILURE() << "no error";
    } catch (const EImportError &e) {
        EXPECT_EQ(e.Errors().size(), 30);  // every bad cell is still known
        const QStringList lines = CellErrorLines(e.Errors());
        // With 30 errors and "and 10 more" last, CellLinesShown lines are listed before the
        // summary line.
        ASSERT_EQ(lines.size(), CellLinesShown + 1);
        EXPECT_EQ(lines.first(),
                  QStringLiteral("line 2, Name: \"%1\u2026\" (up to 12 characters)").arg(QString(CellTextShown, u'x')));
        EXPECT_EQ(lines.at(1), QStringLiteral("line 3, Name: \"Thirteen char\" (up to 12 characters)"));
        EXPECT_EQ(lines.last(), QStringLiteral("and 10 more"));
        // Cutting keeps the whole message short despite the huge cell.
        EXPECT_LT(e.Message().size(), 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(PointDecimals, ItemCsvPointTest, ::testing::Values('.'));

}  // namespace
