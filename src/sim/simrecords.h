#pragma once
// Byte layouts of the simulated register's memory records (PLU, department,
// recycling entry, daily block) and their readable JSON form.
//
// The register keeps every record as raw bytes, exactly as the host wrote
// them. For the state file a record is shown field by field when that form
// gives the same bytes back; otherwise it is kept as a hex image, so that
// nothing the host wrote is ever changed by a save and load.

#include "base/textcodec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <span>

namespace sim {

// The code page the simulated register keeps its texts in (windows-1250), for
// the readable form of its records and change texts.
const TTextCodec &RegisterCodec();

// Strict readings of packed BCD (encoding is PutBcd of images/codecs.h):
// false when a nibble is above 9, which the register does not accept.
bool GetBcd(const unsigned char *src, int digits, quint64 &value);
// The department change counter: 4 BCD digits stored low pair first.
bool GetBcdCounter(const unsigned char *src, int &value);

enum class TFieldKind {
    Text,        // name bytes, padded with spaces; "" is a field of zero bytes
    Byte,        // unsigned byte
    Bcd,         // BCD integer of Digits digits
    Money,       // BCD of Digits digits in units of 1 / price scale
    Thousandths, // BCD of Digits digits in thousandths (quantities)
    Hundredths,  // BCD of Digits digits in hundredths (amounts of count/amount pairs)
    Stock,       // 8 BCD digits of thousandths with the sign in bit 7 of the first byte
    Word16,      // unsigned 16-bit, low byte first
};

struct TField {
    const char *Name;
    int Offset;
    int Size;
    TFieldKind Kind;
    int Digits;
};

struct TLayout {
    const char *What;  // for messages: "PLU", "department", ...
    int Size;
    std::span<const TField> Fields;
};

// PLU record as the register keeps it: the read form with the stock field
// always present (38 bytes). Without stock mode the stock bytes are left out
// on the wire.
const TLayout &PLULayout();
const TLayout &DeptLayout();      // 28 bytes, the read form
const TLayout &RecyLayout();      // 32 bytes, one entry of the recycling memory
const TLayout &DailyLayout();     // 256 bytes, RAM page 25

// A number field in its own units (price units, thousandths, pieces; the
// stock field signed), or nothing when a nibble is above 9 or the field is
// text. p points at the field.
std::optional<qint64> GetUnits(const TField &f, const unsigned char *p);
// Writes a number field; false, and nothing written, when the value does
// not fit (negative outside the stock field, or above Capacity).
bool PutUnits(const TField &f, unsigned char *p, qint64 units);
// The largest magnitude a number field holds.
qint64 Capacity(const TField &f);
// The field of that name; throws EAppError when the layout has none.
const TField &FieldOf(const TLayout &layout, const char *name);

// The record's fields, or nothing when they would not give the same bytes
// back (a nibble above 9, a name ending in zero bytes, bytes the layout does
// not name that are not zero ...). priceScale is 10 to the power of the
// register's decimals.
std::optional<QJsonObject> DecodeRecord(const TLayout &layout, const QByteArray &bytes, int priceScale);
// The record built from its fields; fields not given are zero. Throws
// EAppError naming the field when a value does not fit.
QByteArray EncodeRecord(const TLayout &layout, const QJsonObject &fields, int priceScale);

// The JSON form of a record: its fields when they round-trip, else
// {"image": "hex"}; the number is put first as "no" when given (> 0).
QJsonObject RecordToJson(const TLayout &layout, const QByteArray &bytes, int priceScale, int no);
// Back from either form.
QByteArray RecordFromJson(const TLayout &layout, const QJsonObject &object, int priceScale);

QString ToHex(const QByteArray &bytes);
// Hex digits with optional spaces; throws EAppError on anything else.
QByteArray FromHexText(const QString &text, const QString &what);

} // namespace sim
