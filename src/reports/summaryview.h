#pragma once
// The summary table of the daily, cashier and cash pages: a group-by area
// above a table of the reports and a footer row with the column sums.
//
// - A column header dragged down into the group-by area, or "Group By This
//   Field" of the header menu, groups the rows by that column: a group row
//   per value, and the group footer with the same sums under its rows while
//   the group is expanded. The column's button in the area, or "Remove from
//   grouping", takes the grouping away.
// - A click on a header sorts by that column (again: the other way); the
//   header menu sorts either way or not at all.
// - The footer menu chooses what a column's footers show: Sum, Min, Max,
//   Count, Average or None.
// All texts come from SummaryTexts (reporttexts.h).

#include "reports/summaryproxy.h"

#include <QFrame>
#include <QHeaderView>
#include <QWidget>

class QAbstractScrollArea;
class QLabel;
class QMenu;
class QToolButton;
class QTreeView;
class TSummaryView;

// The group-by area: the hint text, or the grouped column's button.
class TGroupByBox : public QFrame {
    Q_OBJECT
public:
    explicit TGroupByBox(TSummaryView &view, QWidget *parent);
    void Refresh();
    QLabel *Hint;
    QToolButton *Chip;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TSummaryView &FView;
};

// The footer row under the table, its cells under the columns.
class TSummaryFooter : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryFooter(TSummaryView &view, QWidget *parent);
    QSize sizeHint() const override;
    // The column whose footer cell is at that x (-1 for none).
    int ColumnAt(int x) const;
    QRect CellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TSummaryView &FView;
};

// The column headers: a header dragged down out of the header row carries
// its column to the group-by area.
class TSummaryHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TSummaryHeader(QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint FPressAt;
    int FPressed = -1;
};

// Scroll bars whose thumb reads as the thumb: a darker thumb on a light
// track. The usual style draws a light thumb on a darker track, so a table
// only a little wider than its view shows a long light thumb and a short
// dark strip of track, which reads as a thumb at the wrong end.
void UseClearScrollThumbs(QAbstractScrollArea *area);

class TSummaryView : public QWidget {
    Q_OBJECT
public:
    // The view of the model (the page's dxShowSelect).
    TSummaryView(TSummaryModel *model, QWidget *parent = nullptr);

    TSummaryModel *Model() const { return FModel; }
    TSummaryProxy *Proxy;
    TGroupByBox *GroupByBox;
    QTreeView *View;
    TSummaryFooter *Footer;

    void GroupBy(int column);
    void Ungroup() { GroupBy(-1); }
    void SortBy(int column, Qt::SortOrder order);
    // The menus as the header and the footer show them for a column.
    QMenu *HeaderMenu(int column, QWidget *parent);
    QMenu *FooterMenu(int column, QWidget *parent);
    // Column widths that fit the titles, cells and footers.
    void BestFit(int column);
    void BestFitAll();

    // The mime type of a dragged column.
    static QString ColumnMime();

private:
    // After a reset: group rows across the table, groups expanded.
    void Arrange();

    TSummaryModel *FModel;
};
