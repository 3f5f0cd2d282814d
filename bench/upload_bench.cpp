// Upload of the whole PLU table: over the simulated register with the line
// time of 115200 bit/s emulated (the time against the wire time of its 429
// requests and answers), and the decode of 3000 read records into the PLU
// grid model alone.

#include "base/runcontext.h"
#include "base/settings.h"
#include "common/benchsupport.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "link/vornibus.h"
#include "sim/simline.h"
#include "sim/simregister.h"
#include "transfer/ecrstatus.h"
#include "transfer/exchange.h"
#include "transfer/progresssink.h"
#include "transfer/upload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

// A register whose 3000 PLUs all carry a name and every field.
void FillRegister(TSimRegister &reg)
{
    for (int n = 1; n <= PLUCount; ++n) {
        QByteArray rec = QStringLiteral("ITEM %1").arg(n).toLatin1().leftJustified(12, ' ');
        rec += char(n % 8 + 1);
        rec += QByteArray::fromHex(QStringLiteral("%1").arg(n * 7, 8, 10, QLatin1Char('0')).toLatin1());
        rec += QByteArray::fromHex("05901234123457") + char(0);
        rec += QByteArray::fromHex("00000000" "00012500" "0000003113");
        reg.SetPLU(n, rec);
    }
}

// The simulated register's line, with the time it takes to take in each
// request and make its answer counted apart: the simulator runs in this
// process, but its time is not the program's. The call never waits, so its
// time on the monotonic clock (cheap to read, unlike the thread's processor
// clock) is processor time but for preemption.
class TTimedPeer : public TLinePeer {
public:
    explicit TTimedPeer(TLinePeer &inner) : FInner(inner)
    {
        FInner.ToHost = [this](const QByteArray &bytes) {
            if (ToHost)
                ToHost(bytes);
        };
    }
    void HostWrote(const QByteArray &bytes, qint32 baudRate) override
    {
        FClock.start();
        FInner.HostWrote(bytes, baudRate);
        SimulatorNs += FClock.nsecsElapsed();
    }
    qint64 SimulatorNs = 0;

private:
    TLinePeer &FInner;
    QElapsedTimer FClock;
};

// A full register on an in-process line at the given emulated rate (0: no
// line time), the link to it and an empty PLU grid.
struct TUploadSetup {
    explicit TUploadSetup(qint32 lineRate) : Line(Register), Timed(Line), Link(new TPipeSerialService(&Timed), Context)
    {
        Context.BaudRateIndex = tbr115200;
        FillRegister(Register);
        Line.Faults.LineRate = lineRate;
    }
    QTemporaryDir Dir;
    TRunContext Context{Dir.path()};
    TSimRegister Register;
    TSimLine Line;
    TTimedPeer Timed;
    TVornIBusComm Link;
    TQuietSink Sink;
    TItemTableModel Grid{igPLU};
};

void BM_UploadAllPLUsAt115200(benchmark::State &state)
{
    TUploadSetup setup(LineRate);
    TVornIBusComm &link = setup.Link;
    TQuietSink &sink = setup.Sink;
    TItemTableModel &grid = setup.Grid;

    const qint32 requests = BlockCount(PLUCount, PLUsPerRequest(false));
    const double wireSeconds =
        double(requests) * ((LinkFrameSize + 1) + LinkFrameSize) * BitsPerByte / LineRate;
    double seconds = 0;
    bool ok = true;
    for (auto _ : state) {
        TExchange exchange(link, sink, UploadPlan);
        exchange.Steps << TExchangeStep{QStringLiteral("Upload PLU"), [&](TExchange &e) {
                                            QElapsedTimer clock;
                                            clock.start();
                                            const bool done = UploadPLU(e, grid, 1, PLUCount);
                                            seconds = clock.nsecsElapsed() / 1e9;
                                            return done;
                                        }};
        ok = exchange.Run() == erDone && ok;
        state.SetIterationTime(seconds);
    }
    if (!ok || grid.Cell(1, PLUCount) != QStringLiteral("ITEM 3000"))
        state.SkipWithError("the upload failed");
    state.counters["requests"] = requests;
    state.counters["wire_s"] = wireSeconds;
    state.counters["ratio"] = seconds / wireSeconds;  // goal: at most 1.05
}
BENCHMARK(BM_UploadAllPLUsAt115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The processor time of the same upload without line time, with the debug
// log on as in the manager: everything the program does for an upload but
// waiting for the wire (framing, the log and DEBUG.LOG, decoding, the grid).
// The simulated register answers in this process: the counters split the
// time into the simulator's taking in requests and making answers (sim_ms)
// and the rest, the program's own (ours_ms), per upload.
void BM_UploadAllPLUsProcessorTime(benchmark::State &state)
{
    TUploadSetup setup(0);
    TVornIBusComm &link = setup.Link;
    TQuietSink &sink = setup.Sink;
    TItemTableModel &grid = setup.Grid;
    link.LogEnabled = true;
    bool ok = true;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        TExchange exchange(link, sink, UploadPlan);
        exchange.Steps << TExchangeStep{QStringLiteral("Upload PLU"), [&](TExchange &e) {
                                            return UploadPLU(e, grid, 1, PLUCount);
                                        }};
        ok = exchange.Run() == erDone && ok;
    }
    const double totalMs = double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
    const double simMs = double(setup.Timed.SimulatorNs) / 1e6;
    state.counters["sim_ms"] = benchmark::Counter(simMs, benchmark::Counter::kAvgIterations);
    state.counters["ours_ms"] = benchmark::Counter(totalMs - simMs, benchmark::Counter::kAvgIterations);
    if (!ok || grid.Cell(1, PLUCount) != QStringLiteral("ITEM 3000") || !link.LogError().isEmpty())
        state.SkipWithError("the upload failed");
    state.counters["log_lines"] = double(link.Log().size());
}
BENCHMARK(BM_UploadAllPLUsProcessorTime)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The 429 answers of a whole-table upload decoded into the grid model.
void BM_DecodeAllPLUsIntoTheGrid(benchmark::State &state)
{
    const int per = PLUsPerRequest(false);
    const int size = PLUReadSize(false);
    std::vector<std::array<quint8, LinkDataSize>> answers(BlockCount(PLUCount, per));
    for (std::size_t b = 0; b < answers.size(); ++b) {
        answers[b].fill(0);
        for (int j = 0; j < per; ++j) {
            const QByteArray name = QStringLiteral("ITEM %1").arg(b * per + j + 1).toLatin1().leftJustified(12, ' ');
            std::copy(name.begin(), name.end(), answers[b].begin() + j * size);
            answers[b][j * size + 12] = 1;
            answers[b][j * size + 16] = 0x99;  // price 0.99
        }
    }
    TItemTableModel grid(igPLU);
    for (auto _ : state) {
        for (std::size_t b = 0; b < answers.size(); ++b) {
            const qint32 first = qint32(b) * per + 1;
            PLUAnswerToGrid(answers[b].data(), first, qMin(per, PLUCount - first + 1), grid, 2, false);
        }
        benchmark::DoNotOptimize(grid.Cell(1, PLUCount));
    }
}
BENCHMARK(BM_DecodeAllPLUsIntoTheGrid)->Unit(benchmark::kMillisecond);

}  // namespace
