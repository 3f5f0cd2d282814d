/*
 * Builds the summary widget: a group-by box, a tree view over TSummaryProxy, and a footer strip
 * that paints the whole table's aggregates under the matching columns. Dragging a header section
 * out of the header carries its column number in a private MIME type; dropping it on the group-by
 * box groups by that column. Header clicks sort, and context menus on the header, the chip and the
 * footer change sorting, grouping, footer kinds and widths. Each proxy reset drops the tree's
 * spans and expansion, so Arrange reapplies them after every sort, grouping and model reset. The
 * footer has no model of its own and repaints when column geometry, scrolling or the totals
 * change.
 */
#include "reports/summaryview.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Group rows and group footers stand out from the report rows.
class TSummaryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only group and footer rows are restyled; report rows keep the style's defaults. Group
        // rows take Midlight and footers take Button, the colour the table footer also uses.
        const int kind = index.data(SummaryRowKindRole).toInt();
        if (kind == srGroup || kind == srGroupFooter) {
            option->font.setBold(true);
            option->backgroundBrush = option->palette.brush(kind == srGroup ? QPalette::Midlight : QPalette::Button);
        }
    }
};

// Draws the scroll bar as the style does, then the track light and the
// thumb darker over it.
class TClearThumbStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        // The style draws first, so everything except the track and thumb stays as the style
        // paints it; the track and thumb are then painted over it.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        // Nothing is added for other controls or for bars with nothing to scroll (maximum not
        // above minimum).
        if (control != CC_ScrollBar || !bar || bar->maximum <= bar->minimum)
            return;
        const QRect groove = subControlRect(control, option, SC_ScrollBarGroove, widget);
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        // The thumb darkens from Mid to Dark while it is being dragged.
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        painter->save();
        painter->fillRect(groove, option->palette.base());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->setBrush(option->palette.color(pressed ? QPalette::Dark : QPalette::Mid));
        // The rectangle is inset by 1.5 pixels so the antialiased outline stays inside the thumb's
        // rectangle.
        painter->drawRoundedRect(QRectF(thumb).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
        painter->restore();
    }
};

int ColumnFromMime(const QMimeData *mime)
{
    bool ok = false;
    // toInt fails on missing or non-numeric data and gives -1, so drags from elsewhere are
    // refused.
    const int column = mime->data(TSummaryView::ColumnMime()).toInt(&ok);
    return ok ? column : -1;
}

}  // namespace

void UseClearScrollThumbs(QAbstractScrollArea *area)
{
    // One style instance serves both bars; parented to the area, it lives as long as the area
    // does.
    auto *style = new TClearThumbStyle;
    style->setParent(area);
    area->horizontalScrollBar()->setStyle(style);
    area->verticalScrollBar()->setStyle(style);
}

// The header that starts a drag and the box that takes the drop both use this type, so they must
// agree on it.
QString TSummaryView::ColumnMime() { return QStringLiteral("application/x-qv27k-summary-column"); }

// --- group-by area ------------------------------------------------------

TGroupByBox::TGroupByBox(TSummaryView &view, QWidget *parent) : QFrame(parent), FView(view)
{
    setObjectName(QStringLiteral("GroupByBox"));
    // Drops are allowed here; dragEnterEvent filters them by MIME type.
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Mid);
    setAutoFillBackground(true);
    Hint = new QLabel(this);
    Hint->setForegroundRole(QPalette::Light);
    Chip = new QToolButton(this);
    Chip->setObjectName(QStringLiteral("GroupChip"));
    Chip->setPopupMode(QToolButton::InstantPopup);
    Chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(Hint);
    layout->addWidget(Chip);
    layout->addStretch(1);
    // Refresh reads the view's proxy, so the proxy must exist before this box is built.
    Refresh();
}

void TGroupByBox::Refresh()
{
    const int column = FView.Proxy->GroupColumn();
    Hint->setText(SummaryTexts.GroupByBox);
    // The hint and the chip are never shown together: the hint shows while ungrouped, and the chip
    // shows the grouped column's title while grouped.
    Hint->setVisible(column < 0);
    Chip->setVisible(column >= 0);
    if (column >= 0) {
        Chip->setText(FView.Model()->headerData(column, Qt::Horizontal).toString());
        // The chip's menu is rebuilt on each refresh because HeaderMenu records checked states
        // when built. The old menu, parented to the chip, is deleted first so menus do not pile
        // up.
        delete Chip->menu();
        Chip->setMenu(FView.HeaderMenu(column, Chip));
    }
}

void TGroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry a column number are accepted.
    if (ColumnFromMime(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void TGroupByBox::dropEvent(QDropEvent *event)
{
    const int column = ColumnFromMime(event->mimeData());
    if (column < 0)
        return;
    event->acceptProposedAction();
    // GroupBy passes through SetGroupColumn, so dropping the column already grouped changes
    // nothing.
    FView.GroupBy(column);
}

// --- header -------------------------------------------------------------

TSummaryHeader::TSummaryHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

void TSummaryHeader::mousePressEvent(QMouseEvent *event)
{
    FPressAt = event->position().toPoint();
    // Only a left press starts a drag candidate; FPressAt is kept to measure how far the pointer
    // moves.
    FPressed = event->button() == Qt::LeftButton ? logicalIndexAt(FPressAt) : -1;
    QHeaderView::mousePressEvent(event);
}

void TSummaryHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A drag starts only once the pointer has left the header and moved at least the system drag
    // distance, and not while the resize cursor shows. Clicks, moves inside the header and section
    // resizing therefore keep the header's own behaviour.
    if (FPressed >= 0 && (event->buttons() & Qt::LeftButton) && !rect().contains(at) &&
        (at - FPressAt).manhattanLength() >= QApplication::startDragDistance() && cursor().shape() != Qt::SplitHCursor) {
        const int column = FPressed;
        // Cleared before exec so that one press starts at most one drag.
        FPressed = -1;
        auto *mime = new QMimeData;
        mime->setData(TSummaryView::ColumnMime(), QByteArray::number(column));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        // The drag picture is the section as currently drawn, at its scrolled position in the
        // viewport.
        const QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
        drag->setPixmap(viewport()->grab(section));
        drag->exec(Qt::MoveAction);
        // The move that started the drag is not passed on to QHeaderView.
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

// --- footer -------------------------------------------------------------

TSummaryFooter::TSummaryFooter(TSummaryView &view, QWidget *parent) : QWidget(parent), FView(view)
{
    setObjectName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TSummaryFooter::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    // The height is one line of bold text plus 8 pixels; the width is nominal, since the layout
    // stretches the strip.
    return QSize(100, QFontMetrics(bold).height() + 8);
}

QRect TSummaryFooter::CellRect(int column) const
{
    const QHeaderView *header = FView.View->header();
    // Converts viewport coordinates to the footer's: the viewport's left inside the tree, plus the
    // tree's left in the parent, minus the footer's left. Both widgets share one parent, so the
    // cells line up with the header sections, and sectionViewportPosition already includes the
    // horizontal scroll.
    const int left = FView.View->viewport()->geometry().left() + FView.View->geometry().left() - geometry().left();
    return QRect(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

int TSummaryFooter::ColumnAt(int x) const
{
    // Hidden columns are skipped; an x outside every visible cell, such as past the last column,
    // gives -1.
    for (int c = 0; c < FView.Model()->columnCount(); ++c)
        if (!FView.View->header()->isSectionHidden(c) && CellRect(c).contains(x, height() / 2))
            return c;
    return -1;
}

void TSummaryFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    // The viewport's rectangle in footer coordinates is used to clip horizontally, so cells
    // scrolled out of view do not paint over the tree's frame.
    const QRect viewport = FView.View->viewport()->geometry().translated(FView.View->geometry().topLeft() -
                                                                         geometry().topLeft());
    painter.setClipRect(QRect(viewport.left(), 0, viewport.width(), height()));
    painter.setPen(palette().color(QPalette::ButtonText));
    for (int c = 0; c < FView.Model()->columnCount(); ++c) {
        const QString text = FView.Proxy->TotalText(c);
        // Empty texts (saNone, or min, max and average over no rows) and hidden columns draw
        // nothing.
        if (text.isEmpty() || FView.View->header()->isSectionHidden(c))
            continue;
        // The text is inset 3 pixels on the left and 4 on the right, and right-aligned like the
        // group footers.
        painter.drawText(CellRect(c).adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void TSummaryFooter::contextMenuEvent(QContextMenuEvent *event)
{
    const int column = ColumnAt(event->pos().x());
    if (column < 0)
        return;
    QMenu *menu = FView.FooterMenu(column, this);
    // The menu is built for each request and deletes itself once closed; popup does not block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- the view -----------------------------------------------------------

TSummaryView::TSummaryView(TSummaryModel *model, QWidget *parent) : QWidget(parent), FModel(model)
{
    setObjectName(QStringLiteral("SummaryView"));
    // The proxy is created first because the group-by box and the footer read it as soon as they
    // are built.
    Proxy = new TSummaryProxy(this);
    Proxy->SetSummary(model);

    View = new QTreeView(this);
    View->setObjectName(QStringLiteral("grdShowSelect"));
    auto *header = new TSummaryHeader(View);
    View->setHeader(header);
    View->setModel(Proxy);
    View->setItemDelegate(new TSummaryDelegate(View));
    View->setUniformRowHeights(true);
    View->setRootIsDecorated(false);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setAllColumnsShowFocus(true);
    UseClearScrollThumbs(View);
    // Sections stay fixed, so dragging a section out of the header only ever means grouping.
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Clicking the column sorted ascending switches it to descending; any other click sorts
        // ascending. Example: three clicks on an unsorted column give ascending, descending,
        // ascending.
        const bool again = Proxy->SortColumn() == column && Proxy->SortOrder() == Qt::AscendingOrder;
        SortBy(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &at) {
        const int column = header->logicalIndexAt(at);
        // A right-click past the last section hits no column and shows no menu.
        if (column < 0)
            return;
        QMenu *menu = HeaderMenu(column, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header->mapToGlobal(at));
    });

    GroupByBox = new TGroupByBox(*this, this);
    Footer = new TSummaryFooter(*this, this);
    // The footer reads positions from the header and texts from the proxy, so it repaints when
    // either changes.
    const auto repaintFooter = [this] { Footer->update(); };
    connect(header, &QHeaderView::sectionResized, Footer, repaintFooter);
    connect(header, &QHeaderView::geometriesChanged, Footer, repaintFooter);
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, Footer, repaintFooter);
    connect(Proxy, &TSummaryProxy::TotalsChanged, Footer, repaintFooter);
    // Any proxy reset, including one started by the model, drops the tree's spans and expansion,
    // so Arrange runs again.
    connect(Proxy, &QAbstractItemModel::modelReset, this, [this] { Arrange(); });
    connect(Proxy, &QAbstractItemModel::headerDataChanged, GroupByBox, &TGroupByBox::Refresh);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GroupByBox);
    layout->addWidget(View, 1);
    layout->addWidget(Footer);
    Arrange();
    // Widths are fitted once at start, after Arrange has spanned and expanded the rows.
    BestFitAll();
}

void TSummaryView::Arrange()
{
    const bool grouped = Proxy->GroupColumn() >= 0;
    // Expand arrows are shown only while grouped; ungrouped rows form a flat list.
    View->setRootIsDecorated(grouped);
    for (int g = 0; g < Proxy->GroupCount(); ++g)
        View->setFirstColumnSpanned(g, QModelIndex(), true);
    if (grouped)
        View->expandAll();
    // A sort column of -1 leaves the header with no sort indicator.
    View->header()->setSortIndicator(Proxy->SortColumn(), Proxy->SortOrder());
    // Refresh also rebuilds the chip's menu, so its checked states follow the new sort and
    // grouping.
    GroupByBox->Refresh();
    Footer->update();
}

void TSummaryView::GroupBy(int column)
{
    Proxy->SetGroupColumn(column);
    // Calling Arrange here keeps the view right even when SetGroupColumn returns early without a
    // reset, and so without emitting modelReset.
    Arrange();
}

void TSummaryView::SortBy(int column, Qt::SortOrder order)
{
    Proxy->sort(column, order);
    Arrange();
}

QMenu *TSummaryView::HeaderMenu(int column, QWidget *parent)
{
    const TSummaryTexts &t = SummaryTexts;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("HeaderMenu"));
    // Checked states are taken when the menu is built. Each use builds a new menu, so they are
    // never updated later.
    const bool sorted = Proxy->SortColumn() == column;
    QAction *asc = menu->addAction(t.SortAscending, this, [this, column] { SortBy(column, Qt::AscendingOrder); });
    asc->setCheckable(true);
    asc->setChecked(sorted && Proxy->SortOrder() == Qt::AscendingOrder);
    QAction *desc = menu->addAction(t.SortDescending, this, [this, column] { SortBy(column, Qt::DescendingOrder); });
    desc->setCheckable(true);
    desc->setChecked(sorted && Proxy->SortOrder() == Qt::DescendingOrder);
    // Removing the sort is offered only while a column is sorted; -1 returns the rows to model
    // order.
    menu->addAction(t.SortNone, this, [this] { SortBy(-1, Qt::AscendingOrder); })->setEnabled(Proxy->SortColumn() >= 0);
    menu->addSeparator();
    // The same slot groups by this column or, if it already is the group column, ungroups.
    if (Proxy->GroupColumn() == column)
        menu->addAction(t.Ungroup, this, [this] { Ungroup(); });
    else
        menu->addAction(t.GroupByField, this, [this, column] { GroupBy(column); });
    QAction *box = menu->addAction(t.ShowGroupByBox, this, [this](bool on) { GroupByBox->setVisible(on); });
    box->setCheckable(true);
    // isHidden is used instead of isVisible, so the check is right even while the whole widget is
    // not yet shown.
    box->setChecked(!GroupByBox->isHidden());
    menu->addSeparator();
    menu->addAction(t.BestFit, this, [this, column] { BestFit(column); });
    menu->addAction(t.BestFitAll, this, [this] { BestFitAll(); });
    return menu;
}

QMenu *TSummaryView::FooterMenu(int column, QWidget *parent)
{
    const TSummaryTexts &t = SummaryTexts;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("FooterMenu"));
    // The action group makes the kinds exclusive, like radio items; parented to the menu, it is
    // deleted with it.
    auto *kinds = new QActionGroup(menu);
    const bool numeric = SummaryFieldType(FModel->Field(column)) != ftString;
    // The pairs hold references to the texts in SummaryTexts, not copies.
    const std::pair<const QString &, TSummaryAggregate> items[] = {
        {t.Sum, saSum}, {t.Min, saMin}, {t.Max, saMax}, {t.Count, saCount}, {t.Average, saAverage}, {t.FooterNone, saNone}};
    for (const auto &[text, kind] : items) {
        // kind is a structured binding, which a C++17 lambda cannot capture, so it is copied into
        // k first.
        const TSummaryAggregate k = kind;
        QAction *a = menu->addAction(text, this, [this, column, k] { FModel->SetAggregate(column, k); });
        a->setCheckable(true);
        a->setChecked(FModel->Aggregate(column) == kind);
        // Text columns enable only Count and None, the same rule SetAggregate enforces.
        a->setEnabled(numeric || kind == saCount || kind == saNone);
        kinds->addAction(a);
    }
    return menu;
}

void TSummaryView::BestFit(int column)
{
    // The column is first sized to its cells, then widened as needed: the bold total plus 12, each
    // bold group footer plus 12, and the title in the header font plus 24. Example: cells 80 wide
    // and a total 90 wide give 102; a title 60 wide gives 84, so the width stays 102.
    View->resizeColumnToContents(column);
    QFont bold = Footer->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int width = View->columnWidth(column);
    width = std::max(width, fm.horizontalAdvance(Proxy->TotalText(column)) + 12);
    for (int g = 0; g < Proxy->GroupCount(); ++g) {
        const QModelIndex group = Proxy->index(g, 0);
        // The footer is the last child of each group row.
        const int footer = Proxy->rowCount(group) - 1;
        width = std::max(width, fm.horizontalAdvance(Proxy->index(footer, column, group).data().toString()) + 12);
    }
    const QString title = FModel->headerData(column, Qt::Horizontal).toString();
    width = std::max(width, View->header()->fontMetrics().horizontalAdvance(title) + 24);
    View->setColumnWidth(column, width);
}

void TSummaryView::BestFitAll()
{
    // Every model column is fitted, hidden ones included.
    for (int c = 0; c < FModel->columnCount(); ++c)
        BestFit(c);
}
