#pragma once
// Text at the edges of the program: 8-bit text in the configured code page
// (item files, register images, report files, settings) and the decimal
// separator of the user's locale. Inside, text is QString.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// Name of the code page used for 8-bit text ("windows-1250" unless set).
QString CodePage();
// Sets the code page; false, with the code page as it was, when the name is
// no code page this system knows or not one whose characters are single
// bytes at the least (UTF-16 and UTF-32 would put NUL bytes in every text).
bool SetCodePage(const QString &name);
// Whether SetCodePage takes the name.
bool IsUsableCodePage(const QString &name);

QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);

// Whether the code page holds the character: ToAnsi writes it as itself and
// not as '?' or a look-alike.
bool CodePageHolds(char32_t ch);
// The characters of text that the code page does not hold, each once, in
// the order they first appear.
QList<char32_t> CharsOutsideCodePage(const QString &text);

// The decimal separator used to write and parse numbers with decimals: that
// of ProgramContext(), the locale's unless set (tests switch between '.' and
// ',').
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
void ResetDecimalSeparator();

// value written with the given number of decimals and DecimalSeparator(),
// as "%.2f" does (no thousands separators).
QString FormatFixed(double value, int decimals);
// units / 10^decimals written as FormatFixed does, from the integer (decimals
// 0 to 18): FormatUnits(-1250, 3) is "-1.250".
QString FormatUnits(qint64 units, int decimals);
