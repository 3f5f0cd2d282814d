// How long the link's waits take where they must end at once or within a
// bound: the unit tests check what happens, these measure how soon. Each
// reports the wall time of one run; the goal of each is in its comment.
//
// BM_CancelEndsARead: a read from a silent register, cancelled 50 ms in,
// in real time (attempt waits of 800 ms). Goal: under 700 ms.
// BM_VanishedPortEndsARead: the same with the port pulled out instead.
// Goal: under 700 ms.
// BM_UndrainedPortEndsTheWait: a port that never drains; the drain wait is
// scaled to 23 ms. Goal: under 1000 ms.
// BM_PtyDrainsAtOnce: 302 bytes at 4800 bit/s (629 ms on a wire) written
// to a pseudo-terminal until the drained notice. Goal: under 400 ms.
// BM_SessionOverPty: hello at 9600, page 0, status, a write and the goodbye
// at 115200 against qv27k-sim. Goal: under 800 ms (the first retry's wait).
// BM_CancelEndsAHelloOverPty: a hello to a silent qv27k-sim cancelled after
// 100 ms. Goal: under 800 ms.
// BM_TwoReportNames: two report file names in a row on the system clock,
// each waiting for the next second. Goal: under 2.5 s.

#include "../tests/e2e/link_simprocess.h"
#include "../tests/link/ptypair.h"
#include "../tests/link/scriptedpeer.h"
#include "base/runcontext.h"
#include "link/pipeserialservice.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"
#include "reports/reportstore.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A link on the in-process line to a register that never answers.
struct TSilentLink {
    QTemporaryDir Dir;
    TRunContext Context{Dir.path()};
    TScriptedPeer Peer;
    TPipeSerialService *Line = new TPipeSerialService(&Peer);  // owned by Link
    TVornIBusComm Link{Line, Context};

    TSilentLink()
    {
        Link.SetCommName("COM2");
        Link.OpenPort();
    }
};

// Runs body once per iteration and reports its wall time.
template <class Body> void Timed(benchmark::State &state, Body body)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!body()) {
            state.SkipWithError("the run did not end as it should");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void InterruptedRead(benchmark::State &state, const std::function<void(TSilentLink &)> &interrupt)
{
    Timed(state, [&] {
        TSilentLink s;
        s.Link.SetTimeScale(1.0);
        QTimer::singleShot(50, &s.Link, [&s, &interrupt] { interrupt(s); });
        return !s.Link.ReadBlock(0, 0) && s.Link.LastResult() == wrAborted;
    });
}

void BM_CancelEndsARead(benchmark::State &state)
{
    InterruptedRead(state, [](TSilentLink &s) { s.Link.Cancel(); });
}
BENCHMARK(BM_CancelEndsARead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VanishedPortEndsARead(benchmark::State &state)
{
    InterruptedRead(state, [](TSilentLink &s) { s.Line->Vanish(); });
}
BENCHMARK(BM_VanishedPortEndsARead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndrainedPortEndsTheWait(benchmark::State &state)
{
    Timed(state, [] {
        TSilentLink s;
        s.Link.SetTimeScale(0.01);
        s.Line->SetDrainDelay(5000);
        return !s.Link.WriteBlock(1, 0, {}) && s.Link.LastResult() == wrAborted;
    });
}
BENCHMARK(BM_UndrainedPortEndsTheWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PtyDrainsAtOnce(benchmark::State &state)
{
    Timed(state, [] {
        TPtyPair pty;
        const TRunContext context;
        TQtSerialService port(context);
        if (!pty.Ok() || !port.Open(pty.Slave(), 4800))
            return false;
        QEventLoop loop;
        QObject::connect(&port, &TSerialService::OutputDrained, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        port.Write(QByteArray(302, '\x80'));
        loop.exec();
        return clock.elapsed() < 2000;
    });
}
BENCHMARK(BM_PtyDrainsAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A link over a pseudo-terminal to qv27k-sim started with the arguments.
struct TPtyLink {
    QTemporaryDir Dir;
    TRunContext Context{Dir.path()};
    TSimProcess Sim;
    TVornIBusComm Link{new TQtSerialService(Context), Context};

    explicit TPtyLink(const QStringList &arguments) : Sim(QV27K_BIN_DIR, arguments)
    {
        Link.SetCommName(Sim.Device());
        Link.SetBaudRate(tbr115200);
        Link.OpenPort();
    }
};

void BM_SessionOverPty(benchmark::State &state)
{
    TPtyLink p({});
    if (p.Sim.Device().isEmpty()) {
        state.SkipWithError(p.Sim.Error().toStdString().c_str());
        return;
    }
    Timed(state, [&p] {
        return p.Link.Connect(1234) && p.Link.ReadBlock(0, 0) && p.Link.WriteBlock(1, 0, {})
               && p.Link.Disconnect(1234, 0);
    });
}
BENCHMARK(BM_SessionOverPty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CancelEndsAHelloOverPty(benchmark::State &state)
{
    TPtyLink p({QStringLiteral("--silent")});
    if (p.Sim.Device().isEmpty()) {
        state.SkipWithError(p.Sim.Error().toStdString().c_str());
        return;
    }
    Timed(state, [&p] {
        QTimer::singleShot(100, &p.Link, [&p] { p.Link.Cancel(); });
        return !p.Link.Connect(1234);
    });
}
BENCHMARK(BM_CancelEndsAHelloOverPty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwoReportNames(benchmark::State &state)
{
    Timed(state, [] {
        QTemporaryDir dir;
        TReportStore store(dir.path() + QLatin1Char('/'));
        return store.MakeReportFileName(QStringLiteral("upXRpt"))
               != store.MakeReportFileName(QStringLiteral("upXRpt"));
    });
}
BENCHMARK(BM_TwoReportNames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
