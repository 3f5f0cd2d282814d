#pragma once
// Painting the till-roll lines (tillroll.h) on the report pages' surface and
// on paper. The drawing asks a small canvas for what it needs (a white
// area, a font, text heights and widths, a text in a rectangle), so that a
// test can record each request; TPainterCanvas does it with a QPainter on a
// widget or a printer.
//
// Geometry: a white area (10, 10)-(280, 2000); lines from top 24 between the
// margins 18 and 262 (272 on paper); 9-point regular text, the title in bold
// 12 points on a line as high as that text. A title or a line whose texts
// are wider than the roll is drawn in a smaller size until it fits (on
// screen, on paper and in PDF alike). On paper the horizontal
// positions are scaled by the print scale (printer dots per inch over the
// screen's), 80 lines make a column, a second column stands beside the
// first, and two columns fill a page.

#include "base/errors.h"
#include "reports/tillroll.h"

#include <QFont>
#include <QRect>

class QPainter;
class QPrinter;

// A printer that cannot start, turn a page or finish its job.
class EPrintError : public EAppError {
public:
    using EAppError::EAppError;
};

// A line's rectangle; right and bottom lie just outside it.
struct TLineRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

class TRollCanvas {
public:
    virtual ~TRollCanvas() = default;
    virtual void FillWhite(const QRect &rect) = 0;
    virtual void SetFont(int pointSize, bool bold) = 0;
    // The height of the text laid out with word wrap in a 300 x 400 box.
    virtual int TextHeight(const QString &text) = 0;
    virtual int TextWidth(const QString &text) = 0;
    // One line of text in the rectangle; align is Qt::AlignLeft,
    // Qt::AlignRight or Qt::AlignHCenter.
    virtual void DrawText(const QRect &rect, Qt::Alignment align, const QString &text) = 0;
    // The next sheet of paper (only printing asks for it).
    virtual void NewPage() = 0;
};

// A canvas on a QPainter; font: the family to draw in (the window's
// default sans-serif font). printer: the device of NewPage, if any.
class TPainterCanvas : public TRollCanvas {
public:
    TPainterCanvas(QPainter &painter, const QFont &font, QPrinter *printer = nullptr);
    void FillWhite(const QRect &rect) override;
    void SetFont(int pointSize, bool bold) override;
    int TextHeight(const QString &text) override;
    int TextWidth(const QString &text) override;
    void DrawText(const QRect &rect, Qt::Alignment align, const QString &text) override;
    void NewPage() override;

private:
    QPainter &FPainter;
    QFont FFont;
    QPrinter *FPrinter;
};

// The counters of one print job: lines in the current column (80 fit),
// the column on the page (1 or 2), and the print scale.
struct TPrintLines {
    double Scale = 1;
    int LineCount = 0;
    int ColumnCount = 1;
};

constexpr int RollLinesPerColumn = 80;

// The primitives of the drawing.
int MeasureText(TRollCanvas &canvas, const QString &text);
// The next line on screen: top = the old bottom, the margins, the height.
void NextLine(TLineRect &rect, int left, int right, int height);
// The next line on paper; a full column moves to the second column (left
// and right become its margins) or, after two columns, to a new page.
void NextPrintLine(TRollCanvas &canvas, TLineRect &rect, int &left, int &right, int height, TPrintLines &job);
// The text on one line inside the rectangle; a left-aligned text moves the
// rectangle's left edge past itself.
void DrawInLine(TRollCanvas &canvas, TLineRect &rect, const QString &text, Qt::Alignment align);

// The lines on screen (job null) or on paper (the counters of the job).
void DrawTillRoll(TRollCanvas &canvas, const QList<TTillLine> &lines, TPrintLines *job = nullptr);

// Prints the lines in portrait (whatever the printer was set to) with the
// print scale given; throws EPrintError when the printer fails.
void PrintTillRoll(QPrinter &printer, const QList<TTillLine> &lines, double scale, const QFont &font);
