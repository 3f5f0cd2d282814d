/*
 * Draws till-roll lines through the TRollCanvas interface, on screen as one long column or on
 * paper in columns and pages. DrawTillRoll walks the lines and moves a TLineRect down for each
 * one, using NextLine on screen and NextPrintLine on paper. NextPrintLine scales the edges by the
 * job's scale and counts lines and columns in the TPrintLines record to start new columns and
 * pages. FitFont shrinks the font when a line's texts would not fit its width. TPainterCanvas
 * carries the canvas calls out on a QPainter, and PrintTillRoll opens that painter on a printer
 * and aborts the job when drawing throws.
 */
#include "reports/tillrollpainter.h"

#include "reports/reportpagetexts.h"

#include <QPainter>
#include <QStringList>
#include <QPrinter>

#include <cmath>

namespace {

constexpr int RegularSize = 9;
constexpr int TitleSize = 12;
constexpr int SmallestSize = 4;
constexpr int FirstTop = 24;
constexpr int LeftMargin = 18;
constexpr int ScreenRight = 262;
constexpr int PaperRight = 272;
constexpr int ColumnTop = 74;
constexpr int ColumnStep = 280;
constexpr int ColumnLeft = 38;
constexpr int ColumnRight = 282;
const QRect WhiteArea(QPoint(10, 10), QPoint(279, 1999));

void ScaledEdges(TLineRect &rect, int left, int right, double scale)
{
    // std::lround rounds halves away from zero: an edge of 18 at scale 6.25 is 112.5 and becomes
    // 113.
    rect.Left = int(std::lround(left * scale));
    rect.Right = int(std::lround(right * scale));
}

// Sets the largest font, from size down, in which the texts that share a
// line (side by side) take no more than width, and returns its size. A text
// wider than the roll at the usual size is drawn smaller, not cut.
int FitFont(TRollCanvas &canvas, const QStringList &sideBySide, const QString &centred, int width, int size, bool bold)
{
    // The font is set before each test, so the canvas is left in the returned size: when 9 is too
    // wide and 8 fits, 8 is returned and is the current font. At size 4 the loop stops even if the
    // texts still do not fit.
    for (;; --size) {
        canvas.SetFont(size, bold);
        if (size <= SmallestSize)
            return size;
        int used = 0;
        for (const QString &text : sideBySide)
            used += text.isEmpty() ? 0 : canvas.TextWidth(text);
        if (used <= width && (centred.isEmpty() || canvas.TextWidth(centred) <= width))
            return size;
    }
}

// The usable width of a line between those edges in device units; without a job the scale is 1, so
// 18 to 262 gives 244.
int ScaledWidth(int left, int right, const TPrintLines *job)
{
    TLineRect rect;
    ScaledEdges(rect, left, right, job ? job->Scale : 1.0);
    return rect.Right - rect.Left;
}

}  // namespace

TPainterCanvas::TPainterCanvas(QPainter &painter, const QFont &font, QPrinter *printer)
    : FPainter(painter), FFont(font), FPrinter(printer)
{
}

void TPainterCanvas::FillWhite(const QRect &rect) { FPainter.fillRect(rect, Qt::white); }

void TPainterCanvas::SetFont(int pointSize, bool bold)
{
    QFont font = FFont;
    font.setPointSize(pointSize);
    font.setBold(bold);
    FPainter.setFont(font);
    FPainter.setPen(Qt::black);
}

int TPainterCanvas::TextHeight(const QString &text)
{
    // Measures inside a 300-wide box with word wrap, so a text wider than 300 wraps and reports
    // the height of all its lines.
    return FPainter.fontMetrics().boundingRect(QRect(0, 0, 300, 400), Qt::TextWordWrap, text).height();
}

int TPainterCanvas::TextWidth(const QString &text) { return FPainter.fontMetrics().horizontalAdvance(text); }

void TPainterCanvas::DrawText(const QRect &rect, Qt::Alignment align, const QString &text)
{
    // TextDontClip lets a text wider than its rect run past it, and AlignTop is added to every
    // alignment.
    FPainter.drawText(rect, int(align | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void TPainterCanvas::NewPage()
{
    // Without a printer, or when the printer cannot start a page, the call throws instead of
    // drawing on.
    if (!FPrinter || !FPrinter->newPage())
        throw EPrintError(ReportPageTexts.PrintPageError);
}

int MeasureText(TRollCanvas &canvas, const QString &text) { return canvas.TextHeight(text); }

void NextLine(TLineRect &rect, int left, int right, int height)
{
    // Each line starts where the previous one ended, so line heights add up from the first top.
    rect.Top = rect.Bottom;
    rect.Left = left;
    rect.Right = right;
    rect.Bottom = rect.Top + height;
}

void NextPrintLine(TRollCanvas &canvas, TLineRect &rect, int &left, int &right, int height, TPrintLines &job)
{
    rect.Top = rect.Bottom;
    ScaledEdges(rect, left, right, job.Scale);
    rect.Bottom = rect.Top + height;
    // Every line that keeps the count within RollLinesPerColumn stays in the current column; the
    // line that goes past it is placed at ColumnTop of a new column with the count reset to 0.
    if (++job.LineCount <= RollLinesPerColumn)
        return;
    job.LineCount = 0;
    // With an odd column count the next column starts 280 further right: count 1 gives edges 318
    // and 562. With an even count a new page starts and the count goes back to 1.
    if (job.ColumnCount % 2 == 1) {
        left = job.ColumnCount * ColumnStep + ColumnLeft;
        right = job.ColumnCount * ColumnStep + ColumnRight;
        ++job.ColumnCount;
    } else {
        job.ColumnCount = 1;
        canvas.NewPage();
        left = LeftMargin;
        right = ScreenRight;
    }
    rect.Top = ColumnTop;
    rect.Bottom = ColumnTop + height;
    ScaledEdges(rect, left, right, job.Scale);
}

void DrawInLine(TRollCanvas &canvas, TLineRect &rect, const QString &text, Qt::Alignment align)
{
    canvas.DrawText(rect.ToQRect(), align, text);
    // Only a left-aligned text moves the left edge, so a right text aligns within the whole
    // remaining line and a centred text after a left text is centred in the space to its right.
    if (align == Qt::AlignLeft)
        rect.Left += canvas.TextWidth(text);
}

void DrawTillRoll(TRollCanvas &canvas, const QList<TTillLine> &lines, TPrintLines *job)
{
    // The white area is filled once, before the first line; pages started later do not get it
    // filled again.
    canvas.FillWhite(WhiteArea);
    int left = LeftMargin;
    // Paper lines reach 10 units further right than screen lines, at 272 instead of 262.
    int right = job ? PaperRight : ScreenRight;
    TLineRect rect;
    // The first line's top is 24, since each line takes the previous Bottom as its Top.
    rect.Bottom = FirstTop;
    const auto next = [&](int height) {
        if (job)
            NextPrintLine(canvas, rect, left, right, height, *job);
        else
            NextLine(rect, left, right, height);
    };
    canvas.SetFont(RegularSize, false);
    // The regular line height is measured once on "ABC" and measured again after each title, which
    // changes the font.
    int h = MeasureText(canvas, QStringLiteral("ABC"));
    for (const TTillLine &line : lines) {
        if (line.Title) {
            // the line as high as the title in the size it is drawn in
            int size = FitFont(canvas, {}, line.Centre, ScaledWidth(left, right, job), TitleSize, true);
            next(MeasureText(canvas, line.Centre));
            FitFont(canvas, {}, line.Centre, rect.Right - rect.Left, size, true);  // a new column may be narrower
            DrawInLine(canvas, rect, line.Centre, Qt::AlignHCenter);
            canvas.SetFont(RegularSize, false);
            h = MeasureText(canvas, QStringLiteral("ABC"));
            continue;
        }
        next(h);
        const bool smaller =
            FitFont(canvas, {line.Left, line.Right}, line.Centre, rect.Right - rect.Left, RegularSize, false) != RegularSize;
        if (!line.Left.isEmpty())
            DrawInLine(canvas, rect, line.Left, Qt::AlignLeft);
        if (!line.Right.isEmpty())
            DrawInLine(canvas, rect, line.Right, Qt::AlignRight);
        if (!line.Centre.isEmpty())
            DrawInLine(canvas, rect, line.Centre, Qt::AlignHCenter);
        if (smaller)
            canvas.SetFont(RegularSize, false);
    }
}

void PrintTillRoll(QPrinter &printer, const QList<TTillLine> &lines, double scale, const QFont &font)
{
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    // When the printer cannot be opened, the error names the output file if there is one, else the
    // printer.
    if (!painter.begin(&printer)) {
        const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw EPrintError(ReportPageTexts.PrintStartError.arg(where));
    }
    TPainterCanvas canvas(painter, font, &printer);
    TPrintLines job;
    job.Scale = scale;
    try {
        DrawTillRoll(canvas, lines, &job);
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    // end reports the failure to finish the job, which becomes an error of its own.
    if (!painter.end())
        throw EPrintError(ReportPageTexts.PrintEndError);
}
