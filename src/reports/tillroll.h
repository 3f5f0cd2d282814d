#pragma once
// The till-roll lines of the daily, cashier and cash reports: the one
// layout that the report pages paint on screen and paper and the command
// line prints as text, built from a decoded daily report.
//
// A line carries up to three texts: one left-aligned, one right-aligned
// (it takes the width the left text leaves) and one centred. The title line
// is bold and larger. The screen variant takes its words from the language
// texts; the paper variant always prints the built-in words, and the
// cashier counts on paper have four digits.

#include "reports/reportrecords.h"
#include "reports/reporttexts.h"

#include <QList>
#include <QString>
#include <QStringList>

enum TTillReport { trDaily, trCashier, trCash };
enum TTillVariant { tvScreen, tvPaper };

struct TTillLine {
    int Row = 0;        // the row of the report's layout (1..18, 1..11 for cash)
    QString Left;
    QString Right;
    QString Centre;
    bool Title = false; // bold, 12 points, the line as high as its text
    bool IsBlank() const { return Left.isEmpty() && Right.isEmpty() && Centre.isEmpty(); }
};

// The lines of a report, amounts with the decimal separator. texts: the
// words of the screen variant (the paper variant ignores them and uses the
// built-in ones).
QList<TTillLine> TillRollLines(TTillReport report, const TXZRptRec &r, TTillVariant variant, QChar separator,
                               const TReportTexts &texts = ReportTexts);

// Money as the report writes it: "*" and the amount with two decimals
// (1234.5 is *1234.50, -5 is *-5.00), with the decimal separator.
QString TillMoney(double amount, QChar separator);
// The letter of code 64 + i (1 gives "A", 0 gives "@").
QString TillLetter(int i);

// The till roll as plain text lines of the given width: left texts from
// the left edge, right texts to the right edge, centred texts centred.
QStringList TillRollText(const QList<TTillLine> &lines, int width = 42);

// The width of the paper roll in characters; also the line of hyphens.
constexpr int TillRollWidth = 42;
