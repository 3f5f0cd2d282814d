#pragma once
// Text at the edges of the program: 8-bit text in a code page (item files,
// register images, report files, settings) and the decimal separator numbers
// are written with. Inside, text is QString.
//
// A TTextCodec is a value: each run context holds its own (base/runcontext.h)
// and hands it to the code that reads or writes such text, so two contexts
// with different code pages never see each other's.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <memory>

// value with the given number of decimals and separator, as "%.2f" writes it
// (no thousands separators).
QString FormatFixed(double value, int decimals, QChar separator);

class TTextCodec {
public:
    // windows-1250 (the system's ANSI code page on Windows) and the
    // separator of the user's locale.
    TTextCodec();
    explicit TTextCodec(const QString &codePage, QChar decimalSeparator = QChar('.'));
    TTextCodec(const TTextCodec &other);
    TTextCodec &operator=(const TTextCodec &other);
    ~TTextCodec();

    // The code page's name ("windows-1250" unless set).
    const QString &CodePage() const { return FCodePage; }
    // Sets the code page; false, with the code page as it was, when the name
    // is no code page this system knows or not one whose characters are
    // single bytes at the least (UTF-16 and UTF-32 would put NUL bytes in
    // every text).
    bool SetCodePage(const QString &name);
    // Whether SetCodePage takes the name.
    static bool IsUsableCodePage(const QString &name);

    QByteArray ToAnsi(const QString &text) const;
    QString FromAnsi(const QByteArray &bytes) const;

    // Whether the code page holds the character: ToAnsi writes it as itself
    // and not as '?' or a look-alike.
    bool Holds(char32_t ch) const;
    // The characters of text that the code page does not hold, each once, in
    // the order they first appear.
    QList<char32_t> CharsOutside(const QString &text) const;

    // The separator numbers with decimals are written and read with.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar separator) { FDecimalSeparator = separator; }
    // The separator of the user's locale.
    static QChar LocaleSeparator();

    // value written with the given number of decimals and the separator, as
    // "%.2f" does (no thousands separators).
    QString FormatFixed(double value, int decimals) const { return ::FormatFixed(value, decimals, FDecimalSeparator); }
    // units / 10^decimals written as FormatFixed does, from the integer
    // (decimals 0 to 18): FormatUnits(-1250, 3) is "-1.250".
    QString FormatUnits(qint64 units, int decimals) const;

private:
    struct TCache;
    TCache &Cache() const;

    QString FCodePage;
    QChar FDecimalSeparator;
    // The converter and the answers of Holds, made when first needed; a copy
    // makes its own.
    mutable std::unique_ptr<TCache> FCache;
};
