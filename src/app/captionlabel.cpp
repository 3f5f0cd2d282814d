/*
 * Paints a label's text three times to give the grid captions a raised look, and sizes the label
 * to its text plus a margin.
 */
#include "app/captionlabel.h"

#include <QPainter>

TCaptionLabel::TCaptionLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont f(QStringLiteral("Serif"));
    f.setStyleHint(QFont::Serif);
    f.setPointSize(16);
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignCenter);
}

QSize TCaptionLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 8 and 6 extra pixels keep the one-pixel highlight and shadow offsets inside the label.
    return {fm.horizontalAdvance(text()) + 8, fm.height() + 6};
}

void TCaptionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QRect r = rect();
    p.setPen(QColor(Qt::cyan));       // highlight, up and left
    p.drawText(r.translated(-1, -1), Qt::AlignCenter, text());
    p.setPen(QColor(Qt::darkBlue));   // shadow, down and right
    p.drawText(r.translated(1, 1), Qt::AlignCenter, text());
    // The main text is drawn last so it covers the middle of both offset copies.
    p.setPen(QColor(Qt::darkCyan));   // the teal text itself
    p.drawText(r, Qt::AlignCenter, text());
}
