/*
 * Checks how PLU records move between grid rows, the register's binary write and read forms, and
 * the 98-byte text that reports a change. A grid row goes through GridToPLURec into a TPLURec and
 * then out through EncodePLU, PLUChangeText or the block writers. Register bytes come back through
 * DecodePLU into PLURecToGrid or PLURecToTexts. SamePLURec compares a row with what the register
 * holds. Each test starts from a reset PLU grid that shares the fixture's windows-1250 codec with
 * a point separator.
 */
#include "base/textcodec.h"
#include "images/plurec.h"
#include "items/itemtables.h"

#include "imagetest.h"

#include <gtest/gtest.h>

namespace {

// PLU 7 as the register holds it, read form without stock (34 bytes), built
// field by field from the layout.
const QByteArray RegisterPLU7 = QByteArray("MILK 1L     ", 12)  // name
                                + FromHex("02")                    // department
                                + FromHex("00 00 12 50")           // price 12.50
                                + FromHex("01 23 45 67 89 01 23")  // barcode
                                + FromHex("00")                    // flag
                                + FromHex("00 00 10 00")           // quantity 1.000
                                + FromHex("00 00 00 50 00");       // total 50.00

class PLURecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.SetCodec(Codec);
        ResetTable(grid);
    }

    // The 64-byte buffer is larger than every write form, and the check ties EncodePLU's returned
    // length to PLUWriteSize for the same flags.
    QByteArray Encode(const TPLURec &rec, bool withIndex, bool stock)
    {
        quint8 out[64] = {};
        const int n = EncodePLU(rec, out, withIndex, stock);
        EXPECT_EQ(n, PLUWriteSize(withIndex, stock));
        return Wire(out, n);
    }

    QByteArray ChangeText(const TPLURec &newRec, const TPLURec &oldRec, int decimals = 2)
    {
        // One extra byte holds a 0xEE sentinel. If PLUChangeText writes past PLUChangeTextSize,
        // the sentinel changes and the test fails.
        quint8 out[PLUChangeTextSize + 1];
        out[PLUChangeTextSize] = 0xEE;
        PLUChangeText(newRec, oldRec, out, decimals, Codec);
        EXPECT_EQ(out[PLUChangeTextSize], 0xEE) << "wrote beyond 98 bytes";
        return Wire(out, PLUChangeTextSize);
    }

    // Numbers with a point, names in windows-1250, whatever the locale.
    const TTextCodec Codec{QStringLiteral("windows-1250"), QLatin1Char('.')};
    TItemTableModel grid{igPLU};
};

TEST_F(PLURecTest, GridRowToWriteForm)
{
    // The cells are name, department, price, barcode, flag, stock, quantity and total. The price
    // is read with 2 decimals, so "13.99" gives 1399.
    grid.SetRow(7, {"Milk 1L", "3", "13.99", "5901234123457", "1", "-1.5", "9.000", "99.00"});
    const TPLURec rec = GridToPLURec(grid, 7, 2);
    EXPECT_EQ(rec.No, 7);
    EXPECT_EQ(rec.Department, 3);
    EXPECT_EQ(rec.Price, 1399);
    EXPECT_EQ(rec.Barcode, 5901234123457);
    EXPECT_EQ(rec.Flag, 1);
    EXPECT_EQ(rec.Stock, -1.5);
    EXPECT_EQ(rec.Quantity, 0.0);  // the counters are not read
    EXPECT_EQ(rec.Total, 0);

    // The write form has 25 bytes: the space-padded name at 0..11, department at 12, price at
    // 13..16 as packed decimal digits, the barcode at 17..23 as 14 packed digits with a leading
    // zero, and the flag at 24. The index form puts No - 1 = 6 in front as two little-endian
    // bytes. The stock form appends -1.5 as 80 00 15 00: thousandths in packed digits with 0x80 in
    // the top byte.
    const QByteArray body = QByteArray("Milk 1L     ", 12) + FromHex("03 00 00 13 99 05 90 12 34 12 34 57 01");
    EXPECT_EQ(Hex(Encode(rec, false, false)), Hex(body));
    EXPECT_EQ(Hex(Encode(rec, true, false)), Hex(FromHex("06 00") + body));
    EXPECT_EQ(Hex(Encode(rec, false, true)), Hex(body + FromHex("80 00 15 00")));
    EXPECT_EQ(Hex(Encode(rec, true, true)), Hex(FromHex("06 00") + body + FromHex("80 00 15 00")));
}

TEST_F(PLURecTest, DefaultAndOddRows)
{
    // a row in its default state: 12 spaces, department 1, everything else 0
    const QByteArray empty = QByteArray(12, ' ') + FromHex("01 00 00 00 00 00 00 00 00 00 00 00 00");
    // Row 1 was never set, so this is the row ResetTable leaves.
    EXPECT_EQ(Hex(Encode(GridToPLURec(grid, 1, 2), false, false)), Hex(empty));

    // cells that are not numbers give 0; a comma under a point separator too
    grid.SetRow(2, {"X", "abc", "12,50", "12a", "", "?"});
    const TPLURec odd = GridToPLURec(grid, 2, 2);
    EXPECT_EQ(odd.Department, 0);
    EXPECT_EQ(odd.Price, 0);
    EXPECT_EQ(odd.Barcode, 0);
    EXPECT_EQ(odd.Flag, 0);
    EXPECT_EQ(odd.Stock, 0.0);

    // the other separator
    grid.SetCodec(TTextCodec(QStringLiteral("windows-1250"), QLatin1Char(',')));
    grid.SetRow(3, {"Y", "1", "12,50", "0", "0", "2,250"});
    EXPECT_EQ(GridToPLURec(grid, 3, 2).Price, 1250);
    EXPECT_EQ(GridToPLURec(grid, 3, 2).Stock, 2.25);
    EXPECT_EQ(PLURecToTexts(GridToPLURec(grid, 3, 2), 2, grid.Codec()).at(2), "12,50");
}

TEST_F(PLURecTest, NegativePrice)
{
    // The record keeps -500, but the write form carries the price as FF 00 00 00. The change text
    // still prints -5.00 in both the old price field (37) and the new one (74).
    grid.SetRow(5, {"Deposit", "1", "-5", "0", "0"});
    const TPLURec rec = GridToPLURec(grid, 5, 2);
    EXPECT_EQ(rec.Price, -500);
    EXPECT_EQ(Hex(Encode(rec, false, false).mid(13, 4)), "ff 00 00 00");
    const QByteArray text = ChangeText(rec, rec);
    EXPECT_EQ(text.mid(74, 9), "    -5.00");
    EXPECT_EQ(text.mid(37, 9), "    -5.00");
}

TEST_F(PLURecTest, ChangeRecordByteForByte)
{
    const TPLURec oldRec = DecodePLU(Bytes(RegisterPLU7), 7, false);
    grid.SetRow(7, {"Milk 1L", "3", "13.99", "5901234123457", "1", "0.000"});
    const TPLURec newRec = GridToPLURec(grid, 7, 2);
    ASSERT_FALSE(SamePLURec(newRec, oldRec));

    // The text is a 24-byte header with the PLU number in four digits, then the old and then the
    // new record. Each record is name 12, flag 1, price 9 right-aligned, a space, department 1 and
    // a 13-digit barcode, so 24 + 2 * 37 = 98.
    const QByteArray expected = QByteArray("PC0007---ZMIANA---0001--")  // header, 24
                                + "MILK 1L     "    // old name
                                + "0"               // old flag
                                + "    12.50"       // old price
                                + " "
                                + "2"               // old department
                                + "1234567890123"   // old barcode
                                + "Milk 1L     "    // new name
                                + "1"
                                + "    13.99"
                                + " "
                                + "3"
                                + "5901234123457";
    ASSERT_EQ(expected.size(), 98);
    EXPECT_EQ(ChangeText(newRec, oldRec), expected);

    // the same inside a changed-PLU write block, as its second entry
    quint8 block[256] = {};
    // Each entry takes 125 bytes at 1 + index * 125: the two-byte index, the 25-byte write form
    // and the 98-byte text. Byte 0 counts the entries, so it is 2 here, and the last 5 of the 256
    // bytes stay zero.
    PutPLUChangeEntry(block, 0, newRec, oldRec, 2, Codec);
    PutPLUChangeEntry(block, 1, newRec, oldRec, 2, Codec);
    const QByteArray entry = FromHex("06 00") + QByteArray("Milk 1L     ", 12)
                             + FromHex("03 00 00 13 99 05 90 12 34 12 34 57 01") + expected;
    ASSERT_EQ(entry.size(), 125);
    const QByteArray blockBytes = Wire(block, 256);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(Hex(blockBytes.mid(1, 125)), Hex(entry));
    EXPECT_EQ(Hex(blockBytes.mid(126, 125)), Hex(entry));
    EXPECT_EQ(blockBytes.mid(251), QByteArray(5, '\0'));
}

TEST_F(PLURecTest, ChangeRecordFields)
{
    // An old name whose first byte is zero prints as 12 spaces. Barcode 42 is padded to 13 digits,
    // and 1000000.00 drops its last character to fit 9. The new department is 0.
    TPLURec oldRec;  // a register record whose name starts with a zero byte
    oldRec.No = 12;
    oldRec.Name.fill(0);
    oldRec.Name[1] = 'Z';
    oldRec.Barcode = 42;
    TPLURec newRec = oldRec;
    newRec.Name = NameToWire("Bread", Codec);
    newRec.Price = 100000000;  // 1000000.00 needs ten characters: nine are kept
    const QByteArray text = ChangeText(newRec, oldRec);
    EXPECT_EQ(text.left(24), "PC0012---ZMIANA---0001--");
    EXPECT_EQ(text.mid(24, 12), QByteArray(12, ' '));
    EXPECT_EQ(text.mid(48, 13), "0000000000042");
    EXPECT_EQ(text.mid(61, 12), "Bread       ");
    EXPECT_EQ(text.mid(74, 9), "1000000.0");
    EXPECT_EQ(text.mid(83, 2), " 0");
}

TEST_F(PLURecTest, DepartmentAbove255AlwaysCountsAsChanged)
{
    // Department 300 goes out as its low byte, 300 & 0xFF = 44, and reads back as 44. SamePLURec
    // compares the full 300, so the row never matches the register until its department cell says
    // 44.
    grid.SetRow(9, {"Tea", "300", "1.00", "0", "0"});
    const TPLURec rec = GridToPLURec(grid, 9, 2);
    const QByteArray wire = Encode(rec, false, false);
    EXPECT_EQ(quint8(wire.at(12)), 300 & 0xFF);
    // what the register gives back after that write
    const QByteArray back = wire + FromHex("00 00 00 00") + FromHex("00 00 00 00 00");
    const TPLURec stored = DecodePLU(Bytes(back), 9, false);
    EXPECT_EQ(stored.Department, 44);
    EXPECT_FALSE(SamePLURec(rec, stored));
    // the same row with department 44 compares equal
    grid.SetCell(2, 9, "44");
    EXPECT_TRUE(SamePLURec(GridToPLURec(grid, 9, 2), stored));
}

TEST_F(PLURecTest, NameEndingInZeroBytesComparesAsChanged)
{
    // Name bytes are compared as stored. A grid name is padded with spaces, so it matches a
    // space-padded register name but not one padded with zero bytes, although both display as
    // "Milk".
    QByteArray zeros = RegisterPLU7;
    zeros.replace(0, 12, QByteArray("Milk\0\0\0\0\0\0\0\0", 12));
    QByteArray spaces = RegisterPLU7;
    spaces.replace(0, 12, QByteArray("Milk        ", 12));
    grid.SetRow(7, {"Milk", "2", "12.50", "1234567890123", "0"});
    const TPLURec rec = GridToPLURec(grid, 7, 2);
    EXPECT_TRUE(SamePLURec(rec, DecodePLU(Bytes(spaces), 7, false)));
    EXPECT_FALSE(SamePLURec(rec, DecodePLU(Bytes(zeros), 7, false)));
    // the grid shows both the same way
    EXPECT_EQ(PLURecToTexts(DecodePLU(Bytes(zeros), 7, false), 2, grid.Codec()).at(0), "Milk");
}

TEST_F(PLURecTest, SameIgnoresStockAndCounters)
{
    // Only name, department, price, barcode and flag count; stock, the counters and the PLU number
    // do not. The barcode case shows that bits above 32 take part.
    const TPLURec base = DecodePLU(Bytes(RegisterPLU7), 7, false);
    const auto changed = [&](auto edit) {
        TPLURec r = base;
        edit(r);
        return !SamePLURec(r, base);
    };
    EXPECT_FALSE(changed([](TPLURec &r) { r.Stock = 5; }));
    EXPECT_FALSE(changed([](TPLURec &r) { r.Quantity = 5; }));
    EXPECT_FALSE(changed([](TPLURec &r) { r.Total = 5; }));
    EXPECT_FALSE(changed([](TPLURec &r) { r.No = 8; }));
    EXPECT_TRUE(changed([](TPLURec &r) { r.Name[11] = 'x'; }));
    EXPECT_TRUE(changed([](TPLURec &r) { r.Department = 3; }));
    EXPECT_TRUE(changed([](TPLURec &r) { r.Price = 1251; }));
    EXPECT_TRUE(changed([](TPLURec &r) { r.Barcode += qint64(1) << 40; }));
    EXPECT_TRUE(changed([](TPLURec &r) { r.Flag = 1; }));
}

TEST_F(PLURecTest, ReadForms)
{
    // One reply holds seven 34-byte records (238 bytes) or six 38-byte ones (228 bytes).
    EXPECT_EQ(PLUReadSize(false), 34);
    EXPECT_EQ(PLUReadSize(true), 38);
    EXPECT_EQ(PLUsPerRequest(false) * PLUReadSize(false), 238);
    EXPECT_EQ(PLUsPerRequest(true) * PLUReadSize(true), 228);
    EXPECT_EQ(PLUStockEntrySize, 31);

    // 34 bytes: PLU 7 into the grid
    const TPLURec rec = DecodePLU(Bytes(RegisterPLU7), 7, false);
    EXPECT_EQ(rec.No, 7);
    EXPECT_EQ(rec.Stock, 0.0);
    PLURecToGrid(rec, grid, 7, 2);
    EXPECT_EQ(grid.Row(7), QStringList({"MILK 1L", "2", "12.50", "1234567890123", "0", "0.000",
                                        "1.000", "50.00"}));

    // 38 bytes: the stock field after the flag
    const QByteArray stockForm = RegisterPLU7.left(25) + FromHex("80 00 15 00") + RegisterPLU7.mid(25);
    ASSERT_EQ(stockForm.size(), 38);
    PLURecToGrid(DecodePLU(Bytes(stockForm), 7, true), grid, 8, 2);
    EXPECT_EQ(grid.Row(8), QStringList({"MILK 1L", "2", "12.50", "1234567890123", "0", "-1.500",
                                        "1.000", "50.00"}));

    // a total keeps its low 32 bits
    QByteArray odd = RegisterPLU7;
    odd.replace(29, 5, FromHex("99 99 99 99 99"));
    EXPECT_EQ(DecodePLU(Bytes(odd), 1, false).Total, qint32(9999999999LL - 2 * 4294967296LL));
}

TEST_F(PLURecTest, MarkedNegativePriceSurvivesUploadAndDownload)
{
    // FF 00 00 00 decodes to MarkedPrice and shows as -0.01. That text parses back to the same
    // value and encodes to the same 25 bytes, so a download followed by an upload keeps the
    // marker.
    QByteArray marked = RegisterPLU7;
    marked.replace(13, 4, FromHex("FF 00 00 00"));
    const TPLURec stored = DecodePLU(Bytes(marked), 7, false);
    EXPECT_EQ(stored.Price, MarkedPrice);
    PLURecToGrid(stored, grid, 7, 2);
    EXPECT_EQ(grid.Cell(3, 7), "-0.01");
    const TPLURec back = GridToPLURec(grid, 7, 2);
    EXPECT_TRUE(SamePLURec(back, stored));
    EXPECT_EQ(Hex(Encode(back, false, false).left(25)), Hex(marked.left(25)));
}

TEST_F(PLURecTest, Barcodes)
{
    // Barcode "0" gives seven zero bytes. The leading zeros of "000123" are lost on the way back,
    // and an all-zero field shows as "0". Nine bytes pad the 25-byte write form to the 34-byte
    // read form.
    grid.SetRow(1, {"A", "1", "1.00", "0", "0"});
    EXPECT_EQ(Hex(Encode(GridToPLURec(grid, 1, 2), false, false).mid(17, 7)),
              "00 00 00 00 00 00 00");
    grid.SetRow(2, {"B", "1", "1.00", "000123", "0"});
    const QByteArray wire = Encode(GridToPLURec(grid, 2, 2), false, false)
                            + FromHex("00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(PLURecToTexts(DecodePLU(Bytes(wire), 2, false), 2, grid.Codec()).at(3), "123");
    const QByteArray zero = QByteArray(12, ' ') + QByteArray(22, '\0');
    EXPECT_EQ(PLURecToTexts(DecodePLU(Bytes(zero), 3, false), 2, grid.Codec()).at(3), "0");
}

TEST_F(PLURecTest, Blocks)
{
    quint8 block[256] = {};
    // A read request is a count byte, then each PLU's No - 1 as two little-endian bytes: 299 gives
    // 2A 01 (298), followed by 299 and 300.
    PLUReadRequest(block, 299, 3);
    EXPECT_EQ(Hex(Wire(block, 8)), "03 2a 01 2b 01 2c 01 00");

    quint8 stock[256] = {};
    grid.SetRow(300, {"S", "1", "1.00", "0", "0", "2.000"});
    // Stock entries take 31 bytes at 1 + index * 31. After entries 0 and 7 are written the count
    // byte is 8. Eight entries end at byte 249, which leaves 7 zero bytes.
    PutPLUStockEntry(stock, 0, GridToPLURec(grid, 300, 2));
    PutPLUStockEntry(stock, 7, GridToPLURec(grid, 300, 2));
    EXPECT_EQ(stock[0], 8);
    // The entry holds the index 2B 01 (299 for PLU 300), the name, department, price, barcode and
    // flag, then stock 2.000 as 00 00 20 00.
    const QByteArray entry = FromHex("2B 01") + QByteArray("S           ", 12)
                             + FromHex("01 00 00 01 00 00 00 00 00 00 00 00 00 00 00 20 00");
    EXPECT_EQ(Hex(Wire(stock + 1, 31)), Hex(entry));
    EXPECT_EQ(Hex(Wire(stock + 1 + 7 * 31, 31)), Hex(entry));
    EXPECT_EQ(Wire(stock + 1 + 8 * 31, 256 - 249), QByteArray(7, '\0'));
}

} // namespace
