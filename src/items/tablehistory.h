#pragma once
// The history of the user's changes to the item tables, for Undo (Ctrl+Z)
// and Redo (Ctrl+Y): cell edits, Delete over a range, pastes, imports, row
// moves and the recycling editor's OK, each one step on a QUndoStack.
//
// The history keeps TablesModified: a step away from the saved state sets
// it, undoing or redoing back to the saved state clears it. New and Open
// start a new history at the saved state (Reset), Save marks the state
// saved (MarkSaved). When the program itself replaces rows of a table it
// follows (a file, an upload, sample data, an import that does not come
// through ReplaceRows), its steps no longer fit the table and the history is
// dropped, with no saved state left to undo back to.

#include "items/tablechange.h"

#include <QObject>

#include <array>
#include <vector>

class QUndoStack;

class TTableHistory : public QObject {
    Q_OBJECT
public:
    explicit TTableHistory(QObject *parent = nullptr);

    QUndoStack *Stack() const { return FStack; }
    // Drops the history when the program replaces rows of the table.
    void Watch(TItemTableModel *table);

    // Makes a change and adds it as one step named text; nothing happens
    // for an empty change. Returns whether a step was added.
    bool Change(TItemTableModel &table, const TTableChange &change, const QString &text);
    // Adds a change the user has made already (a cell editor's edit).
    bool Done(TItemTableModel &table, const TTableChange &change, const QString &text);
    // Replaces rows first, first + 1, ... (columns 1.. of each) as one step:
    // how an import puts its rows in.
    bool ReplaceRows(TItemTableModel &table, int first, const std::vector<QStringList> &rows,
                     const QString &text);
    // Puts a new recycling table in place as one step (an import).
    bool ReplaceRecyTable(const std::array<TRecy, RecyCount> &table, const QString &text);
    // Adds the recycling editor's OK: RecyTable was before and holds its new
    // rows now.
    bool RecyDone(const std::array<TRecy, RecyCount> &before, const QString &text);
    // Moves item row from to position to as one step.
    void MoveRow(TItemTableModel &table, int from, int to);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // A new history at the saved state (New, Open).
    void Reset();
    // The tables are saved as they are now.
    void MarkSaved();

signals:
    // After an undo or redo: a cell the step changed, to bring into view
    // (grid addressing; col 0 for a whole row).
    void Shown(TItemTableModel *table, int col, int row);

private:
    friend class TCellsStep;
    friend class TRowMoveStep;
    friend class TRecyStep;
    void Forget();
    void SyncModified();
    // Runs a change of the tables that is a step's own.
    template <typename F> void Applying(F &&apply)
    {
        const bool was = FApplying;
        FApplying = true;
        apply();
        FApplying = was;
    }

    QUndoStack *FStack;
    bool FApplying = false;
    bool FResetting = false;
};
