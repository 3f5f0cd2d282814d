// CSV export and import of a full PLU table (3000 named PLUs, every cell
// set) and its XLSX export. Goal: export and import each under 50 ms.
#include "common/benchcodec.h"
#include "base/textcodec.h"
#include "items/itemfiles.h"
#include "sheets/itemsheets.h"
#include "sheets/xlsxfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct TFullTable {
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
    // tables is built from plu and dept, which must be declared above it to be constructed first.
    TItemTables tables{plu, dept, {}};
    QTemporaryDir dir;
    // Relies on dir being declared before it, so the folder exists when the path is made.
    QString csv = dir.filePath(QStringLiteral("PLU.csv"));

    TFullTable()
    {
        plu.SetCodec(BenchCodec());
        dept.SetCodec(BenchCodec());
        const QChar sep = BenchCodec().DecimalSeparator();
        std::vector<QStringList> rows;
        // Each name holds a semicolon and double quotes, characters a CSV field may need quoting
        // for; prices use two decimals and the negative and fractional columns three, all with the
        // codec's decimal separator.
        for (int n = 1; n <= PLUCount; ++n)
            rows.push_back({QString::fromUtf8("Żółć; \"%1\"").arg(n), QString::number(n % 8 + 1),
                            FormatFixed(n * 1.25, 2, sep), QString::number(5900000000000LL + n), QString::number(n % 2),
                            FormatFixed(n * -1.5, 3, sep), FormatFixed(n % 999 + 0.5, 3, sep), FormatFixed(n * 12.5, 2, sep)});
        plu.SetRows(1, rows);
        // Exporting once here leaves a CSV on disk for BM_ImportPLUCsv to read.
        ExportItemCsv(stPLU, tables, csv);
    }
};

void BM_ExportPLUCsv(benchmark::State &state)
{
    TFullTable t;
    for (auto _ : state)
        ExportItemCsv(stPLU, t.tables, t.csv);
    state.SetLabel("3000 PLUs");
}
BENCHMARK(BM_ExportPLUCsv)->Unit(benchmark::kMillisecond);

void BM_ImportPLUCsv(benchmark::State &state)
{
    TFullTable t;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportItemCsv(stPLU, t.tables, t.csv));
    // TablesModified is a global, so it is cleared after the imports to keep later benchmarks in
    // this process from seeing it set.
    TablesModified = false;
    state.SetLabel("3000 PLUs");
}
BENCHMARK(BM_ImportPLUCsv)->Unit(benchmark::kMillisecond);

void BM_ExportPLUXlsx(benchmark::State &state)
{
    TFullTable t;
    const QString path = t.dir.filePath(QStringLiteral("PLU.xlsx"));
    // The sheet is rebuilt from the table in every iteration, so its building is timed along with
    // the XLSX write.
    for (auto _ : state)
        SaveXlsx(path, {ItemTableSheet(stPLU, t.tables)});
    state.SetLabel("3000 PLUs");
}
BENCHMARK(BM_ExportPLUXlsx)->Unit(benchmark::kMillisecond);

}  // namespace
