/*
 * Tests the department record path between the editing grid, the register's 28-byte record and the
 * fixed-size write block. GridToDeptRec reads a grid row, EncodeDept lays it out with or without a
 * leading index byte, and DecodeDept and DeptRecToGrid go the other way. DeptChangeCounter,
 * DeptChangeText and DeptWriteBlock build the 120-byte change text and the block around it. A
 * second fixture covers the recycling table: RecyWriteImage packs it into a 1150-byte image, and
 * DecodeRecyMemory fills it back from a dump of 32-byte entries.
 */
#include "base/errors.h"
#include "base/textcodec.h"
#include "images/deptrec.h"
#include "images/recyimage.h"
#include "items/itemtables.h"

#include "imagetest.h"

#include <gtest/gtest.h>

namespace {

// Department 3 as the register holds it (28 bytes), built from the layout:
// "Fruit", limitation 2, VAT A, flag 0, price 5.00, quantity 2.000, total 10.00.
const QByteArray RegisterDept3 = QByteArray("Fruit       ", 12) + FromHex("02 01 00")
                                 + FromHex("00 00 05 00") + FromHex("00 00 20 00")
                                 + FromHex("00 00 00 10 00");

class DeptRecTest : public ::testing::Test {
protected:
    // Each test starts from a reset department table that uses the fixture's codec, so rows set by
    // an earlier test never leak in.
    void SetUp() override
    {
        grid.SetCodec(Codec);
        ResetTable(grid);
    }

    // Encodes into a zeroed buffer and checks that the returned length is DeptWriteSize for the
    // chosen form before returning just those bytes.
    QByteArray Encode(const TDeptRec &rec, bool withIndex)
    {
        quint8 out[32] = {};
        const int n = EncodeDept(rec, out, withIndex);
        EXPECT_EQ(n, DeptWriteSize(withIndex));
        return Wire(out, n);
    }

    // A 0xEE guard byte just past DeptChangeTextSize makes the test fail if DeptChangeText writes
    // beyond its field.
    QByteArray ChangeText(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 counter)
    {
        quint8 out[DeptChangeTextSize + 1];
        out[DeptChangeTextSize] = 0xEE;
        DeptChangeText(newRec, oldRec, counter, out, 2, Codec);
        EXPECT_EQ(out[DeptChangeTextSize], 0xEE) << "wrote beyond 120 bytes";
        return Wire(out, DeptChangeTextSize);
    }

    // Numbers with a point, names in windows-1250, whatever the locale.
    const TTextCodec Codec{QStringLiteral("windows-1250"), QLatin1Char('.')};
    TItemTableModel grid{igDepartment};
};

TEST_F(DeptRecTest, EmptyNameRow)
{
    // Department 4 gets index byte 3. The blank name encodes as twelve zero bytes, and the tax
    // byte holds NoTax as 0A. In the change text the new record's name is spaces, its tax letter
    // at 107 is '-' and its price at 96 is 0.00.
    grid.SetRow(4, {"", "5", "3", "1", "9.99"});  // only the name counts
    const TDeptRec rec = GridToDeptRec(grid, 4, 2);
    EXPECT_EQ(rec.No, 4);
    EXPECT_EQ(Hex(Encode(rec, true)),
              Hex(FromHex("03") + QByteArray(12, '\0') + FromHex("00 0A 00 00 00 00 00")));
    const QByteArray text = ChangeText(rec, rec, 1);
    EXPECT_EQ(text.mid(72, 12), QByteArray(12, ' '));
    EXPECT_EQ(text.at(107), '-');
    EXPECT_EQ(text.mid(96, 9), "     0.00");
}

TEST_F(DeptRecTest, NamedRowsAndStrictConversions)
{
    // An empty tax cell gives NoTax, encoded as 0A. The price -2.50 becomes -250 and is written FF
    // 00 00 00. Without the index the record starts straight at the name.
    grid.SetRow(2, {"Bakery", "3", "", "1", "-2.50"});
    const TDeptRec rec = GridToDeptRec(grid, 2, 2);
    EXPECT_EQ(rec.Limitation, 3);
    EXPECT_EQ(rec.Tax, NoTax);  // empty tax cell
    EXPECT_EQ(rec.Flag, 1);
    EXPECT_EQ(rec.Price, -250);
    EXPECT_EQ(Hex(Encode(rec, false)),
              Hex(QByteArray("Bakery      ", 12) + FromHex("03 0A 01 FF 00 00 00")));
    EXPECT_EQ(ChangeText(rec, rec, 1).at(107), '-');

    // The tax in column 3 is read leniently: a non-number gives NoTax, and a number such as 9
    // passes through as it is.
    grid.SetCell(3, 2, "x");  // a tax that is not a number: no VAT index
    EXPECT_EQ(GridToDeptRec(grid, 2, 2).Tax, NoTax);
    grid.SetCell(3, 2, "9");
    EXPECT_EQ(GridToDeptRec(grid, 2, 2).Tax, 9);

    // Limitation (column 2), flag (4) and price (5) are read strictly: an empty cell, a fraction
    // where an integer is needed, or a comma under the point codec throws EConvertError. Row 5 is
    // reset each time so only one cell is bad.
    const struct { int col; const char *text; } bad[] = {
        {2, "x"}, {2, ""}, {4, "1.5"}, {4, ""}, {5, "abc"}, {5, ""}, {5, "2,50"}};
    for (const auto &b : bad) {
        grid.SetRow(5, {"Named", "0", "1", "0", "1.00"});
        grid.SetCell(b.col, 5, b.text);
        EXPECT_THROW(GridToDeptRec(grid, 5, 2), EConvertError) << b.col << " " << b.text;
    }
}

TEST_F(DeptRecTest, ReadFormToGrid)
{
    // Decoding fills seven columns: the five editable ones, then quantity at three decimals and
    // total at two.
    const TDeptRec rec = DecodeDept(Bytes(RegisterDept3), 3);
    EXPECT_EQ(rec.No, 3);
    EXPECT_EQ(rec.Tax, 1);
    DeptRecToGrid(rec, grid, 3, 2);
    EXPECT_EQ(grid.Row(3), QStringList({"Fruit", "2", "1", "0", "5.00", "2.000", "10.00"}));

    // Byte 13 is the tax byte, after 12 name bytes and the limitation. NoTax there leaves the tax
    // cell empty.
    QByteArray noTax = RegisterDept3;
    noTax[13] = char(NoTax);
    DeptRecToGrid(DecodeDept(Bytes(noTax), 3), grid, 3, 2);
    EXPECT_EQ(grid.Cell(3, 3), "");

    // the table answer: department d at byte 28 (d - 1)
    QByteArray table(256, '\0');
    // In a table answer department d starts at 28 * (d - 1), so department 8 sits at 196.
    table.replace(28 * 7, 28, RegisterDept3);
    EXPECT_EQ(NameFromWire(DecodeDept(Bytes(table) + 28 * 7, 8).Name.data(), Codec), "Fruit");
}

TEST_F(DeptRecTest, SameDeptRec)
{
    // SameDeptRec compares the name bytes and the editable fields but not quantity or total, so a
    // row read from the grid equals the decoded register record.
    const TDeptRec base = DecodeDept(Bytes(RegisterDept3), 3);
    grid.SetRow(3, {"Fruit", "2", "1", "0", "5.00"});
    EXPECT_TRUE(SameDeptRec(GridToDeptRec(grid, 3, 2), base));
    const auto changed = [&](auto edit) {
        TDeptRec r = base;
        edit(r);
        return !SameDeptRec(r, base);
    };
    EXPECT_FALSE(changed([](TDeptRec &r) { r.Quantity = 1; }));
    EXPECT_FALSE(changed([](TDeptRec &r) { r.Total = 1; }));
    EXPECT_TRUE(changed([](TDeptRec &r) { r.Name[5] = 0; }));
    EXPECT_TRUE(changed([](TDeptRec &r) { r.Limitation = 3; }));
    EXPECT_TRUE(changed([](TDeptRec &r) { r.Tax = 2; }));
    EXPECT_TRUE(changed([](TDeptRec &r) { r.Flag = 1; }));
    EXPECT_TRUE(changed([](TDeptRec &r) { r.Price = 501; }));
}

TEST_F(DeptRecTest, ChangeCounter)
{
    // Only a change from one tax letter to another advances the given counter (4 -> 5). A price
    // change, or dropping the tax, gives 1.
    const TDeptRec oldRec = DecodeDept(Bytes(RegisterDept3), 3);
    grid.SetRow(3, {"Fruit", "2", "1", "0", "6.00"});
    EXPECT_EQ(DeptChangeCounter(GridToDeptRec(grid, 3, 2), oldRec, 4), 1);  // price only
    grid.SetCell(3, 3, "2");
    EXPECT_EQ(DeptChangeCounter(GridToDeptRec(grid, 3, 2), oldRec, 4), 5);  // A -> B
    grid.SetCell(3, 3, "");
    EXPECT_EQ(DeptChangeCounter(GridToDeptRec(grid, 3, 2), oldRec, 0), 1);  // A -> none
}

TEST_F(DeptRecTest, WriteBlockByteForByte)
{
    const TDeptRec oldRec = DecodeDept(Bytes(RegisterDept3), 3);
    grid.SetRow(3, {"Fruit", "2", "2", "0", "5.00"});
    const TDeptRec newRec = GridToDeptRec(grid, 3, 2);
    const qint32 counter = DeptChangeCounter(newRec, oldRec, 4);
    ASSERT_EQ(counter, 5);

    // The 120 bytes are a 24-byte header with the department number and the four-digit counter,
    // then two 48-byte halves, old record first and new second. Each half holds the name, 12
    // spaces, the price in 9 characters, a space, then limitation, tax letter and flag, and 11
    // spaces.
    const QByteArray text = QByteArray("GRUPA 3--ZMIANA---0005--")
                            + "Fruit       " + QByteArray(12, ' ') + "     5.00" + " " + "2A0"
                            + QByteArray(11, ' ')
                            + "Fruit       " + QByteArray(12, ' ') + "     5.00" + " " + "2B0"
                            + QByteArray(11, ' ');
    ASSERT_EQ(text.size(), 120);
    EXPECT_EQ(ChangeText(newRec, oldRec, counter), text);

    // Byte 0 is 1, and bytes 1 to 20 hold the indexed record (index 2 for department 3). Bytes 21
    // to 140 hold the change text, and the counter appears as 05 00 at 141 and again at 217. Every
    // other byte is zero.
    QByteArray expected(256, '\0');
    expected[0] = 1;
    expected.replace(1, 20, FromHex("02") + QByteArray("Fruit       ", 12) + FromHex("02 02 00 00 00 05 00"));
    expected.replace(21, 120, text);
    expected.replace(141, 2, FromHex("05 00"));
    expected.replace(217, 2, FromHex("05 00"));

    quint8 block[DeptBlockSize];
    std::fill(block, block + DeptBlockSize, 0xCC);  // the block is zero-filled first
    DeptWriteBlock(newRec, oldRec, counter, block, 2, Codec);
    EXPECT_EQ(Hex(Wire(block, DeptBlockSize)), Hex(expected));

    // a register name starting with a zero byte shows as spaces; the header
    // counter has four digits
    TDeptRec unnamed = oldRec;
    unnamed.Name.fill(0);
    const QByteArray odd = ChangeText(newRec, unnamed, 12);
    EXPECT_EQ(odd.left(24), "GRUPA 3--ZMIANA---0012--");
    EXPECT_EQ(odd.mid(24, 12), QByteArray(12, ' '));
}

// ---------------------------------------------------------------------------
// Recycling images

class RecyImageTest : public ::testing::Test {
protected:
    // Every entry starts blank with no PLU number, price 0.00 and barcode 0, so only the rows a
    // test sets produce bytes.
    void SetUp() override
    {
        for (TRecy &r : table)
            r = TRecy{"", "0.00", "0", 0, 0, 0, 0};
    }

    // Numbers with a point, whatever the locale.
    const TTextCodec Codec{QStringLiteral("windows-1250"), QLatin1Char('.')};
    TRecyTable table;
};

TEST_F(RecyImageTest, WriteImage)
{
    // entries that name no slot are skipped
    table[0] = {"0", "1.00", "111", 0, 0, 0, 0};
    table[1] = {"", "1.00", "111", 0, 0, 0, 0};
    table[2] = {"51", "1.00", "111", 0, 0, 0, 0};
    table[3] = {"abc", "1.00", "111", 0, 0, 0, 0};
    // two entries numbered 7: the later wins
    table[4] = {"7", "3.00", "777", 0, 0, 0, 0};
    table[5] = {"7", "0.50", "1234567890123", 0, 0, 0, 0};
    // a negative package price
    table[6] = {"1", "-2.00", "5", 0, 0, 0, 0};
    // slot 50, the last one
    table[7] = {"50", "0.125", "0", 0, 0, 0, 0};

    // Each slot from 1 to 50 lands at 23 * (slot - 1), with the 13-digit BCD barcode at offset 12
    // and the package price scaled by 10^decimals at 19. That makes 23 * 50 = 1150 bytes. -2.00 is
    // written FF 00 00 00, and 0.125 rounds to 12.
    const QByteArray image = RecyWriteImage(table, 2, Codec.DecimalSeparator());
    ASSERT_EQ(image.size(), 1150);

    QByteArray expected(1150, '\0');
    expected.replace(23 * 0 + 12, 11, FromHex("00 00 00 00 00 00 05  FF 00 00 00"));
    expected.replace(23 * 6 + 12, 11, FromHex("01 23 45 67 89 01 23  00 00 00 50"));
    expected.replace(23 * 49 + 12, 11, FromHex("00 00 00 00 00 00 00  00 00 00 12"));  // 12.5 ties to even
    EXPECT_EQ(Hex(image), Hex(expected));

    // the chunks of 230 bytes cover the image
    EXPECT_EQ(RecyChunkCount * RecyChunkSize, RecyImageSize);
}

TEST_F(RecyImageTest, MemoryRead)
{
    // Prefilling every field shows that decoding overwrites all 50 entries and renumbers PLUNo as
    // the slot number.
    for (TRecy &r : table)
        r = TRecy{"9", "1.00", "1", 3, 3, 3, 3};
    QByteArray memory(RecyMemorySize, '\0');
    // entry 0: the upload example (sold 12 at 1.50)
    memory.replace(0, 32, QByteArray(12, 'x') + FromHex("00 00 00 00 00 00 00") + FromHex("00 00 01 50")
                              + FromHex("00 12") + FromHex("00 03") + QByteArray(5, 'y'));
    // entry 49: barcode and price, nothing sold
    memory.replace(32 * 49 + 12, 11, FromHex("01 23 45 67 89 01 23  00 00 99 99"));
    // bytes beyond the 50 entries carry nothing
    memory.replace(1600, 192, QByteArray(192, char(0x99)));

    // In a 32-byte memory entry the barcode sits at 12, the price at 19, and two BCD bytes each of
    // sold quantity at 23 and returned quantity at 25. Totals are quantity times price: 12 * 1.50
    // = 18 and 3 * 1.50 = 4.5.
    DecodeRecyMemory(memory, table, 2, Codec);
    EXPECT_EQ(table[0].PLUNo, "1");
    EXPECT_EQ(table[0].BCode, "0");
    EXPECT_EQ(table[0].PkgPrice, "1.50");
    EXPECT_EQ(table[0].SoldQty, 12);
    EXPECT_EQ(table[0].SoldTotal, 18.0);
    EXPECT_EQ(table[0].RtnQty, 3);
    EXPECT_EQ(table[0].RtnTotal, 4.5);
    EXPECT_EQ(table[49].PLUNo, "50");
    EXPECT_EQ(table[49].BCode, "1234567890123");
    EXPECT_EQ(table[49].PkgPrice, "99.99");
    EXPECT_EQ(table[49].SoldQty, 0);
    EXPECT_EQ(table[49].SoldTotal, 0.0);
    for (int s = 0; s < RecyCount; ++s)
        EXPECT_EQ(table[size_t(s)].PLUNo, QString::number(s + 1));
    EXPECT_EQ(table[20].PkgPrice, "0.00");

    // a marked negative price reads back negative and is written marked again
    memory.replace(32 * 10 + 19, 4, FromHex("FF 00 00 00"));
    // Entry 10's price FF 00 00 00 reads as -0.01 and is written back marked. Entry 0 writes only
    // barcode and price, so its leading bytes come out zero.
    DecodeRecyMemory(memory, table, 2, Codec);
    EXPECT_EQ(table[10].PkgPrice, "-0.01");
    EXPECT_EQ(Hex(RecyWriteImage(table, 2, Codec.DecimalSeparator()).mid(23 * 10 + 19, 4)), "ff 00 00 00");
    EXPECT_EQ(Hex(RecyWriteImage(table, 2, Codec.DecimalSeparator()).mid(0, 23)),
              Hex(QByteArray(19, '\0') + FromHex("00 00 01 50")));

    // price scale 1000: 150 -> 0.15
    DecodeRecyMemory(memory, table, 3, Codec);
    EXPECT_EQ(table[0].PkgPrice, "0.15");

    // a short buffer (a cut report file) reads as zero where it ends
    DecodeRecyMemory(memory.left(40), table, 2, Codec);
    // Cut to 40 bytes, the buffer still holds all of entry 0, while entry 1 reads as zeros past
    // the end.
    EXPECT_EQ(table[0].SoldQty, 12);
    EXPECT_EQ(table[1].PkgPrice, "0.00");
}

} // namespace
