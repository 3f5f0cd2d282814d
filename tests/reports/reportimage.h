#pragma once
// Hand-made report files for the page tests: a zeroed image of the report's
// size with bytes put at file offsets, written to a file.

#include "common/testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

struct TReportImage {
    QByteArray Bytes;

    explicit TReportImage(int size = 512) : Bytes(size, '\0') {}
    // Hex bytes at a file offset.
    TReportImage &Put(int offset, const char *hex)
    {
        const QByteArray b = FromHex(hex);
        Bytes.replace(offset, b.size(), b);
        return *this;
    }
    // Hex bytes at an offset of the daily block (file offset 256 + k).
    TReportImage &Daily(int offset, const char *hex) { return Put(256 + offset, hex); }
    bool Write(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
    }
};

// The daily report of the drawing tests: 2 decimals; rate slot 1 23.00,
// slots 2..8 not in use (99 99); 15-03-2024 09:05:07; report 123; footer
// letter A; VAT group 1 sold 123.00 (tax 23.00, net 100.00); net sales
// 1234.50; 7 fiscal receipts; cashier A 5 sales for 200.00. With the
// tax-free index 0, index 1 looks at S[3..4] (00 00: in use), index 2 at
// slot 1 (in use) and 3..9 at slots 2..8 (not in use): VatEnabled is
// [false, true, true, false, ...].
inline TReportImage DayImage(const char *taxFreeIndex = "00")
{
    TReportImage img;
    img.Put(0, "02 01");
    img.Put(5, "23 00 99 99 99 99 99 99 99 99 99 99 99 99 99 99");
    img.Put(37, taxFreeIndex);
    img.Put(40, "24 03 15 09 05 07");
    img.Put(46, "00 01 23 01");
    img.Daily(24, "00 00 12 34 50");              // net sales 1234.50
    img.Daily(153, "05 00 00 00 02 00 00");        // cashier A: 5, 200.00
    img.Daily(181 + 5, "00 00 01 23 00");          // group 1: 123.00
    img.Daily(226, "00 07");                       // fiscal receipts
    return img;
}
