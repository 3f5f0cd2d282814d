#pragma once
// A change of an item table's cell texts that can be applied either way: the
// data of one undoable step (a cell edit, Delete over a range, a paste, an
// import). It holds the changed cells only, each with its text before and
// after, in the grid's addressing (columns 1.., rows 1..).

#include "items/itemtables.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TCellEdit {
    int Col = 0;
    int Row = 0;
    QString Before;
    QString After;
    bool operator==(const TCellEdit &) const = default;
};

// A cell and the text it is to get.
struct TCellText {
    int Col = 0;
    int Row = 0;
    QString Text;
};

class TTableChange {
public:
    TTableChange() = default;
    // The change that gives the cells their new texts; cells that hold that
    // text already, and cells outside the table, are left out.
    static TTableChange ToTexts(const TItemTableModel &table, const std::vector<TCellText> &texts);
    // The change that replaces rows first, first + 1, ... (columns 1.. of
    // each, as SetRows takes them: a short row leaves the rest of its columns
    // empty); rows beyond the table are left out.
    static TTableChange ToRows(const TItemTableModel &table, int first,
                               const std::vector<QStringList> &rows);
    // The change of one cell from before to after (an edit already made).
    static TTableChange OfCell(const TItemTableModel &table, int col, int row, const QString &before,
                               const QString &after);

    bool IsEmpty() const { return FEdits.empty(); }
    const std::vector<TCellEdit> &Edits() const { return FEdits; }
    // The first changed cell (the smallest row, then column); {0, 0} when
    // empty.
    TCellEdit First() const;

    // Writes the after texts (forward) or the before texts into the table,
    // a run of neighbouring rows at a time.
    void Apply(TItemTableModel &table, bool forward) const;

private:
    std::vector<TCellEdit> FEdits;  // sorted by row, then column
};
