#pragma once
// The two images of the recycling table in the register's memory.
//
// Write image (the PC writes it whole, command 4, addresses 0..4, 230 bytes
// a block): 50 slots of 23 bytes, slot s at byte 23s: 12 zero bytes, barcode
// (7 bytes BCD), package price (4 bytes BCD, FF 00 00 00 when negative).
// Memory (the PC reads it, command 3, addresses 0..6, 256 bytes a block):
// 50 entries of 32 bytes from byte 0, entry s at byte 32s: 12 unused bytes,
// barcode 7, package price 4, sold quantity 2, returned quantity 2, 5 unused.

#include "base/protocol.h"
#include "base/textcodec.h"
#include "items/itemtables.h"

#include <QByteArray>

using TRecyTable = std::array<TRecy, RecyCount>;

constexpr int RecySlotSize = 23;
constexpr int RecyImageSize = RecySlotSize * RecyCount;  // 1150
constexpr int RecyChunkSize = 230;
constexpr int RecyChunkCount = RecyImageSize / RecyChunkSize;  // 5
constexpr int RecyEntrySize = 32;
constexpr int RecyMemoryBlockCount = RecyReadBlocks;
constexpr int RecyMemorySize = LinkDataSize * RecyMemoryBlockCount;  // 1792

// The 1150-byte write image of the table. Entries whose PLU number is not a
// number in 1..50 are skipped; a later entry with the same number overwrites
// an earlier one; slots no entry names stay zero.
QByteArray RecyWriteImage(const TRecyTable &table, int decimals, QChar separator);

// Overwrites the 50 entries of the table from the recycling memory (bytes
// missing at its end count as zero): PLU numbers 1..50 in order, barcode,
// package price, the quantities and the totals computed from them.
void DecodeRecyMemory(const QByteArray &memory, TRecyTable &table, int decimals, const TTextCodec &codec);
