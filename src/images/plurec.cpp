/*
 * Moves PLU records between grid rows, display texts, the register's byte forms and the change
 * record text that goes with a changed PLU. EncodePLU and DecodePLU each walk one pointer through
 * the fields in order. The block builders put entry k after the count byte of a zero-filled block
 * and set that byte to k + 1, so entries are added in order from 0.
 */
#include "images/plurec.h"

#include "images/changetext.h"
#include "items/itemtables.h"

TPLURec GridToPLURec(const TItemTableModel &grid, int row, int decimals)
{
    const TTextCodec &codec = grid.Codec();
    TPLURec rec;
    // The grid row is the PLU number, so PLURecToGrid puts a record back on the row it came from.
    rec.No = row;
    rec.Name = NameToWire(grid.Cell(1, row), codec);
    rec.Department = StrToIntDef(grid.Cell(2, row), 0);
    rec.Price = PriceFromText(grid.Cell(3, row), decimals, codec);
    rec.Barcode = StrToInt64Def(grid.Cell(4, row), 0);
    rec.Flag = StrToIntDef(grid.Cell(5, row), 0);
    rec.Stock = double(FloatOrDefault(grid.Cell(6, row), 0, codec.DecimalSeparator()));
    return rec;
}

QStringList PLURecToTexts(const TPLURec &rec, int decimals, const TTextCodec &codec)
{
    return {NameFromWire(rec.Name.data(), codec),
            QString::number(rec.Department),
            PriceToText(rec.Price, decimals, codec),
            QString::number(rec.Barcode),
            QString::number(rec.Flag),
            QuantityToText(rec.Stock, codec),
            QuantityToText(rec.Quantity, codec),
            PriceToText(rec.Total, decimals, codec)};
}

void PLURecToGrid(const TPLURec &rec, TItemTableModel &grid, int row, int decimals)
{
    grid.SetRow(row, PLURecToTexts(rec, decimals, grid.Codec()));
}

int EncodePLU(const TPLURec &rec, quint8 *dst, bool withIndex, bool stockEnabled)
{
    quint8 *p = dst;
    // Name 12, department 1, price 4, barcode 7 and flag 1 make 25 bytes; the index adds 2 and
    // stock adds 4, up to 31.
    if (withIndex) {
        PLUIndexToWire(rec.No, p);
        p += PLUIndexSize;
    }
    CopyBytes(p, rec.Name.data(), NameSize);
    p += NameSize;
    *p++ = SmallToWire(rec.Department);
    PriceToWire(rec.Price, p);
    p += PriceSize;
    PutBcd(p, BarcodeDigits, rec.Barcode);
    p += BarcodeSize;
    *p++ = SmallToWire(rec.Flag);
    if (stockEnabled) {
        StockToWire(rec.Stock, p);
        p += StockSize;
    }
    return int(p - dst);
}

TPLURec DecodePLU(const quint8 *src, qint32 no, bool stockEnabled)
{
    TPLURec rec;
    const quint8 *p = src;
    rec.No = no;
    CopyBytes(rec.Name.data(), p, NameSize);
    p += NameSize;
    rec.Department = *p++;
    rec.Price = PriceFromWire(p);
    p += PriceSize;
    rec.Barcode = BcdToInt64(p, BarcodeDigits);
    p += BarcodeSize;
    rec.Flag = *p++;
    if (stockEnabled) {
        rec.Stock = StockFromWire(p);
        p += StockSize;
    }
    // Quantity follows stock when stock mode is on, at byte 29 instead of 25; quantity 4 and total
    // 5 then end the record at 38 or 34 bytes.
    rec.Quantity = QuantityFromWire(p);
    p += QuantitySize;
    rec.Total = TotalFromWire(p);
    return rec;
}

bool SamePLURec(const TPLURec &newRec, const TPLURec &oldRec)
{
    // All name bytes take part, so a difference only in the padding after the text counts as a
    // change.
    return SameBytes(newRec.Name.data(), oldRec.Name.data(), NameSize)
           && newRec.Department == oldRec.Department && newRec.Price == oldRec.Price
           && newRec.Barcode == oldRec.Barcode && newRec.Flag == oldRec.Flag;
}

namespace {

// One half of the change record: name, flag digit, "%9.2f" price, space,
// department digit, "%13.13d" barcode: 49 bytes.
quint8 *PutPLUHalf(quint8 *p, const TPLURec &rec, int decimals, const TTextCodec &codec)
{
    p = PutChangeName(p, rec.Name);
    *p++ = DigitChar(rec.Flag);
    p = PutChangeText(p, PriceToText9(rec.Price, decimals, codec), 9, codec);
    *p++ = ' ';
    *p++ = DigitChar(rec.Department);
    return PutChangeText(p, FormatZeroPadded(rec.Barcode, 13), 13, codec);
}

} // namespace

void PLUChangeText(const TPLURec &newRec, const TPLURec &oldRec, quint8 *dst, int decimals, const TTextCodec &codec)
{
    // The 24-byte heading carries the new record's number padded to four digits, so PLU 12 gives
    // "PC0012---ZMIANA---0001--".
    quint8 *p = PutChangeText(
        dst, QStringLiteral("PC%1---ZMIANA---0001--").arg(FormatZeroPadded(newRec.No, 4)), 24, codec);
    p = PutPLUHalf(p, oldRec, decimals, codec);
    PutPLUHalf(p, newRec, decimals, codec);
}

void PLUReadRequest(quint8 *block, qint32 first, int count)
{
    // Indices follow the count byte, PLUIndexBytes apart: first 15 with count 7 asks for PLUs
    // 15..21.
    block[ItemRequestCount] = quint8(count);
    for (int j = 0; j < count; ++j)
        PLUIndexToWire(first + j, block + ItemRequestFirst + PLUIndexBytes * j);
}

void PutPLUChangeEntry(quint8 *block, int k, const TPLURec &newRec, const TPLURec &oldRec,
                       int decimals, const TTextCodec &codec)
{
    quint8 *entry = block + ItemRequestFirst + PLUChangeEntrySize * k;
    // An entry is the indexed write form without stock (27 bytes) followed at once by the 98-byte
    // change text, 125 bytes in all.
    const int written = EncodePLU(newRec, entry, true, false);
    PLUChangeText(newRec, oldRec, entry + written, decimals, codec);
    // The count is set, not incremented, so adding entry 1 after entry 0 leaves 2.
    block[ItemRequestCount] = quint8(k + 1);
}

void PutPLUStockEntry(quint8 *block, int k, const TPLURec &rec)
{
    EncodePLU(rec, block + ItemRequestFirst + PLUStockEntrySize * k, true, true);
    block[ItemRequestCount] = quint8(k + 1);
}
