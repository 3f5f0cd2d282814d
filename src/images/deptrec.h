#pragma once
// The department record between a row of the department grid and the
// register's bytes, its change record text and its write block.
//
// Read form, 28 bytes: name 12, limitation 1, tax 1, flag 1, price 4,
//   quantity 4, total 5. The department table answers (command 14,
//   address 6) with the 8 records end to end from byte 0.
// Write form, 19 bytes, 20 with the department index first: name 12,
//   limitation 1, tax 1, flag 1, price 4.

#include "images/codecs.h"

#include <QStringList>

class TItemTableModel;

struct TDeptRec {
    qint32 No = 0;           // department number 1..8, the grid row
    TNameBytes Name{};       // 12 zero bytes for a department without a name
    qint32 Limitation = 0;
    qint32 Tax = 0;          // VAT index 1..9 (A..I); NoTax for none
    qint32 Flag = 0;
    qint32 Price = 0;        // units of 1 / price scale
    double Quantity = 0;     // sold quantity, read from the register only
    qint32 Total = 0;        // sales total in units of 1 / price scale, read only
};

constexpr qint32 NoTax = 10;
constexpr int DeptReadSize = 28;
// The VAT index in a record (read or write form): after the name and the limitation.
constexpr int DeptTaxOffset = NameSize + 1;
constexpr int DeptWriteSize(bool withIndex) { return (withIndex ? 1 : 0) + 19; }
constexpr int DeptChangeTextSize = 120;
constexpr int DeptBlockSize = LinkDataSize;
// Offsets in the one-department write block (command 14, address 7).
constexpr int DeptBlockRecord = 1;
constexpr int DeptBlockText = 21;
constexpr int DeptBlockCounter = 141;
constexpr int DeptBlockCounterAgain = 217;

// The record of department `row` from that grid row. A row without a name
// stands for an empty department (tax NoTax, everything else zero). For a
// named one, Limitation, Flag and Unit price must be numbers: otherwise
// EConvertError is raised. An empty or non-numeric tax cell gives NoTax.
TDeptRec GridToDeptRec(const TItemTableModel &grid, int row, int decimals);
// The texts of columns 1..7 for a record.
QStringList DeptRecToTexts(const TDeptRec &rec, int decimals, const TTextCodec &codec);
// Writes columns 1..7 of the grid row at once.
void DeptRecToGrid(const TDeptRec &rec, TItemTableModel &grid, int row, int decimals);

// Writes the write form at dst; returns the bytes written (19 or 20).
int EncodeDept(const TDeptRec &rec, quint8 *dst, bool withIndex);
// Reads one 28-byte read-form record and numbers it `no`.
TDeptRec DecodeDept(const quint8 *src, qint32 no);
// Whether the 12 name bytes, limitation, tax, flag and price agree.
bool SameDeptRec(const TDeptRec &newRec, const TDeptRec &oldRec);

// The tax letter of change records: '-' for NoTax, else 'A' + tax - 1.
quint8 TaxLetter(qint32 tax);
// The change counter sent with a changed department: 1 when its VAT index
// stays, otherwise the register's count of its tax changes plus one.
qint32 DeptChangeCounter(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 taxChangeCount);
// Writes the 120-byte change record text.
void DeptChangeText(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 counter, quint8 *dst,
                    int decimals, const TTextCodec &codec);
// Fills the 256-byte write block of one changed department: zero-filled,
// count 1, the indexed write form, the change record text and the counter
// (twice).
void DeptWriteBlock(const TDeptRec &newRec, const TDeptRec &oldRec, qint32 counter,
                    quint8 *block, int decimals, const TTextCodec &codec);
