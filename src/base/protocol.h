#pragma once
// The register protocol's numbers: frame coding, commands and addresses,
// memory pages and areas, the wake-up burst, the layout of the hello and
// goodbye, of a memory page request and of the status block, and the line's
// bits per byte. Everything that speaks to the register (or, in the
// simulator, as the register) takes its numbers from here.

#include <QtGlobal>

// --- frame ---------------------------------------------------------------------

constexpr int LinkDataSize = 256;
constexpr int LinkPayloadSize = 261;  // command, address (2), data (256), checksum (2)
constexpr int LinkSummedSize = 259;   // payload bytes covered by the checksum
constexpr int LinkFrameSize = 301;    // start byte, 37 groups of 8, checksum (3), end byte
// Payload offsets.
constexpr int PayloadCommand = 0;
constexpr int PayloadAddress = 1;  // 16 bits, low byte first
constexpr int PayloadData = 3;     // the 256-byte data block
constexpr int PayloadChecksumLow = LinkSummedSize;  // 259, then the high byte at 260
constexpr int PayloadChecksumHigh = LinkSummedSize + 1;
// Frame layout: the start byte, then groups of 8 bytes that each carry 7
// payload bytes in their low 7 bits and those bytes' bit 7 in the group's
// last byte, then the checksum's low 7 bits (two bytes), their bit 7 and
// the end byte.
constexpr int FrameGroupData = 7;
constexpr int FrameGroupSize = 8;
constexpr int FrameHeaderBytes = 3;  // offsets 1 to 3: command and address, coded
constexpr int FrameChecksumLow = LinkFrameSize - 4;   // 297
constexpr int FrameChecksumHigh = LinkFrameSize - 3;  // 298
constexpr int FrameChecksumBits = LinkFrameSize - 2;  // 299: bit 7 of the low (bit 0) and high (bit 1) byte
constexpr int FrameEnd = LinkFrameSize - 1;           // 300

constexpr quint8 LinkStartByte = 0x03;
constexpr quint8 LinkEndByte = 0x04;
constexpr quint8 LinkAckByte = 0x02;      // the register accepted the frame
constexpr quint8 LinkRefuseByte = 0x55;   // the register refused it
constexpr quint8 LinkTrailerByte = 0xFF;  // sent after every frame of ours
constexpr quint8 LinkCodedBit = 0x80;     // set in every coded frame byte
constexpr quint8 LinkCodedMask = 0x7F;    // the payload bits a coded byte carries

// The line rates, by the ordinal the hello carries (0 to 4).
inline constexpr qint32 LineRates[] = {9600, 19200, 38400, 57600, 115200};

// The most price decimals a register keeps (status byte 0): its prices are
// 32-bit integers of units of 10^-decimals, so 10^decimals must fit in them.
inline constexpr int MaxPriceDecimals = 9;
constexpr int LineRateCount = 5;

// Start bit, 8 data bits, stop bit: what a byte costs on the line.
constexpr int WireBitsPerByte = 10;

// --- commands and addresses -----------------------------------------------------

// Command 0, address 0: read the 256-byte status block.
constexpr quint8 StatusCommand = 0;
constexpr quint16 StatusAddress = 0;
// Command 1, address 0: write the machine parameter image.
constexpr quint8 ParameterCommand = 1;
constexpr quint16 ParameterAddress = 0;
// Command 3, address = block 0..6: read a block of the recycling table.
constexpr quint8 RecyReadCommand = 3;
constexpr int RecyReadBlocks = 7;
// Command 4, address = chunk 0..4: write a chunk of the recycling table.
constexpr quint8 RecyWriteCommand = 4;
constexpr int RecyWriteChunks = 5;
// Command 14: sessions, items and memory pages, by address.
constexpr quint8 ItemCommand = 14;
constexpr quint16 HelloAddress = 1;
constexpr quint16 GoodbyeAddress = 2;
constexpr quint16 PLUReadAddress = 3;
constexpr quint16 PLUChangeAddress = 5;  // PLU write with change records
constexpr quint16 DeptReadAddress = 6;
constexpr quint16 DeptWriteAddress = 7;
constexpr quint16 PLUStockAddress = 8;   // PLU write in stock mode
constexpr quint16 MemoryReadAddress = 16;
// Command 15: program download; address 0 begins, 1 ends, any other address
// is the number of the program block it carries.
constexpr quint8 ProgramFrameCommand = 15;
constexpr quint16 ProgramBeginAddress = 0;
constexpr quint16 ProgramEndAddress = 1;

// --- hello and goodbye ------------------------------------------------------------

// Payload offsets of the hello (command 14, address 1).
constexpr int HelloStation = 3;     // 4 bytes: 8 packed BCD digits, low pair first
constexpr int StationBytesCount = 4;
constexpr int HelloYear = 7;        // year, month, day: packed BCD
constexpr int HelloMonth = 8;
constexpr int HelloDay = 9;
constexpr int HelloHour = 10;       // hour, minute, second: packed BCD
constexpr int HelloMinute = 11;
constexpr int HelloSecond = 12;
constexpr int HelloRate = 13;       // the rate ordinal both sides use after the hello
constexpr int HelloMode = 14;       // 1 normally, 0 in program mode
constexpr quint8 HelloNormalMode = 1;
constexpr quint8 HelloProgramMode = 0;
// Payload offsets of the goodbye (command 14, address 2).
constexpr int GoodbyeStation = 3;
constexpr int GoodbyeCode = 7;
constexpr quint8 GoodbyeNormal = 0;     // the exchange ended as planned
constexpr quint8 GoodbyeAbandoned = 1;  // the exchange was given up after a failure

// --- wake-up -------------------------------------------------------------------------

constexpr qint32 WakeUpBaudRate = 4800;
constexpr int WakeUpBurstSize = 64;
constexpr quint8 WakeUpByte = 0x66;

// --- memory pages -------------------------------------------------------------------

// A page is 256 bytes; page n starts at byte n * 256 of its area.
constexpr int MemoryPageSize = 256;
// Data block of a memory page read (command 14, address 16): the page number
// (16 bits, low byte first) and the area byte.
constexpr int MemoryRequestPage = 0;
constexpr int MemoryRequestArea = 2;
constexpr quint8 RomAreaByte = 0x00;
constexpr quint8 RamAreaByte = 0x10;
// The RAM page the hello's identification read asks for.
constexpr quint16 IdentificationPage = 0;
// The RAM page that holds the daily report block.
constexpr quint16 DailyReportPage = 25;

// --- item requests ------------------------------------------------------------------

// PLU reads and writes (command 14, addresses 3, 5, 8) and the department
// write (address 7) begin with the number of records and then, for each,
// its index (PLU number - 1, 16 bits, low byte first, one byte for a
// department).
constexpr int ItemRequestCount = 0;
constexpr int ItemRequestFirst = 1;
constexpr int PLUIndexBytes = 2;

// --- status block (command 0) ----------------------------------------------------------

constexpr int StatusDecimals = 0;
constexpr int StatusReportState = 1;   // 0: the reports are cleared
constexpr int StatusWordHigh = 3;
constexpr int StatusWordLow = 4;
constexpr int StatusVatRates = 5;      // 8 rate pairs of packed BCD; 99 99: not in use
constexpr int StatusVatRateCount = 8;
constexpr int StatusTaxChanges = 21;   // 8 departments, 2 packed BCD bytes each, low pair first
constexpr int StatusTaxFreeIndex = 37;
constexpr int StatusChangesReport = 38;  // 1: a changes report is pending
constexpr int StatusStockMode = 39;      // 1: stock mode
constexpr int StatusReportDate = 40;     // year, month, day: packed BCD
constexpr int StatusReportTime = 43;     // hour, minute, second: packed BCD
constexpr int StatusReportNo = 46;       // 3 bytes packed BCD
constexpr int StatusFooterLetter = 49;
constexpr quint8 StatusUnusedRate = 0x99;
