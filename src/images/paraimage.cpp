/*
 * Maps the machine parameters between section [Default] of a settings file, TParaSettings and the
 * parameter block sent to the register. ReadParaSettings fills every field, using defaults for
 * missing keys. WriteParaSettings writes every key back in one update. BuildParameterBlock
 * zero-fills the block and places the two rates at fixed offsets. It then packs headers, clerk
 * names, barcode bytes, density, paper type, the tax-free number and the remaining VAT rates one
 * after another.
 */
#include "images/paraimage.h"

#include "base/inifile.h"
#include "base/textcodec.h"
#include "images/codecs.h"

#include <cstring>

const QString ParaSection = QStringLiteral("Default");
const QString DecRateKey = QStringLiteral("-% rate");
const QString IncRateKey = QStringLiteral("+% rate");
const QString PrintDensityKey = QStringLiteral("Print density");
const QString PaperTypeKey = QStringLiteral("Paper type");
const QString TaxFreeKey = QStringLiteral("Tax-free");

QString ClerkNameKey(int n) { return QStringLiteral("ClerkName%1").arg(n); }
QString HeaderKey(int n) { return QStringLiteral("Header%1").arg(n); }
QString BCodeKey(int n) { return QStringLiteral("BCode%1").arg(n); }
QString VatKey(int n) { return QStringLiteral("VAT%1").arg(n); }

// With '.' this gives "00.00", the rate used when a key is missing.
QString DefaultRateText(QChar separator) { return QStringLiteral("00") + separator + QStringLiteral("00"); }

TParaSettings ReadParaSettings(const TIniFile &ini, QChar separator)
{
    TParaSettings s;
    // One default serves both percentage rates and every VAT rate.
    const QString rate = DefaultRateText(separator);
    for (int n = 1; n <= ClerkCount; ++n)
        s.ClerkNames[n - 1] = ini.ReadString(ParaSection, ClerkNameKey(n), QString());
    for (int n = 1; n <= HeaderCount; ++n)
        s.Headers[n - 1] = ini.ReadString(ParaSection, HeaderKey(n), QString());
    s.DecRate = ini.ReadString(ParaSection, DecRateKey, rate);
    s.IncRate = ini.ReadString(ParaSection, IncRateKey, rate);
    s.PrintDensity = ini.ReadInteger(ParaSection, PrintDensityKey, 1);
    s.PaperType = ini.ReadInteger(ParaSection, PaperTypeKey, 0);
    for (int n = 1; n <= BCodeCount; ++n)
        s.BCodes[n - 1] = ini.ReadInteger(ParaSection, BCodeKey(n), 0);
    for (int n = 1; n <= VatCount; ++n)
        s.Vat[n - 1] = ini.ReadString(ParaSection, VatKey(n), rate);
    s.TaxFree = ini.ReadInteger(ParaSection, TaxFreeKey, DefaultTaxFree);
    return s;
}

void WriteParaSettings(TIniFile &ini, const TParaSettings &s)
{
    // One write of the file for all keys (each single write rewrites it).
    ini.BeginUpdate();
    for (int n = 1; n <= ClerkCount; ++n)
        ini.WriteString(ParaSection, ClerkNameKey(n), s.ClerkNames[n - 1]);
    for (int n = 1; n <= HeaderCount; ++n)
        ini.WriteString(ParaSection, HeaderKey(n), s.Headers[n - 1]);
    ini.WriteString(ParaSection, DecRateKey, s.DecRate);
    ini.WriteString(ParaSection, IncRateKey, s.IncRate);
    ini.WriteInteger(ParaSection, PrintDensityKey, s.PrintDensity);
    ini.WriteInteger(ParaSection, PaperTypeKey, s.PaperType);
    for (int n = 1; n <= BCodeCount; ++n)
        ini.WriteInteger(ParaSection, BCodeKey(n), s.BCodes[n - 1]);
    for (int n = 1; n <= VatCount; ++n)
        ini.WriteString(ParaSection, VatKey(n), s.Vat[n - 1]);
    ini.WriteInteger(ParaSection, TaxFreeKey, s.TaxFree);
    ini.EndUpdate();
}

namespace {

// The text's first `width` bytes in the code page; the rest of the field
// stays zero.
quint8 *PutTextField(quint8 *dst, const QString &text, int width, const TTextCodec &codec)
{
    // left cuts bytes after conversion to the code page, not characters, so a multibyte character
    // at the edge may be split.
    const QByteArray bytes = codec.ToAnsi(text).left(width);
    std::memcpy(dst, bytes.constData(), std::size_t(bytes.size()));
    // The pointer always moves the full width, so the next field starts at a fixed offset whatever
    // the text's length.
    return dst + width;
}

} // namespace

int BuildParameterBlock(const TParaSettings &s, quint8 *block, const TTextCodec &codec)
{
    // The text fields rely on this zero fill for the bytes they leave unwritten.
    std::memset(block, 0, LinkDataSize);
    RateToWire(s.DecRate, block + ParaDecRate, codec.DecimalSeparator());
    RateToWire(s.IncRate, block + ParaIncRate, codec.DecimalSeparator());
    // From here the fields are packed without gaps, so their order fixes every later offset.
    quint8 *p = block + ParaHeaders;
    for (const QString &header : s.Headers)
        p = PutTextField(p, header, HeaderLength, codec);
    for (const QString &name : s.ClerkNames)
        p = PutTextField(p, name, ClerkNameLength, codec);
    for (int code : s.BCodes)
        *p++ = quint8(code);
    *p++ = quint8(s.PrintDensity);
    *p++ = quint8(s.PaperType);
    // The 0-based combo index becomes a 1-based VAT number, computed in 64 bits so the + 1 cannot
    // overflow; no choice (-1) gives 0.
    const qint64 taxFree = qint64(s.TaxFree) + 1;
    *p++ = quint8(taxFree);
    for (int n = 1; n <= VatCount; ++n) {
        // With TaxFree 2 the byte holds 3 and VAT3's rate is left out, so the block carries
        // VatCount - 1 rates when the number is 1..VatCount and all of them otherwise.
        if (n == taxFree)
            continue;
        RateToWire(s.Vat[n - 1], p, codec.DecimalSeparator());
        p += RateSize;
    }
    // The bytes used, counted from the start of the block.
    return int(p - block);
}
