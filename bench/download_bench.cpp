// Download of 3000 changed PLUs over the simulated register with the line
// time of 115200 bit/s emulated: the time of the PLU step (429 read-backs
// and 1500 write blocks) against the wire time of its frames and answers.

#include "base/runcontext.h"
#include "base/settings.h"
#include "common/benchsupport.h"
#include "images/codecs.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "link/vornibus.h"
#include "sim/simline.h"
#include "sim/simregister.h"
#include "transfer/download.h"
#include "transfer/exchange.h"
#include "transfer/progresssink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_DownloadAllChangedPLUsAt115200(benchmark::State &state)
{
    QTemporaryDir dir;
    TRunContext context(dir.path());
    context.BaudRateIndex = tbr115200;
    TItemTableModel grid(igPLU);
    ResetTable(grid);
    // Each row gets a name, department, price and barcode, so every PLU differs from the empty
    // simulated register and all of them must be written.
    for (int n = 1; n <= PLUCount; ++n)
        grid.SetRow(n, {QStringLiteral("ITEM %1").arg(n), QString::number(n % 8 + 1), QStringLiteral("%1").arg(n * 7),
                        QStringLiteral("5901234123457"), QStringLiteral("0")});

    // Read-backs fetch PLUsPerRequest(false) PLUs per request, and writes carry PLUChangeEntries
    // changes per block. BlockCount gives the number of each.
    const qint32 reads = BlockCount(PLUCount, PLUsPerRequest(false));
    const qint32 writes = BlockCount(PLUCount, PLUChangeEntries);
    // Each read costs a request frame of LinkFrameSize + 1 bytes plus an answer of LinkFrameSize
    // bytes. Each write costs a frame of LinkFrameSize + 1 bytes plus a one-byte answer. The byte
    // total times 10 bits over 115200 bit/s gives the wire seconds.
    const double wireSeconds = (double(reads) * ((LinkFrameSize + 1) + LinkFrameSize)
                                + double(writes) * ((LinkFrameSize + 1) + 1))
                               * BitsPerByte / LineRate;
    double seconds = 0;
    bool ok = true;
    for (auto _ : state) {
        TSimRegister reg;  // empty: every PLU of the grid differs
        TSimLine line(reg);
        line.Faults.LineRate = LineRate;
        TVornIBusComm link(new TPipeSerialService(&line), context);
        TQuietSink sink;
        // Starts at 3, so a download that never sets it fails the check for 2 below.
        int endCode = 3;
        TExchange exchange(link, sink, DownloadPlan);
        exchange.Steps << TExchangeStep{QStringLiteral("Download PLU"), [&](TExchange &e) {
                                            QElapsedTimer clock;
                                            // Only DownloadPLU is timed, so building the exchange
                                            // and running its other steps stay out of the
                                            // iteration time.
                                            clock.start();
                                            const bool done = DownloadPLU(e, grid, 1, PLUCount, endCode);
                                            seconds = clock.nsecsElapsed() / 1e9;
                                            return done;
                                        }};
        // ok is and-ed with its previous value, so one failed round keeps the benchmark skipped.
        ok = exchange.Run() == erDone && endCode == 2 && reg.Changes.size() == PLUCount && ok;
        state.SetIterationTime(seconds);
    }
    if (!ok)
        state.SkipWithError("the download failed");
    state.counters["frames"] = reads + writes;
    state.counters["wire_s"] = wireSeconds;
    state.counters["ratio"] = seconds / wireSeconds;  // goal: at most 1.05
}
BENCHMARK(BM_DownloadAllChangedPLUsAt115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
