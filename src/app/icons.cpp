/*
 * Paints the program's pictures with QPainter at run time instead of loading images. PaintGlyph
 * draws each toolbar glyph on a fixed 24-unit square grid. It reuses PaintRegister, PaintPage and
 * PaintArrow for shapes that several glyphs share. GlyphIcon scales that one drawing into 24- and
 * 48-pixel pixmaps of a single icon. LogoPixmap and AboutPixmap paint directly at the size they
 * are given, and only the two colour constants are shared across the file.
 */
#include "app/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kNavy(0x1f, 0x3a, 0x68);
const QColor kTeal(0x00, 0x80, 0x80);

// A small cash register: body, display and keys.
void PaintRegister(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kNavy, 1.2));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xe8, 0xee, 0xf6));
    g.setColorAt(1, QColor(0xa9, 0xb9, 0xd0));
    p.setBrush(g);
    // The body takes the bottom 65% of r. The display takes the top 30%, 60% wide and centred,
    // which leaves a 5% gap above the body. For Test's 13-unit square at (2.5, 8.5), the body
    // starts at y 13.05 and is 8.45 units high.
    const QRectF body(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.65);
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(QColor(0x3c, 0xb3, 0x71));
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height() * 0.3));
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    // The keys are two rows of three, each a fixed 2.5 by 2 units, stepped by 30% of the body's
    // width and 35% of its height. For a 13-wide body the columns start at +2.5, +6.4 and +10.3,
    // so the last key ends at 12.8, still inside the body.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(body.left() + 2.5 + col * body.width() * 0.3,
                              body.top() + 3 + row * body.height() * 0.35, 2.5, 2));
}

void PaintArrow(QPainter &p, const QPointF &tip, bool down, const QColor &color)
{
    QPainterPath path;
    // d turns the shape over while tip stays the extreme point. With down true the head and shaft
    // extend upward from the tip, so the arrow points down. Download's tip at (18, 12) gets a
    // shaft ending at y 2, and Upload's tip at (18, 2) gets one ending at y 12, so both arrows
    // span the same band.
    const double d = down ? -1 : 1;
    path.moveTo(tip);
    path.lineTo(tip.x() - 5, tip.y() + d * 5);
    path.lineTo(tip.x() - 2, tip.y() + d * 5);
    path.lineTo(tip.x() - 2, tip.y() + d * 10);
    path.lineTo(tip.x() + 2, tip.y() + d * 10);
    path.lineTo(tip.x() + 2, tip.y() + d * 5);
    path.lineTo(tip.x() + 5, tip.y() + d * 5);
    path.closeSubpath();
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    p.drawPath(path);
}

// The outline cuts 5 units off the top-right corner. The two closing lines then draw the folded
// corner inside that cut.
void PaintPage(QPainter &p, const QRectF &r)
{
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 5, r.top());
    page.lineTo(r.right(), r.top() + 5);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x5f, 0x6e), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

void PaintGlyph(QPainter &p, TGlyph glyph)
{
    // All glyph coordinates are on the 24-unit grid. The half-unit offsets put 1-unit pens on
    // pixel centres at 24 pixels, so outlines stay sharp.
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case TGlyph::New:
        PaintPage(p, QRectF(5.5, 2.5, 13, 19));
        p.setPen(QPen(QColor(0xf0, 0xa0, 0x00), 2));
        p.drawLine(QPointF(15, 14), QPointF(21, 20));
        p.drawLine(QPointF(21, 14), QPointF(15, 20));
        break;
    case TGlyph::Open: {
        p.setPen(QPen(QColor(0x9a, 0x6b, 0x00), 1));
        p.setBrush(QColor(0xf5, 0xc8, 0x42));
        p.drawRect(QRectF(2.5, 6.5, 17, 13));
        p.setBrush(QColor(0xfb, 0xdf, 0x7e));
        QPainterPath flap;
        flap.moveTo(5, 10.5);
        flap.lineTo(22.5, 10.5);
        flap.lineTo(19.5, 19.5);
        flap.lineTo(2.5, 19.5);
        flap.closeSubpath();
        p.drawPath(flap);
        break;
    }
    case TGlyph::Save:
        p.setPen(QPen(kNavy, 1));
        p.setBrush(QColor(0x3d, 0x6d, 0xb5));
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 3.5, 11, 7));
        p.setBrush(QColor(0xc8, 0xd2, 0xe0));
        p.drawRect(QRectF(7.5, 14.5, 9, 6));
        break;
    case TGlyph::Preferences: {
        p.setPen(QPen(QColor(0x4a, 0x4a, 0x4a), 1));
        p.setBrush(QColor(0x9a, 0xa5, 0xb1));
        QPainterPath gear;
        // Each of the eight teeth is drawn in a frame rotated by a further 45 degrees about the
        // centre (12, 12). The save/restore pair undoes the translate and rotate, so every tooth
        // starts again from the unrotated frame.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawRect(QRectF(-2, -10, 4, 5));
            p.restore();
        }
        // The hub is drawn after the teeth and has radius 6.5. It covers the inner 1.5 units of
        // each tooth, which reaches from 5 to 10 units out.
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    }
    case TGlyph::Comm:
        p.setPen(QPen(kNavy, 1));
        p.setBrush(QColor(0xc8, 0xd2, 0xe0));
        p.drawRoundedRect(QRectF(3.5, 7.5, 17, 9), 3, 3);
        p.setBrush(kNavy);
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(6.5 + i * 2.75, 10.5), 0.9, 0.9);
        // The second row of dots is shifted right by 1.4 units and has one dot fewer, which
        // staggers it against the first row.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(7.9 + i * 2.75, 13.5), 0.9, 0.9);
        break;
    case TGlyph::Test:
        PaintRegister(p, QRectF(2.5, 8.5, 13, 13));
        p.setPen(QPen(QColor(0x1e, 0x9e, 0x3e), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without clearing the brush, drawPolyline would not fill, but the brush left from
        // PaintRegister would still be active for any later filled shape.
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(13, 7), QPointF(16, 10), QPointF(22, 3)}));
        break;
    case TGlyph::Download:
        PaintRegister(p, QRectF(2.5, 9.5, 15, 12));
        PaintArrow(p, QPointF(18, 12), true, QColor(0x2f, 0x80, 0xed));
        break;
    case TGlyph::Upload:
        PaintRegister(p, QRectF(2.5, 9.5, 15, 12));
        PaintArrow(p, QPointF(18, 2), false, QColor(0x27, 0xae, 0x60));
        break;
    case TGlyph::Report:
        PaintPage(p, QRectF(5.5, 2.5, 13, 19));
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(8, 8 + i * 2.6), QPointF(16, 8 + i * 2.6));
        break;
    case TGlyph::Exit:
        p.setPen(QPen(QColor(0x6b, 0x3a, 0x1d), 1));
        p.setBrush(QColor(0xb9, 0x77, 0x3e));
        p.drawRect(QRectF(4.5, 2.5, 10, 19));
        p.setBrush(QColor(0xf2, 0xd0, 0x60));
        p.drawEllipse(QPointF(12.3, 12), 1, 1);
        {
            QPainterPath arrow;
            arrow.moveTo(23, 12);
            arrow.lineTo(18, 7);
            arrow.lineTo(18, 10);
            arrow.lineTo(13, 10);
            arrow.lineTo(13, 14);
            arrow.lineTo(18, 14);
            arrow.lineTo(18, 17);
            arrow.closeSubpath();
            p.setPen(QPen(QColor(0x9b, 0x1c, 0x1c), 1));
            p.setBrush(QColor(0xe0, 0x3c, 0x31));
            p.drawPath(arrow);
        }
        break;
    }
}

} // namespace

QIcon GlyphIcon(TGlyph glyph)
{
    QIcon icon;
    // Each size is painted on its own transparent pixmap with a scale of 1 or 2, so the 24-unit
    // drawing fills it exactly. QIcon then picks the pixmap that best fits the size asked for.
    for (int size : {24, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.scale(size / 24.0, size / 24.0);
        PaintGlyph(p, glyph);
        // Painting is ended before the pixmap is handed to the icon, so the icon gets the finished
        // picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap LogoPixmap(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 4, 4);
    QFont font(QStringLiteral("Serif"));
    font.setBold(true);
    // The text height is two thirds of the logo's height, using integer division: a 30-pixel-high
    // logo gets 20-pixel text.
    font.setPixelSize(size.height() * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("QV27K"));
    return pixmap;
}

QPixmap AboutPixmap(const QSize &size)
{
    // No transparent fill is needed here, because fillRect covers the whole pixmap with the
    // gradient.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xe6, 0xf2, 0xf2));
    g.setColorAt(1, QColor(0x9e, 0xc9, 0xd6));
    p.fillRect(pixmap.rect(), g);
    // At scale 5 the register's rectangle, centred at (12, 12) in glyph units, lands at (60, 60).
    // Subtracting 60 and 55 therefore centres it horizontally and puts it 5 pixels below the
    // vertical centre.
    p.translate(size.width() / 2.0 - 60, size.height() / 2.0 - 55);
    p.scale(5, 5);
    PaintRegister(p, QRectF(0.5, 2.5, 23, 19));
    return pixmap;
}
