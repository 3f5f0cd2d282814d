// Item tables and start-up: ResetTable and FillSampleData of the PLU table,
// and the main window from creation until it is shown and idle.
#include "base/runcontext.h"
#include "app/mainform.h"
#include "common/showwindow.h"
#include "items/itemtables.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_ResetPLUTable(benchmark::State &state)
{
    TItemTableModel plu(igPLU);
    for (auto _ : state) {
        ResetTable(plu);
        benchmark::DoNotOptimize(plu.Cell(1, 3000));
    }
}
BENCHMARK(BM_ResetPLUTable)->Unit(benchmark::kMillisecond);

void BM_FillSampleData(benchmark::State &state)
{
    TItemTableModel plu(igPLU);
    TItemTableModel dept(igDepartment);
    ResetTable(plu);
    ResetTable(dept);
    for (auto _ : state) {
        FillSampleData(plu, dept);
        benchmark::DoNotOptimize(plu.Cell(1, 3000));
    }
}
BENCHMARK(BM_FillSampleData)->Unit(benchmark::kMillisecond);

// The same two operations on the main window's tables, with their grids
// attached and visible.
void BM_FillSampleDataOnShownWindow(benchmark::State &state)
{
    static TRunContext context;
    TMainForm form(context);
    form.resize(1280, 800);
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        FillSampleData(*form.PLUTable, *form.DeptmentTable);
        ResetTable(*form.PLUTable);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillSampleDataOnShownWindow)->Unit(benchmark::kMillisecond);

// From the start of the main window's creation until it is shown and the
// event queue is empty.
void BM_MainWindowShownAndIdle(benchmark::State &state) { TimeMainWindowShownAndIdle(state); }
BENCHMARK(BM_MainWindowShownAndIdle)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
