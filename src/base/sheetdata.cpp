/*
 * Reads cell texts as spreadsheet numbers: SheetNumber accepts only plain decimal text in the
 * given separator, and TextDecimals counts the digits after it so a number cell can keep its
 * written decimals.
 */
#include "base/sheetdata.h"

#include <cmath>

QStringList TSheetData::Titles() const
{
    QStringList titles;
    for (const TSheetColumn &c : Columns)
        titles << c.Title;
    return titles;
}

std::optional<double> SheetNumber(const QString &text, QChar sep)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('*')))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    // With another separator a point is refused rather than mixed in: with ',' the text "1.5" is
    // text, while "1,5" becomes "1.5" and reads as 1.5.
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(sep, QLatin1Char('.'));
    }
    // digits, one point at most, a leading minus: no exponents, no groups
    bool digit = false, point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else if (!(c == QLatin1Char('-') && i == 0))
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int TextDecimals(const QString &text, QChar sep)
{
    const QString t = text.trimmed();
    const qsizetype at = t.indexOf(sep);
    // With ',' the text "12,345" gives 3; text without the separator gives 0.
    return at < 0 ? 0 : int(t.size() - at - 1);
}
