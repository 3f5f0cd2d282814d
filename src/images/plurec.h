#pragma once
// The PLU record between a row of the PLU grid and the register's bytes.
//
// Read form (what the register answers, what a PLU report file holds):
//   name 12, department 1, price 4, barcode 7, flag 1, [stock 4,] quantity 4,
//   total 5 -> 34 bytes, 38 in stock mode.
// Write form (what the PC sends): [PLU index 2,] name 12, department 1,
//   price 4, barcode 7, flag 1, [stock 4] -> 25/27 bytes, 29/31 in stock mode.
//
// `decimals` is the register's number of price decimals and `stockEnabled`
// its stock mode, both from the status check of the current exchange (or the
// status block of a stored report).

#include "images/codecs.h"

#include <QStringList>

class TItemTableModel;

struct TPLURec {
    qint32 No = 0;           // PLU number 1..3000, the grid row
    TNameBytes Name{};       // 8-bit name text
    qint32 Department = 0;
    qint32 Price = 0;        // units of 1 / price scale
    qint64 Barcode = 0;
    qint32 Flag = 0;
    double Stock = 0;        // stock mode only
    double Quantity = 0;     // sold quantity, read from the register only
    qint32 Total = 0;        // sales total in units of 1 / price scale, read only
};

constexpr int PLUReadSize(bool stockEnabled) { return stockEnabled ? 38 : 34; }
constexpr int PLUWriteSize(bool withIndex, bool stockEnabled)
{
    return (withIndex ? PLUIndexSize : 0) + 25 + (stockEnabled ? StockSize : 0);
}
constexpr int PLUChangeTextSize = 98;
// PLUs one read request (command 14, address 3) asks for.
constexpr int PLUsPerRequest(bool stockEnabled) { return stockEnabled ? 6 : 7; }
// Changed-PLU write block (command 14, address 5): up to 2 entries of the
// indexed write form and the change record text.
constexpr int PLUChangeEntries = 2;
constexpr int PLUChangeEntrySize = PLUWriteSize(true, false) + PLUChangeTextSize;  // 125
// Stock-mode write block (command 14, address 8): up to 8 indexed entries.
constexpr int PLUStockEntries = 8;
constexpr int PLUStockEntrySize = PLUWriteSize(true, true);  // 31

// The record of PLU `row` from that grid row; cells that are not numbers
// give 0. Quantity and Total stay zero.
TPLURec GridToPLURec(const TItemTableModel &grid, int row, int decimals);
// The texts of columns 1..8 for a record.
QStringList PLURecToTexts(const TPLURec &rec, int decimals, const TTextCodec &codec);
// Writes columns 1..8 of the grid row at once.
void PLURecToGrid(const TPLURec &rec, TItemTableModel &grid, int row, int decimals);

// Writes the write form at dst; returns the bytes written (25, 27, 29, 31).
int EncodePLU(const TPLURec &rec, quint8 *dst, bool withIndex, bool stockEnabled);
// Reads one read-form record (PLUReadSize bytes) and numbers it `no`.
TPLURec DecodePLU(const quint8 *src, qint32 no, bool stockEnabled);
// Whether the programmable fields agree: the 12 name bytes, department,
// price, barcode and flag. Stock and the sales counters take no part.
bool SamePLURec(const TPLURec &newRec, const TPLURec &oldRec);
// Writes the 98-byte change record text of a changed PLU.
void PLUChangeText(const TPLURec &newRec, const TPLURec &oldRec, quint8 *dst, int decimals,
                   const TTextCodec &codec);

// Blocks of the PLU commands; `block` is a zero-filled 256-byte block.
// Read request (14, 3): count at byte 0, the PLU indices of first..first+count-1.
void PLUReadRequest(quint8 *block, qint32 first, int count);
// Adds a changed PLU to a write block (14, 5) as entry k (0 or 1); byte 0
// becomes k + 1.
void PutPLUChangeEntry(quint8 *block, int k, const TPLURec &newRec, const TPLURec &oldRec,
                       int decimals, const TTextCodec &codec);
// Adds a PLU to a stock-mode write block (14, 8) as entry k (0..7); byte 0
// becomes k + 1.
void PutPLUStockEntry(quint8 *block, int k, const TPLURec &rec);
