/*
 * Builds TTableChange values as lists of per-cell before and after texts, sorted by row then
 * column, and writes them into a TItemTableModel. ToRows and OfCell reduce to the same edit list
 * that ToTexts produces. Apply uses one list for both directions, taking After or Before for each
 * cell.
 */
#include "items/tablechange.h"

#include <algorithm>

TTableChange TTableChange::ToTexts(const TItemTableModel &table, const std::vector<TCellText> &texts)
{
    TTableChange change;
    for (const TCellText &t : texts) {
        // Column 0 and the title row are skipped, as is anything past the last column or row.
        if (t.Col < 1 || t.Col >= table.ColCount() || t.Row < 1 || t.Row >= table.RowCount())
            continue;
        const QString before = table.Cell(t.Col, t.Row);
        if (before != t.Text)
            change.FEdits.push_back({t.Col, t.Row, before, t.Text});
    }
    // stable_sort keeps the input order among entries for one cell, which the merge below relies
    // on: (2, 5, "a") followed by (2, 5, "b") ends as a single edit with After "b".
    std::stable_sort(change.FEdits.begin(), change.FEdits.end(), [](const TCellEdit &a, const TCellEdit &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    // a cell named twice keeps its last text, as writing them in turn would
    std::vector<TCellEdit> unique;
    for (const TCellEdit &e : change.FEdits) {
        if (!unique.empty() && unique.back().Row == e.Row && unique.back().Col == e.Col)
            unique.back().After = e.After;
        else
            unique.push_back(e);
    }
    change.FEdits = std::move(unique);
    return change;
}

TTableChange TTableChange::ToRows(const TItemTableModel &table, int first, const std::vector<QStringList> &rows)
{
    std::vector<TCellText> texts;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 1; col < table.ColCount(); ++col)
            texts.push_back({col, first + r, rows[size_t(r)].value(col - 1)});
    return ToTexts(table, texts);
}

TTableChange TTableChange::OfCell(const TItemTableModel &table, int col, int row, const QString &before,
                                  const QString &after)
{
    TTableChange change;
    if (before != after && col >= 1 && col < table.ColCount() && row >= 1 && row < table.RowCount())
        change.FEdits.push_back({col, row, before, after});
    return change;
}

TCellEdit TTableChange::First() const { return FEdits.empty() ? TCellEdit() : FEdits.front(); }

void TTableChange::Apply(TItemTableModel &table, bool forward) const
{
    // Rows are written whole, neighbouring rows at once: one change notice
    // for a run instead of one per cell.
    size_t i = 0;
    while (i < FEdits.size()) {
        const int first = FEdits[i].Row;
        std::vector<QStringList> rows;
        int row = first;
        // A run continues while the next edit is in the same row or the next one. With edits in
        // rows 3, 3, 4 and 6, rows 3 and 4 go out in one SetRows(3, ...) and row 6 goes out on its
        // own.
        while (i < FEdits.size() && FEdits[i].Row <= row + 1 && FEdits[i].Row >= row) {
            if (FEdits[i].Row != row || rows.empty()) {
                row = FEdits[i].Row;
                // Each row starts from the table's current texts, so columns without an edit keep
                // theirs.
                rows.push_back(table.Row(row));
            }
            const TCellEdit &e = FEdits[i];
            rows.back()[e.Col - 1] = forward ? e.After : e.Before;
            ++i;
        }
        table.SetRows(first, std::move(rows));
    }
}
