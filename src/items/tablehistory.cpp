/*
 * Keeps the undo history of the item tables and the recycling table on a QUndoStack and mirrors
 * its clean state into TablesModified. Three command kinds carry the steps: cell changes, a row
 * move, and a whole-table swap of RecyTable. A step for a change already made is pushed with done
 * set, so the redo that push runs is skipped once. A RowsReplaced from a watched table outside a
 * step clears the history, since the steps' before texts would no longer match.
 */
#include "items/tablehistory.h"

#include "items/itemfiles.h"

#include <QUndoStack>

#include <utility>

// A change of cells of one table.
class TCellsStep : public QUndoCommand {
public:
    TCellsStep(TTableHistory *history, TItemTableModel &table, TTableChange change, const QString &text,
               bool done)
        : QUndoCommand(text), FHistory(history), FTable(&table), FChange(std::move(change)), FSkip(done)
    {
    }
    void redo() override
    {
        // std::exchange reads and clears FSkip, so only the push's own redo is skipped and later
        // redos apply.
        if (std::exchange(FSkip, false))
            return;
        Apply(true);
    }
    void undo() override { Apply(false); }

private:
    void Apply(bool forward)
    {
        // Forget returns at once while FApplying is set, so running the write through Applying
        // keeps the step's own SetRows from clearing the history.
        FHistory->Applying([&] { FChange.Apply(*FTable, forward); });
        const TCellEdit first = FChange.First();
        // Shown names the first changed cell so a view can bring it into sight; an empty change
        // gives column and row 0.
        emit FHistory->Shown(FTable, first.Col, first.Row);
    }

    TTableHistory *FHistory;
    TItemTableModel *FTable;
    TTableChange FChange;
    bool FSkip;
};

// A row moved to another place.
class TRowMoveStep : public QUndoCommand {
public:
    TRowMoveStep(TTableHistory *history, TItemTableModel &table, int from, int to)
        : QUndoCommand(QStringLiteral("Move row")), FHistory(history), FTable(&table), FFrom(from), FTo(to)
    {
    }
    void redo() override { Move(FFrom, FTo); }
    void undo() override { Move(FTo, FFrom); }

private:
    void Move(int from, int to)
    {
        FHistory->Applying([&] { FTable->MoveItemRow(from, to); });
        // Column 0 with the row's new position, so the moved row is shown where it landed.
        emit FHistory->Shown(FTable, 0, to);
    }

    TTableHistory *FHistory;
    TItemTableModel *FTable;
    int FFrom, FTo;
};

// The recycling table before and after. A step whose table was changed
// since by something else (an upload of the recycling table) is dropped
// instead of overwriting that change.
class TRecyStep : public QUndoCommand {
public:
    TRecyStep(const std::array<TRecy, RecyCount> &before, const std::array<TRecy, RecyCount> &after,
              const QString &text, bool done)
        : QUndoCommand(text), FBefore(before), FAfter(after), FSkip(done)
    {
    }
    void redo() override
    {
        if (std::exchange(FSkip, false))
            return;
        Put(FBefore, FAfter);
    }
    void undo() override { Put(FAfter, FBefore); }

private:
    void Put(const std::array<TRecy, RecyCount> &from, const std::array<TRecy, RecyCount> &to)
    {
        // If RecyTable no longer matches this step's starting state, the step marks itself
        // obsolete, and QUndoStack then deletes it instead of keeping it.
        if (RecyTable != from) {
            setObsolete(true);
            return;
        }
        RecyTable = to;
    }

    std::array<TRecy, RecyCount> FBefore, FAfter;
    bool FSkip;
};

TTableHistory::TTableHistory(QObject *parent) : QObject(parent), FStack(new QUndoStack(this))
{
    // Steps beyond the last hundred are forgotten (an import holds a whole table).
    FStack->setUndoLimit(100);
    // Every move along the stack, whether push, undo or redo, recomputes TablesModified.
    connect(FStack, &QUndoStack::indexChanged, this, &TTableHistory::SyncModified);
}

void TTableHistory::Watch(TItemTableModel *table)
{
    connect(table, &TItemTableModel::RowsReplaced, this, &TTableHistory::Forget);
}

bool TTableHistory::Change(TItemTableModel &table, const TTableChange &change, const QString &text)
{
    if (change.IsEmpty())
        return false;
    // push runs redo, so the change is written into the table here.
    FStack->push(new TCellsStep(this, table, change, text, false));
    return true;
}

bool TTableHistory::Done(TItemTableModel &table, const TTableChange &change, const QString &text)
{
    if (change.IsEmpty())
        return false;
    // The change is already in the table; done turns the redo that push runs into a no-op.
    FStack->push(new TCellsStep(this, table, change, text, true));
    return true;
}

bool TTableHistory::ReplaceRows(TItemTableModel &table, int first, const std::vector<QStringList> &rows,
                                const QString &text)
{
    return Change(table, TTableChange::ToRows(table, first, rows), text);
}

bool TTableHistory::ReplaceRecyTable(const std::array<TRecy, RecyCount> &table, const QString &text)
{
    if (table == RecyTable)
        return false;
    // The current RecyTable is copied as the step's before state at push time.
    FStack->push(new TRecyStep(RecyTable, table, text, false));
    return true;
}

bool TTableHistory::RecyDone(const std::array<TRecy, RecyCount> &before, const QString &text)
{
    if (before == RecyTable)
        return false;
    FStack->push(new TRecyStep(before, RecyTable, text, true));
    return true;
}

void TTableHistory::MoveRow(TItemTableModel &table, int from, int to)
{
    // Only rows 1..RowCount()-1 can move, and a move to the row's own place makes no step.
    if (from == to || from < 1 || to < 1 || from >= table.RowCount() || to >= table.RowCount())
        return;
    FStack->push(new TRowMoveStep(this, table, from, to));
}

bool TTableHistory::CanUndo() const { return FStack->canUndo(); }
bool TTableHistory::CanRedo() const { return FStack->canRedo(); }
void TTableHistory::Undo() { FStack->undo(); }
void TTableHistory::Redo() { FStack->redo(); }

void TTableHistory::Reset()
{
    // clear emits indexChanged; with FResetting set, SyncModified ignores it, so TablesModified
    // keeps its value while the clean point becomes index 0.
    FResetting = true;
    FStack->clear();
    FStack->setClean();
    FResetting = false;
}

void TTableHistory::MarkSaved()
{
    // setClean on the current index need not emit indexChanged, hence the direct SyncModified
    // call.
    FStack->setClean();
    SyncModified();
}

void TTableHistory::Forget()
{
    if (FApplying)
        return;
    // An empty stack with no clean point has nothing to forget.
    if (FStack->count() == 0 && FStack->cleanIndex() < 0)
        return;
    // The new history has no saved state to return to: what the program
    // wrote may differ from the files (New and Open set one with Reset).
    const bool modified = TablesModified;
    FResetting = true;
    FStack->clear();
    FStack->resetClean();
    FResetting = false;
    // resetClean leaves cleanIndex at -1, so from here on SyncModified reports modified after
    // every step, even one undone back to this point.
    TablesModified = modified;
}

void TTableHistory::SyncModified()
{
    if (FResetting)
        return;
    // For example, saved at index 3, undoing two steps gives index 1, which is modified; redoing
    // both returns to index 3 and clears the flag.
    TablesModified = FStack->cleanIndex() < 0 || FStack->index() != FStack->cleanIndex();
}
