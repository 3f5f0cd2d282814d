#pragma once
// CSV text through libcsv. Written: a title row and the rows, UTF-8 with a
// byte-order mark, CR LF line ends, fields quoted as RFC 4180 asks (those
// holding the separator, a quote, a line break or blanks at an end). A text
// a spreadsheet would run as a formula (one beginning with '=', '+', '-',
// '@', TAB or CR, numbers such as "-1.50" aside) is written with a leading
// ', as is a text that begins with ' itself; reading takes that ' off again,
// so what is written reads back as it was.
// Read: the separator (';', ',' or TAB) told from the first line, the
// encoding from the bytes (UTF-8 with or without the mark when the bytes are
// valid UTF-8, else the code page of the settings).

#include "base/textcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The separator of the CSV files written: ';' where the decimal separator
// is a comma, ',' otherwise.
char CsvSeparator(QChar decimalSeparator);

QByteArray CsvBytes(const QStringList &titles, const QList<QStringList> &rows, char separator);

// The text of a cell as written: with the formula mark when it needs one.
QString WithFormulaMark(const QString &text);
// The text of a cell as read: a text written with the formula mark without
// it, any other text as it is.
QString WithoutFormulaMark(const QString &text);

enum TCsvEncoding { ceUtf8Bom, ceUtf8, ceCodePage };

struct TCsvRecord {
    int Line = 0;  // the line of the file the record starts on (1..)
    QStringList Fields;
};

struct TCsvText {
    char Separator = ',';
    TCsvEncoding Encoding = ceUtf8;
    // The records in file order; empty lines give none.
    QList<TCsvRecord> Records;
};

// Parses CSV bytes; a quote left open or one inside a field that is not
// quoted throws EAppError naming the line (name: the file, for the message).
// A file that is no UTF-8 is read in the codec's code page; one whose
// separator cannot be told takes CsvSeparator of the codec's.
TCsvText ParseCsv(const QByteArray &bytes, const QString &name, const TTextCodec &codec);
