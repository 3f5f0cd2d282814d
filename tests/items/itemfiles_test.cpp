// Item files: the three text formats byte for byte, reading, the set commands
// and the save prompt, on small fixtures in a temporary folder.
#include "base/errors.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "items/itemtexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The default recycling line with '.' as the separator.
const QByteArray kDefaultRecyLine("\t0.00\t0\t0\t0.00\t0\t0.00\r\n");

// Joins count copies of line; the tests use it to build the run of 49 default lines that ends a
// recycling file.
QByteArray Repeat(const QByteArray &line, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

// Each test starts and ends with NewTables, so changes to the tables and to RecyTable do not reach
// the next test.
class ItemFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default separator is '.', so the expected byte strings use '.'; a test may switch to
        // ',' with SetCodecs.
        SetCodecs(TTextCodec(QStringLiteral("windows-1250"), QLatin1Char('.')));
        NewTables(plu, dept);
    }
    void TearDown() override { NewTables(plu, dept); }
    // The code page and separator of the set's files.
    void SetCodecs(const TTextCodec &codec)
    {
        plu.SetCodec(codec);
        dept.SetCodec(codec);
    }
    // Full path of name inside the temporary program folder.
    QString File(const QString &name) const { return dir.File(name); }

    TTempProgramDir dir;
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
};

TEST(ItemFileNames, CompanionsAndSplitting)
{
    // CompanionName swaps only the extension after the file name's last dot, keeping any other
    // dots in the name.
    EXPECT_EQ(CompanionName("C:\\SHOP\\MAY.PLU", ".DEP"), "C:\\SHOP\\MAY.DEP");
    EXPECT_EQ(CompanionName("/data/may.plu", ".RCY"), "/data/may.RCY");
    EXPECT_EQ(CompanionName("/data/a.b.plu", ".DEP"), "/data/a.b.DEP");
    // A dot in a folder name is no extension: the suffix is appended instead, under '/' and '\\'
    // paths alike.
    EXPECT_EQ(CompanionName("/da.ta/may", ".DEP"), "/da.ta/may.DEP");
    EXPECT_EQ(CompanionName("C:\\da.ta\\may", ".DEP"), "C:\\da.ta\\may.DEP");

    // SplitLine keeps empty fields at either end and between two tabs, and empty text still gives
    // one field.
    EXPECT_EQ(SplitLine("abc", '\t'), QStringList({"abc"}));
    EXPECT_EQ(SplitLine("", '\t'), QStringList({""}));
    EXPECT_EQ(SplitLine("a\t\tb", '\t'), QStringList({"a", "", "b"}));
    EXPECT_EQ(SplitLine("a\t", '\t'), QStringList({"a", ""}));
    EXPECT_EQ(SplitLine("\ta", '\t'), QStringList({"", "a"}));

    // SplitTextLines ends a line at CRLF or LF and drops a lone CR, so "c\rd" joins into "cd". It
    // keeps empty lines and an unterminated last line, stops at 0x1A, and gives no lines for empty
    // input.
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd\r\n"), QList<QByteArray>({"a", "b", "cd"}));
    EXPECT_EQ(SplitTextLines("a\r\nlast"), QList<QByteArray>({"a", "last"}));
    EXPECT_EQ(SplitTextLines("a\r\n\r\nb\r\n"), QList<QByteArray>({"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("a\r\nb\x1a" "c\r\n"), QList<QByteArray>({"a", "b"}));
    EXPECT_EQ(SplitTextLines(""), QList<QByteArray>());

    // The title begins with the program's name followed by "~[" and the path.
    EXPECT_TRUE(FileTitle(QDir::fromNativeSeparators("/data/may.plu"))
                    .startsWith("QV27K PLU manager~["));
}

TEST_F(ItemFilesTest, WrittenSetIsByteExact)
{
    const QString bread = QString::fromUtf8("Żółć");
    // SetRow fills row 1 with eight fields from column 1 on.
    plu.SetRow(1, {bread, "2", "1.50", "590123", "1", "2.000", "0.000", "0.00"});
    // Row 2 stays empty, yet the file gets two lines: only named rows are written, and on reading
    // row 3 becomes row 2.
    plu.SetCell(1, 3, "Bread");
    dept.SetCell(1, 2, QString::fromUtf8("Napoje ęą"));
    // Fields in order PLUNo, PkgPrice, BCode, SoldQty, SoldTotal, RtnQty, RtnTotal; the fractional
    // ones are written with two decimals, 1.5 as "1.50".
    RecyTable[0] = {"5", "0.50", "123", 3, 1.5, 1, 0.5};
    // Given the PLU path, SaveTables also writes shop.DEP and shop.RCY beside it.
    SaveTables(plu, dept, File("shop.PLU"));

    // HexBytes makes a mismatch show the exact bytes; the fields of row 3 that were never set come
    // out as the column defaults.
    EXPECT_EQ(HexBytes(dir.Read("shop.PLU")),
              HexBytes("\xaf\xf3\xb3\xe6\t2\t1.50\t590123\t1\t2.000\t0.000\t0.00\r\n"
                       "Bread\t1\t0.00\t0\t0\t0.000\t0.000\t0.00\r\n"));
    // The department line keeps its third field empty, the default of that column.
    EXPECT_EQ(HexBytes(dir.Read("shop.DEP")),
              HexBytes("Napoje \xea\xb9\t0\t\t0\t0.00\t0.000\t0.00\r\n"));
    // Only the first recycling entry was set, so 49 default lines follow it.
    EXPECT_EQ(dir.Read("shop.RCY"),
              "5\t0.50\t123\t3\t1.50\t1\t0.50\r\n" + Repeat(kDefaultRecyLine, 49));

    // and the same set comes back
    NewTables(plu, dept);
    // Loading the PLU path reads the companion files back as well.
    LoadTables(plu, dept, File("shop.PLU"));
    EXPECT_EQ(plu.Cell(1, 1), bread);
    EXPECT_EQ(plu.Cell(1, 2), "Bread");
    EXPECT_EQ(dept.Cell(1, 1), QString::fromUtf8("Napoje ęą"));  // closed up
    EXPECT_EQ(RecyTable[0].SoldTotal, 1.5);
    EXPECT_EQ(RecyTable[0].RtnQty, 1);
}

TEST_F(ItemFilesTest, CommaSeparatorAndUnmappableText)
{
    SetCodecs(TTextCodec(QStringLiteral("windows-1250"), QLatin1Char(',')));
    // New tables after the codec change, so their default texts use ','.
    NewTables(plu, dept);
    // a character the code page lacks must not become the 0x1A end mark
    plu.SetRow(1, {QString::fromUtf8("Чай"), "1", "2,50", "0", "0", "0,000", "0,000", "0,00"});
    plu.SetCell(1, 2, "Tea");
    RecyTable[1].SoldTotal = 12.5;
    SaveTables(plu, dept, File("comma.PLU"));
    const QByteArray pluBytes = dir.Read("comma.PLU");
    EXPECT_THAT(pluBytes, Not(ContainsText('\x1a')));
    EXPECT_TRUE(pluBytes.endsWith("Tea\t1\t0,00\t0\t0\t0,000\t0,000\t0,00\r\n"));
    const QByteArray rcy = dir.Read("comma.RCY");
    // The recycling file has 50 lines whatever the table holds, and its numbers use ','.
    EXPECT_EQ(rcy.count("\r\n"), 50);
    EXPECT_TRUE(rcy.startsWith("\t0,00\t0\t0\t0,00\t0\t0,00\r\n"
                               "\t0,00\t0\t0\t12,50\t0\t0,00\r\n"));
    EXPECT_EQ(dir.Read("comma.DEP"), QByteArray());  // no named department: empty file
    NewTables(plu, dept);
    LoadTables(plu, dept, File("comma.PLU"));
    EXPECT_EQ(plu.Cell(1, 2), "Tea");  // the second line was not lost
    EXPECT_EQ(RecyTable[1].SoldTotal, 12.5);
}

TEST_F(ItemFilesTest, NamedRowsCloseUp)
{
    plu.SetCell(1, 5, "Five");
    plu.SetCell(1, 9, "Nine");
    // A price in row 9 travels with its row when the named rows close up to rows 1 and 2.
    plu.SetCell(3, 9, "9.90");
    SaveTables(plu, dept, File("rows.PLU"));
    // Only the two named rows are written.
    EXPECT_EQ(dir.Read("rows.PLU").count("\r\n"), 2);
    NewTables(plu, dept);
    LoadTables(plu, dept, File("rows.PLU"));
    EXPECT_EQ(plu.Cell(1, 1), "Five");
    EXPECT_EQ(plu.Cell(1, 2), "Nine");
    EXPECT_EQ(plu.Cell(3, 2), "9.90");
    EXPECT_EQ(plu.Cell(1, 5), "");
}

TEST_F(ItemFilesTest, ReadingGridFiles)
{
    QByteArray many;
    for (int n = 1; n <= 3005; ++n)
        many += "P" + QByteArray::number(n) + "\t2\r\n";
    dir.Write("many.PLU", many);
    // D1's eighth field is dropped. D2 and D3 stop early and their missing fields take defaults,
    // with the third one left empty.
    dir.Write("many.DEP", "D1\t5\t3\t1\t1.00\t2.000\t3.00\textra\r\n"
                          "D2\t1\r\n"
                          "D3\r\n");
    LoadTables(plu, dept, File("many.PLU"));
    EXPECT_EQ(plu.Cell(1, 3000), "P3000");
    EXPECT_EQ(plu.Cell(2, 3000), "2");
    EXPECT_EQ(dept.Row(1), QStringList({"D1", "5", "3", "1", "1.00", "2.000", "3.00"}));
    EXPECT_EQ(dept.Row(2), QStringList({"D2", "1", "", "0", "0.00", "0.000", "0.00"}));
    EXPECT_EQ(dept.Row(3), QStringList({"D3", "0", "", "0", "0.00", "0.000", "0.00"}));

    // a 3-field line; LF-only lines, a stray CR and the end mark 0x1A
    dir.Write("three.PLU", "Milk\t3\t1.20\nTea\r\t4\r\n\x1aIgnored\t1\r\n");
    NewTables(plu, dept);
    LoadTables(plu, dept, File("three.PLU"));
    EXPECT_EQ(plu.Row(1), QStringList({"Milk", "3", "1.20", "0", "0", "0.000", "0.000", "0.00"}));
    EXPECT_EQ(plu.Cell(1, 2), "Tea");
    EXPECT_EQ(plu.Cell(2, 2), "4");
    EXPECT_EQ(plu.Cell(1, 3), "");
    // missing companions: defaults, even when the tables held other values
    EXPECT_EQ(dept.Row(1), QStringList({"", "0", "", "0", "0.00", "0.000", "0.00"}));
    EXPECT_EQ(RecyTable[0].PkgPrice, "0.00");
    // CurrentFileName holds the absolute path, and loading clears TablesModified.
    EXPECT_EQ(CurrentFileName, QFileInfo(File("three.PLU")).absoluteFilePath());
    EXPECT_FALSE(TablesModified);
    // The title ends in "[*]", the placeholder Qt shows as a mark while the window is modified.
    EXPECT_EQ(FileTitle(CurrentFileName),
              "QV27K PLU manager~[" + QDir::toNativeSeparators(File("three.PLU")) + "][*]");
}

TEST_F(ItemFilesTest, ReadingTheRecyclingFile)
{
    // The first two lines have fewer than three fields and fill no entry, so the 50 full lines
    // that follow fill entries 0 to 49.
    QByteArray rcy = "short\r\n1\t2\r\n";
    for (int n = 1; n <= 50; ++n)
        rcy += QByteArray::number(n) + "\t" + QByteArray::number(n) + ".50\t77" + QByteArray::number(n)
               + "\t" + QByteArray::number(n * 2) + "\t1.25\tx\t2\r\n";
    dir.Write("r.RCY", rcy);
    ReadRecyFile(File("r.RCY"), plu.Codec());
    EXPECT_EQ(RecyTable[0].PLUNo, "1");
    EXPECT_EQ(RecyTable[0].PkgPrice, "1.50");
    EXPECT_EQ(RecyTable[0].BCode, "771");
    EXPECT_EQ(RecyTable[0].SoldQty, 2);
    EXPECT_EQ(RecyTable[0].SoldTotal, 1.25);
    EXPECT_EQ(RecyTable[0].RtnQty, 0);  // "x" does not convert
    EXPECT_EQ(RecyTable[0].RtnTotal, 2);
    EXPECT_EQ(RecyTable[49].PLUNo, "50");
    EXPECT_EQ(RecyTable[49].SoldQty, 100);
    // the lines that filled the rows, for messages that name a cell: the
    // two short lines fill none
    const std::array<int, RecyCount> lines = RecyFileLines(File("r.RCY"), plu.Codec());
    EXPECT_EQ(lines[0], 3);
    EXPECT_EQ(lines[49], 52);
    EXPECT_EQ(RecyFileLines(File("missing.RCY"), plu.Codec())[0], 0);

    // 3 to 6 fields leave the counters as they are
    dir.Write("s.RCY", "9\t9.00\t99\t5\r\n");
    ReadRecyFile(File("s.RCY"), plu.Codec());
    EXPECT_EQ(RecyTable[0].PLUNo, "9");
    EXPECT_EQ(RecyTable[0].SoldQty, 2);
    EXPECT_EQ(RecyTable[1].PLUNo, "2");
    // A missing recycling file leaves the table as it was, whereas LoadTables resets missing
    // companions to defaults.
    ReadRecyFile(File("missing.RCY"), plu.Codec());
    EXPECT_EQ(RecyTable[0].PLUNo, "9");
}

TEST_F(ItemFilesTest, FailedSaveKeepsTheEarlierSet)
{
    // The first save writes all three files, giving a set to compare against.
    plu.SetCell(1, 1, "Old");
    SaveTables(plu, dept, File("keep.PLU"));
    const QByteArray before = dir.Read("keep.PLU");
    // the department file cannot be written: a folder stands in its place
    ASSERT_TRUE(QFile::remove(File("keep.DEP")));
    ASSERT_TRUE(QDir().mkpath(File("keep.DEP")));
    plu.SetCell(1, 1, "New");
    TablesModified = true;
    // SaveTables throws EFileError. The PLU file keeps its earlier bytes and TablesModified stays
    // set.
    EXPECT_THROW(SaveTables(plu, dept, File("keep.PLU")), EFileError);
    EXPECT_EQ(dir.Read("keep.PLU"), before);
    EXPECT_TRUE(TablesModified);
    // entryList with QDir::Files leaves out the keep.DEP folder, so the listing shows that no
    // other file was left behind.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList({"keep.PLU", "keep.RCY"}));
}

#ifdef Q_OS_LINUX
TEST_F(ItemFilesTest, FailedOpenKeepsTheTables)
{
    dir.Write("bad.PLU", "Good\r\n");
    // a department file whose reading fails
    ASSERT_TRUE(QFile::link("/proc/self/mem", File("bad.DEP")));
    plu.SetCell(1, 1, "Mine");
    CurrentFileName = "/old/set.PLU";
    TablesModified = true;
    // After the throw, the tables, CurrentFileName and the modified flag are unchanged, so the
    // failed open replaced nothing.
    EXPECT_THROW(LoadTables(plu, dept, File("bad.PLU")), EFileError);
    EXPECT_EQ(plu.Cell(1, 1), "Mine");
    EXPECT_EQ(CurrentFileName, "/old/set.PLU");
    EXPECT_TRUE(TablesModified);
}
#endif

TEST_F(ItemFilesTest, AskSaveChanges)
{
    // ask and save count their calls and return whatever the current case sets.
    int asked = 0, saved = 0;
    TSaveAnswer answer = saCancel;
    bool saveWorks = true;
    const auto ask = [&] {
        ++asked;
        return answer;
    };
    const auto save = [&] {
        ++saved;
        return saveWorks;
    };
    // With nothing modified, AskSaveChanges allows the action without calling ask.
    TablesModified = false;
    EXPECT_TRUE(AskSaveChanges(ask, save));
    EXPECT_EQ(asked, 0);

    TablesModified = true;
    // Cancel refuses without saving, and No allows without saving. Yes saves once and allows only
    // if the save succeeds.
    struct {
        TSaveAnswer Answer;
        bool SaveWorks;
        bool Allowed;
        int Saved;
    } cases[] = {{saCancel, true, false, 0},
                 {saNo, true, true, 0},
                 {saYes, true, true, 1},
                 {saYes, false, false, 1}};  // a cancelled save dialog or a failed save
    for (const auto &c : cases) {
        asked = saved = 0;
        answer = c.Answer;
        saveWorks = c.SaveWorks;
        EXPECT_EQ(AskSaveChanges(ask, save), c.Allowed) << int(c.Answer) << c.SaveWorks;
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(saved, c.Saved);
    }
    // The prompt text is compared character for character.
    EXPECT_EQ(ItemTexts.SaveChanges, "File has not been saved,save it now?");
}

} // namespace
