#pragma once
// Title and row-number cells as the item grids, the recycling grid and the
// report pages draw them, and the header view that draws them.

#include <QHeaderView>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

// Horizontal alignment of a header text of the given width in a cell of the
// given width: centred when it fits, else left-aligned.
Qt::Alignment HeaderTextAlignment(int textWidth, int cellWidth);

// Draws a title or row-number cell: navy text on the fixed-cell background,
// one line, vertically centred, centred when it fits, else left-aligned.
void DrawHeaderCell(QPainter *painter, const QRect &rect, const QString &text,
                    const QPalette &palette);

class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
