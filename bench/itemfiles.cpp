// Saving and opening a full item file set: 3000 named PLUs, 8 departments
// and the recycling table. Goal: each under 50 ms.
#include "common/benchcodec.h"
#include "base/textcodec.h"
#include "items/itemfiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Members are built in declaration order, so dir exists before path's initializer calls
// dir.filePath.
struct TFullSet {
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("FULL.PLU"));

    TFullSet()
    {
        plu.SetCodec(BenchCodec());
        dept.SetCodec(BenchCodec());
        ResetTable(plu);
        ResetTable(dept);
        ResetRecyTable(BenchCodec().DecimalSeparator());
        FillSampleData(plu, dept);
        // Starts at row 1 and rewrites column 1 of each row with non-ASCII text, so saving and
        // loading go through the code page of BenchCodec.
        for (int n = 1; n < plu.RowCount(); ++n)
            plu.SetCell(1, n, QString::fromUtf8("Żółć %1").arg(n));  // code page text
    }
};

void BM_SaveFullSet(benchmark::State &state)
{
    TFullSet set;
    for (auto _ : state)
        SaveTables(set.plu, set.dept, set.path);
    state.SetLabel("3000 PLUs");
}
BENCHMARK(BM_SaveFullSet)->Unit(benchmark::kMillisecond);

void BM_OpenFullSet(benchmark::State &state)
{
    TFullSet set;
    // Saved once before timing so the file exists; each iteration then reloads it into the same
    // two models.
    SaveTables(set.plu, set.dept, set.path);
    for (auto _ : state)
        LoadTables(set.plu, set.dept, set.path);
    state.SetLabel("3000 PLUs");
}
BENCHMARK(BM_OpenFullSet)->Unit(benchmark::kMillisecond);

} // namespace
