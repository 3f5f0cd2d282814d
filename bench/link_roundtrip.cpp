// Block reads of the link component over a pseudo-terminal against
// qv27k-sim, with the debug log on as in the manager.
//
// BM_BlockReadRoundTrip: the software cost of one block read (command 0)
// with no line-time emulation: everything but the wire. Run with
// repetitions, it reports median and spread.
//
// BM_PLUTableReadAt115200: 429 block reads (the whole PLU table, 7 records
// a read) with the simulator emulating the line time at 115200 bit/s.
// Counter "ratio" is the time taken over the wire time of the bytes
// (302 + 301 bytes a read, 10 bits a byte); the goal is at most 1.05.

#include "../tests/e2e/link_simprocess.h"
#include "base/runcontext.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// A link in session with a simulated register started with the arguments.
class TSession {
public:
    explicit TSession(const QStringList &arguments) : FSim(QV27K_BIN_DIR, arguments)
    {
        if (FSim.Device().isEmpty()) {
            FError = FSim.Error();
            return;
        }
        FLink.SetCommName(FSim.Device());
        FLink.SetBaudRate(tbr115200);
        FLink.LogEnabled = true;
        FLink.OpenPort();
        if (!FLink.Connect(1234))
            FError = QStringLiteral("no hello with qv27k-sim");
    }
    ~TSession()
    {
        if (FLink.isActive()) {
            FLink.Disconnect(1234, 0);
            FLink.ClosePort();
        }
    }
    TVornIBusComm &Link() { return FLink; }
    QString Error() const { return FError; }

private:
    QTemporaryDir FDir;
    TRunContext FContext{FDir.path()};
    TSimProcess FSim;
    TVornIBusComm FLink{new TQtSerialService(FContext), FContext};
    QString FError;
};

void BM_BlockReadRoundTrip(benchmark::State &state)
{
    TSession session({});
    if (!session.Error().isEmpty()) {
        state.SkipWithError(session.Error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        if (!session.Link().ReadBlock(0, 0)) {
            state.SkipWithError("block read failed");
            break;
        }
    }
}
BENCHMARK(BM_BlockReadRoundTrip)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_PLUTableReadAt115200(benchmark::State &state)
{
    constexpr int Reads = 429;
    constexpr double WireSeconds = Reads * (302.0 + 301.0) * 10.0 / 115200.0;
    TSession session({QStringLiteral("--line-time"), QStringLiteral("115200")});
    if (!session.Error().isEmpty()) {
        state.SkipWithError(session.Error().toStdString().c_str());
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Reads; ++i) {
            TLinkBlock request{};
            request[0] = 7;
            if (!session.Link().ReadBlock(14, 16, request)) {
                state.SkipWithError("block read failed");
                return;
            }
        }
        worst = std::max(worst, clock.nsecsElapsed() / 1e9);
    }
    state.counters["wire_s"] = WireSeconds;
    state.counters["worst_s"] = worst;
    state.counters["ratio"] = worst / WireSeconds;
}
BENCHMARK(BM_PLUTableReadAt115200)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
