/*
 * Header cells are painted in three layers: the button colour as background, mid-colour lines on
 * the right and bottom edges, and dark blue text clipped to the cell and inset 2 pixels on each
 * side. TGridHeader paints each section this way with its model's title.
 */
#include "items/gridheader.h"

#include <QPainter>

Qt::Alignment HeaderTextAlignment(int textWidth, int cellWidth)
{
    return textWidth <= cellWidth ? Qt::AlignHCenter : Qt::AlignLeft;
}

void DrawHeaderCell(QPainter *painter, const QRect &rect, const QString &text,
                    const QPalette &palette)
{
    painter->save();
    painter->fillRect(rect, palette.button());
    painter->setPen(palette.mid().color());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    // Width is measured in the painter's font against the inset rectangle: in a 40-pixel cell the
    // text gets 36 pixels, so text 36 pixels wide is centred and text 37 pixels wide starts at the
    // left and is clipped.
    const int textWidth = painter->fontMetrics().horizontalAdvance(text);
    painter->setPen(QColor(Qt::darkBlue));
    painter->setClipRect(rect);
    painter->drawText(textRect,
                      int(HeaderTextAlignment(textWidth, textRect.width()) | Qt::AlignVCenter)
                          | Qt::TextSingleLine,
                      text);
    painter->restore();
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString()
                                 : QString();
    DrawHeaderCell(painter, rect, text, palette());
}
