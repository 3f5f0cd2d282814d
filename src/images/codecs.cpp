/*
 * Converts between the register's byte formats and the program's numbers and text. Packed BCD lies
 * under most wire fields: BcdToInt64 and Int64ToBcd move between integers and bytes, and the field
 * helpers add their scale, sign marking or byte order on top. Text input goes through ParseInteger
 * and ParseFloat, which accept only the whole string in a fixed form using the caller's decimal
 * separator. The Def and OrDefault variants fall back to a default, and the Strict variants throw
 * EConvertError. Output formatting goes through the TTextCodec, which supplies the decimal
 * separator and the code page.
 */
#include "images/codecs.h"

#include "base/errors.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The byte count of a BCD field, limited to the buffer.
int BcdBytesUsed(int digits)
{
    // BcdSize's result is clamped to between 0 and the size of TBcdBytes, so the loops below never
    // run past the array.
    const int n = BcdSize(digits);
    return n < 0 ? 0 : (n > int(std::tuple_size_v<TBcdBytes>) ? int(std::tuple_size_v<TBcdBytes>) : n);
}

// Checks the form [sign] digits [separator digits] [e [sign] digits] with at
// least one mantissa digit, and gives it back in ASCII with a point.
bool NumberText(const QString &text, QChar separator, std::string &ascii)
{
    // The number is rebuilt in ASCII with '.' as the decimal point, so from_chars can parse it
    // whatever separator the caller uses.
    ascii.clear();
    ascii.reserve(size_t(text.size()));
    int i = 0;
    const int n = int(text.size());
    // at gives a null QChar past the end, which matches none of the tests, so the lambdas need no
    // separate bounds checks.
    auto at = [&](int k) { return k < n ? text.at(k) : QChar(); };
    auto sign = [&] {
        if (at(i) == QChar('+') || at(i) == QChar('-'))
            ascii += char(text.at(i++).unicode());
    };
    // copies a run of digits and tells its length
    auto digitRun = [&] {
        int count = 0;
        for (; at(i).unicode() >= '0' && at(i).unicode() <= '9'; ++count)
            ascii += char(text.at(i++).unicode());
        return count;
    };
    sign();
    int digits = digitRun();
    // With separator ',', "1,5" becomes "1.5". Digits on both sides count together, so ",5" and
    // "5," pass but "," alone fails.
    if (i < n && at(i) == separator) {
        ascii += '.';
        ++i;
        digits += digitRun();
    }
    if (digits == 0)
        return false;
    // An exponent needs at least one digit: "1e" fails and "1e-3" passes.
    if (at(i) == QChar('e') || at(i) == QChar('E')) {
        ascii += 'e';
        ++i;
        sign();
        if (digitRun() == 0)
            return false;
    }
    // Any text left over, such as a trailing space or a second separator, fails the whole string.
    return i == n;
}

bool ParseFloat(const QString &text, long double &value, QChar separator)
{
    std::string ascii;
    if (!NumberText(text, separator, ascii))
        return false;
    // from_chars takes no leading plus sign
    const char *first = ascii.data();
    // A leading '-' stays in place, since from_chars accepts it.
    if (*first == '+')
        ++first;
    long double v = 0;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), v);
    // A result that does not fit, or an infinite one, is refused, and value stays unchanged.
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Decimal digits with an optional sign, within [lowest, highest].
bool ParseInteger(const QString &text, qint64 lowest, qint64 highest, qint64 &value)
{
    const int n = int(text.size());
    int i = 0;
    bool negative = false;
    if (i < n && (text.at(i) == QChar('+') || text.at(i) == QChar('-')))
        negative = text.at(i++) == QChar('-');
    // A bare sign fails, and so does empty text.
    if (i == n)
        return false;
    // Magnitude up to 2^63, which the lowest 64-bit value needs.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 m = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        const quint64 d = quint64(c - '0');
        // This tests m * 10 + d > limit without overflowing. For a positive value, m =
        // 922337203685477580 with d = 8 fails because (limit - 8) / 10 = ...579, while d = 7
        // passes and reaches the maximum exactly.
        if (m > (limit - d) / 10)
            return false;
        m = m * 10 + d;
    }
    // 0 - m is computed unsigned, so a magnitude of 2^63 maps to the lowest 64-bit value.
    const qint64 v = negative ? qint64(0 - m) : qint64(m);
    if (v < lowest || v > highest)
        return false;
    value = v;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Packed BCD

qint64 BcdToInt64(const quint8 *bytes, int digits)
{
    const int n = BcdBytesUsed(digits);
    quint64 v = 0;  // wraps like the register's 64-bit arithmetic would
    // Each byte holds two digits, high nibble first. For example, bytes 0x12 0x34 with 4 digits
    // give 1234.
    for (int k = 0; k < n; ++k)
        v = v * 100 + quint64(bytes[k] >> 4) * 10 + quint64(bytes[k] & 0x0F);
    return qint64(v);
}

TBcdBytes Int64ToBcd(int digits, qint64 value)
{
    TBcdBytes result{};
    // The bytes are filled from the last one back, two digits each, so 1234 in 2 bytes gives 0x12
    // 0x34. Digits beyond the field's size are dropped.
    for (int k = BcdBytesUsed(digits) - 1; k >= 0; --k) {
        result[size_t(k)] = quint8(((value / 10) % 10) * 16 + value % 10);
        value /= 100;
    }
    return result;
}

void PutBcd(quint8 *dst, int digits, qint64 value)
{
    const TBcdBytes bcd = Int64ToBcd(digits, value);
    // Only the field's own bytes are copied, so dst needs BcdBytesUsed(digits) bytes.
    CopyBytes(dst, bcd.data(), BcdBytesUsed(digits));
}

// ---------------------------------------------------------------------------
// Arithmetic and byte helpers

qint32 IntegerPower(qint32 base, qint32 exponent)
{
    // The product wraps in 32-bit unsigned arithmetic. A negative exponent gives an integer
    // reciprocal, so IntegerPower(10, -2) is 1 / 100 = 0.
    const qint64 times = exponent < 0 ? -qint64(exponent) : qint64(exponent);
    quint32 product = 1;
    for (qint64 i = 0; i < times; ++i)
        product *= quint32(base);
    if (exponent >= 0)
        return qint32(product);
    // 1 div product; a product that wrapped to 0 gives 0 instead of a fault
    return product == 0 ? 0 : 1 / qint32(product);
}

long double FloatPower(qint32 exponent, long double base)
{
    const qint64 times = exponent < 0 ? -qint64(exponent) : qint64(exponent);
    long double result = 1.0L;
    // The result is built by repeated multiplication, one step per unit of the exponent; a
    // negative exponent takes the reciprocal at the end.
    for (qint64 i = 0; i < times; ++i)
        result *= base;
    return exponent < 0 ? 1.0L / result : result;
}

qint32 BlockCount(qint32 count, qint32 per)
{
    if (count <= 0 || per <= 0)
        return 0;
    // This is ceiling division: 10 items at 4 per block give 2 + 1 = 3 blocks.
    return count / per + (count % per != 0 ? 1 : 0);
}

QString StripLeading(const QString &text, QChar ch)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ch)
        ++i;
    return text.mid(i);
}

quint8 *CopyBytes(quint8 *dst, const quint8 *src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i];
    return dst;
}

bool SameBytes(const quint8 *a, const quint8 *b, int count)
{
    // A count of zero or below counts as equal without touching either pointer.
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

qint64 RoundToInt64(long double value)
{
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    if (std::isnan(value))
        return 0;
    // Values of 2^63 and above clamp to the highest value, values below -2^63 clamp to the lowest,
    // and NaN gives 0.
    if (value >= 9223372036854775808.0L)
        return highest;
    if (value < -9223372036854775808.0L)
        return lowest;
    const long double floor = std::floor(value);
    const long double fraction = value - floor;
    qint64 result = qint64(floor);
    // Exact halves round to even. 2.5 gives 2 and 3.5 gives 4. For -2.5, the floor is -3 with
    // fraction 0.5; -3 is odd, so the result is -2. The highest check keeps ++result from
    // overflowing.
    if (result != highest && (fraction > 0.5L || (fraction == 0.5L && (result & 1) != 0)))
        ++result;
    return result;
}

// ---------------------------------------------------------------------------
// Text to number and back

long double FloatOrDefault(const QString &text, long double def, QChar separator)
{
    long double value = 0;
    // Any text that fails the strict form, including empty text, gives def.
    return ParseFloat(text, value, separator) ? value : def;
}

qint32 StrToIntDef(const QString &text, qint32 def)
{
    qint64 value = 0;
    // Values outside the 32-bit range give def instead of being cut down.
    return ParseInteger(text, std::numeric_limits<qint32>::min(),
                        std::numeric_limits<qint32>::max(), value)
               ? qint32(value)
               : def;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    qint64 value = 0;
    return ParseInteger(text, std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(), value)
               ? value
               : def;
}

qint32 StrToIntStrict(const QString &text)
{
    qint64 value = 0;
    if (!ParseInteger(text, std::numeric_limits<qint32>::min(),
                      std::numeric_limits<qint32>::max(), value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return qint32(value);
}

long double StrToFloatStrict(const QString &text, QChar separator)
{
    long double value = 0;
    if (!ParseFloat(text, value, separator))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString FormatFloat(long double value, int decimals, const TTextCodec &codec)
{
    // The value is narrowed to double before formatting, and the codec supplies the decimal
    // separator.
    return codec.FormatFixed(double(value), decimals);
}

QString FormatFloatWidth(long double value, int decimals, int width, const TTextCodec &codec)
{
    // rightJustified only pads; text longer than width is kept whole.
    return FormatFloat(value, decimals, codec).rightJustified(width, QChar(' '));
}

QString FormatZeroPadded(qint64 value, int digits)
{
    // the magnitude as unsigned, so that the lowest 64-bit value has one
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // The sign is not counted in digits, so -5 with 3 digits gives "-005".
    const QString number = QString::number(magnitude).rightJustified(digits, QChar('0'));
    return value < 0 ? QChar('-') + number : number;
}

// ---------------------------------------------------------------------------
// Field kinds

qint32 PriceScale(int decimals) { return IntegerPower(10, decimals); }

qint32 PriceFromText(const QString &text, int decimals, const TTextCodec &codec)
{
    // Unparsable text gives a price of 0. With separator ',' and 2 decimals, "12,34" gives 12.34 *
    // 100 = 1234.
    return Low32(RoundToInt64(FloatOrDefault(text, 0, codec.DecimalSeparator()) * PriceScale(decimals)));
}

QString PriceToText(qint32 price, int decimals, const TTextCodec &codec)
{
    // Prices of up to two decimals are whole hundredths: written from the
    // integer, without a detour through floating point.
    if (decimals >= 0 && decimals <= 2)
        return codec.FormatUnits(qint64(price) * IntegerPower(10, 2 - decimals), 2);
    // More than 2 decimals goes through floating point, is still shown with 2 decimals, and loses
    // any leading spaces.
    return StripLeading(FormatFloat(static_cast<long double>(price) / PriceScale(decimals), 2, codec), QChar(' '));
}

QString PriceToText9(qint32 price, int decimals, const TTextCodec &codec)
{
    // The text is padded to 9 characters and cut at 9, so the field never grows wider.
    return FormatFloatWidth(static_cast<long double>(price) / PriceScale(decimals), 2, 9, codec).left(9);
}

void PriceToWire(qint32 price, quint8 *dst)
{
    // A negative price has no BCD form, so it is sent as the marker byte followed by three zero
    // bytes.
    if (price < 0) {
        dst[0] = NegativePriceMarker;
        dst[1] = dst[2] = dst[3] = 0;
    } else {
        PutBcd(dst, PriceDigits, price);
    }
}

qint32 PriceFromWire(const quint8 *src)
{
    // Read as digits, the marker would give 165000000 and more: a price that
    // the next download would cut to 650000.00 and write back as positive.
    if (src[0] == NegativePriceMarker)
        return MarkedPrice;
    return Low32(BcdToInt64(src, PriceDigits));
}

qint32 TotalFromWire(const quint8 *src) { return Low32(BcdToInt64(src, TotalDigits)); }

double QuantityFromWire(const quint8 *src)
{
    // Three decimals are implied, so 1500 on the wire gives 1.5.
    return double(BcdToInt64(src, QuantityDigits)) / 1000.0;
}

QString QuantityToText(double quantity, const TTextCodec &codec)
{
    // A quantity from the wire is a whole number of thousandths: written from
    // that integer when the value is exactly one (and not a negative zero).
    if (std::fabs(quantity) < 1e15) {
        // For example, 1.25 gives 1250, which divides back to 1.25 exactly, so the integer path is
        // taken.
        const qint64 thousandths = std::llround(quantity * 1000);
        if (double(thousandths) / 1000.0 == quantity && !(thousandths == 0 && std::signbit(quantity)))
            return codec.FormatUnits(thousandths, 3);
    }
    return FormatFloat(quantity, 3, codec);
}

void StockToWire(double stock, quint8 *dst)
{
    // The stock is sent in thousandths: -1.5 gives m = -1500. The magnitude goes into BCD, and the
    // sign goes into the top bit of the first byte.
    const qint64 m = RoundToInt64(static_cast<long double>(stock) * 1000);
    const bool negative = m < 0;
    // |m| as unsigned, so that the lowest 64-bit value has one
    const quint64 magnitude = negative ? 0 - quint64(m) : quint64(m);
    // The modulo keeps only the lowest 8 decimal digits of the magnitude.
    PutBcd(dst, StockDigits, qint64(magnitude % 100000000u));
    if (negative)
        dst[0] |= 0x80;
    else
        dst[0] &= 0x7F;
}

double StockFromWire(const quint8 *src)
{
    // The bytes are copied so the sign bit can be cleared without changing the caller's buffer.
    quint8 bytes[StockSize];
    CopyBytes(bytes, src, StockSize);
    const bool negative = (bytes[0] & 0x80) != 0;
    bytes[0] &= 0x7F;
    const qint64 m = BcdToInt64(bytes, StockDigits);
    return double(negative ? -m : m) / 1000.0;
}

qint32 RateFromText(const QString &text, QChar separator)
{
    return Low32(RoundToInt64(FloatOrDefault(text, 0, separator) * 100));
}

void RateToWire(const QString &text, quint8 *dst, QChar separator)
{
    PutBcd(dst, RateDigits, RateFromText(text, separator));
}

QString RateToText(qint32 hundredths, QChar separator)
{
    // The value is split into whole units and hundredths: 1234 gives "12", the separator and "34",
    // and -150 gives "-01", the separator and "50".
    return FormatZeroPadded(hundredths / 100, 2) + separator
           + FormatZeroPadded(hundredths % 100 < 0 ? -(hundredths % 100) : hundredths % 100, 2);
}

void CounterToWire(qint32 value, quint8 *dst)
{
    const TBcdBytes bcd = Int64ToBcd(4, value);
    // The wire puts the low digit pair first, so 1234 is sent as bytes 0x34 0x12.
    dst[0] = bcd[1];  // tens and units first
    dst[1] = bcd[0];
}

qint32 CounterFromWire(const quint8 *src)
{
    // This reverses CounterToWire: the second byte holds the hundreds and the first the units, so
    // 0x34 0x12 gives 12 * 100 + 34 = 1234.
    return qint32(BcdToInt64(src + 1, 2) * 100 + BcdToInt64(src, 2));
}

qint32 RecyQtyFromWire(const quint8 *src) { return Low32(BcdToInt64(src, RecyQtyDigits)); }

void PLUIndexToWire(qint32 no, quint8 *dst)
{
    // PLU numbers start at 1, but the wire index starts at 0 and is little-endian. PLU 300 gives
    // index 299 = 0x012B, sent as bytes 0x2B 0x01.
    const qint32 index = no - 1;
    dst[0] = quint8(index & 0xFF);
    dst[1] = quint8((index >> 8) & 0xFF);
}

qint32 PLUIndexFromWire(const quint8 *src) { return (qint32(src[0]) | (qint32(src[1]) << 8)) + 1; }

TNameBytes NameToWire(const QString &name, const TTextCodec &codec)
{
    TNameBytes bytes;
    // The name is padded with spaces, and a longer name is cut at NameSize bytes.
    bytes.fill(' ');
    const QByteArray ansi = codec.ToAnsi(name);
    CopyBytes(bytes.data(), reinterpret_cast<const quint8 *>(ansi.constData()),
              int(qMin<qsizetype>(ansi.size(), NameSize)));
    return bytes;
}

QString NameFromWire(const quint8 *src, const TTextCodec &codec)
{
    int first = 0;
    int last = NameSize;
    // Bytes up to 32, meaning spaces and control bytes including 0, are trimmed from both ends
    // before the name is decoded.
    while (first < last && src[first] <= 32)
        ++first;
    while (last > first && src[last - 1] <= 32)
        --last;
    return codec.FromAnsi(QByteArray(reinterpret_cast<const char *>(src + first), last - first));
}
