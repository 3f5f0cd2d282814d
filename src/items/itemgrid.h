#pragma once
// The item grid: a table view over a TItemTableModel with the title row and
// the number column drawn as header cells (DrawHeaderCell), range selection,
// resizable rows and columns, rows moved by dragging their number cell, and
// no Tab navigation between cells.

#include "items/itemtables.h"

#include <QHeaderView>
#include <QTableView>

class QPainter;

// Horizontal alignment of a header text of the given width in a cell of the
// given width: centred when it fits, else left-aligned.
Qt::Alignment HeaderTextAlignment(int textWidth, int cellWidth);

// Draws a title or row-number cell: navy text on the fixed-cell background,
// one line, vertically centred, centred when it fits, else left-aligned.
void DrawHeaderCell(QPainter *painter, const QRect &rect, const QString &text,
                    const QPalette &palette);

// Column widths from the average character width of the font, the width
// factors and the widths of the title texts (both in pixels).
QVector<int> FitColumnWidths(int averageCharWidth, const QVector<int> &factors,
                             const QVector<int> &titleWidths);

class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

class TItemGrid : public QTableView {
    Q_OBJECT
public:
    explicit TItemGrid(QWidget *parent = nullptr);

    void SetTable(TItemTableModel *model);
    TItemTableModel *Table() const { return FModel; }

    // Row height and column widths from the grid's font and titles.
    void FitColumns();
    // Title of the number column ("NO."), shown in the corner cell.
    QString CornerTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RowMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);

    TItemTableModel *FModel = nullptr;
    class QAbstractButton *FCorner = nullptr;
};
