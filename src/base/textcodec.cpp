/*
 * Converts between Qt text and the 8-bit bytes of one code page through an ICU converter, and
 * formats numbers with the codec's decimal separator. The converter and a per-character table of
 * what the code page holds live in a cache made on first use and dropped when the code page
 * changes. A copy takes only the code page and separator, so it opens its own converter when first
 * used.
 */
#include "base/textcodec.h"

#include <QLocale>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <unicode/ucnv.h>

#include <iterator>
#include <vector>

namespace {

// Outside Windows the default code page is windows-1250, not one read from the system.
QString SystemCodePage()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows-%1").arg(GetACP());
#else
    return QStringLiteral("windows-1250");
#endif
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter for the code page; an unknown name falls back to windows-1250
// so that text still round-trips.
ConverterPtr OpenConverter(const QString &codePage)
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(codePage.toLatin1().constData(), &status));
    if (U_FAILURE(status) || !converter) {
        status = U_ZERO_ERROR;
        converter.reset(ucnv_open("windows-1250", &status));
    }
    // A character the code page lacks becomes '?', not the code page's
    // substitute 0x1A, which ends a text file when it is read back.
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

}  // namespace

struct TTextCodec::TCache {
    ConverterPtr Converter;
    // Holds() answers per character: a whole table is checked before every
    // save. 0 unknown, 1 holds, 2 lacks.
    std::vector<quint8> Known;
};

TTextCodec::TTextCodec() : TTextCodec(SystemCodePage(), LocaleSeparator()) {}

TTextCodec::TTextCodec(const QString &codePage, QChar decimalSeparator)
    : FCodePage(codePage), FDecimalSeparator(decimalSeparator)
{
}

TTextCodec::TTextCodec(const TTextCodec &other)
    : FCodePage(other.FCodePage), FDecimalSeparator(other.FDecimalSeparator)
{
}

TTextCodec &TTextCodec::operator=(const TTextCodec &other)
{
    if (this != &other) {
        if (FCodePage != other.FCodePage)
            FCache.reset();
        FCodePage = other.FCodePage;
        FDecimalSeparator = other.FDecimalSeparator;
    }
    return *this;
}

TTextCodec::~TTextCodec() = default;

// The converter is opened on the first conversion, so a codec that only formats numbers never
// opens one.
TTextCodec::TCache &TTextCodec::Cache() const
{
    if (!FCache) {
        FCache = std::make_unique<TCache>();
        FCache->Converter = OpenConverter(FCodePage);
    }
    return *FCache;
}

QChar TTextCodec::LocaleSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

bool TTextCodec::IsUsableCodePage(const QString &name)
{
    const QByteArray latin = name.trimmed().toLatin1();
    if (latin.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const ConverterPtr converter(ucnv_open(latin.constData(), &status));
    // TAB, CR and LF must stay the single bytes the files are split at
    return U_SUCCESS(status) && converter && ucnv_getMinCharSize(converter.get()) == 1;
}

bool TTextCodec::SetCodePage(const QString &name)
{
    if (!IsUsableCodePage(name))
        return false;
    // Comparing the trimmed name keeps the cache when the same code page is set again.
    if (name.trimmed() != FCodePage) {
        FCodePage = name.trimmed();
        FCache.reset();
    }
    return true;
}

QByteArray TTextCodec::ToAnsi(const QString &text) const
{
    if (text.isEmpty())
        return {};
    UConverter *conv = Cache().Converter.get();
    // Clears any state an earlier conversion left in the shared converter.
    ucnv_reset(conv);
    UErrorCode status = U_ZERO_ERROR;
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    // Room for every character at the code page's widest byte count, plus one; for example, 10
    // characters of a one-byte page get 11 bytes.
    QByteArray out(text.size() * ucnv_getMaxCharSize(conv) + 1, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src,
                                      int32_t(text.size()), &status);
    // On any ICU failure the text goes out as Latin-1 rather than partly converted.
    if (U_FAILURE(status))
        return text.toLatin1();
    out.truncate(n);
    return out;
}

QString TTextCodec::FromAnsi(const QByteArray &bytes) const
{
    if (bytes.isEmpty())
        return {};
    UConverter *conv = Cache().Converter.get();
    ucnv_reset(conv);
    UErrorCode status = U_ZERO_ERROR;
    // Two UTF-16 units per input byte, plus one.
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()),
                                    int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

// A character counts as held when it survives a round trip unchanged; one the page lacks comes
// back as the '?' set in OpenConverter. Answers for the first 65536 code points are remembered;
// higher ones are converted again on every call.
bool TTextCodec::Holds(char32_t ch) const
{
    enum : quint8 { Unknown, Yes, No };
    const auto ask = [this, ch] {
        const QString text = QString::fromUcs4(&ch, 1);
        return FromAnsi(ToAnsi(text)) == text;
    };
    std::vector<quint8> &known = Cache().Known;
    if (known.empty())
        known.assign(0x10000, Unknown);
    if (ch >= known.size())
        return ask();
    quint8 &state = known[ch];
    if (state == Unknown)
        state = ask() ? Yes : No;
    return state == Yes;
}

QList<char32_t> TTextCodec::CharsOutside(const QString &text) const
{
    QList<char32_t> outside;
    // Each character outside the code page is listed once, in the order it first appears.
    for (const char32_t ch : text.toUcs4())
        if (!Holds(ch) && !outside.contains(ch))
            outside << ch;
    return outside;
}

// Writes units as fixed point with decimals digits after the separator: -1234 with 2 gives
// "-12.34" with '.'. With 5 and 3 the digits "005" come first, then the separator, then the
// do-while's one digit "0", giving "0.005".
QString TTextCodec::FormatUnits(qint64 units, int decimals) const
{
    // The digits right to left into a buffer wide enough for any qint64.
    char16_t buffer[32];
    char16_t *end = buffer + std::size(buffer);
    char16_t *p = end;
    // the magnitude as unsigned, so that the lowest 64-bit value has one
    quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    for (int i = 0; i < decimals; ++i, magnitude /= 10)
        *--p = char16_t(u'0' + magnitude % 10);
    if (decimals > 0)
        *--p = FDecimalSeparator.unicode();
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (units < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

// QString::number always writes '.', so another separator is swapped in afterwards; 2.5 with 2
// decimals and ',' gives "2,50".
QString FormatFixed(double value, int decimals, QChar separator)
{
    QString text = QString::number(value, 'f', decimals);
    if (separator != QChar('.'))
        text.replace(QChar('.'), separator);
    return text;
}
