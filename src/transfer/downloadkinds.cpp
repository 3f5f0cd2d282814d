/*
 * Holds the default item names and checks and parses PLU ranges, both through ValidPLURange.
 */
#include "transfer/downloadkinds.h"

#include "items/itemtables.h"

#include <QRegularExpression>

QStringList DownloadItemNames = {QStringLiteral("PLU"), QStringLiteral("department"), QStringLiteral("recycling")};
QStringList UploadItemNames = {QStringLiteral("PLU"), QStringLiteral("department"), QStringLiteral("recycling")};

// For example 1..3000 and 7..7 pass; 0..5, 20..5 and 1..3001 fail.
bool ValidPLURange(qint32 from, qint32 to) { return from >= 1 && to <= PLUCount && from <= to; }

bool ParsePLURange(const QString &text, qint32 &from, qint32 &to)
{
    // One to four digits, optionally followed by "-" and one to four more, with spaces allowed
    // around each part.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})\\s*(?:-\\s*(\\d{1,4})\\s*)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const qint32 first = m.captured(1).toInt();
    // A single number is a one-PLU range: "12" gives 12..12. "5000" matches the pattern but fails
    // the range check.
    const qint32 last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
    if (!ValidPLURange(first, last))
        return false;
    // The outputs are written only on success; on false they keep their old values.
    from = first;
    to = last;
    return true;
}
