// The till-roll drawings of the daily, cashier and cash pages: what the
// page asks the canvas to draw for hand-made report files, row by row as
// the report layouts lay them out (the tops from 24 in steps of the line
// height, the title line as high as its text), on screen and on paper; and
// the paper's column and page breaks.

#include "base/textcodec.h"
#include "reports/cashrptpage.h"
#include "reports/clerkrptpage.h"
#include "reports/pagehost.h"
#include "reports/reportimage.h"
#include "reports/reporttexts.h"
#include "reports/xrptpage.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const QString Hyphens(42, QLatin1Char('-'));

class RollDrawing : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    TTestReportHost Host{Dir.Context};

    void SetUp() override { Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.')); }

    // The page with the image shown from its catalogue.
    template <class Page>
    std::unique_ptr<Page> Shown(const TReportImage &img)
    {
        auto page = std::make_unique<Page>(Host);
        page->OpenCatalog();
        const QString path = Dir.File(QStringLiteral("report.hex"));
        EXPECT_TRUE(img.Write(path));
        Host.Store().Catalog(PageCatalog(page->Page())).Append(path);
        page->Catalog()->Reload();
        page->SetCurrentRow(page->Catalog()->rowCount() - 1);
        page->btnShowClick();
        EXPECT_TRUE(page->HasReport());
        return page;
    }
    static QStringList Screen(const TTillRollPage &page)
    {
        TRecordingCanvas canvas;
        page.PaintTo(canvas);
        return canvas.Ops;
    }
};

TEST_F(RollDrawing, DailyReportOnScreenRowByRow)
{
    auto page = Shown<TfrmXRpt>(DayImage("00"));
    const QStringList expected = {
        "fill 10,10 270x1990",
        "9 24+14 18..262 L 15-03-2024", "9 24+14 84..262 R 000123",        // 1
        "9 38+14 18..262 C # NON-FISCAL #",                                // 2, then 3 and 4 blank
        "12b 80+19 18..262 C REPORT X",                                    // 5
        "9 99+14 18..262 C " + Hyphens,                                    // 6
        "9 113+14 18..262 L TAX A", "9 113+14 53..262 R 23.00%",           // 7: A only (index 2)
        "9 127+14 18..262 L @", "9 127+14 25..262 R NOTAX TOT",            // 8
        "9 141+14 18..262 C " + Hyphens,                                   // 9
        "9 155+14 18..262 L NO TAXA", "9 155+14 67..262 R *100.00",        // 10
        "9 169+14 18..262 L NOTAX TOT @", "9 169+14 95..262 R *0.00",      // 11
        "9 183+14 18..262 L TOTTAX A", "9 183+14 74..262 R *23.00",        // 12
        "9 197+14 18..262 L TAX TOTAL", "9 197+14 81..262 R *23.00",       // 13
        "9 211+14 18..262 L NET SL", "9 211+14 60..262 R *1234.50",        // 14
        "9 225+14 18..262 L FIS RECEIPT", "9 225+14 95..262 R 0007",       // 15
        "9 239+14 18..262 C # NON-FISCAL #",                               // 16, 17 blank
        "9 267+14 18..262 L A", "9 267+14 25..262 R 09:05:07",             // 18
    };
    EXPECT_EQ(Screen(*page), expected);
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("1  ") + Dir.File(QStringLiteral("report.hex")));
}

TEST_F(RollDrawing, DailyVatLinesAndTaxFreeIndex)
{
    struct Case {
        const char *TaxFree;
        QStringList Vat;   // texts of rows 7 to 12
    };
    const Case cases[] = {
        // 0: index 1 on S[3..4], 2 on slot 1: only A's lines (they test index 2)
        {"00", {"L TAX A", "R 23.00%", "L @", "R NOTAX TOT", "C " + Hyphens, "L NO TAXA", "R *100.00",
                "L NOTAX TOT @", "R *0.00", "L TOTTAX A", "R *23.00"}},
        // 9: indexes 1..8 on slots 1..8, 9 tax-free: only H's lines (index 9)
        {"09", {"L TAX H", "R 99.99%", "L I", "R NOTAX TOT", "C " + Hyphens, "L NO TAXH", "R *0.00",
                "L NOTAX TOT I", "R *0.00", "L TOTTAX H", "R *0.00"}},
        // 1: index 1 tax-free, 2 on slot 1: A's lines; row 11 the net of index 1
        {"01", {"L TAX A", "R 23.00%", "L A", "R NOTAX TOT", "C " + Hyphens, "L NO TAXA", "R *100.00",
                "L NOTAX TOT A", "R *100.00", "L TOTTAX A", "R *23.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.TaxFree);
        auto page = Shown<TfrmXRpt>(DayImage(c.TaxFree));
        TRecordingCanvas canvas;
        page->PaintTo(canvas);
        // rows 1 to 6 draw 5 texts
        EXPECT_EQ(canvas.Texts().mid(5, c.Vat.size()), c.Vat);
    }
}

TEST_F(RollDrawing, ScreenTakesLanguageTextsPaperTheBuiltInOnes)
{
    const TReportTexts saved = ReportTexts;
    ReportTexts.sXRpt = QStringLiteral("RAPORT X");
    ReportTexts.sTax = QStringLiteral("DAN");
    auto page = Shown<TfrmXRpt>(DayImage());
    TRecordingCanvas screen;
    page->PaintTo(screen);
    EXPECT_THAT(screen.Texts(), ContainsText(QStringLiteral("C RAPORT X")));
    EXPECT_THAT(screen.Texts(), ContainsText(QStringLiteral("L DAN A")));

    // paper: margins 18 and 272 scaled by the print scale, tops unscaled
    TRecordingCanvas paper;
    TPrintLines job;
    job.Scale = 2;
    DrawTillRoll(paper, page->PaperLines(), &job);
    EXPECT_EQ(paper.Ops.mid(0, 4), (QStringList{"fill 10,10 270x1990", "9 24+14 36..544 L 15-03-2024",
                                                "9 24+14 102..544 R 000123", "9 38+14 36..544 C # NON-FISCAL #"}));
    EXPECT_THAT(paper.Texts(), ContainsText(QStringLiteral("C REPORT X")));
    EXPECT_THAT(paper.Texts(), ContainsText(QStringLiteral("L TAX A")));
    ReportTexts = saved;
}

TEST_F(RollDrawing, CashierReportScreenAndPaperCounts)
{
    auto page = Shown<TfrmClerkRpt>(DayImage());
    const QStringList expected = {
        "fill 10,10 270x1990",
        "9 24+14 18..262 L 15-03-2024", "9 24+14 84..262 R 000123",
        "9 38+14 18..262 C # NON-FISCAL #",
        "12b 80+19 18..262 C CLERK REPORT",
        "9 99+14 18..262 C " + Hyphens,
        "9 113+14 18..262 L #A", "9 113+14 32..262 R *200.00", "9 127+14 18..262 R 5",
        "9 141+14 18..262 L #B", "9 141+14 32..262 R *0.00", "9 155+14 18..262 R 0",
        "9 169+14 18..262 L #C", "9 169+14 32..262 R *0.00", "9 183+14 18..262 R 0",
        "9 197+14 18..262 L #D", "9 197+14 32..262 R *0.00", "9 211+14 18..262 R 0",
        "9 239+14 18..262 C # NON-FISCAL #",                               // 15 and 17 blank
        "9 267+14 18..262 L A", "9 267+14 25..262 R 09:05:07",
    };
    EXPECT_EQ(Screen(*page), expected);
    TRecordingCanvas paper;
    TPrintLines job;
    DrawTillRoll(paper, page->PaperLines(), &job);
    EXPECT_EQ(paper.Texts().mid(5, 6),
              (QStringList{"L #A", "R *200.00", "R 0005", "L #B", "R *0.00", "R 0000"}));
}

TEST_F(RollDrawing, CashReportHasNoHyphenLine)
{
    auto page = Shown<TfrmCashRpt>(DayImage());
    const QStringList expected = {
        "fill 10,10 270x1990",
        "9 24+14 18..262 L 15-03-2024", "9 24+14 84..262 R 000123",
        "9 38+14 18..262 C # NON-FISCAL #",
        "12b 80+19 18..262 C CASH IN DRAWER REPORT",                       // 6 blank
        "9 113+14 18..262 L CSH ID", "9 113+14 60..262 R *0.00",           // 8 blank
        "9 141+14 18..262 C # NON-FISCAL #",                               // 10 blank
        "9 169+14 18..262 L A", "9 169+14 25..262 R 09:05:07",
    };
    EXPECT_EQ(Screen(*page), expected);
}

TEST_F(RollDrawing, NegativeMoneyKeepsItsSign)
{
    TXZRptRec r;
    r.NetSales = -5;
    TRecordingCanvas canvas;
    DrawTillRoll(canvas, TillRollLines(trDaily, r, tvScreen, QLatin1Char('.')));
    EXPECT_THAT(canvas.Texts(), ContainsText(QStringLiteral("R *-5.00")));
}

TEST_F(RollDrawing, NothingBeforeTheFirstReport)
{
    TfrmXRpt page(Host);
    TRecordingCanvas canvas;
    page.PaintTo(canvas);
    EXPECT_EQ(canvas.Ops, QStringList());
    EXPECT_FALSE(page.HasReport());
}

// A painter canvas that notes, for each text drawn, its line and the width
// it takes in the font it is drawn in.
class TMeasuringCanvas : public TPainterCanvas {
public:
    using TPainterCanvas::TPainterCanvas;
    struct TDrawn {
        QRect Line;
        int Width;
        QString Text;
    };
    QList<TDrawn> Drawn;
    void DrawText(const QRect &rect, Qt::Alignment align, const QString &text) override
    {
        Drawn << TDrawn{rect, TextWidth(text), text};
        TPainterCanvas::DrawText(rect, align, text);
    }
};

// The Polish cash report's title in bold 12 points is wider than the roll:
// it is drawn smaller and lies inside the roll, on screen and on paper (as
// printed at 1200 dpi, and in a PDF of the same). A line whose left and
// right texts together are too wide shrinks the same way.
TEST_F(RollDrawing, TextsWiderThanTheRollAreDrawnSmallerToFit)
{
    const TReportTexts saved = ReportTexts;
    ReportTexts.sCashRpt = QStringLiteral("RAPORT GOTÓWKI W SZUFLADZIE");
    auto page = Shown<TfrmCashRpt>(DayImage());
    const QString title = QStringLiteral("RAPORT GOTÓWKI W SZUFLADZIE");
    QImage surface(470, 2020, QImage::Format_RGB32);
    {
        QPainter painter(&surface);
        QFont bold = page->pbCnt->font();
        bold.setPointSize(12);
        bold.setBold(true);
        painter.setFont(bold);
        ASSERT_GT(painter.fontMetrics().horizontalAdvance(title), 262 - 18) << "the title fits at 12 points anyway";
        TMeasuringCanvas canvas(painter, page->pbCnt->font());
        page->PaintTo(canvas);
        const auto drawn = std::find_if(canvas.Drawn.begin(), canvas.Drawn.end(),
                                        [&](const auto &d) { return d.Text == title; });
        ASSERT_NE(drawn, canvas.Drawn.end());
        EXPECT_LE(drawn->Width, drawn->Line.width());
        EXPECT_EQ(drawn->Line.left(), 18);
        EXPECT_EQ(drawn->Line.right() + 1, 262);
    }
    ReportTexts = saved;

    // paper: the built-in title is short enough; a long one is not
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Dir.File(QStringLiteral("roll.pdf")));
    QPainter painter(&printer);
    TMeasuringCanvas paper(painter, page->pbCnt->font(), &printer);
    TPrintLines job;
    job.Scale = page->PrintScale(printer);
    TTillLine wide;
    wide.Title = true;
    wide.Centre = title + QStringLiteral(" ") + title;
    TTillLine both;
    both.Left = QStringLiteral("LEFT TEXT THAT IS RATHER LONG");
    both.Right = QStringLiteral("RIGHT TEXT THAT IS LONG TOO");
    DrawTillRoll(paper, {wide, both}, &job);
    painter.end();
    ASSERT_EQ(paper.Drawn.size(), 3);
    EXPECT_LE(paper.Drawn.at(0).Width, paper.Drawn.at(0).Line.width());
    EXPECT_LE(paper.Drawn.at(1).Width + paper.Drawn.at(2).Width, paper.Drawn.at(0).Line.width());
}

// 80 lines make a column; the 81st starts the second column at top 74
// (280 + 38 .. 280 + 282, scaled); after the second column a new page
// starts at 18 .. 262. Each print job starts again in column 1.
TEST_F(RollDrawing, PaperColumnsAndPages)
{
    const QList<TTillLine> lines = NumberedLines(170);
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job);
        TRecordingCanvas canvas;
        TPrintLines counters;
        counters.Scale = 1.5;
        DrawTillRoll(canvas, lines, &counters);
        const QStringList ops = canvas.Ops;
        ASSERT_EQ(ops.size(), 1 + 170 + 1);
        EXPECT_EQ(ops.at(1), QStringLiteral("9 24+14 27..408 L L001"));
        EXPECT_EQ(ops.at(80), QStringLiteral("9 1130+14 27..408 L L080"));   // 24 + 79 x 14
        EXPECT_EQ(ops.at(81), QStringLiteral("9 74+14 477..843 L L081"));    // 318 and 562 x 1.5
        EXPECT_EQ(ops.at(82), QStringLiteral("9 88+14 477..843 L L082"));
        EXPECT_EQ(ops.at(161), QStringLiteral("9 1194+14 477..843 L L161"));  // the counter restarted at 0
        EXPECT_EQ(ops.at(162), QStringLiteral("page"));
        EXPECT_EQ(ops.at(163), QStringLiteral("9 74+14 27..393 L L162"));    // 18 and 262 x 1.5
        EXPECT_EQ(ops.at(171), QStringLiteral("9 186+14 27..393 L L170"));
    }
}

}  // namespace
