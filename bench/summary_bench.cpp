// Show selected report: a year of daily reports (365 files) summed into the
// summary table, grouped by date with every footer computed (goal under
// 100 ms), and 100 full PLU reports summed item by item into the grid's
// rows (goal under 1 s). The files are read from disk in each run.

#include "common/benchcodec.h"
#include "common/benchsupport.h"
#include "reports/reportsummary.h"
#include "reports/summaryproxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes the reports and returns their selection.
QList<TSelectedReport> WriteReports(const QTemporaryDir &dir, int count, const QByteArray &bytes)
{
    QList<TSelectedReport> selection;
    for (int i = 1; i <= count; ++i) {
        const QString path = dir.filePath(QStringLiteral("r%1.hex").arg(i));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        selection << TSelectedReport{i, path};
    }
    return selection;
}

void BM_Sum365DailyReports(benchmark::State &state)
{
    QTemporaryDir dir;
    // every VAT group sold, a cashier and the cash in drawer filled
    QByteArray day(DailyReportSize, '\0');
    day[0] = 2;
    for (int k = 0; k < 8; ++k)
        day[5 + 2 * k] = char(0x10 + k);
    day[40] = 0x24, day[41] = 0x03, day[42] = 0x15;
    for (int i = ReportStatusSize + 153; i < ReportStatusSize + 226; ++i)
        day[i] = 0x12;
    const QList<TSelectedReport> selection = WriteReports(dir, 365, day);
    TSummaryModel model(rpDaily);
    TSummaryProxy proxy;
    proxy.SetSummary(&model);
    proxy.SetGroupColumn(model.ColumnOf(sfRptDate));
    for (auto _ : state) {
        QString label;
        model.SetRows(SumDailyReports(selection, label));
        for (int c = 0; c < model.columnCount(); ++c) {
            benchmark::DoNotOptimize(proxy.TotalText(c));
            for (int g = 0; g < proxy.GroupCount(); ++g) {
                const QModelIndex group = proxy.index(g, 0);
                benchmark::DoNotOptimize(proxy.index(proxy.rowCount(group) - 1, c, group).data());
            }
        }
    }
    if (model.rowCount() != 365)
        state.SkipWithError("rows missing");
}
BENCHMARK(BM_Sum365DailyReports)->Unit(benchmark::kMillisecond);  // goal: under 100 ms

void BM_Sum100PLUReports(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes = BenchPLUReport(0x10);  // 1.000 of each PLU sold
    const QList<TSelectedReport> selection = WriteReports(dir, 100, bytes);
    for (auto _ : state) {
        QString label;
        const std::optional<TItemSums> sums = SumItemReports(rpPLU, selection, label, BenchCodec());
        if (!sums || sums->PLUs[2999].Quantity != 100.0) {
            state.SkipWithError("not summed");
            break;
        }
        benchmark::DoNotOptimize(sums->ValueRows());
    }
}
BENCHMARK(BM_Sum100PLUReports)->Unit(benchmark::kMillisecond);  // goal: under 1 s

}  // namespace
