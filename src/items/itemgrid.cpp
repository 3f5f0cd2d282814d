/*
 * Implements the grid that edits an item table or another model cell by cell and keeps the cursor
 * in a cell whose text breaks its column rule. Every change of the current cell goes through
 * TGridSelectionModel, which asks AllowCursorMove; LeaveCell then commits the editor, checks the
 * text with CheckCellText and rewrites it into its normal form, or beeps, explains the rule and
 * reopens the editor. FocusLeft applies the same check when the focus leaves. Edits, deletions,
 * pastes and row moves go to the TTableHistory when one is set, else straight to the model.
 */
#include "items/itemgrid.h"

#include "base/dialoglook.h"
#include "items/gridclipboard.h"
#include "items/itemtexts.h"
#include "items/tablehistory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <climits>

namespace {

// The grid that is taking the focus back after a failed check.
QPointer<TItemGrid> gReclaiming;

} // namespace

TGridSelectionModel::TGridSelectionModel(QAbstractItemModel *model, TItemGrid *grid)
    : QItemSelectionModel(model, grid), FGrid(grid)
{
}

void TGridSelectionModel::setCurrentIndex(const QModelIndex &index,
                                          QItemSelectionModel::SelectionFlags command)
{
    // Every change of the current cell, by key, click or code, comes through here; a refused check
    // keeps the cursor where it is. Setting the index the cursor is already on skips the check.
    if (index != currentIndex() && !FGrid->AllowCursorMove(index))
        return;
    QItemSelectionModel::setCurrentIndex(index, command);
}
QVector<int> FitColumnWidths(int averageCharWidth, const QVector<int> &factors,
                             const QVector<int> &titleWidths)
{
    QVector<int> widths;
    for (int c = 0; c < factors.size(); ++c) {
        // Each width unit is one and a half average characters, and no column is narrower than its
        // title plus 4 pixels: with 7-pixel characters and factor 10 the width is 105, raised to
        // 124 when the title measures 120.
        int width = averageCharWidth * factors[c] * 3 / 2;
        const int title = c < titleWidths.size() ? titleWidths[c] + 4 : 0;
        widths << std::max(width, title);
    }
    return widths;
}

TItemGrid::TItemGrid(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    // A contiguous selection is a single rectangle, which SelectionText and the selection after a
    // paste rely on.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab is left to move the focus between widgets; Enter moves between cells.
    setTabKeyNavigation(false);
    FDelegate = new TCellDelegate(this, [this](int column) { return Rule(column); });
    connect(FDelegate, &TCellDelegate::EditorKeyPressed, this, &TItemGrid::EditorKey);
    connect(FDelegate, &TCellDelegate::EditorEscaped, this, &TItemGrid::CancelEdit);
    connect(FDelegate, &TCellDelegate::EditorLeft, this, &TItemGrid::EditorFocusOut);
    setItemDelegate(FDelegate);
    // No built-in trigger opens an editor; F2, typing and double clicks open it through
    // SetEditMode, so the grid sees every edit start.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows may be dragged by their numbers; RowMoved turns each drag into a move of the row's
    // data.
    verticalHeader()->setSectionsMovable(true);
    verticalHeader()->setHighlightSections(false);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TItemGrid::RowMoved);
    // The button child found here is the view's corner button, which eventFilter paints with the
    // table's corner title.
    FCorner = findChild<QAbstractButton *>();
    if (FCorner)
        FCorner->installEventFilter(this);
    ShowPasteFaults = [this](const QString &text) {
        // the title as shown: the unsaved mark's placeholder resolved
        QString title = window()->windowTitle();
        // The placeholder is resolved by hand because the title is passed to the message box as
        // plain text.
        title.replace(QLatin1String("[*]"), window()->isWindowModified() ? QStringLiteral("*") : QString());
        ShowMessageBox(this, QMessageBox::Warning, title, text);
    };
}

TItemGrid::~TItemGrid() { FDelegate->Detach(); }

void TItemGrid::InstallModel(QAbstractItemModel *model)
{
    // setModel makes a plain selection model, which is replaced by a TGridSelectionModel so cursor
    // moves are checked. The one setModel made and the previous one are deleted only when they
    // differ from the one installed, so none is deleted twice or while in use.
    QItemSelectionModel *old = selectionModel();
    setModel(model);
    QItemSelectionModel *created = selectionModel();
    if (model)
        setSelectionModel(new TGridSelectionModel(model, this));
    if (created != selectionModel())
        delete created;
    if (old != created)
        delete old;
}

void TItemGrid::SetGridModel(QAbstractItemModel *model, TRules rules)
{
    // Without an item table there are no history steps, row moves, fitted columns or corner title;
    // rows are fixed in place.
    FModel = nullptr;
    FRules = std::move(rules);
    InstallModel(model);
    verticalHeader()->setSectionsMovable(false);
}

TColumnRule TItemGrid::Rule(int modelColumn) const
{
    if (FRules)
        return FRules(modelColumn);
    TColumnRule any;
    // With no rules every text passes: the default kind is text and the length limit is the
    // largest int.
    any.MaxLength = INT_MAX;
    return any;
}

void TItemGrid::SetTable(TItemTableModel *model)
{
    FModel = model;
    if (model) {
        const TItemGridKind kind = model->Kind();
        // View columns are 0-based and item grid columns 1-based, hence column + 1; the separator
        // is read from the model at each call, so a later change to it applies at once.
        FRules = [kind, model](int column) { return ColumnRule(kind, column + 1, model->DecimalSeparator()); };
    } else {
        FRules = nullptr;
    }
    InstallModel(model);
    verticalHeader()->setSectionsMovable(true);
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
        // Painting here and returning true replaces the button's own painting.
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
    // Blocks sectionMoved so that moving the section back does not run this slot again.
    const QSignalBlocker blocker(header);
    header->moveSection(newVisualIndex, oldVisualIndex);
    // Visual rows are 0-based and items 1-based: dragging the fourth row (visual 3) to the top
    // (visual 0) moves item 4 to item 1. With a history the move is one undoable step.
    if (FModel && FHistory)
        FHistory->MoveRow(*FModel, oldVisualIndex + 1, newVisualIndex + 1);
    else if (FModel)
        FModel->MoveItemRow(oldVisualIndex + 1, newVisualIndex + 1);
    // The cursor follows the row to its new place, in the same column, or column 0 when there was
    // no current cell.
    setCurrentIndex(model()->index(newVisualIndex, std::max(currentIndex().column(), 0)));
}

void TItemGrid::FitColumns()
{
    if (!FModel)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics headerFm(horizontalHeader()->font());
    // A row is one text line plus leading and 4 pixels; the header row is at least that tall and
    // at least its own font plus 4.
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
    // widths[0] comes from the model's column 0 and sizes the row-number header; the rest are the
    // data columns.
    verticalHeader()->setFixedWidth(widths[0]);
    FFittedWidths = widths.mid(1);
    // the header never draws a column narrower than its smallest section
    for (int &w : FFittedWidths)
        w = std::max(w, horizontalHeader()->minimumSectionSize());
    ApplyColumnWidths();
}

int TItemGrid::NaturalWidth() const
{
    // What the view takes besides its viewport (row numbers, frame, a vertical
    // scroll bar when it shows one).
    int width = this->width() - viewport()->width();
    for (int w : FFittedWidths)
        width += w;
    return width;
}

void TItemGrid::SetFillWidth(bool on)
{
    FFillWidth = on;
    ApplyColumnWidths();
}

void TItemGrid::ApplyColumnWidths()
{
    // FFittedWidths is never changed by stretching; the stretched widths are recomputed from it
    // each time, so turning fill off brings the fitted widths back.
    const QVector<int> widths =
        FFillWidth ? FillColumnWidths(FFittedWidths, viewport()->width()) : FFittedWidths;
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
}

void TItemGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The viewport width may have changed, so stretched widths are recomputed after the base class
    // has laid out.
    ApplyColumnWidths();
}

QVector<int> FillColumnWidths(const QVector<int> &fitted, int available)
{
    int total = 0;
    for (int w : fitted)
        total += w;
    // Nothing is stretched when the columns already fill or overflow the viewport; the view then
    // scrolls.
    if (total <= 0 || available <= total)
        return fitted;
    // The extra width goes to the columns in proportion to their width; the
    // last column takes what rounding leaves, so the columns end at the edge.
    QVector<int> widths;
    int used = 0;
    for (int c = 0; c < fitted.size(); ++c) {
        const int w = c + 1 == fitted.size()
                          ? available - used
                          : int(qint64(fitted[c]) * available / total);
        widths << w;
        used += w;
    }
    return widths;
}

bool TItemGrid::EditMode() const { return Editor() != nullptr; }

void TItemGrid::SetEditMode(bool on)
{
    if (on) {
        // An open editor only gets the focus back, so its text and text cursor are kept.
        if (TCellEditor *editor = Editor()) {
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (currentIndex().isValid())
            edit(currentIndex());
    } else if (TCellEditor *editor = Editor()) {
        // The editor's text is committed before it closes, so leaving edit mode never drops what
        // was typed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TItemGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate's record of the edit is read before the base class closes the editor and before
    // the delegate forgets it; editors other than the grid's own are closed without a step.
    const bool ours = editor == Editor();
    const QPersistentModelIndex at = FDelegate->EditIndex();
    const QString before = FDelegate->OriginalText();
    const bool edited = FDelegate->Edited();
    if (ours)
        FDelegate->ForgetEditor();
    QTableView::closeEditor(editor, hint);
    // The edit, from the text the cell had when the editor opened to its
    // text now (in its normal form when the cell was left), is one step.
    if (ours && edited)
        AddEditStep(at, before);
}

void TItemGrid::AddEditStep(const QModelIndex &at, const QString &before)
{
    // Steps use 1-based item coordinates; without an item table or history no step is recorded.
    if (at.isValid() && FModel && FHistory)
        FHistory->Done(*FModel,
                       TTableChange::OfCell(*FModel, at.column() + 1, at.row() + 1, before,
                                            at.data(Qt::EditRole).toString()),
                       tr("Typing"));
}

void TItemGrid::CommitEditStep()
{
    TCellEditor *editor = Editor();
    if (!editor)
        return;
    // The editor stays open: the text typed so far becomes one step, and the original text is
    // reset to the current one so the next step starts from here.
    commitData(editor);
    const QPersistentModelIndex at = FDelegate->EditIndex();
    if (FDelegate->Edited())
        AddEditStep(at, FDelegate->OriginalText());
    if (at.isValid())
        FDelegate->SetOriginalText(at.data(Qt::EditRole).toString(), false);
}

bool TItemGrid::CheckCursorCell()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return true;
    // The editor's text is committed first so that the check sees what was typed rather than what
    // the cell held when the editor opened.
    if (TCellEditor *editor = Editor())
        commitData(editor);
    const QString text = index.data(Qt::EditRole).toString();
    const std::optional<QString> normal = CheckCellText(Rule(index.column()), text);
    if (!normal)
        return false;
    // A valid text not in its normal form is written back in that form, e.g. "5" in a number
    // column with two decimals.
    if (*normal != text)
        model()->setData(index, *normal, CellRewriteRole);
    return true;
}

void TItemGrid::Refuse()
{
    QApplication::beep();
    emit CellRefused();
    // The hint names the current column's title and what its rule accepts, such as "1 to 8".
    const int column = currentIndex().column();
    const QString title = model()->headerData(column, Qt::Horizontal).toString();
    emit RefusalExplained(ItemTexts.CellHint.arg(title, RuleHint(Rule(column))));
}

bool TItemGrid::LeaveCell()
{
    if (CheckCursorCell()) {
        SetEditMode(false);
        emit HintWithdrawn();
        return true;
    }
    Refuse();
    // The editor is reopened on the refused cell and marked as refused, so the user can correct
    // the text at once.
    SetEditMode(true);
    if (TCellEditor *editor = Editor())
        editor->SetRefused(true);
    return false;
}

bool TItemGrid::AllowCursorMove(const QModelIndex & /*index*/)
{
    // A cursor change made while the check itself runs passes without a second, nested check.
    if (FInCheck)
        return true;
    FInCheck = true;
    const bool ok = LeaveCell();
    FInCheck = false;
    return ok;
}

void TItemGrid::MoveByKey(int key)
{
    // The current cell must pass its check before the cursor moves at all.
    if (!LeaveCell())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int rows = model()->rowCount(), cols = model()->columnCount();
    TCellPos target{current.column(), current.row()};
    if (key == Qt::Key_Up) {
        // Up stops at the first row and Down at the last; every other key moves as Enter does,
        // wrapping to column FEnterWrapColumn of the next row.
        if (target.Row == 0)
            return;
        --target.Row;
    } else if (key == Qt::Key_Down) {
        if (target.Row + 1 >= rows)
            return;
        ++target.Row;
    } else {
        target = EnterTarget(target, cols, rows, FEnterWrapColumn);
    }
    const QModelIndex next = model()->index(target.Row, target.Col);
    if (next != current)
        setCurrentIndex(next);
}

void TItemGrid::EditorKey(int key) { MoveByKey(key); }

void TItemGrid::CancelEdit()
{
    TCellEditor *editor = Editor();
    if (!editor)
        return;
    const QModelIndex index = currentIndex();
    const QString original = FDelegate->OriginalText();
    // The original text also covers a cell that was emptied when typing started in browse mode, so
    // Escape brings its old text back; an unchanged cell is not written.
    if (index.isValid() && index.data(Qt::EditRole).toString() != original)
        model()->setData(index, original, Qt::EditRole);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    emit HintWithdrawn();
}

void TItemGrid::FocusLeft(Qt::FocusReason reason)
{
    // Menus, dialogs and other windows taking the focus leave the cell as it is.
    if (!FCheckOnFocusLoss || reason == Qt::PopupFocusReason
        || reason == Qt::ActiveWindowFocusReason)
        return;
    QWidget *to = QApplication::focusWidget();
    // Focus moving within the grid, to no widget, or to another window does not leave the cell.
    if (!to || to == this || isAncestorOf(to) || to->window() != window())
        return;
    // A grid taking the focus back after its own failed check is not a
    // user's move: two grids with invalid cells must not pull it to and fro.
    if (gReclaiming && (to == gReclaiming || gReclaiming->isAncestorOf(to)))
        return;
    if (CheckCursorCell()) {
        SetEditMode(false);
        return;
    }
    Refuse();
    // The focus is taken back only after the current focus change has finished; while it happens,
    // gReclaiming tells the other grid's FocusLeft to ignore the loss.
    QTimer::singleShot(0, this, [this] {
        gReclaiming = this;
        setFocus(Qt::OtherFocusReason);
        SetEditMode(true);
        gReclaiming = nullptr;
    });
}

void TItemGrid::EditorFocusOut(Qt::FocusReason reason) { FocusLeft(reason); }

void TItemGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    FocusLeft(event->reason());
}

void TItemGrid::DeleteSelection()
{
    QModelIndexList selected = selectionModel()->selectedIndexes();
    // With nothing selected the current cell is deleted.
    if (selected.isEmpty() && currentIndex().isValid())
        selected << currentIndex();
    std::vector<std::pair<QModelIndex, QString>> cells;
    for (const QModelIndex &index : selected)
        cells.emplace_back(index, Rule(index.column()).Default);
    ChangeCells(cells, tr("Delete"));
}

void TItemGrid::ChangeCells(const std::vector<std::pair<QModelIndex, QString>> &cells, const QString &step)
{
    if (FModel && FHistory) {
        std::vector<TCellText> texts;
        // History works in 1-based item coordinates, and all the cells form one undo step named
        // step.
        for (const auto &[index, text] : cells)
            texts.push_back({index.column() + 1, index.row() + 1, text});
        FHistory->Change(*FModel, TTableChange::ToTexts(*FModel, texts), step);
        return;
    }
    for (const auto &[index, text] : cells)
        model()->setData(index, text, Qt::EditRole);
}

void TItemGrid::SetHistory(TTableHistory *history)
{
    FHistory = history;
    if (history)
        connect(history, &TTableHistory::Shown, this, [this](TItemTableModel *table, int col, int row) {
            if (table == FModel && FModel)
                scrollTo(model()->index(row - 1, std::max(col - 1, 0)));
        });
}

QString TItemGrid::SelectionText() const
{
    QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    if (cells.isEmpty())
        return {};
    // The bounding rectangle of the selected cells is copied; with the contiguous selection mode
    // it is the selection itself.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex &i : cells) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    return CellsToTsv(RangeTexts(*model(), top, left, bottom, right));
}

void TItemGrid::CopySelection()
{
    const QString text = SelectionText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TItemGrid::Paste() { PasteText(QGuiApplication::clipboard()->text()); }

bool TItemGrid::PasteText(const QString &text)
{
    if (!model() || !currentIndex().isValid())
        return false;
    // An open editor must first leave its cell validly; the paste then starts at the cell the
    // cursor rests on.
    if (EditMode() && !LeaveCell())
        return false;
    const QModelIndex at = currentIndex();
    const TPastePlan plan = PlanPaste(ParseTsv(text), at.row(), at.column(), model()->rowCount(),
                                      model()->columnCount(), [this](int col) { return Rule(col); });
    // The paste is all or nothing: any cell that breaks its rule refuses the whole paste, and the
    // faults are listed in a message box.
    if (!plan.Faults.empty()) {
        QApplication::beep();
        ShowPasteFaults(ItemTexts.PasteRefused + QStringLiteral("\n\n")
                        + PasteFaultLines(plan.Faults, *model()).join(QChar('\n')));
        return false;
    }
    if (plan.Cells.empty())
        return false;
    std::vector<std::pair<QModelIndex, QString>> cells;
    for (const TPasteCell &cell : plan.Cells)
        cells.emplace_back(model()->index(cell.Row, cell.Col), cell.Text);
    ChangeCells(cells, tr("Paste"));
    // The pasted block is selected, e.g. 3 rows by 2 columns from the cursor cell, so the user
    // sees what changed.
    selectionModel()->select(QItemSelection(at, model()->index(at.row() + plan.Rows - 1,
                                                                at.column() + plan.Cols - 1)),
                             QItemSelectionModel::ClearAndSelect);
    QString result = ItemTexts.PastedResult.arg(plan.Cells.size())
                         .arg(model()->headerData(at.row(), Qt::Vertical).toString(),
                              model()->headerData(at.column(), Qt::Horizontal).toString());
    // When the plan reports cut-off cells, their count is added to the result message.
    if (plan.CutOff > 0)
        result += QStringLiteral("; ") + ItemTexts.PasteCutOff.arg(plan.CutOff);
    emit ResultReady(result);
    return true;
}

void TItemGrid::keyPressEvent(QKeyEvent *event)
{
    // Copy and paste shortcuts are taken before the key switch, so they work in browse mode and
    // are not passed to the view.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        Paste();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        MoveByKey(event->key());
        return;
    case Qt::Key_F2:
        // Only plain F2 opens the editor; with modifiers the key goes on to the view.
        if (event->modifiers() == Qt::NoModifier) {
            event->accept();
            SetEditMode(true);
            return;
        }
        break;
    case Qt::Key_Delete:
        // In browse mode Delete resets the selection to column defaults; in edit mode it goes on
        // to the view.
        if (!EditMode()) {
            event->accept();
            DeleteSelection();
            return;
        }
        break;
    default:
        break;
    }
    const QString typed = event->text();
    // Only printable text reaches this branch, so Backspace, Escape and shortcuts keep the view's
    // handling.
    if (IsPrintableText(typed) && currentIndex().isValid()) {
        event->accept();
        if (TCellEditor *editor = Editor()) {
            editor->setFocus(Qt::OtherFocusReason);
            editor->TypeText(typed);
            return;
        }
        // Typing in browse mode starts the cell over with the character.
        const QModelIndex index = currentIndex();
        const QString before = index.data(Qt::EditRole).toString();
        emit TypingStarted();
        // The cell is emptied before the editor opens so typing starts from nothing; the text it
        // had is handed to the delegate as the original, so Escape and the undo step use it.
        model()->setData(index, QString(), Qt::EditRole);
        SetEditMode(true);
        FDelegate->SetOriginalText(before, true);
        if (TCellEditor *editor = Editor())
            editor->TypeText(typed);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TItemGrid::mousePressEvent(QMouseEvent *event)
{
    FDropMouse = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on another cell first checks the current one; when that is refused, the press and
    // the moves and release after it are swallowed, so no drag selects from the refused cell.
    if (index.isValid() && index != currentIndex() && !AllowCursorMove(index)) {
        FDropMouse = true;
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TItemGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (FDropMouse) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TItemGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (FDropMouse) {
        FDropMouse = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TItemGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class moves the cursor first; editing starts only when the clicked cell became
    // current, which a refused check prevents.
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index == currentIndex())
        SetEditMode(true);
}
