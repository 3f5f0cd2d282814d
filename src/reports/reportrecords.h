#pragma once
// Report records: the layout of a stored report's bytes and its decoders.
//
// A report file is the 256-byte status block followed by the report blocks.
// The daily, cashier and cash reports share one 256-byte daily block
// (TXZRptRec); the PLU, department and recycling reports hold the
// register's item records, decoded by the item codecs with the price
// decimals and stock mode of the file's own status block.
//
// Numbers are packed BCD in the main. A decimal field with a nibble above 9
// cannot be read: the decoders throw EConvertError naming the file and the
// byte offset, never a wrong number.

#include "base/protocol.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "images/recyimage.h"
#include "transfer/ecrstatus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>

// The bytes of a report as the decoders read them: bytes past the end read
// as zero. Source names the file in error messages.
struct TReportBuffer {
    QByteArray Bytes;
    QString Source;

    int Size() const { return int(Bytes.size()); }
    quint8 At(int pos) const
    {
        return pos >= 0 && pos < Bytes.size() ? quint8(Bytes.at(pos)) : quint8(0);
    }
};

enum TDecodeKind {
    dkDigits,  // the n bytes as 2n hexadecimal digits (packed BCD reads as its decimal value)
    dkSigned,  // signed big-endian two's complement, divided by 10^decimals
};

// The n bytes at pos: dkDigits gives the digit text (uppercase), dkSigned a
// double (n at most 8).
QVariant DecodeField(TDecodeKind kind, const TReportBuffer &buf, int pos, int n, int decimals);
// The n bytes at pos read as a decimal number (packed BCD, high first).
// Throws EConvertError naming the file and the byte offset of an unreadable
// byte.
qint64 DecodeDigits(const TReportBuffer &buf, int pos, int n);

// Sizes of the layouts.
constexpr int ReportStatusSize = 256;
constexpr int DailyBlockSize = 256;
constexpr int DailyReportSize = ReportStatusSize + DailyBlockSize;        // 512
constexpr int DeptReportSize = ReportStatusSize + 256;                    // 512
constexpr int RecyReportSize = ReportStatusSize + RecyMemorySize;         // 2048
constexpr int CashierCount = 4;
constexpr int VatGroupCount = 9;

struct TCountAmount {
    qint32 Count = 0;
    double Amount = 0;
};

// The 7 bytes at pos: a 4-digit count, then 10 digits divided by 100 (not by
// the price scale).
TCountAmount DecodeCountAmount(const TReportBuffer &buf, int pos);

// The most price decimals a register keeps.
constexpr int MaxReportDecimals = MaxPriceDecimals;

// All thirteen fields of the status block at pos. A Decimals byte above
// MaxReportDecimals makes the file no report a register wrote (EFileError
// naming the file).
TEcrStatus DecodeEcrStatus(const TReportBuffer &buf, int pos);

// The decoded daily report.
struct TXZRptRec {
    TEcrStatus Status;
    double DayAmount1 = 0, DayAmount2 = 0;
    TCountAmount DayPair1, DayPair2;
    double NetSales = 0;
    TCountAmount DayPair3, DayPair4, DayPair5, DayPair6, DayPair7;
    qint32 DayCount = 0;
    double CashInDrawer = 0;
    double DayAmount3 = 0;
    std::array<TCountAmount, CashierCount> Clerks{};   // cashiers A..D
    std::array<double, VatGroupCount> GroupTotal{};    // gross sales per VAT index
    std::array<double, VatGroupCount> GroupNet{};      // computed
    std::array<double, VatGroupCount> GroupTax{};      // computed
    double NetTotal = 0;                               // computed
    double TaxTotal = 0;                               // computed
    qint32 FiscalReceipts = 0;
};

// The status block at pos and the daily block 256 bytes further.
TXZRptRec DecodeXZReport(const TReportBuffer &buf, int pos);

// The tax in a gross amount at a rate (percent), in units of 1/scale, the
// half going to the even unit.
double GroupTaxOf(double gross, double rate, qint64 scale);

// --- item report bodies -------------------------------------------------

// Size of a whole PLU report: 102 358 bytes (429 reads of 7 records of 34
// bytes), 114 256 in stock mode (500 reads of 6 of 38).
int PLUReportSize(bool stockEnabled);

// The PLU records 1..3000 that the bytes hold (records 3001.. of a usual-mode
// file are no PLUs), with the file's status.
QList<TPLURec> DecodePLUReport(const TReportBuffer &buf, const TEcrStatus &status);
// Departments 1..8.
std::array<TDeptRec, DeptmentCount> DecodeDeptReport(const TReportBuffer &buf);
// The 50 recycling entries, as the recycling upload decodes them.
TRecyTable DecodeRecyReport(const TReportBuffer &buf, const TEcrStatus &status, const TTextCodec &codec);

// Reads the file's bytes from offset (at most max bytes; -1 for all);
// throws EFileError naming the file when it cannot be opened or read.
QByteArray ReadReportBytes(const QString &path, qint64 offset = 0, qint64 max = -1);
