/*
 * Moves department records between a grid row, the register's 28-byte read form, its 19- or
 * 20-byte write form and the change record. Text flows from a grid row through GridToDeptRec into
 * a TDeptRec, and register bytes through DecodeDept. DeptRecToTexts turns a record back into grid
 * text. For a changed department, SameDeptRec, DeptChangeCounter and DeptWriteBlock build one
 * 256-byte block. That block holds the indexed write form, a 120-byte text showing the old and new
 * values, and the counter twice.
 */
#include "images/deptrec.h"

#include "images/changetext.h"
#include "items/itemtables.h"

#include <cstring>

TDeptRec GridToDeptRec(const TItemTableModel &grid, int row, int decimals)
{
    const TTextCodec &codec = grid.Codec();
    TDeptRec rec;
    // The grid row is the department number, so row 3 gives No 3 and index byte 2 in EncodeDept.
    rec.No = row;
    const QString name = grid.Cell(1, row);
    // A nameless row returns at once with zero name bytes and NoTax; the strict conversions below
    // are never reached, so empty numeric cells raise nothing here.
    if (name.isEmpty()) {
        rec.Tax = NoTax;
        return rec;
    }
    rec.Name = NameToWire(name, codec);
    rec.Limitation = StrToIntStrict(grid.Cell(2, row));
    // Unlike Limitation and Flag, the tax cell is read leniently: empty or non-numeric text
    // becomes NoTax instead of raising.
    rec.Tax = StrToIntDef(grid.Cell(3, row), NoTax);
    rec.Flag = StrToIntStrict(grid.Cell(4, row));
    // "12.50" with 2 decimals: 12.5 * 100 = 1250 units. Halves round to even, and Low32 keeps only
    // the low 32 bits of the rounded value.
    rec.Price = Low32(RoundToInt64(StrToFloatStrict(grid.Cell(5, row), codec.DecimalSeparator()) * PriceScale(decimals)));
    return rec;
}

QStringList DeptRecToTexts(const TDeptRec &rec, int decimals, const TTextCodec &codec)
{
    // NoTax shows as an empty cell, which GridToDeptRec reads back as NoTax, so the tax column
    // survives a round trip. The quantity text loses its leading spaces.
    return {NameFromWire(rec.Name.data(), codec),
            QString::number(rec.Limitation),
            rec.Tax == NoTax ? QString() : QString::number(rec.Tax),
            QString::number(rec.Flag),
            PriceToText(rec.Price, decimals, codec),
            StripLeading(QuantityToText(rec.Quantity, codec), QChar(' ')),
            PriceToText(rec.Total, decimals, codec)};
}

void DeptRecToGrid(const TDeptRec &rec, TItemTableModel &grid, int row, int decimals)
{
    grid.SetRow(row, DeptRecToTexts(rec, decimals, grid.Codec()));
}

int EncodeDept(const TDeptRec &rec, quint8 *dst, bool withIndex)
{
    quint8 *p = dst;
    // Only the indexed form starts with No - 1, which makes it 20 bytes instead of 19.
    if (withIndex)
        *p++ = DeptIndexToWire(rec.No);
    CopyBytes(p, rec.Name.data(), NameSize);
    p += NameSize;
    *p++ = SmallToWire(rec.Limitation);
    *p++ = SmallToWire(rec.Tax);
    *p++ = SmallToWire(rec.Flag);
    // A negative price is written as the marker and zeros, so its magnitude is not sent.
    PriceToWire(rec.Price, p);
    p += PriceSize;
    // 12 name + 3 single bytes + 4 price = 19, plus 1 with the index.
    return int(p - dst);
}

TDeptRec DecodeDept(const quint8 *src, qint32 no)
{
    TDeptRec rec;
    const quint8 *p = src;
    rec.No = no;
    CopyBytes(rec.Name.data(), p, NameSize);
    p += NameSize;
    // Single bytes read as 0..255; a tax byte of 10 comes back as NoTax.
    rec.Limitation = *p++;
    rec.Tax = *p++;
    rec.Flag = *p++;
    // Offsets in the read form: price at 15, quantity at 19, total at 23, 5 bytes long, ending at
    // 28.
    rec.Price = PriceFromWire(p);
    p += PriceSize;
    rec.Quantity = QuantityFromWire(p);
    p += QuantitySize;
    rec.Total = TotalFromWire(p);
    return rec;
}

bool SameDeptRec(const TDeptRec &newRec, const TDeptRec &oldRec)
{
    // Quantity and Total are left out, so a grid record, where they stay zero, can match a record
    // read from the register.
    return SameBytes(newRec.Name.data(), oldRec.Name.data(), NameSize)
           && newRec.Limitation == oldRec.Limitation && newRec.Tax == oldRec.Tax
           && newRec.Flag == oldRec.Flag && newRec.Price == oldRec.Price;
}

// Tax 1 gives 'A', tax 9 gives 'I'.
quint8 TaxLetter(qint32 tax) { return tax == NoTax ? quint8('-') : quint8('A' + tax - 1); }

qint32 DeptChangeCounter(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 taxChangeCount)
{
    // A department whose tax changed from A to B, with 3 earlier changes counted, gets counter 4.
    return newRec.Tax == oldRec.Tax ? 1 : taxChangeCount + 1;
}

namespace {

// One 48-byte half of the change record: name, 12 spaces, "%9.2f" price,
// space, limitation digit, tax letter, flag digit, 11 spaces.
quint8 *PutDeptHalf(quint8 *p, const TDeptRec &rec, int decimals, const TTextCodec &codec)
{
    p = PutChangeName(p, rec.Name);
    p = PutChangeText(p, QString(), 12, codec);
    // Only the first 9 characters of "%9.2f" are kept, so the field is always 9 wide.
    p = PutChangeText(p, PriceToText9(rec.Price, decimals, codec), 9, codec);
    *p++ = ' ';
    *p++ = DigitChar(rec.Limitation);
    *p++ = TaxLetter(rec.Tax);
    *p++ = DigitChar(rec.Flag);
    return PutChangeText(p, QString(), 11, codec);
}

} // namespace

void DeptChangeText(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 counter, quint8 *dst,
                    int decimals, const TTextCodec &codec)
{
    // The 24-byte heading plus two 48-byte halves fills the 120 bytes, with the old values first.
    quint8 *p = PutChangeText(dst,
                              QStringLiteral("GRUPA %1--ZMIANA---%2--")
                                  .arg(newRec.No)
                                  .arg(FormatZeroPadded(counter, 4)),
                              24, codec);
    p = PutDeptHalf(p, oldRec, decimals, codec);
    PutDeptHalf(p, newRec, decimals, codec);
}

void DeptWriteBlock(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 counter,
                    quint8 *block, int decimals, const TTextCodec &codec)
{
    // Zero-filling first leaves every byte outside the written fields at 0.
    std::memset(block, 0, DeptBlockSize);
    block[ItemRequestCount] = 1;
    // Offsets line up end to end: the 20-byte record fills 1..20 and the 120-byte text fills
    // 21..140, so the counter starts at 141.
    EncodeDept(newRec, block + DeptBlockRecord, true);
    DeptChangeText(newRec, oldRec, counter, block + DeptBlockText, decimals, codec);
    CounterToWire(counter, block + DeptBlockCounter);
    CounterToWire(counter, block + DeptBlockCounterAgain);
}
