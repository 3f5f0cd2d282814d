// The till-roll lines of the daily, cashier and cash reports: which lines,
// which texts where, the title, and the screen and paper variants.

#include "base/textcodec.h"
#include "reports/tillroll.h"

#include <gtest/gtest.h>

namespace {

// left text, blanks, right text: 42 columns
QString LR(const char *left, const char *right)
{
    const QString l = QString::fromUtf8(left), r = QString::fromUtf8(right);
    return l + QString(42 - l.size() - r.size(), QLatin1Char(' ')) + r;
}
QString C(const char *text)
{
    const QString t = QString::fromUtf8(text);
    return QString((42 - t.size()) / 2, QLatin1Char(' ')) + t;
}
const QString Hyphens(42, QLatin1Char('-'));

// A day with VAT A at 23 % (index 1) and B at 8 % (index 2), the tax-free
// index 9, and the slots of 3..8 not in use.
TXZRptRec Day()
{
    TXZRptRec r;
    TEcrStatus &s = r.Status;
    s.Decimals = 2;
    s.VatEnabled = {false, true, true, false, false, false, false, false, false, true};
    s.VatRate = {0, 23.0, 8.0, 99.99, 99.99, 99.99, 99.99, 99.99, 99.99};
    s.TaxFreeIndex = 9;
    s.ReportDate = QStringLiteral("15-03-2024");
    s.ReportTime = QStringLiteral("21:00:05");
    s.ReportNo = 123;
    s.FooterLetter = 1;
    r.GroupNet[1] = 100.0;
    r.GroupTax[1] = 23.0;
    r.GroupNet[2] = 50.0;
    r.GroupTax[2] = 4.0;
    r.TaxTotal = 27.0;
    r.NetSales = 1234.5;
    r.FiscalReceipts = 7;
    r.CashInDrawer = 0;
    r.Clerks[0] = {5, 200.0};
    r.Clerks[1] = {12, -5.0};
    return r;
}

class TillRoll : public ::testing::Test {
protected:
    // The separator the amounts are written with.
    QChar Separator = QLatin1Char('.');
};

TEST_F(TillRoll, DailyReportOnPaper)
{
    const QStringList text = TillRollText(TillRollLines(trDaily, Day(), tvPaper, Separator));
    // the line of letter i is there when index i + 1 is in use: A (2 in
    // use) and H (9, the tax-free index); B is not (3 is off)
    const QStringList expected = {
        LR("15-03-2024", "000123"), C("# NON-FISCAL #"), "", "", C("REPORT X"), Hyphens,
        LR("TAX A", "23.00%"), LR("TAX H", "99.99%"),
        LR("I", "NOTAX TOT"), Hyphens,
        LR("NO TAXA", "*100.00"), LR("NO TAXH", "*0.00"),
        LR("NOTAX TOT I", "*0.00"),
        LR("TOTTAX A", "*23.00"), LR("TOTTAX H", "*0.00"),
        LR("TAX TOTAL", "*27.00"), LR("NET SL", "*1234.50"), LR("FIS RECEIPT", "0007"),
        C("# NON-FISCAL #"), "", LR("A", "21:00:05"),
    };
    EXPECT_EQ(text.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(TillRoll, RowsTitleAndVariants)
{
    TXZRptRec r = Day();
    const QList<TTillLine> lines = TillRollLines(trDaily, r, tvScreen, Separator);
    EXPECT_EQ(lines.first().Row, 1);
    EXPECT_EQ(lines.last().Row, 18);
    int titles = 0;
    for (const TTillLine &l : lines)
        if (l.Title) {
            ++titles;
            EXPECT_EQ(l.Row, 5);
            EXPECT_EQ(l.Centre, QStringLiteral("REPORT X"));
        }
    EXPECT_EQ(titles, 1);

    // the screen takes the language texts, paper the built-in ones
    TReportTexts t;
    t.sTax = QStringLiteral("DAN");
    t.sXRpt = QStringLiteral("RAPORT X");
    t.sNonFiscal = QStringLiteral("# NIEFISKALNY #");
    const QStringList screen = TillRollText(TillRollLines(trDaily, r, tvScreen, Separator, t));
    const QStringList paper = TillRollText(TillRollLines(trDaily, r, tvPaper, Separator, t));
    EXPECT_THAT(screen, ContainsText(LR("DAN A", "23.00%")));
    EXPECT_THAT(screen, ContainsText(C("RAPORT X")));
    EXPECT_THAT(paper, ContainsText(LR("TAX A", "23.00%")));
    EXPECT_THAT(paper, ContainsText(C("# NON-FISCAL #")));

    // a tax-free index in 1..8 shows the net amount of that index; 0 gives "@"
    r.Status.TaxFreeIndex = 2;
    EXPECT_THAT(TillRollText(TillRollLines(trDaily, r, tvPaper, Separator)), ContainsText(LR("NOTAX TOT B", "*50.00")));
    r.Status.TaxFreeIndex = 0;
    const QStringList zero = TillRollText(TillRollLines(trDaily, r, tvPaper, Separator));
    EXPECT_THAT(zero, ContainsText(LR("@", "NOTAX TOT")));
    EXPECT_THAT(zero, ContainsText(LR("NOTAX TOT @", "*0.00")));

    // the user's decimal separator
    Separator = QLatin1Char(',');
    EXPECT_THAT(TillRollText(TillRollLines(trDaily, r, tvPaper, Separator)), ContainsText(LR("TAX A", "23,00%")));
}

TEST_F(TillRoll, CashierReport)
{
    const TXZRptRec r = Day();
    const QStringList expectedHead = {LR("15-03-2024", "000123"), C("# NON-FISCAL #"), "", "", C("CLERK REPORT"),
                                      Hyphens};
    const QStringList expectedFoot = {"", C("# NON-FISCAL #"), "", LR("A", "21:00:05")};
    const QStringList screen = TillRollText(TillRollLines(trCashier, r, tvScreen, Separator));
    const QStringList body{LR("#A", "*200.00"), LR("", "5"), LR("#B", "*-5.00"), LR("", "12"),
                           LR("#C", "*0.00"),   LR("", "0"), LR("#D", "*0.00"),  LR("", "0")};
    EXPECT_EQ(screen, expectedHead + body + expectedFoot);
    // four-digit counts on paper
    const QStringList paper = TillRollText(TillRollLines(trCashier, r, tvPaper, Separator));
    EXPECT_EQ(paper.mid(6, 8), (QStringList{LR("#A", "*200.00"), LR("", "0005"), LR("#B", "*-5.00"), LR("", "0012"),
                                            LR("#C", "*0.00"), LR("", "0000"), LR("#D", "*0.00"), LR("", "0000")}));
    EXPECT_EQ(TillRollLines(trCashier, r, tvPaper, Separator).last().Row, 18);
}

TEST_F(TillRoll, CashReport)
{
    const QList<TTillLine> lines = TillRollLines(trCash, Day(), tvScreen, Separator);
    EXPECT_EQ(TillRollText(lines),
              (QStringList{LR("15-03-2024", "000123"), C("# NON-FISCAL #"), "", "", C("CASH IN DRAWER REPORT"), "",
                           LR("CSH ID", "*0.00"), "", C("# NON-FISCAL #"), "", LR("A", "21:00:05")}));
    EXPECT_EQ(lines.last().Row, 11);
    EXPECT_TRUE(lines.at(4).Title);
}

TEST_F(TillRoll, Money)
{
    EXPECT_EQ(TillMoney(1234.5, Separator), QStringLiteral("*1234.50"));
    EXPECT_EQ(TillMoney(-5, Separator), QStringLiteral("*-5.00"));
    EXPECT_EQ(TillMoney(0, Separator), QStringLiteral("*0.00"));
    EXPECT_EQ(TillLetter(1), QStringLiteral("A"));
    EXPECT_EQ(TillLetter(0), QStringLiteral("@"));
}

}  // namespace
