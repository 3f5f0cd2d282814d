// A night's collection of a shop: "qv27k collect --fleet" fetches all six
// reports from 8 registers served by "qv27k-sim --count 8" with the wire
// time of 115200 bit/s emulated. The registers are collected at once, so the
// whole run should take about as long as one register collected alone
// (goal: at most 1.1 times), not eight times as long.

#include "common/benchsupport.h"
#include "common/simshop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);
constexpr int Registers = 8;

// Runs qv27k with args; the seconds it took, or a negative number (and
// failure set) when it failed.
double TimedRun(const QStringList &args, QString &failure)
{
    QProcess run;
    QElapsedTimer clock;
    clock.start();
    run.start(BinDir + QStringLiteral("/qv27k"), args);
    const bool ended = run.waitForFinished(10 * 60 * 1000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!ended || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        failure = QStringLiteral("qv27k %1 failed:\n%2%3")
                      .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(run.readAllStandardOutput()),
                           QString::fromLocal8Bit(run.readAllStandardError()));
        return -1;
    }
    return seconds;
}

void BM_CollectAllReportsFromEightRegistersAt115200(benchmark::State &state)
{
    QTemporaryDir dir;
    double single = 0, whole = 0;
    QString failure;
    for (auto _ : state) {
        const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
        QProcess sim;
        const QStringList devices =
            StartSimShop(sim, Registers, fleet, {QStringLiteral("--line-time"), QString::number(LineRate)});
        if (devices.size() < Registers) {
            failure = QStringLiteral("qv27k-sim did not serve the shop");
            break;
        }
        // one register alone, then the whole shop at once
        const QString alone = dir.filePath(QStringLiteral("Alone"));
        QDir().mkpath(alone);
        single = TimedRun({QStringLiteral("--baud"), QStringLiteral("4"), QStringLiteral("--program-dir"), alone,
                           QStringLiteral("--port"), devices.first(), QStringLiteral("collect"),
                           QStringLiteral("--retries"), QStringLiteral("1")},
                          failure);
        if (single > 0)
            whole = TimedRun({QStringLiteral("--baud"), QStringLiteral("4"), QStringLiteral("--program-dir"), dir.path(),
                              QStringLiteral("collect"), QStringLiteral("--fleet"), fleet, QStringLiteral("--retries"),
                              QStringLiteral("1")},
                             failure);
        sim.terminate();
        sim.waitForFinished(5000);
        if (single < 0 || whole < 0)
            break;
        state.SetIterationTime(whole);
    }
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    state.counters["registers"] = Registers;
    state.counters["single_s"] = single;
    state.counters["whole_s"] = whole;
    state.counters["ratio"] = single > 0 ? whole / single : 0;  // goal: at most 1.1
}
BENCHMARK(BM_CollectAllReportsFromEightRegistersAt115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
