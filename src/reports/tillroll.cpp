/*
 * Builds the till-roll lines of the daily, cashier and cash reports from a decoded record, and
 * lays such lines out as plain text. TLines collects the lines and stamps each with its current
 * Row, which the builders set before each Add, so several lines can share a row (the per-tax loops
 * put up to eight lines on one row). Head and Foot add the rows common to all three reports,
 * Daily, Cashier and Cash fill the rows between, and TillRollLines picks the words and the
 * builder. TillRollText then pads each line's left, right and centred texts to a fixed width.
 */
#include "reports/tillroll.h"

#include "base/textcodec.h"

namespace {

// Pads the magnitude to the given number of digits and puts the sign in front of the zeros, so -42
// with 6 digits gives "-000042"; a number with more digits than asked is kept whole, since
// rightJustified does not truncate here.
QString Zeros(qint64 value, int digits)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(qAbs(value)).rightJustified(digits, QLatin1Char('0'));
}

// Gathers the lines of one report; Row is the layout row that every following Add stamps on its
// line, and Separator is the decimal separator that the builders pass to the amount formatting.
class TLines {
public:
    QList<TTillLine> Lines;
    int Row = 0;
    QChar Separator;  // of the amounts

    TTillLine &Add(const QString &left = QString(), const QString &right = QString(),
                   const QString &centre = QString())
    {
        TTillLine line;
        line.Row = Row;
        line.Left = left;
        line.Right = right;
        line.Centre = centre;
        Lines.append(line);
        // Returns the stored copy so a caller can set Title on it, as Head does; the reference
        // holds only until the next Add, which may reallocate the list.
        return Lines.last();
    }
    void Blank() { Add(); }
};

// Rows 1 to 5 (6 is the report's own): date and number, the non-fiscal
// mark, two blanks, the title.
void Head(TLines &l, const TXZRptRec &r, const TReportTexts &t, const QString &title)
{
    l.Row = 1;
    l.Add(r.Status.ReportDate, Zeros(r.Status.ReportNo, 6));
    l.Row = 2;
    l.Add(QString(), QString(), t.sNonFiscal);
    l.Row = 3;
    l.Blank();
    l.Row = 4;
    l.Blank();
    l.Row = 5;
    l.Add(QString(), QString(), title).Title = true;
}

// The last rows: the non-fiscal mark, a blank, the footer letter and time.
void Foot(TLines &l, const TXZRptRec &r, const TReportTexts &t, int firstRow)
{
    l.Row = firstRow;
    l.Add(QString(), QString(), t.sNonFiscal);
    l.Row = firstRow + 1;
    l.Blank();
    l.Row = firstRow + 2;
    l.Add(TillLetter(r.Status.FooterLetter), r.Status.ReportTime);
}

QString Hyphens() { return QString(TillRollWidth, QLatin1Char('-')); }

void Daily(TLines &l, const TXZRptRec &r, const TReportTexts &t)
{
    const TEcrStatus &s = r.Status;
    // The line of letter i is printed when index i + 1 is in use, while
    // rate, net and tax come from index i.
    const auto shown = [&s](int i) { return i + 1 < int(s.VatEnabled.size()) && s.VatEnabled[i + 1]; };
    Head(l, r, t, t.sXRpt);
    l.Row = 6;
    l.Add(QString(), QString(), Hyphens());
    l.Row = 7;
    // Every enabled tax letter adds its own line to row 7, so the row holds from none to eight
    // lines.
    for (int i = 1; i <= 8; ++i)
        if (shown(i))
            l.Add(t.sTax + QLatin1Char(' ') + TillLetter(i), FormatFixed(s.VatRate[i], 2, l.Separator) + QLatin1Char('%'));
    l.Row = 8;
    // The letter of the tax-free index goes to the left and the tax-free total's word to the
    // right.
    l.Add(TillLetter(s.TaxFreeIndex), t.sNoTaxTot);
    l.Row = 9;
    l.Add(QString(), QString(), Hyphens());
    l.Row = 10;
    for (int i = 1; i <= 8; ++i)
        if (shown(i))
            l.Add(t.sNoTax + TillLetter(i), TillMoney(r.GroupNet[i], l.Separator));
    l.Row = 11;
    // The tax-free total: the net amount of that index, as on the other
    // net lines; 0 when the index is none of 1..8.
    const int free = s.TaxFreeIndex;
    l.Add(t.sNoTaxTot + QLatin1Char(' ') + TillLetter(free),
          TillMoney(free >= 1 && free <= 8 ? r.GroupNet[free] : 0.0, l.Separator));
    l.Row = 12;
    for (int i = 1; i <= 8; ++i)
        if (shown(i))
            l.Add(t.sTotTax + QLatin1Char(' ') + TillLetter(i), TillMoney(r.GroupTax[i], l.Separator));
    l.Row = 13;
    l.Add(t.sTaxTotal, TillMoney(r.TaxTotal, l.Separator));
    l.Row = 14;
    l.Add(t.sNetSL, TillMoney(r.NetSales, l.Separator));
    l.Row = 15;
    // The receipt count is padded to four digits, so 37 receipts print as "0037".
    l.Add(t.sFisReceipt, Zeros(r.FiscalReceipts, 4));
    Foot(l, r, t, 16);
}

void Cashier(TLines &l, const TXZRptRec &r, const TReportTexts &t, TTillVariant variant)
{
    Head(l, r, t, t.sClerkRpt);
    l.Row = 6;
    l.Add(QString(), QString(), Hyphens());
    // Each cashier takes two rows, amount then count: cashier 0 uses rows 7 and 8, cashier 1 rows
    // 9 and 10, lettered from "A".
    for (int c = 0; c < CashierCount; ++c) {
        const TCountAmount &clerk = r.Clerks[size_t(c)];
        l.Row = 7 + 2 * c;
        l.Add(QLatin1Char('#') + TillLetter(c + 1), TillMoney(clerk.Amount, l.Separator));
        l.Row = 8 + 2 * c;
        // Paper pads the count to four digits (7 becomes "0007"); the screen shows it plainly as
        // "7".
        l.Add(QString(), variant == tvPaper ? Zeros(clerk.Count, 4) : QString::number(clerk.Count));
    }
    l.Row = 15;
    l.Blank();
    Foot(l, r, t, 16);
}

void Cash(TLines &l, const TXZRptRec &r, const TReportTexts &t)
{
    Head(l, r, t, t.sCashRpt);
    l.Row = 6;
    l.Blank();
    l.Row = 7;
    l.Add(t.sCashID, TillMoney(r.CashInDrawer, l.Separator));
    l.Row = 8;
    l.Blank();
    // The footer starts at row 9, so the cash report ends at row 11.
    Foot(l, r, t, 9);
}

}  // namespace

QString TillMoney(double amount, QChar separator) { return QLatin1Char('*') + FormatFixed(amount, 2, separator); }

QString TillLetter(int i) { return QString(QChar(ushort(64 + i))); }

QList<TTillLine> TillRollLines(TTillReport report, const TXZRptRec &r, TTillVariant variant, QChar separator,
                               const TReportTexts &texts)
{
    // A default-built TReportTexts holds the built-in words; it is static, so it is built on the
    // first call only, and the paper variant uses it whatever texts are passed.
    static const TReportTexts builtIn;
    const TReportTexts &t = variant == tvPaper ? builtIn : texts;
    TLines l;
    l.Separator = separator;
    // The switch has no default, so a value other than the three reports gives an empty list.
    switch (report) {
    case trDaily:
        Daily(l, r, t);
        break;
    case trCashier:
        Cashier(l, r, t, variant);
        break;
    case trCash:
        Cash(l, r, t);
        break;
    }
    return l.Lines;
}

QStringList TillRollText(const QList<TTillLine> &lines, int width)
{
    QStringList text;
    for (const TTillLine &line : lines) {
        QString out = line.Left;
        if (!line.Right.isEmpty()) {
            // With width 42, a left text of 10 characters and a right text of 8, the gap is 24
            // spaces; when the two overlap the gap stays 1, and the line grows past the width.
            const int gap = width - int(out.size()) - int(line.Right.size());
            out += QString(qMax(gap, 1), QLatin1Char(' ')) + line.Right;
        }
        if (!line.Centre.isEmpty()) {
            // A 7-character centred text on 42 gets (42 - 7) / 2 = 17 spaces in front; a centred
            // text wider than the line gets none.
            const int pad = qMax(0, (width - int(line.Centre.size())) / 2);
            const QString centred = QString(pad, QLatin1Char(' ')) + line.Centre;
            // a centred text over blank space; drawn over a left text it
            // starts after it
            if (out.isEmpty())
                out = centred;
            else
                out += QLatin1Char(' ') + line.Centre;
        }
        // Trailing spaces are dropped, so a blank line becomes an empty string and a centred text
        // carries no padding on its right.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        text.append(out);
    }
    return text;
}
