#include "base/textcodec.h"

#include "base/runcontext.h"


#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <unicode/ucnv.h>

#include <iterator>
#include <memory>
#include <vector>
#include <optional>

namespace {

#ifdef Q_OS_WIN
QString gCodePage = QStringLiteral("windows-%1").arg(GetACP());
#else
QString gCodePage = QStringLiteral("windows-1250");
#endif

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One converter for the current code page; an unknown name falls back to
// windows-1250 so that text still round-trips.
UConverter *Converter()
{
    static ConverterPtr converter;
    static QString openedFor;
    if (!converter || openedFor != gCodePage) {
        UErrorCode status = U_ZERO_ERROR;
        converter.reset(ucnv_open(gCodePage.toLatin1().constData(), &status));
        if (U_FAILURE(status) || !converter) {
            status = U_ZERO_ERROR;
            converter.reset(ucnv_open("windows-1250", &status));
        }
        // A character the code page lacks becomes '?', not the code page's
        // substitute 0x1A, which ends a text file when it is read back.
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
        openedFor = gCodePage;
    }
    return converter.get();
}

} // namespace

QString CodePage() { return gCodePage; }

bool IsUsableCodePage(const QString &name)
{
    const QByteArray latin = name.trimmed().toLatin1();
    if (latin.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const ConverterPtr converter(ucnv_open(latin.constData(), &status));
    // TAB, CR and LF must stay the single bytes the files are split at
    return U_SUCCESS(status) && converter && ucnv_getMinCharSize(converter.get()) == 1;
}

bool SetCodePage(const QString &name)
{
    if (!IsUsableCodePage(name))
        return false;
    gCodePage = name.trimmed();
    return true;
}

QByteArray ToAnsi(const QString &text)
{
    if (text.isEmpty())
        return {};
    UConverter *conv = Converter();
    ucnv_reset(conv);
    UErrorCode status = U_ZERO_ERROR;
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    QByteArray out(text.size() * ucnv_getMaxCharSize(conv) + 1, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src,
                                      int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return text.toLatin1();
    out.truncate(n);
    return out;
}

QString FromAnsi(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter *conv = Converter();
    ucnv_reset(conv);
    UErrorCode status = U_ZERO_ERROR;
    QString out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()),
                                    int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

bool CodePageHolds(char32_t ch)
{
    // Answers are kept per character for the current code page: a whole
    // table is checked before every save.
    enum : quint8 { Unknown, Holds, Lacks };
    static std::vector<quint8> known;
    static QString knownFor;
    if (knownFor != gCodePage) {
        known.assign(0x10000, Unknown);
        knownFor = gCodePage;
    }
    const auto ask = [ch] {
        const QString text = QString::fromUcs4(&ch, 1);
        return FromAnsi(ToAnsi(text)) == text;
    };
    if (ch >= known.size())
        return ask();
    quint8 &state = known[ch];
    if (state == Unknown)
        state = ask() ? Holds : Lacks;
    return state == Holds;
}

QList<char32_t> CharsOutsideCodePage(const QString &text)
{
    QList<char32_t> outside;
    for (const char32_t ch : text.toUcs4())
        if (!CodePageHolds(ch) && !outside.contains(ch))
            outside << ch;
    return outside;
}

QChar DecimalSeparator() { return ProgramContext().DecimalSeparator; }
void SetDecimalSeparator(QChar separator) { ProgramContext().DecimalSeparator = separator; }
void ResetDecimalSeparator() { ProgramContext().DecimalSeparator = TRunContext().DecimalSeparator; }

QString FormatUnits(qint64 units, int decimals)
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
        *--p = DecimalSeparator().unicode();
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (units < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

QString FormatFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (DecimalSeparator() != QChar('.'))
        text.replace(QChar('.'), DecimalSeparator());
    return text;
}
