/*
 * Converts the register's fixed-size records between their byte images and JSON objects. Each
 * layout is a table of fields, each with an offset, a size, a kind and a digit count. GetUnits and
 * PutUnits move a field's integer units in and out of BCD, binary or sign-and-BCD bytes, and
 * DecodeField and EncodeField scale those units to JSON numbers. DecodeRecord accepts a decoding
 * only when EncodeRecord turns it back into the same bytes; otherwise RecordToJson falls back to a
 * hex image, which RecordFromJson reads back through FromHexText.
 */
#include "sim/simrecords.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "images/codecs.h"

#include <QJsonValue>

#include <array>
#include <cmath>
#include <cstring>

namespace sim {

const TTextCodec &RegisterCodec()
{
    // Never changed after it is made; its converter is opened on first use.
    static const TTextCodec codec(QStringLiteral("windows-1250"));
    return codec;
}

namespace {

// Each entry gives the offset and size in bytes and, for BCD-based kinds, the digit count; every
// table's offsets plus sizes stay inside the record size its layout gives below.
const TField kPLUFields[] = {
    {"name", 0, 12, TFieldKind::Text, 0},
    {"department", 12, 1, TFieldKind::Byte, 0},
    {"price", 13, 4, TFieldKind::Money, 8},
    {"barcode", 17, 7, TFieldKind::Bcd, 13},
    {"flag", 24, 1, TFieldKind::Byte, 0},
    {"stock", 25, 4, TFieldKind::Stock, 8},
    {"quantity", 29, 4, TFieldKind::Thousandths, 8},
    {"total", 33, 5, TFieldKind::Money, 10},
};

const TField kDeptFields[] = {
    {"name", 0, 12, TFieldKind::Text, 0},
    {"limitation", 12, 1, TFieldKind::Byte, 0},
    {"tax", 13, 1, TFieldKind::Byte, 0},
    {"flag", 14, 1, TFieldKind::Byte, 0},
    {"price", 15, 4, TFieldKind::Money, 8},
    {"quantity", 19, 4, TFieldKind::Thousandths, 8},
    {"total", 23, 5, TFieldKind::Money, 10},
};

// Bytes 0 to 11 and 27 to 31 belong to no field, and EncodeRecord leaves them zero. An entry with
// anything else there fails DecodeRecord's round trip and is shown as a hex image.
const TField kRecyFields[] = {
    {"barcode", 12, 7, TFieldKind::Bcd, 13},
    {"price", 19, 4, TFieldKind::Money, 8},
    {"sold", 23, 2, TFieldKind::Bcd, 4},
    {"returned", 25, 2, TFieldKind::Bcd, 4},
};

// Bytes 71 to 147 and 228 to 255 belong to no field, so a block with nonzero content there comes
// out as a hex image.
const TField kDailyFields[] = {
    {"dayAmount1", 0, 5, TFieldKind::Money, 10},
    {"dayAmount2", 5, 5, TFieldKind::Money, 10},
    {"dayPair1Count", 10, 2, TFieldKind::Bcd, 4},
    {"dayPair1Amount", 12, 5, TFieldKind::Hundredths, 10},
    {"dayPair2Count", 17, 2, TFieldKind::Bcd, 4},
    {"dayPair2Amount", 19, 5, TFieldKind::Hundredths, 10},
    {"netSales", 24, 5, TFieldKind::Money, 10},
    {"dayPair3Count", 29, 2, TFieldKind::Bcd, 4},
    {"dayPair3Amount", 31, 5, TFieldKind::Hundredths, 10},
    {"dayPair4Count", 36, 2, TFieldKind::Bcd, 4},
    {"dayPair4Amount", 38, 5, TFieldKind::Hundredths, 10},
    {"dayPair5Count", 43, 2, TFieldKind::Bcd, 4},
    {"dayPair5Amount", 45, 5, TFieldKind::Hundredths, 10},
    {"dayPair6Count", 50, 2, TFieldKind::Bcd, 4},
    {"dayPair6Amount", 52, 5, TFieldKind::Hundredths, 10},
    {"dayPair7Count", 57, 2, TFieldKind::Bcd, 4},
    {"dayPair7Amount", 59, 5, TFieldKind::Hundredths, 10},
    {"dayCount", 64, 2, TFieldKind::Bcd, 4},
    {"cashInDrawer", 66, 5, TFieldKind::Money, 10},
    {"dayAmount3", 148, 5, TFieldKind::Money, 10},
    {"clerkACount", 153, 2, TFieldKind::Word16, 0},
    {"clerkAAmount", 155, 5, TFieldKind::Money, 10},
    {"clerkBCount", 160, 2, TFieldKind::Word16, 0},
    {"clerkBAmount", 162, 5, TFieldKind::Money, 10},
    {"clerkCCount", 167, 2, TFieldKind::Word16, 0},
    {"clerkCAmount", 169, 5, TFieldKind::Money, 10},
    {"clerkDCount", 174, 2, TFieldKind::Word16, 0},
    {"clerkDAmount", 176, 5, TFieldKind::Money, 10},
    {"groupTotal0", 181, 5, TFieldKind::Money, 10},
    {"groupTotal1", 186, 5, TFieldKind::Money, 10},
    {"groupTotal2", 191, 5, TFieldKind::Money, 10},
    {"groupTotal3", 196, 5, TFieldKind::Money, 10},
    {"groupTotal4", 201, 5, TFieldKind::Money, 10},
    {"groupTotal5", 206, 5, TFieldKind::Money, 10},
    {"groupTotal6", 211, 5, TFieldKind::Money, 10},
    {"groupTotal7", 216, 5, TFieldKind::Money, 10},
    {"groupTotal8", 221, 5, TFieldKind::Money, 10},
    {"fiscalReceipts", 226, 2, TFieldKind::Bcd, 4},
};

// The number is the record size in bytes that DecodeRecord requires and EncodeRecord produces; the
// name labels the record in error messages.
const TLayout kPLULayout{"PLU", 38, kPLUFields};
const TLayout kDeptLayout{"department", 28, kDeptFields};
const TLayout kRecyLayout{"recycling entry", 32, kRecyFields};
const TLayout kDailyLayout{"daily block", 256, kDailyFields};

// The divisor of a field's JSON number (1 for whole numbers).
double Divisor(const TField &f, int priceScale)
{
    // Money is divided by the caller's price scale, so at a scale of 100 the units 1250 become
    // 12.5. Stock and thousandths use 1000, hundredths 100.
    switch (f.Kind) {
    case TFieldKind::Money: return priceScale;
    case TFieldKind::Thousandths:
    case TFieldKind::Stock: return 1000;
    case TFieldKind::Hundredths: return 100;
    default: return 1;
    }
}

std::optional<QJsonValue> DecodeField(const TField &f, const unsigned char *p, int priceScale)
{
    switch (f.Kind) {
    case TFieldKind::Text: {
        QByteArray raw(reinterpret_cast<const char *>(p), f.Size);
        // An all-zero text reads as the empty string, and EncodeField writes an empty string as
        // zeros, so both sides agree.
        if (raw.count('\0') == f.Size)
            return QJsonValue(QString());
        // Trailing space padding is dropped here and put back by EncodeField's fill, so a padded
        // name round-trips.
        while (raw.endsWith(' '))
            raw.chop(1);
        return QJsonValue(RegisterCodec().FromAnsi(raw));
    }
    default: {
        const auto units = GetUnits(f, p);
        if (!units)
            return std::nullopt;
        const double d = Divisor(f, priceScale);
        if (d == 1)
            return QJsonValue(*units);
        return QJsonValue(double(*units) / d);
    }
    }
}

[[noreturn]] void BadField(const TLayout &layout, const TField &f, const QJsonValue &v)
{
    // Numbers are shown with 17 significant digits so the rejected double appears in full.
    throw EAppError(QStringLiteral("%1 field \"%2\": %3 does not fit")
                        .arg(QString::fromLatin1(layout.What), QString::fromLatin1(f.Name),
                             v.isString() ? QStringLiteral("\"%1\"").arg(v.toString())
                                          : QString::number(v.toDouble(), 'g', 17)));
}

void EncodeField(const TLayout &layout, const TField &f, const QJsonValue &v, unsigned char *p, int priceScale)
{
    if (f.Kind == TFieldKind::Text) {
        if (!v.isString())
            BadField(layout, f, v);
        const QByteArray text = RegisterCodec().ToAnsi(v.toString());
        if (text.size() > f.Size)
            BadField(layout, f, v);
        // An empty string leaves the field's bytes as they are, which in EncodeRecord's fresh
        // buffer means zeros.
        if (text.isEmpty())
            return; // zero bytes
        std::fill(p, p + f.Size, ' ');
        std::copy(text.begin(), text.end(), p);
        return;
    }
    if (!v.isDouble())
        BadField(layout, f, v);
    // Rounds to the nearest whole unit in the current rounding mode, so 12.504 at a price scale of
    // 100 is stored as 1250 and reads back as 12.5.
    const double scaled = std::nearbyint(v.toDouble() * Divisor(f, priceScale));
    // Written as a negated <= so that NaN, which fails every comparison, is rejected too. PutUnits
    // then refuses negatives for every kind but stock.
    if (!(std::fabs(scaled) <= double(Capacity(f))) || !PutUnits(f, p, qint64(scaled)))
        BadField(layout, f, v);
}

} // namespace

bool GetBcd(const unsigned char *src, int digits, quint64 &value)
{
    value = 0;
    // Each byte holds two decimal digits, high nibble first, so bytes 0x12 0x34 accumulate 12 and
    // then 1234. Any nibble above 9 fails the whole value and leaves it partly built.
    for (int k = 0; k < BcdSize(digits); ++k) {
        const int hi = src[k] >> 4, lo = src[k] & 0x0F;
        if (hi > 9 || lo > 9)
            return false;
        value = value * 100 + quint64(hi * 10 + lo);
    }
    return true;
}

bool GetBcdCounter(const unsigned char *src, int &value)
{
    // The counter is stored low pair first, so it is swapped before reading: bytes 0x34 0x12 give
    // 1234.
    const unsigned char be[2] = {src[1], src[0]};
    quint64 v = 0;
    const bool ok = GetBcd(be, 4, v);
    value = int(v);
    return ok;
}

qint64 Capacity(const TField &f)
{
    switch (f.Kind) {
    case TFieldKind::Text: return 0;
    case TFieldKind::Byte: return 0xFF;
    case TFieldKind::Word16: return 0xFFFF;
    default: break;
    }
    // The stock field keeps bit 7 of its first byte for the sign.
    qint64 limit = 1;
    // Money with 8 digits holds up to 99999999. Stock with 8 digits gives one digit up to the sign
    // and holds up to 9999999.
    for (int k = 0; k < (f.Kind == TFieldKind::Stock ? f.Digits - 1 : f.Digits); ++k)
        limit *= 10;
    return limit - 1;
}

std::optional<qint64> GetUnits(const TField &f, const unsigned char *p)
{
    quint64 v = 0;
    switch (f.Kind) {
    case TFieldKind::Text: return std::nullopt;
    case TFieldKind::Byte: return qint64(p[0]);
    case TFieldKind::Word16: return qint64(p[0] | (p[1] << 8));
    case TFieldKind::Stock: {
        // The sign bit is masked off before the BCD read, since it would otherwise make the top
        // nibble exceed 9.
        const unsigned char magnitude[4] = {static_cast<unsigned char>(p[0] & 0x7F), p[1], p[2], p[3]};
        if (!GetBcd(magnitude, f.Digits, v))
            return std::nullopt;
        return (p[0] & 0x80) ? -qint64(v) : qint64(v);
    }
    default:
        if (!GetBcd(p, f.Digits, v))
            return std::nullopt;
        return qint64(v);
    }
}

bool PutUnits(const TField &f, unsigned char *p, qint64 units)
{
    const qint64 magnitude = units < 0 ? -units : units;
    // Text never goes through units, and only stock may be negative. The Capacity check keeps the
    // value within its BCD digits and, for stock, keeps bit 7 of the first byte free for the sign
    // set below.
    if (f.Kind == TFieldKind::Text || (units < 0 && f.Kind != TFieldKind::Stock) || magnitude > Capacity(f))
        return false;
    switch (f.Kind) {
    case TFieldKind::Byte:
        p[0] = static_cast<unsigned char>(magnitude);
        break;
    case TFieldKind::Word16:
        p[0] = static_cast<unsigned char>(magnitude & 0xFF);
        p[1] = static_cast<unsigned char>(magnitude >> 8);
        break;
    default:
        ::PutBcd(p, f.Digits, magnitude);
        if (units < 0)
            p[0] |= 0x80;
        break;
    }
    return true;
}

const TField &FieldOf(const TLayout &layout, const char *name)
{
    for (const TField &f : layout.Fields)
        if (std::strcmp(f.Name, name) == 0)
            return f;
    throw EAppError(QStringLiteral("%1 has no field \"%2\"").arg(QString::fromLatin1(layout.What), QString::fromLatin1(name)));
}

const TLayout &PLULayout() { return kPLULayout; }
const TLayout &DeptLayout() { return kDeptLayout; }
const TLayout &RecyLayout() { return kRecyLayout; }
const TLayout &DailyLayout() { return kDailyLayout; }

std::optional<QJsonObject> DecodeRecord(const TLayout &layout, const QByteArray &bytes, int priceScale)
{
    // A wrong size gives no decoding at all, and RecordToJson then shows the bytes as an image.
    if (bytes.size() != layout.Size)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    QJsonObject fields;
    for (const TField &f : layout.Fields) {
        const auto value = DecodeField(f, p + f.Offset, priceScale);
        if (!value)
            return std::nullopt;
        fields.insert(QString::fromLatin1(f.Name), *value);
    }
    // Only a form that gives the very same bytes back is good enough.
    try {
        // Re-encoding rejects what the fields cannot express: nonzero bytes outside every field,
        // text the codec turns into different bytes, and any value EncodeField refuses. An
        // encoding exception counts as a failed round trip.
        if (EncodeRecord(layout, fields, priceScale) != bytes)
            return std::nullopt;
    } catch (const EAppError &) {
        return std::nullopt;
    }
    return fields;
}

QByteArray EncodeRecord(const TLayout &layout, const QJsonObject &fields, int priceScale)
{
    QByteArray bytes(layout.Size, '\0');
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    for (const TField &f : layout.Fields) {
        const QJsonValue v = fields.value(QString::fromLatin1(f.Name));
        // Missing and null fields leave their bytes zero, so a partial object is accepted.
        if (!v.isUndefined() && !v.isNull())
            EncodeField(layout, f, v, p + f.Offset, priceScale);
    }
    return bytes;
}

QJsonObject RecordToJson(const TLayout &layout, const QByteArray &bytes, int priceScale, int no)
{
    // A record that does not decode is kept whole as its hex image, and no is added only when
    // positive.
    QJsonObject object = DecodeRecord(layout, bytes, priceScale)
                             .value_or(QJsonObject{{QStringLiteral("image"), ToHex(bytes)}});
    if (no > 0)
        object.insert(QStringLiteral("no"), no);
    return object;
}

QByteArray RecordFromJson(const TLayout &layout, const QJsonObject &object, int priceScale)
{
    // A misspelt field would silently leave its bytes zero.
    QStringList names{QStringLiteral("no"), QStringLiteral("image")};
    for (const TField &f : layout.Fields)
        names << QString::fromLatin1(f.Name);
    // The no key is accepted and ignored here. The message lists only the layout's own fields,
    // which mid(2) takes from past no and image.
    for (const QString &key : object.keys())
        if (!names.contains(key))
            throw EAppError(QStringLiteral("unknown field \"%1\" (a %2 has: %3)")
                                .arg(key, QString::fromLatin1(layout.What), names.mid(2).join(QStringLiteral(", "))));
    const QJsonValue image = object.value(QStringLiteral("image"));
    // When image is present it alone gives the bytes, and every other field is ignored. A
    // non-string image reads as empty text and fails the size check.
    if (image.isUndefined())
        return EncodeRecord(layout, object, priceScale);
    const QByteArray bytes = FromHexText(image.toString(), QString::fromLatin1(layout.What));
    if (bytes.size() != layout.Size)
        throw EAppError(QStringLiteral("%1 image: %2 bytes instead of %3")
                            .arg(QString::fromLatin1(layout.What))
                            .arg(bytes.size())
                            .arg(layout.Size));
    return bytes;
}

QString ToHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QByteArray FromHexText(const QString &text, const QString &what)
{
    QString digits = text;
    // Spaces are removed first, so the spaced form ToHex writes reads back unchanged. Only the
    // first 40 characters appear in the error.
    digits.remove(QLatin1Char(' '));
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) { return hexDigits.contains(c); });
    // The explicit check is needed because QByteArray::fromHex skips characters that are not hex
    // digits instead of failing.
    if (!allHex || digits.size() % 2 != 0)
        throw EAppError(QStringLiteral("%1: \"%2\" is not a hex image").arg(what, text.left(40)));
    return QByteArray::fromHex(digits.toLatin1());
}

} // namespace sim
