/*
 * Pins the image codecs' wire and text conversions with worked examples. It covers packed BCD of a
 * given digit count, integer and float powers, rounding ties to even, parsing text with a chosen
 * decimal separator, and each field kind (price, total, quantity, stock, rate, counter, index,
 * name) in both directions. Most tests loop over a table of cases and stream the case into the
 * failure message. Bytes are compared through Hex, whose spaced lowercase form makes a mismatch
 * readable.
 */
#include "base/errors.h"
#include "base/textcodec.h"
#include "images/codecs.h"

#include "imagetest.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>

#include <limits>

namespace {

// Keeps only the first BcdSize(digits) bytes of the encoded buffer, so each comparison covers just
// the field and not the unused tail.
QByteArray Bcd(int digits, qint64 value)
{
    const TBcdBytes b = Int64ToBcd(digits, value);
    return Wire(b.data(), BcdSize(digits));
}

class CodecsTest : public ::testing::Test {
protected:
    // Numbers with a point, names in windows-1250, whatever the locale.
    const QChar Sep = QLatin1Char('.');
    // Built with the same separator as Sep. Tests that pass Sep to the free functions and Codec to
    // the codec functions therefore agree on the decimal point.
    const TTextCodec Codec{QStringLiteral("windows-1250"), Sep};
};

// ---------------------------------------------------------------------------
// Packed BCD

TEST_F(CodecsTest, BcdSizes)
{
    // Two digits fit in a byte, the byte count rounds up, and at least one byte is used: 3 digits
    // need 2 bytes, 13 need 7, and 0 still takes 1.
    const struct { int digits, bytes; } cases[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {8, 4}, {10, 5}, {13, 7}, {38, 19}};
    for (const auto &c : cases)
        EXPECT_EQ(BcdSize(c.digits), c.bytes) << c.digits;
}

TEST_F(CodecsTest, Int64ToBcdExamples)
{
    // Digits fill the field from the right, two per byte. A value longer than the field loses its
    // leading digits, so 123456789 in 8 digits keeps 23456789. An odd digit count leaves a spare
    // leading nibble that still stores a digit, so 13 digits hold 14. A count of 0 behaves as one
    // byte.
    const struct { int digits; qint64 value; const char *bytes; } cases[] = {
        {8, 1234, "00 00 12 34"},
        {8, 123456789, "23 45 67 89"},           // the ninth digit dropped
        {10, 1234567, "00 01 23 45 67"},
        {13, 1234567890123, "01 23 45 67 89 01 23"},
        {13, 0, "00 00 00 00 00 00 00"},
        {13, 12345678901234, "12 34 56 78 90 12 34"},  // the leading nibble is used
        {4, 17, "00 17"},
        {1, 7, "07"},
        {0, 42, "42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hex(Bcd(c.digits, c.value)), Hex(FromHex(c.bytes)))
            << c.digits << " digits of " << c.value;
}

TEST_F(CodecsTest, BcdToInt64Examples)
{
    // Every nibble of the BcdSize(digits) bytes is summed as a decimal digit without a 0-9 check.
    // So FF then zeros gives 15*10^7 + 15*10^6 = 165000000. With 4 digits only the first two bytes
    // are read.
    const struct { const char *bytes; int digits; qint64 value; } cases[] = {
        {"12 34 56 78", 8, 12345678},
        {"FF 00 00 00", 8, 165000000},            // nibbles 15 count as digits
        {"00 00 00 00 00 00 00", 13, 0},
        {"12 34 56 78 90 12 34", 13, 12345678901234},
        {"00 00 01 23 45", 10, 12345},
        {"99 99 99 99 99", 10, 9999999999},
        {"12 34 56 78", 4, 1234},                 // reads only its own bytes
    };
    for (const auto &c : cases)
        EXPECT_EQ(BcdToInt64(Bytes(FromHex(c.bytes)), c.digits), c.value) << c.bytes;
}

TEST_F(CodecsTest, PutBcdWritesOnlyItsField)
{
    // The 0xAA sentinels on both sides show that PutBcd writes exactly BcdSize(8) = 4 bytes at the
    // pointer and leaves its neighbours alone.
    QByteArray buffer(6, char(0xAA));
    PutBcd(reinterpret_cast<quint8 *>(buffer.data()) + 1, 8, 1234);
    EXPECT_EQ(Hex(buffer), Hex(FromHex("AA 00 00 12 34 AA")));
}

// ---------------------------------------------------------------------------
// Arithmetic and byte helpers

TEST_F(CodecsTest, Powers)
{
    // IntegerPower works in 32 bits and gives 0 for a negative exponent unless the base is 1.
    // PriceScale(d) equals 10^d.
    EXPECT_EQ(IntegerPower(10, 0), 1);
    EXPECT_EQ(IntegerPower(10, 2), 100);
    EXPECT_EQ(IntegerPower(10, 9), 1000000000);
    EXPECT_EQ(IntegerPower(10, -1), 0);
    EXPECT_EQ(IntegerPower(1, -5), 1);
    EXPECT_EQ(IntegerPower(-2, 3), -8);
    // 32-bit arithmetic: 10^10 keeps its low 32 bits
    EXPECT_EQ(IntegerPower(10, 10), qint32(10000000000LL & 0xFFFFFFFF));
    EXPECT_EQ(PriceScale(2), 100);
    EXPECT_EQ(PriceScale(0), 1);

    // FloatPower takes the exponent first and the base second: 10^3, 10^0 and 2^-2.
    EXPECT_EQ(FloatPower(3, 10.0L), 1000.0L);
    EXPECT_EQ(FloatPower(0, 10.0L), 1.0L);
    EXPECT_EQ(FloatPower(-2, 2.0L), 0.25L);
}

TEST_F(CodecsTest, BlockCounts)
{
    // BlockCount is a ceiling division. 3000 items at 7 per block make 428 full blocks plus one
    // for the last 4, so 429. A count of zero or less, or zero per block, gives 0.
    const struct { qint32 count, per, blocks; } cases[] = {
        {3000, 7, 429}, {8, 8, 1}, {3000, 6, 500}, {10, 7, 2}, {7, 7, 1},
        {1, 7, 1}, {0, 7, 0}, {-3, 7, 0}, {5, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(BlockCount(c.count, c.per), c.blocks) << c.count << "/" << c.per;
}

TEST_F(CodecsTest, StripLeadingAndBytes)
{
    // Only a leading run of the given character is removed. Inner spaces stay, and an all-space
    // string becomes empty.
    EXPECT_EQ(StripLeading("   5.00", ' '), "5.00");
    EXPECT_EQ(StripLeading("", ' '), "");
    EXPECT_EQ(StripLeading("    ", ' '), "");
    EXPECT_EQ(StripLeading("0050", '0'), "50");
    EXPECT_EQ(StripLeading("5 .00", ' '), "5 .00");

    // A length of zero or less means nothing to do: SameBytes answers true and CopyBytes copies no
    // byte. CopyBytes returns its destination.
    const quint8 a[4] = {1, 2, 3, 4};
    const quint8 b[4] = {1, 2, 9, 4};
    EXPECT_TRUE(SameBytes(a, b, 2));
    EXPECT_FALSE(SameBytes(a, b, 3));
    EXPECT_TRUE(SameBytes(a, b, 0));
    EXPECT_TRUE(SameBytes(a, b, -1));

    quint8 dst[4] = {9, 9, 9, 9};
    EXPECT_EQ(CopyBytes(dst, a, 3), dst);
    EXPECT_EQ(Hex(Wire(dst, 4)), "01 02 03 09");
    CopyBytes(dst, b, 0);
    CopyBytes(dst, b, -2);
    EXPECT_EQ(Hex(Wire(dst, 4)), "01 02 03 09");
}

TEST_F(CodecsTest, RoundingTiesToEven)
{
    // An exact half goes to the even neighbour for both signs (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    // Anything off the half rounds to the nearest integer.
    const struct { long double value; qint64 rounded; } cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {3.5L, 4}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
        {2.4999L, 2}, {2.5001L, 3}, {-2.5001L, -3}, {12.5L, 12}, {1250.0L, 1250}, {0.0L, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundToInt64(c.value), c.rounded) << double(c.value);
    // beyond the 64-bit range: the nearest end, never undefined behaviour
    EXPECT_EQ(RoundToInt64(1e30L), std::numeric_limits<qint64>::max());
    EXPECT_EQ(RoundToInt64(-1e30L), std::numeric_limits<qint64>::min());
    EXPECT_EQ(RoundToInt64(std::numeric_limits<long double>::quiet_NaN()), 0);
}

// ---------------------------------------------------------------------------
// Text to number

TEST_F(CodecsTest, FloatOrDefaultForms)
{
    // Accepted text is an optional sign, at least one digit with at most one separator, and an
    // optional exponent. Surrounding spaces, the wrong separator, inner spaces, hex, inf, nan or
    // an overflowing exponent all return the default unchanged.
    const struct { const char *text; long double value; } cases[] = {
        {"12.50", 12.5L}, {"-1.5", -1.5L}, {"+3", 3.0L}, {"0.125", 0.125L}, {".5", 0.5L},
        {"7.", 7.0L}, {"1e3", 1000.0L}, {"2.5E-1", 0.25L},
        // not numbers: the default
        {"", -9}, {"abc", -9}, {"12,50", -9}, {" 12.50", -9}, {"12.50 ", -9}, {"1.2.3", -9},
        {"-", -9}, {".", -9}, {"1e", -9}, {"inf", -9}, {"nan", -9}, {"1e99999", -9},
        {"0x10", -9}, {"1 000", -9}};
    for (const auto &c : cases)
        EXPECT_EQ(FloatOrDefault(c.text, -9, Sep), c.value) << c.text;
}

TEST_F(CodecsTest, DecimalSeparatorOfTheCodec)
{
    // A comma separator flips every conversion: comma text parses, point text falls to the
    // default, and PriceToText, QuantityToText and RateToText write a comma. The point fixture in
    // turn rejects comma text, so PriceFromText yields 0.
    const QChar comma = QLatin1Char(',');
    const TTextCodec commaCodec(QStringLiteral("windows-1250"), comma);
    EXPECT_EQ(FloatOrDefault("12,50", 0, comma), 12.5L);
    EXPECT_EQ(FloatOrDefault("12.50", 0, comma), 0.0L);
    EXPECT_EQ(PriceFromText("12,50", 2, commaCodec), 1250);
    EXPECT_EQ(PriceToText(1250, 2, commaCodec), "12,50");
    EXPECT_EQ(QuantityToText(12.5, commaCodec), "12,500");
    EXPECT_EQ(RateToText(850, comma), "08,50");
    EXPECT_EQ(FloatOrDefault("12,50", 0, Sep), 0.0L);
    EXPECT_EQ(PriceFromText("12,50", 2, Codec), 0);
}

TEST_F(CodecsTest, IntegerTexts)
{
    // Only signed decimal digits within the qint32 range are accepted, leading zeros included. One
    // past the maximum, a fraction, surrounding spaces or either hex prefix returns the default.
    const struct { const char *text; qint32 value; } cases[] = {
        {"0", 0}, {"42", 42}, {"-7", -7}, {"+7", 7}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"", -1}, {"2147483648", -1}, {"1.0", -1}, {"abc", -1}, {" 5", -1}, {"5 ", -1},
        {"-", -1}, {"$1F", -1}, {"0x1F", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(StrToIntDef(c.text, -1), c.value) << c.text;

    // The same rules apply over the full qint64 range, and one past the maximum falls back to the
    // default.
    EXPECT_EQ(StrToInt64Def("1234567890123", 0), 1234567890123);
    EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64Def("-9223372036854775808", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    EXPECT_EQ(StrToInt64Def("00012", 0), 12);
}

TEST_F(CodecsTest, StrictConversionsRaise)
{
    // The strict forms reject the same texts but throw EConvertError instead of returning a
    // default. The message quotes the offending text.
    EXPECT_EQ(StrToIntStrict("5"), 5);
    EXPECT_EQ(StrToFloatStrict("12.50", Sep), 12.5L);
    for (const char *bad : {"", "x", "1.5", "99999999999"})
        EXPECT_THROW(StrToIntStrict(bad), EConvertError) << bad;
    for (const char *bad : {"", "x", "12,50", "1..2"})
        EXPECT_THROW(StrToFloatStrict(bad, Sep), EConvertError) << bad;
    try {
        StrToIntStrict("abc");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_THAT(e.Message(), ContainsText("'abc'"));
    }
}

TEST_F(CodecsTest, Formats)
{
    // FormatFloatWidth right-aligns in the given width but never cuts a wider result.
    // FormatZeroPadded pads the magnitude and puts the minus sign before the zeros, so -5 in width
    // 4 is -0005.
    EXPECT_EQ(FormatFloat(12.5L, 2, Codec), "12.50");
    EXPECT_EQ(FormatFloat(-1.5L, 3, Codec), "-1.500");
    EXPECT_EQ(FormatFloatWidth(-5.0L, 2, 9, Codec), "    -5.00");
    EXPECT_EQ(FormatFloatWidth(1000000.0L, 2, 9, Codec), "1000000.00");  // wider than 9
    EXPECT_EQ(FormatZeroPadded(7, 4), "0007");
    EXPECT_EQ(FormatZeroPadded(12345, 4), "12345");
    EXPECT_EQ(FormatZeroPadded(0, 13), "0000000000000");
    EXPECT_EQ(FormatZeroPadded(1234567890123, 13), "1234567890123");
    EXPECT_EQ(FormatZeroPadded(-5, 4), "-0005");
}

// ---------------------------------------------------------------------------
// Field kinds: the worked examples, price scale 100 unless stated

TEST_F(CodecsTest, PriceExamples)
{
    // Each row goes text -> price scaled by 10^decimals with ties to even -> 4-byte BCD wire ->
    // text. The text here always shows two decimals whatever the scale: 12.50 at 0 decimals is
    // 12.5 -> 12 and shows 12.00, while 1.5 at 3 decimals is 1500 and shows 1.50. Unparsable text
    // gives 0, and a negative price is written FF 00 00 00.
    const struct { const char *text; int decimals; qint32 price; const char *bytes; const char *shown; } cases[] = {
        {"12.50", 2, 1250, "00 00 12 50", "12.50"},
        {"0.125", 2, 12, "00 00 00 12", "0.12"},    // 12.5 ties to even
        {"0.135", 2, 14, "00 00 00 14", "0.14"},    // 13.5 ties to even
        {"12.50", 0, 12, "00 00 00 12", "12.00"},   // 12.5 ties to even
        {"13.50", 0, 14, "00 00 00 14", "14.00"},
        {"abc", 2, 0, "00 00 00 00", "0.00"},
        {"", 2, 0, "00 00 00 00", "0.00"},
        {"999999.99", 2, 99999999, "99 99 99 99", "999999.99"},
        {"1.5", 3, 1500, "00 00 15 00", "1.50"},
        {"-5", 2, -500, "FF 00 00 00", "-5.00"},
    };
    for (const auto &c : cases) {
        const qint32 price = PriceFromText(c.text, c.decimals, Codec);
        EXPECT_EQ(price, c.price) << c.text;
        quint8 wire[PriceSize];
        PriceToWire(price, wire);
        EXPECT_EQ(Hex(Wire(wire, PriceSize)), Hex(FromHex(c.bytes))) << c.text;
        EXPECT_EQ(PriceToText(price, c.decimals, Codec), c.shown) << c.text;
    }
    EXPECT_EQ(PriceToText(1250, 2, Codec), "12.50");
    // PriceToText9 yields exactly nine characters, padding a short text on the left and cutting a
    // long one at the right.
    EXPECT_EQ(PriceToText9(-500, 2, Codec), "    -5.00");
    EXPECT_EQ(PriceToText9(100000000, 2, Codec), "1000000.0");  // the first nine characters
    // a marked price reads back negative, so that it writes the marker again
    for (const char *marked : {"FF 00 00 00", "FF 12 34 56"}) {
        // Any wire price whose first byte is FF reads as MarkedPrice whatever follows, shows as
        // -0.01, and writes FF 00 00 00 again after a trip through text.
        const qint32 price = PriceFromWire(Bytes(FromHex(marked)));
        EXPECT_EQ(price, MarkedPrice) << marked;
        quint8 wire[PriceSize];
        PriceToWire(PriceFromText(PriceToText(price, 2, Codec), 2, Codec), wire);
        EXPECT_EQ(Hex(Wire(wire, PriceSize)), "ff 00 00 00") << marked;
    }
    EXPECT_EQ(PriceToText(MarkedPrice, 2, Codec), "-0.01");
    EXPECT_EQ(PriceFromWire(Bytes(FromHex("99 99 99 99"))), 99999999);
}

// Prices and quantities are written from their integers; the result is the
// one the floating point value gives with "%.2f" / "%.3f".
TEST_F(CodecsTest, PriceAndQuantityTextsMatchTheFloatingPointWriting)
{
    // A step of 37 over about plus or minus 100050 compares the integer-based writing with
    // printf's rounding of the float, for prices at 0 to 2 decimals and for quantities in
    // thousandths.
    for (qint32 n = -100050; n <= 100050; n += 37) {
        for (int decimals = 0; decimals <= 2; ++decimals) {
            const double value = double(n) / std::pow(10.0, decimals);
            EXPECT_EQ(PriceToText(n, decimals, Codec), QString::asprintf("%.2f", value)) << n << " " << decimals;
        }
        const double quantity = double(n) / 1000.0;
        EXPECT_EQ(QuantityToText(quantity, Codec), QString::asprintf("%.3f", quantity)) << n;
    }
    EXPECT_EQ(QuantityToText(-0.0, Codec), FormatFixed(-0.0, 3, Sep));
    EXPECT_EQ(QuantityToText(1.0005, Codec), QString::asprintf("%.3f", 1.0005));  // not whole thousandths
}

TEST_F(CodecsTest, TotalsKeepTheirLow32Bits)
{
    // A total is 10 BCD digits in 5 bytes read into a qint32. 00 00 01 23 45 is 12345, shown at
    // two decimals as 123.45.
    EXPECT_EQ(TotalFromWire(Bytes(FromHex("00 00 01 23 45"))), 12345);
    EXPECT_EQ(PriceToText(TotalFromWire(Bytes(FromHex("00 00 01 23 45"))), 2, Codec), "123.45");
    EXPECT_EQ(TotalFromWire(Bytes(FromHex("21 47 48 36 47"))), 2147483647);
    // 2147483648 and 9999999999 wrap: 2^31 -> -2^31, 9999999999 - 2 * 2^32
    EXPECT_EQ(TotalFromWire(Bytes(FromHex("21 47 48 36 48"))), -2147483647 - 1);
    // 9999999999 - 8589934592 = 1410065407, so the wrapped value stays positive.
    EXPECT_EQ(TotalFromWire(Bytes(FromHex("99 99 99 99 99"))), qint32(9999999999LL - 2 * 4294967296LL));
}

TEST_F(CodecsTest, QuantityAndStock)
{
    // A quantity wire holds 8 BCD digits of thousandths: 00 01 25 00 is 12500, read as 12.5.
    EXPECT_EQ(QuantityFromWire(Bytes(FromHex("00 01 25 00"))), 12.5);
    EXPECT_EQ(QuantityToText(QuantityFromWire(Bytes(FromHex("00 01 25 00"))), Codec), "12.500");

    // Stock is 8 BCD digits of thousandths, and the top bit of the first byte carries the sign: it
    // is cleared for positive values and set for negative ones. A leading digit of 8 or 9
    // therefore loses that bit, so 90000.000 becomes 0x90, is written as 10 00 00 00 and reads
    // back as 10000.0.
    const struct { double stock; const char *bytes; double back; } cases[] = {
        {-1.5, "80 00 15 00", -1.5},
        {1.5, "00 00 15 00", 1.5},
        {0.0, "00 00 00 00", 0.0},
        {79999.999, "79 99 99 99", 79999.999},
        {-79999.999, "F9 99 99 99", -79999.999},
        {-0.0004, "00 00 00 00", 0.0},     // rounds to 0: no sign
        // 80000000 thousandths and more collide with the sign bit
        {80000.0, "00 00 00 00", 0.0},
        {-80000.0, "80 00 00 00", 0.0},
        {90000.0, "10 00 00 00", 10000.0},
        {-90000.0, "90 00 00 00", -10000.0},
    };
    for (const auto &c : cases) {
        quint8 wire[StockSize];
        StockToWire(c.stock, wire);
        EXPECT_EQ(Hex(Wire(wire, StockSize)), Hex(FromHex(c.bytes))) << c.stock;
        EXPECT_EQ(StockFromWire(wire), c.back) << c.stock;
    }
    EXPECT_EQ(QuantityToText(StockFromWire(Bytes(FromHex("80 00 15 00"))), Codec), "-1.500");
}

TEST_F(CodecsTest, RatesCountersAndIndices)
{
    // A rate is four BCD digits of hundredths in two bytes, read from text with the given
    // separator. Text with no digits, such as "  .  ", gives 0. RateToText pads the integer part
    // to two digits.
    const struct { const char *text; qint32 value; const char *bytes; } rates[] = {
        {"23.00", 2300, "23 00"}, {"8.50", 850, "08 50"}, {"99.99", 9999, "99 99"},
        {"05.00", 500, "05 00"}, {"12.34", 1234, "12 34"}, {"  .  ", 0, "00 00"}};
    for (const auto &r : rates) {
        EXPECT_EQ(RateFromText(r.text, Sep), r.value) << r.text;
        quint8 wire[RateSize];
        RateToWire(r.text, wire, Sep);
        EXPECT_EQ(Hex(Wire(wire, RateSize)), Hex(FromHex(r.bytes))) << r.text;
    }
    EXPECT_EQ(RateToText(850, Sep), "08.50");
    EXPECT_EQ(RateToText(2300, Sep), "23.00");

    // A counter is four BCD digits in two bytes with the low pair first: 1234 is 34 12 and 17 is
    // 17 00.
    const struct { qint32 value; const char *bytes; } counters[] = {
        {17, "17 00"}, {1, "01 00"}, {5, "05 00"}, {1234, "34 12"}, {9999, "99 99"}};
    for (const auto &c : counters) {
        quint8 wire[CounterSize];
        CounterToWire(c.value, wire);
        EXPECT_EQ(Hex(Wire(wire, CounterSize)), Hex(FromHex(c.bytes))) << c.value;
        EXPECT_EQ(CounterFromWire(wire), c.value);
    }

    // A PLU index is no - 1 as a little-endian 16-bit value: 300 -> 299 = 0x012B -> 2B 01, and
    // 3000 -> 2999 = 0x0BB7 -> B7 0B.
    const struct { qint32 no; const char *bytes; } indices[] = {
        {300, "2B 01"}, {1, "00 00"}, {256, "FF 00"}, {257, "00 01"}, {3000, "B7 0B"}};
    for (const auto &i : indices) {
        quint8 wire[PLUIndexSize];
        PLUIndexToWire(i.no, wire);
        EXPECT_EQ(Hex(Wire(wire, PLUIndexSize)), Hex(FromHex(i.bytes))) << i.no;
        EXPECT_EQ(PLUIndexFromWire(wire), i.no);
    }
    // Department indices are zero-based on the wire. SmallToWire keeps the low byte (300 - 256 =
    // 44), and RecyQtyFromWire reads two BCD bytes.
    EXPECT_EQ(DeptIndexToWire(8), 7);
    EXPECT_EQ(DeptIndexFromWire(7), 8);
    EXPECT_EQ(SmallToWire(300), 44);
    EXPECT_EQ(DigitChar(3), '3');
    EXPECT_EQ(RecyQtyFromWire(Bytes(FromHex("00 12"))), 12);
}

TEST_F(CodecsTest, Names)
{
    // A name takes 12 bytes. It is written padded with spaces and cut at 12, and read back with
    // leading and trailing spaces, control characters and zero bytes trimmed.
    const auto text = [](const TNameBytes &n) { return QString::fromLatin1(Wire(n.data(), NameSize)); };
    EXPECT_EQ(text(NameToWire("Milk", Codec)), "Milk        ");
    EXPECT_EQ(text(NameToWire("", Codec)), "            ");
    EXPECT_EQ(text(NameToWire("ABCDEFGHIJKLMNOP", Codec)), "ABCDEFGHIJKL");  // first 12 only

    EXPECT_EQ(NameFromWire(Bytes(QByteArray(12, '\0')), Codec), "");
    EXPECT_EQ(NameFromWire(Bytes(QByteArray("  Bread\0\0\0\0\0", 12)), Codec), "Bread");
    EXPECT_EQ(NameFromWire(Bytes(QByteArray("\tTwo words\x1f ", 12)), Codec), "Two words");
    EXPECT_EQ(NameFromWire(Bytes(QByteArray("ABCDEFGHIJKLMN", 12)), Codec), "ABCDEFGHIJKL");

    // 8-bit text in the code page (windows-1250 here): Polish letters
    const QString polish = QString::fromUtf8("Żółć");
    // Non-ASCII letters go through the codec's code page one byte each and decode back to the same
    // string.
    const TNameBytes wire = NameToWire(polish, Codec);
    EXPECT_EQ(Hex(Wire(wire.data(), 4)), "af f3 b3 e6");
    EXPECT_EQ(NameFromWire(wire.data(), Codec), polish);
}

} // namespace
