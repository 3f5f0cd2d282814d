/*
 * Turns the bytes of a stored report into numbers. DecodeField and DecodeDigits read single
 * fields, TReader walks a block one field after another, and DecodeEcrStatus, DecodeXZReport and
 * the item decoders build on them. Every byte goes through TReportBuffer::At, so a read past the
 * end gives zero rather than failing. A short file therefore shows up only as zero fields or, in
 * DecodePLUReport, as fewer records. ReadReportBytes loads the bytes these decoders take.
 */
#include "reports/reportrecords.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "reports/reportpagetexts.h"

#include <QFile>

#include <cmath>

namespace {

// Daily block bytes skipped after the cash in drawer.
constexpr int DailyUnread = 77;
// A count-amount pair: 2 bytes of count (4 digits), then AmountSize bytes of amount (10 digits).
constexpr int CountAmountSize = 7;
constexpr int AmountSize = 5;

// Computes 10^n by repeated multiplication; an n of 0 or less gives 1.
double Power10(int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

QString SourceName(const TReportBuffer &buf) { return buf.Source.isEmpty() ? ReportPageTexts.InMemory : buf.Source; }

// Two uppercase hex digits with a leading zero, so 0x0A reads "0A"; a packed BCD byte reads as its
// two decimal digits.
QString Hex2(quint8 b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// Reads through a block field by field.
class TReader {
public:
    // FPos moves on by each field's size, so the calls must come in the block's byte order. FBuf
    // is held by reference, so the buffer must outlive the reader.
    TReader(const TReportBuffer &buf, int pos, double scale) : FBuf(buf), FPos(pos), FScale(scale) {}
    qint64 Digits(int n)
    {
        const qint64 v = DecodeDigits(FBuf, FPos, n);
        FPos += n;
        return v;
    }
    // Ten digits divided by the price scale: the digits 0000012345 with scale 100 give 123.45.
    double Amount() { return double(Digits(AmountSize)) / FScale; }
    TCountAmount Pair()
    {
        const TCountAmount p = DecodeCountAmount(FBuf, FPos);
        FPos += CountAmountSize;
        return p;
    }
    quint16 Word16()
    {
        // Binary with the low byte first, unlike the BCD fields: the bytes 0x34 0x12 give 0x1234,
        // which is 4660.
        const quint16 v = quint16(FBuf.At(FPos) | FBuf.At(FPos + 1) << 8);
        FPos += 2;
        return v;
    }
    void Skip(int n) { FPos += n; }

private:
    const TReportBuffer &FBuf;
    int FPos;
    double FScale;
};

}  // namespace

QVariant DecodeField(TDecodeKind kind, const TReportBuffer &buf, int pos, int n, int decimals)
{
    if (kind == dkDigits) {
        QString text;
        text.reserve(2 * n);
        for (int i = 0; i < n; ++i)
            text += Hex2(buf.At(pos + i));
        return text;
    }
    // Sign extension: when the first byte's top bit is set, v starts as all ones, so the bytes FF
    // FE give -2. Shifting as quint64 keeps the shift of a negative value defined.
    qint64 v = (n > 0 && (buf.At(pos) & 0x80)) ? -1 : 0;
    for (int i = 0; i < n; ++i)
        v = qint64(quint64(v) << 8 | buf.At(pos + i));
    return double(v) / Power10(decimals);
}

qint64 DecodeDigits(const TReportBuffer &buf, int pos, int n)
{
    // Goes through the digit text so that each nibble is one character; a nibble from A to F is
    // then not a digit.
    const QString text = DecodeField(dkDigits, buf, pos, n, 0).toString();
    qint64 v = 0;
    for (int c = 0; c < text.size(); ++c) {
        const QChar d = text.at(c);
        if (d < QLatin1Char('0') || d > QLatin1Char('9')) {
            // Each byte gives two characters, so character c lies in byte pos + c/2; c = 3, for
            // instance, is the second byte.
            const int offset = pos + c / 2;
            throw EConvertError(
                ReportPageTexts.BadDigits.arg(SourceName(buf))
                    .arg(offset)
                    .arg(Hex2(buf.At(offset)))
                    .arg(offset));
        }
        v = v * 10 + (d.unicode() - '0');
    }
    return v;
}

TCountAmount DecodeCountAmount(const TReportBuffer &buf, int pos)
{
    TCountAmount p;
    p.Count = qint32(DecodeDigits(buf, pos, 2));
    // The 10-digit amount always has two decimals here, whatever scale the status block gives.
    p.Amount = double(DecodeDigits(buf, pos + 2, AmountSize)) / 100.0;
    return p;
}

TEcrStatus DecodeEcrStatus(const TReportBuffer &buf, int pos)
{
    // A price scale beyond what a register keeps would overflow every
    // amount of the report: such a file is not a report.
    const int decimals = buf.At(pos + StatusDecimals);
    if (decimals > MaxReportDecimals)
        throw EFileError(ReportPageTexts.BadDecimals.arg(SourceName(buf)).arg(decimals).arg(MaxReportDecimals));
    TEcrStatus s;
    // The fields the status check reads, by the same rules.
    QByteArray block(ReportStatusSize, '\0');
    // Copying through At pads a status block cut short by the end of the file with zeros, so the
    // QByteArray overload gets ReportStatusSize bytes.
    for (int i = 0; i < ReportStatusSize; ++i)
        block[i] = char(buf.At(pos + i));
    DecodeEcrStatus(block, s);

    // The status word is two bytes, signed, with no decimals.
    s.StatusWord = qint32(DecodeField(dkSigned, buf, pos + StatusWordHigh, 2, 0).toDouble());
    // Rate k is 2 bytes (4 digits) at StatusVatRates + 2(k-1), divided by 10^decimals, so 1900
    // with 2 decimals gives 19. Index 0 stays a zero rate.
    const double scale = Power10(buf.At(pos + StatusDecimals));
    s.VatRate[0] = 0;
    for (int k = 1; k <= StatusVatRateCount; ++k)
        s.VatRate[k] = double(DecodeDigits(buf, pos + StatusVatRates + 2 * (k - 1), 2)) / scale;
    // Day first: the byte at +2, then the byte at +1, then "20" and the byte at +0. Each is shown
    // as its two hex digits, without the digit check that DecodeDigits makes.
    s.ReportDate = Hex2(buf.At(pos + StatusReportDate + 2)) + QLatin1Char('-') + Hex2(buf.At(pos + StatusReportDate + 1))
                   + QStringLiteral("-20") + Hex2(buf.At(pos + StatusReportDate));
    s.ReportTime = Hex2(buf.At(pos + StatusReportTime)) + QLatin1Char(':') + Hex2(buf.At(pos + StatusReportTime + 1))
                   + QLatin1Char(':') + Hex2(buf.At(pos + StatusReportTime + 2));
    s.ReportNo = qint32(DecodeDigits(buf, pos + StatusReportNo, 3));
    s.FooterLetter = buf.At(pos + StatusFooterLetter);
    return s;
}

// The tax inside a gross amount is gross × rate / (100 + rate). Gross 119 at 19 % with scale 100
// gives 1900 units, which is 19.00. An exact half such as 12.5 units rounds to 12.
double GroupTaxOf(double gross, double rate, qint64 scale)
{
    // nearbyint rounds to nearest with halves to even (the default mode)
    return std::nearbyint(double(scale) * gross * rate / (100.0 + rate)) / double(scale);
}

TXZRptRec DecodeXZReport(const TReportBuffer &buf, int pos)
{
    TXZRptRec r;
    r.Status = DecodeEcrStatus(buf, pos);
    const qint64 scale = r.Status.PriceScale();
    // The daily block starts right after the status block, and its amounts use the report's own
    // price scale.
    TReader d(buf, pos + ReportStatusSize, double(scale));
    r.DayAmount1 = d.Amount();
    r.DayAmount2 = d.Amount();
    r.DayPair1 = d.Pair();
    r.DayPair2 = d.Pair();
    r.NetSales = d.Amount();
    r.DayPair3 = d.Pair();
    r.DayPair4 = d.Pair();
    r.DayPair5 = d.Pair();
    r.DayPair6 = d.Pair();
    r.DayPair7 = d.Pair();
    r.DayCount = qint32(d.Digits(2));
    r.CashInDrawer = d.Amount();
    d.Skip(DailyUnread);
    r.DayAmount3 = d.Amount();
    for (TCountAmount &c : r.Clerks) {
        // The cashier count is a binary 16-bit word, not BCD.
        c.Count = d.Word16();
        c.Amount = d.Amount();
    }
    for (double &g : r.GroupTotal)
        g = d.Amount();
    r.FiscalReceipts = qint32(d.Digits(2));

    // Tax, net and the totals are computed, not read. NetTotal and TaxTotal start at zero in a new
    // record, and a group with rate 0, such as index 0, gets no tax.
    for (int g = 0; g < VatGroupCount; ++g) {
        r.GroupTax[g] = GroupTaxOf(r.GroupTotal[g], r.Status.VatRate[g], scale);
        r.GroupNet[g] = r.GroupTotal[g] - r.GroupTax[g];
        r.NetTotal += r.GroupNet[g];
        r.TaxTotal += r.GroupTax[g];
    }
    return r;
}

int PLUReportSize(bool stockEnabled)
{
    const int per = PLUsPerRequest(stockEnabled);
    // Reads are rounded up and each counts in full: 3000 PLUs at 7 a read need 429 reads, which
    // gives 429 × 7 × 34 + 256 bytes.
    const int reads = (PLUCount + per - 1) / per;
    return ReportStatusSize + reads * per * PLUReadSize(stockEnabled);
}

QList<TPLURec> DecodePLUReport(const TReportBuffer &buf, const TEcrStatus &status)
{
    const int size = PLUReadSize(status.StockEnabled);
    QList<TPLURec> records;
    QByteArray record(size, '\0');
    // Records are taken one after another from the end of the status block. The loop stops at the
    // first record that starts past the end of the file, while a record cut short reads its
    // missing bytes as zeros.
    for (int j = 1; j <= PLUCount; ++j) {
        const int at = ReportStatusSize + (j - 1) * size;
        if (at >= buf.Size())
            break;
        // The record is copied out so that DecodePLU gets size contiguous bytes, even for a record
        // cut short.
        for (int i = 0; i < size; ++i)
            record[i] = char(buf.At(at + i));
        records.append(DecodePLU(reinterpret_cast<const quint8 *>(record.constData()), j, status.StockEnabled));
    }
    return records;
}

std::array<TDeptRec, DeptmentCount> DecodeDeptReport(const TReportBuffer &buf)
{
    std::array<TDeptRec, DeptmentCount> depts;
    QByteArray record(DeptReadSize, '\0');
    // There is no size check: departments beyond the file's bytes decode from zeros.
    for (int i = 1; i <= DeptmentCount; ++i) {
        const int at = ReportStatusSize + DeptReadSize * (i - 1);
        for (int k = 0; k < DeptReadSize; ++k)
            record[k] = char(buf.At(at + k));
        depts[size_t(i - 1)] = DecodeDept(reinterpret_cast<const quint8 *>(record.constData()), i);
    }
    return depts;
}

TRecyTable DecodeRecyReport(const TReportBuffer &buf, const TEcrStatus &status, const TTextCodec &codec)
{
    TRecyTable table{};
    // mid takes at most RecyMemorySize bytes after the status block; a shorter file gives fewer.
    DecodeRecyMemory(buf.Bytes.mid(ReportStatusSize, RecyMemorySize), table, status.Decimals, codec);
    return table;
}

QByteArray ReadReportBytes(const QString &path, qint64 offset, qint64 max)
{
    QFile file(path);
    const auto fail = [&file, &path] {
        return EFileError(ReportPageTexts.ReadError.arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw fail();
    // A failed seek is taken as an offset past the end of the file and gives empty bytes, not an
    // exception.
    if (offset > 0 && !file.seek(offset))
        return QByteArray();  // the file ends before offset
    const QByteArray bytes = max < 0 ? file.readAll() : file.read(max);
    // read and readAll return what they got even when they fail, so the error is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw fail();
    return bytes;
}
