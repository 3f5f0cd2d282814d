#include "base/textcodec.h"

#include <QLocale>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <unicode/ucnv.h>

#include <memory>
#include <vector>
#include <optional>

namespace {

#ifdef Q_OS_WIN
QString gCodePage = QStringLiteral("windows-%1").arg(GetACP());
#else
QString gCodePage = QStringLiteral("windows-1250");
#endif
std::optional<QChar> gSeparator;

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

void SetCodePage(const QString &name)
{
    if (!name.trimmed().isEmpty())
        gCodePage = name.trimmed();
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

QChar DecimalSeparator()
{
    if (gSeparator)
        return *gSeparator;
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

void SetDecimalSeparator(QChar separator) { gSeparator = separator; }
void ResetDecimalSeparator() { gSeparator.reset(); }

QString FormatFixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (DecimalSeparator() != QChar('.'))
        text.replace(QChar('.'), DecimalSeparator());
    return text;
}
