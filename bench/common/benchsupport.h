#pragma once
// Pieces shared by the transfer benchmarks.

#include "images/plurec.h"
#include "reports/reportrecords.h"
#include "transfer/progresssink.h"

#include <QByteArray>

// The line the whole-table benchmarks emulate.
constexpr int LineRate = 115200;
constexpr int BitsPerByte = 10;  // start bit, 8 data bits, stop bit

// A progress sink that shows nothing.
class TQuietSink : public TProgressSink {
protected:
    void StatusShown(const QString &, bool) override {}
};

// A usual-mode PLU report of 3003 records: every PLU named ("PLU j"),
// priced and in a department, its total a digit; quantityByte goes into
// the middle of each quantity (0x10: 1.000 sold).
inline QByteArray BenchPLUReport(quint8 quantityByte = 0)
{
    QByteArray bytes(ReportStatusSize, '\0');
    bytes[0] = 2;
    for (int j = 1; j <= 3003; ++j) {
        TPLURec rec;
        const QByteArray name = QByteArray("PLU ") + QByteArray::number(j);
        std::copy(name.begin(), name.end(), rec.Name.begin());
        rec.Department = 1 + j % 8;
        rec.Price = 100 + j;
        quint8 record[34] = {};
        EncodePLU(rec, record, false, false);
        record[27] = quantityByte;
        record[33] = quint8(j % 10);
        bytes.append(reinterpret_cast<const char *>(record), 34);
    }
    return bytes;
}
