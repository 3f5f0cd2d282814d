// The whole PLU table through the clipboard and the history: the code page
// check before a save, the tab-separated text of a copy, the plan of a paste
// of 3000 rows, and that paste made and undone as one step.
#include "base/textcodec.h"
#include "items/codepagecells.h"
#include "items/gridclipboard.h"
#include "items/tablechange.h"

#include <benchmark/benchmark.h>

namespace {

struct TFilledTables {
    TFilledTables()
    {
        ResetTable(plu);
        ResetTable(dept);
        FillSampleData(plu, dept);
    }
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
};

void BM_CodePageCheckOfTheSet(benchmark::State &state)
{
    TFilledTables t;
    for (auto _ : state)
        benchmark::DoNotOptimize(CodePageSetCells(t.plu, t.dept, RecyTable));
}
BENCHMARK(BM_CodePageCheckOfTheSet)->Unit(benchmark::kMillisecond);

void BM_CopyWholePLUTable(benchmark::State &state)
{
    TFilledTables t;
    for (auto _ : state)
        benchmark::DoNotOptimize(CellsToTsv(RangeTexts(t.plu, 0, 0, PLUCount - 1, 7)));
}
BENCHMARK(BM_CopyWholePLUTable)->Unit(benchmark::kMillisecond);

void BM_PlanPasteOfWholePLUTable(benchmark::State &state)
{
    TFilledTables t;
    // the sample barcodes of PLU 1000 on are too long for the column
    std::vector<QStringList> rows = RangeTexts(t.plu, 0, 0, PLUCount - 1, 7);
    for (QStringList &row : rows)
        row[3] = QStringLiteral("5901234123457");
    const QString text = CellsToTsv(rows);
    for (auto _ : state) {
        const TPastePlan plan = PlanPaste(ParseTsv(text), 0, 0, PLUCount, 8,
                                          [](int col) { return ColumnRule(igPLU, col + 1, QLatin1Char('.')); });
        if (!plan.Faults.empty())
            state.SkipWithError("the pasted table has bad cells");
        benchmark::DoNotOptimize(plan.Cells.size());
    }
}
BENCHMARK(BM_PlanPasteOfWholePLUTable)->Unit(benchmark::kMillisecond);

void BM_ReplaceAndUndoWholePLUTable(benchmark::State &state)
{
    TFilledTables t;
    std::vector<TCellText> texts;
    for (int row = 1; row <= PLUCount; ++row)
        texts.push_back({1, row, QStringLiteral("Item %1").arg(row)});
    for (auto _ : state) {
        const TTableChange change = TTableChange::ToTexts(t.plu, texts);
        change.Apply(t.plu, true);
        change.Apply(t.plu, false);
    }
}
BENCHMARK(BM_ReplaceAndUndoWholePLUTable)->Unit(benchmark::kMillisecond);

} // namespace
