// Reports: the PLU report fetched over the simulated register with the line
// time of 115200 bit/s emulated (its reads against the wire time of their
// requests and answers; goal at most 1.05), and a catalogue of years of
// evenings: 20,000 rows opened (goal under 100 ms), and a row appended with
// the file written (goal under 50 ms).

#include "base/settings.h"
#include "common/benchsupport.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "link/vornibus.h"
#include "reports/reportfetch.h"
#include "reports/reportrecords.h"
#include "reports/reportstore.h"
#include "sim/simline.h"
#include "sim/simregister.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times the read step of the exchange: from its progress text to the goodbye.
class TStepClock : public TQuietSink {
public:
    QString Step;
    double Seconds = 0;

protected:
    void StatusShown(const QString &text, bool) override
    {
        if (text.startsWith(Step))
            FClock.start();
        else if (FClock.isValid()) {
            Seconds = FClock.nsecsElapsed() / 1e9;
            FClock.invalidate();
        }
    }

private:
    QElapsedTimer FClock;
};

void BM_PLUReportAt115200(benchmark::State &state)
{
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    BaudRateIndex = tbr115200;
    TSimRegister reg;
    TSimLine line(reg);
    line.Faults.LineRate = LineRate;
    TVornIBusComm link(nullptr, new TPipeSerialService(&line));
    TStepClock sink;
    sink.Step = ReportProgressText(rkPLU);

    const int reads = (PLUCount + PLUsPerRequest(false) - 1) / PLUsPerRequest(false);
    const double wireSeconds = double(reads) * ((LinkFrameSize + 1) + LinkFrameSize) * BitsPerByte / LineRate;
    QByteArray bytes;
    bool ok = true;
    for (auto _ : state) {
        ok = UploadReport(link, sink, rkPLU, bytes) == erDone && ok;
        state.SetIterationTime(sink.Seconds);
    }
    if (!ok || bytes.size() != PLUReportSize(false))
        state.SkipWithError("the PLU report was not read");
    state.counters["reads"] = reads;
    state.counters["wire_s"] = wireSeconds;
    state.counters["ratio"] = sink.Seconds / wireSeconds;  // goal: at most 1.05
}
BENCHMARK(BM_PLUReportAt115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int CatalogRows = 20000;

// A catalogue file of 20,000 evenings.
QString WriteBigCatalog(const QTemporaryDir &dir)
{
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
    QByteArray bytes = "RECV_ID\tRECV_VORNID\tRECV_FILE\tRECV_ST\tRECV_END\tUDP_STA\r\n";
    const QDate first(1970, 1, 1);
    for (int i = 1; i <= CatalogRows; ++i) {
        const QDate day = first.addDays(i);
        bytes += QByteArray::number(i) + "\t1\t" + dir.path().toUtf8() + "/duFile/"
                 + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "/upXRpt_"
                 + day.toString(QStringLiteral("yyMMdd")).toLatin1() + "_213000.hex\t\t\t\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("Data/XRpt.txt"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

void BM_OpenCatalogOf20000Rows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteBigCatalog(dir);
    for (auto _ : state) {
        TReportCatalog catalog(QStringLiteral("XRPT"), path);
        catalog.Open();
        if (catalog.Count() != CatalogRows)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(catalog.NextId());
    }
}
BENCHMARK(BM_OpenCatalogOf20000Rows)->Unit(benchmark::kMillisecond);  // goal: under 100 ms

void BM_AppendToCatalogOf20000Rows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteBigCatalog(dir);
    TReportCatalog catalog(QStringLiteral("XRPT"), path);
    catalog.Open();
    for (auto _ : state) {
        const qint32 id = catalog.Append(dir.filePath(QStringLiteral("duFile/20240315/upXRpt_240315_213000.hex")));
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_AppendToCatalogOf20000Rows)->Unit(benchmark::kMillisecond);  // goal: under 50 ms

}  // namespace
