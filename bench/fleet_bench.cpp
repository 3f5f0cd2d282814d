// A whole shop at once: "qv27k --fleet" downloads 3000 changed PLUs to 4
// registers served by "qv27k-sim --count 4" with the wire time of 115200
// bit/s emulated. The registers run at once, so the whole run should take
// about one register's wire time (goal: at most 1.1 times), not four.

#include "common/benchsupport.h"
#include "common/simshop.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "link/frame.h"
#include "transfer/download.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);
constexpr int Registers = 4;

void BM_FleetDownloadAllPLUsToFourRegistersAt115200(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString prices = dir.filePath(QStringLiteral("prices.PLU"));
    {
        TItemTableModel plu(igPLU), dept(igDepartment);
        NewTables(plu, dept);
        for (int n = 1; n <= PLUCount; ++n)
            plu.SetRow(n, {QStringLiteral("ITEM %1").arg(n), QString::number(n % 8 + 1), QString::number(n * 7),
                           QStringLiteral("5901234123457"), QStringLiteral("0")});
        SaveTables(plu, dept, prices);
    }
    // One register's download on the wire: the read-backs and the change
    // blocks with their answers.
    const qint32 reads = BlockCount(PLUCount, PLUsPerRequest(false));
    const qint32 writes = BlockCount(PLUCount, PLUChangeEntries);
    const double wireSeconds = (double(reads) * ((LinkFrameSize + 1) + LinkFrameSize)
                                + double(writes) * ((LinkFrameSize + 1) + 1))
                               * BitsPerByte / LineRate;

    double seconds = 0, slowest = 0, sum = 0;
    QString failure;
    for (auto _ : state) {
        const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
        QProcess sim;
        const int devices = int(
            StartSimShop(sim, Registers, fleet, {QStringLiteral("--line-time"), QString::number(LineRate)}).size());
        if (devices < Registers) {
            failure = QStringLiteral("qv27k-sim did not serve the shop");
            break;
        }
        QProcess fleetRun;
        QElapsedTimer clock;
        clock.start();
        fleetRun.start(BinDir + QStringLiteral("/qv27k"),
                       {QStringLiteral("--fleet"), fleet, QStringLiteral("--baud"), QStringLiteral("4"),
                        QStringLiteral("download"), prices, QStringLiteral("--plu"),
                        QStringLiteral("1-%1").arg(PLUCount)});
        const bool ended = fleetRun.waitForFinished(10 * 60 * 1000);
        seconds = clock.nsecsElapsed() / 1e9;
        sim.terminate();
        sim.waitForFinished(5000);
        const QString out = QString::fromLocal8Bit(fleetRun.readAllStandardOutput());
        if (!ended || fleetRun.exitStatus() != QProcess::NormalExit || fleetRun.exitCode() != 0) {
            failure = QStringLiteral("the fleet download failed:\n") + out
                      + QString::fromLocal8Bit(fleetRun.readAllStandardError());
            break;
        }
        // Each register's own time, from the summary.
        static const QRegularExpression time(QStringLiteral("  (\\d+\\.\\d) s  "));
        slowest = sum = 0;
        for (auto m = time.globalMatch(out); m.hasNext();) {
            const double t = m.next().captured(1).toDouble();
            slowest = std::max(slowest, t);
            sum += t;
        }
        state.SetIterationTime(seconds);
    }
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    state.counters["registers"] = Registers;
    state.counters["wire_s"] = wireSeconds;
    state.counters["slowest_s"] = slowest;
    state.counters["sum_s"] = sum;
    state.counters["ratio"] = seconds / wireSeconds;  // goal: at most 1.1
}
BENCHMARK(BM_FleetDownloadAllPLUsToFourRegistersAt115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
