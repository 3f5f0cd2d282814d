#include "items/itemgrid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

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
    const int textWidth = painter->fontMetrics().horizontalAdvance(text);
    painter->setPen(QColor(Qt::darkBlue));
    painter->setClipRect(rect);
    painter->drawText(textRect,
                      int(HeaderTextAlignment(textWidth, textRect.width()) | Qt::AlignVCenter)
                          | Qt::TextSingleLine,
                      text);
    painter->restore();
}

QVector<int> FitColumnWidths(int averageCharWidth, const QVector<int> &factors,
                             const QVector<int> &titleWidths)
{
    QVector<int> widths;
    for (int c = 0; c < factors.size(); ++c) {
        int width = averageCharWidth * factors[c] * 3 / 2;
        const int title = c < titleWidths.size() ? titleWidths[c] + 4 : 0;
        widths << std::max(width, title);
    }
    return widths;
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString()
                                 : QString();
    DrawHeaderCell(painter, rect, text, palette());
}

TItemGrid::TItemGrid(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionsMovable(true);
    verticalHeader()->setHighlightSections(false);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TItemGrid::RowMoved);
    FCorner = findChild<QAbstractButton *>();
    if (FCorner)
        FCorner->installEventFilter(this);
}

void TItemGrid::SetTable(TItemTableModel *model)
{
    FModel = model;
    setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            if (FCorner)
                FCorner->update();
        });
}

QString TItemGrid::CornerTitle() const { return FModel ? FModel->Title(0) : QString(); }

bool TItemGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCorner && event->type() == QEvent::Paint) {
        QPainter painter(FCorner);
        DrawHeaderCell(&painter, FCorner->rect(), CornerTitle(), palette());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TItemGrid::RowMoved(int /*logicalIndex*/, int oldVisualIndex, int newVisualIndex)
{
    // The number is the position: undo the header's visual move and move the
    // row's data instead, so the moved row takes the number of its new place.
    QHeaderView *header = verticalHeader();
    const QSignalBlocker blocker(header);
    header->moveSection(newVisualIndex, oldVisualIndex);
    if (FModel)
        FModel->MoveItemRow(oldVisualIndex + 1, newVisualIndex + 1);
    setCurrentIndex(model()->index(newVisualIndex, std::max(currentIndex().column(), 0)));
}

void TItemGrid::FitColumns()
{
    if (!FModel)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics headerFm(horizontalHeader()->font());
    const int rowHeight = fm.height() + fm.leading() + 4;
    verticalHeader()->setMinimumSectionSize(std::min(rowHeight, 12));
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(std::max(rowHeight, headerFm.height() + 4));
    QVector<int> factors, titleWidths;
    for (int c = 0; c < FModel->ColCount(); ++c) {
        factors << FModel->WidthFactor(c);
        titleWidths << headerFm.horizontalAdvance(FModel->Title(c));
    }
    const QVector<int> widths = FitColumnWidths(fm.averageCharWidth(), factors, titleWidths);
    verticalHeader()->setFixedWidth(widths[0]);
    for (int c = 1; c < widths.size(); ++c)
        setColumnWidth(c - 1, widths[c]);
}
