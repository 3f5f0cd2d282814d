#pragma once
// The item grid: a table view over a TItemTableModel with the title row and
// the number column drawn as header cells (DrawHeaderCell), range selection,
// resizable rows and columns, rows moved by dragging their number cell, and
// no Tab navigation between cells.
//
// Editing: the grid is in browse mode (the cursor cell is only selected) or
// in edit mode (a one-line editor is open on the cursor cell and every
// keystroke updates the cell). Double click, F2 or a printable character
// open the editor; the column's rules (gridrules.h) filter the typed
// characters and check the cell whenever the cursor leaves it.

#include "items/celleditor.h"
#include "items/gridheader.h"
#include "items/gridrules.h"
#include "items/itemtables.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include <functional>

class TItemGrid;
class TTableHistory;

// The cursor of the grid leaves a cell only when the cell passes its check.
class TGridSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    TGridSelectionModel(QAbstractItemModel *model, TItemGrid *grid);
    void setCurrentIndex(const QModelIndex &index,
                         QItemSelectionModel::SelectionFlags command) override;

private:
    TItemGrid *FGrid;
};

// Column widths from the average character width of the font, the width
// factors and the widths of the title texts (both in pixels).
QVector<int> FitColumnWidths(int averageCharWidth, const QVector<int> &factors,
                             const QVector<int> &titleWidths);
// Fitted column widths grown in proportion to fill available pixels (a
// narrower width leaves them as they are).
QVector<int> FillColumnWidths(const QVector<int> &fitted, int available);

class TItemGrid : public QTableView {
    Q_OBJECT
public:
    using TRules = std::function<TColumnRule(int modelColumn)>;

    explicit TItemGrid(QWidget *parent = nullptr);
    ~TItemGrid() override;

    // An item table with the rules of its columns.
    void SetTable(TItemTableModel *model);
    TItemTableModel *Table() const { return FModel; }
    // Any table of cell texts with the given column rules (the recycling
    // grid); its rows are not moved.
    void SetGridModel(QAbstractItemModel *model, TRules rules);
    TColumnRule Rule(int modelColumn) const;

    // Edit mode: the editor is open on the cursor cell.
    bool EditMode() const;
    // On: opens the editor on the cursor cell (or gives it the focus). Off:
    // closes it; its text stays in the cell.
    void SetEditMode(bool on);
    // Checks the cursor cell and rewrites it into its normal form. Valid:
    // browse mode. Not valid: the beep, and edit mode so that the user
    // corrects the cell.
    bool LeaveCell();
    // Whether the grid checks its cursor cell when the focus goes to another
    // control of its window (the item grids do, the recycling grid does not).
    void SetCheckOnFocusLoss(bool on) { FCheckOnFocusLoss = on; }
    // The column Enter moves to on the next row after the last column.
    void SetEnterWrapColumn(int column) { FEnterWrapColumn = column; }
    TCellEditor *Editor() const { return FDelegate->Editor(); }

    // Routed from the editor: Enter, Up, Down (leave the cell, then move),
    // Escape (the cell gets back the text it had, browse mode), focus loss.
    void EditorKey(int key);
    void CancelEdit();
    void EditorFocusOut(Qt::FocusReason reason);
    // Whether the cursor may move to index: the cursor cell passes LeaveCell.
    bool AllowCursorMove(const QModelIndex &index);

    // An edit still open in the cell becomes a step of the history as it
    // stands (before a save: the saved state includes it); the editor stays
    // open, and Escape then goes back to the text it has now.
    void CommitEditStep();
    // Where the item table's changes go as undoable steps (cell edits,
    // Delete, paste, row moves); without one they are made directly.
    void SetHistory(TTableHistory *history);

    // The selected range (or the cursor cell) as tab-separated text.
    QString SelectionText() const;
    // Ctrl+C: the selected range to the clipboard.
    void CopySelection();
    // Ctrl+V: tab-separated text from the cursor cell on, cut at the table's
    // edge, every cell through its column's rules. When any cell is refused
    // nothing is pasted and ShowPasteFaults lists the refused cells. An open
    // editor is left first (LeaveCell). Returns whether it pasted.
    bool PasteText(const QString &text);
    void Paste();
    // Shows why a paste was refused (a message box; tests replace it).
    std::function<void(const QString &text)> ShowPasteFaults;

signals:
    // A printable character was typed in browse mode (the cell starts over).
    void TypingStarted();
    // A cell failed its check (after the beep).
    void CellRefused();
    // With the column's title and what it accepts ("Department: 1 to 8").
    void RefusalExplained(const QString &text);
    // The cursor cell passed its check or Escape gave it back its text: a
    // hint shown for it no longer applies.
    void HintWithdrawn();
    // What a command on the grid did (a paste), for the status bar.
    void ResultReady(const QString &text);

public:
    // Row height and column widths from the grid's font and titles; columns
    // then share any width the view has beyond that (FillWidth).
    void FitColumns();
    // The width the grid needs to show every column at its fitted width,
    // with its row numbers, frame and (when shown) vertical scroll bar.
    int NaturalWidth() const;
    // Whether the columns grow in proportion to fill a wider view (on by
    // default); a narrower view scrolls.
    void SetFillWidth(bool on);
    // Title of the number column ("NO."), shown in the corner cell.
    QString CornerTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyColumnWidths();
    void RowMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void InstallModel(QAbstractItemModel *model);
    // The check of the cursor cell with its rewrite; no beep, no mode change.
    bool CheckCursorCell();
    void Refuse();
    void FocusLeft(Qt::FocusReason reason);
    // Leaves the cell, then moves the cursor as Enter, Up or Down do.
    void MoveByKey(int key);
    void DeleteSelection();
    // Gives cells (model coordinates) new texts: one step of the history.
    void ChangeCells(const std::vector<std::pair<QModelIndex, QString>> &cells, const QString &step);
    // Adds the edit of the cell at, from before to its text now, as a step.
    void AddEditStep(const QModelIndex &at, const QString &before);

    TTableHistory *FHistory = nullptr;
    TItemTableModel *FModel = nullptr;
    TRules FRules;
    TCellDelegate *FDelegate;
    bool FCheckOnFocusLoss = true;
    int FEnterWrapColumn = 0;
    QVector<int> FFittedWidths;  // per model column, from FitColumns
    bool FFillWidth = true;
    bool FDropMouse = false;     // a press that could not leave the cell
    bool FInCheck = false;
    class QAbstractButton *FCorner = nullptr;
};
