#pragma once
// Number and text codecs between the register's bytes and the PC's forms.
//
// The register keeps numbers as packed BCD (most significant digits first,
// two digits a byte) and names as 12 bytes of 8-bit text; the PC keeps them as
// grid texts, as integers in units of 1 / price scale and as floating-point
// quantities. Every function here is free of state; the only outside input is
// the register's number of price decimals, passed in as `decimals`.
//
// Float-to-integer conversions round to the nearest integer, ties to even, on
// long double, and give a 64-bit integer of which 32-bit destinations keep the
// low 32 bits. Values too large for a field lose their high digits or bits
// without any report.

#include "base/protocol.h"
#include "base/textcodec.h"

#include <QString>
#include <QtGlobal>

#include <array>

// ---------------------------------------------------------------------------
// Packed BCD

// One BCD field at the start of the buffer: room for 38 digits; only the
// first BcdSize(digits) bytes carry meaning.
using TBcdBytes = std::array<quint8, 19>;

// Bytes of a BCD field of the given digit count: (digits - 1) div 2 + 1,
// that is 1 for 0 digits and ceil(digits / 2) above.
constexpr int BcdSize(int digits) { return (digits - 1) / 2 + 1; }

// Decodes the first BcdSize(digits) bytes. Nibbles are not validated: a
// nibble of 10 to 15 counts with its value as if it were a digit.
qint64 BcdToInt64(const quint8 *bytes, int digits);
// Encodes value (meant to be non-negative) into the first BcdSize(digits)
// bytes of the result; digits beyond the field are dropped.
TBcdBytes Int64ToBcd(int digits, qint64 value);
// Int64ToBcd written straight into dst (BcdSize(digits) bytes).
void PutBcd(quint8 *dst, int digits, qint64 value);

// ---------------------------------------------------------------------------
// Arithmetic and byte helpers

// base multiplied into 1 |exponent| times (32-bit, wrapping); for a negative
// exponent 1 div that product. IntegerPower(10, decimals) is the price scale.
qint32 IntegerPower(qint32 base, qint32 exponent);
// The same on long double: base to |exponent| by repeated multiplication
// from 1.0, then 1 / result for a negative exponent.
long double FloatPower(qint32 exponent, long double base);
// Number of blocks of `per` items that hold `count` items; 0 for count <= 0.
qint32 BlockCount(qint32 count, qint32 per);
// text without its leading run of ch.
QString StripLeading(const QString &text, QChar ch);
// Copies count bytes from src to dst in ascending order; returns dst.
quint8 *CopyBytes(quint8 *dst, const quint8 *src, int count);
// Whether the first count bytes of a and b are equal (true for count <= 0).
bool SameBytes(const quint8 *a, const quint8 *b, int count);

// Nearest integer, ties to the even neighbour (0.5 -> 0, 1.5 -> 2,
// 2.5 -> 2). Values beyond the 64-bit range give the nearest end of it,
// NaN gives 0.
qint64 RoundToInt64(long double value);
// The low 32 bits of a 64-bit value, as a 32-bit destination keeps them.
constexpr qint32 Low32(qint64 value) { return static_cast<qint32>(value); }

// ---------------------------------------------------------------------------
// Text to number and back, as the grids write them

// The number the text denotes: an optional sign, decimal digits with at most
// one separator, optionally an exponent (e or E, optional sign,
// digits). Anything else, the empty text included, gives def.
long double FloatOrDefault(const QString &text, long double def, QChar separator);
// Decimal digits with an optional sign that fit 32 (64) bits; anything else
// gives def.
qint32 StrToIntDef(const QString &text, qint32 def);
qint64 StrToInt64Def(const QString &text, qint64 def);
// The same, raising EConvertError for text that is not a number.
qint32 StrToIntStrict(const QString &text);
long double StrToFloatStrict(const QString &text, QChar separator);

// "%.Nf" with the codec's decimal separator, no thousands separators ("%.2f", "%.3f").
QString FormatFloat(long double value, int decimals, const TTextCodec &codec);
// "%W.Nf": FormatFloat right-aligned in width characters ("%9.2f").
QString FormatFloatWidth(long double value, int decimals, int width, const TTextCodec &codec);
// "%N.Nd": at least `digits` digits with leading zeros, a minus sign before
// them for negatives ("%13.13d", "%4.4d").
QString FormatZeroPadded(qint64 value, int digits);

// ---------------------------------------------------------------------------
// Field kinds of the register's records

constexpr int PriceDigits = 8;      // price: 4 bytes
constexpr int TotalDigits = 10;     // sales total: 5 bytes
constexpr int QuantityDigits = 8;   // sold quantity in thousandths: 4 bytes
constexpr int StockDigits = 8;      // stock magnitude in thousandths: 4 bytes
constexpr int BarcodeDigits = 13;   // barcode: 7 bytes
constexpr int RateDigits = 4;       // rate in hundredths: 2 bytes
constexpr int RecyQtyDigits = 4;    // recycling quantity: 2 bytes
constexpr int NameSize = 12;        // name: 12 bytes of 8-bit text

constexpr int PriceSize = BcdSize(PriceDigits);
constexpr int TotalSize = BcdSize(TotalDigits);
constexpr int QuantitySize = BcdSize(QuantityDigits);
constexpr int StockSize = BcdSize(StockDigits);
constexpr int BarcodeSize = BcdSize(BarcodeDigits);
constexpr int RateSize = BcdSize(RateDigits);
constexpr int RecyQtySize = BcdSize(RecyQtyDigits);
constexpr int CounterSize = 2;
constexpr int PLUIndexSize = 2;

// Marker byte in the first price byte of a negative price. The register keeps
// no magnitude with it; a marked price reads back as MarkedPrice, the
// smallest negative price, which writes the marker again.
constexpr quint8 NegativePriceMarker = 0xFF;
constexpr qint32 MarkedPrice = -1;

// 10 to the power decimals, in 32-bit arithmetic.
qint32 PriceScale(int decimals);

// Price (and total): text -> units of 1 / price scale; 0 when the text is
// not a number.
qint32 PriceFromText(const QString &text, int decimals, const TTextCodec &codec);
// Units of 1 / price scale -> "%.2f" text (always two decimals).
QString PriceToText(qint32 price, int decimals, const TTextCodec &codec);
// "%9.2f" of price / price scale, the first 9 characters.
QString PriceToText9(qint32 price, int decimals, const TTextCodec &codec);
// 4 bytes: a negative price as FF 00 00 00, otherwise 8-digit BCD.
void PriceToWire(qint32 price, quint8 *dst);
// The low 32 bits of the 8-digit BCD; MarkedPrice when the first byte is
// the negative marker.
qint32 PriceFromWire(const quint8 *src);
// The low 32 bits of the 10-digit BCD total.
qint32 TotalFromWire(const quint8 *src);

// Sold quantity: 8-digit BCD of thousandths -> value; "%.3f" text.
double QuantityFromWire(const quint8 *src);
QString QuantityToText(double quantity, const TTextCodec &codec);

// Stock: 8-digit BCD of the magnitude in thousandths, bit 7 of the first
// byte the sign. A magnitude of 80000000 or more collides with the sign.
void StockToWire(double stock, quint8 *dst);
double StockFromWire(const quint8 *src);

// Rate (VAT, -%, +%): text -> hundredths -> 2 bytes of 4-digit BCD.
qint32 RateFromText(const QString &text, QChar separator);
void RateToWire(const QString &text, quint8 *dst, QChar separator);
// Hundredths -> two digits, the decimal separator, two digits ("08.50").
QString RateToText(qint32 hundredths, QChar separator);

// Department tax-change counter: 4-digit BCD stored tens-and-units first.
void CounterToWire(qint32 value, quint8 *dst);
qint32 CounterFromWire(const quint8 *src);

// Recycling quantity (sold, returned): 4-digit BCD.
qint32 RecyQtyFromWire(const quint8 *src);

// PLU index: (number - 1) as unsigned 16 bits, low byte first.
void PLUIndexToWire(qint32 no, quint8 *dst);
qint32 PLUIndexFromWire(const quint8 *src);
// Department index: (number - 1) as one byte.
constexpr quint8 DeptIndexToWire(qint32 no) { return quint8(no - 1); }
constexpr qint32 DeptIndexFromWire(quint8 byte) { return qint32(byte) + 1; }
// Small numbers (department, flag, limitation, VAT index): the low 8 bits.
constexpr quint8 SmallToWire(qint32 value) { return quint8(value); }
// The byte '0' + value, for one-digit values inside change record texts.
constexpr quint8 DigitChar(qint32 value) { return quint8('0' + value); }

// Name: 12 bytes of 8-bit text in the code page.
using TNameBytes = std::array<quint8, NameSize>;
// 12 spaces receiving the name's first 12 bytes.
TNameBytes NameToWire(const QString &name, const TTextCodec &codec);
// The 12 bytes as text, trimmed of leading and trailing bytes 0 to 32.
QString NameFromWire(const quint8 *src, const TTextCodec &codec);
