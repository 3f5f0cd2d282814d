// Reports: the PLU report fetched over the simulated register with the line
// time of 115200 bit/s emulated (its reads against the wire time of their
// requests and answers; goal at most 1.05), and a catalogue of years of
// evenings: 20,000 rows opened (goal under 100 ms), and a row appended with
// the file written (goal under 50 ms). The report pages: a 3000-PLU
// report shown in its page (goal under 50 ms), the daily roll painted
// (goal under 5 ms), and a page opened on a catalogue of 20,000 rows (goal
// under 200 ms).

#include "base/errors.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "common/benchsupport.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/frame.h"
#include "link/pipeserialservice.h"
#include "link/vornibus.h"
#include "reports/reportfetch.h"
#include "reports/reportform.h"
#include "reports/reportrecords.h"
#include "reports/reportstore.h"
#include "reports/tillrollpainter.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"
#include "sim/simline.h"
#include "sim/simregister.h"

#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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
    TRunContext context(dir.path());
    context.BaudRateIndex = tbr115200;
    TSimRegister reg;
    TSimLine line(reg);
    line.Faults.LineRate = LineRate;
    TVornIBusComm link(new TPipeSerialService(&line), context);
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

// A page's surroundings with nothing to show: errors end the benchmark.
class TBenchHost : public TReportHost {
public:
    explicit TBenchHost(const QString &dir) : FStore(dir) {}
    QString Failure;
    void RunCommand(const std::function<void()> &command) override
    {
        try {
            command();
        } catch (const EAppError &e) {
            Failure = e.Message();
        }
    }
    void Information(const QString &text, const QString &) override { Failure = text; }
    void Error(const QString &text) override { Failure = text; }
    bool Confirm(const QString &, const QString &) override { return false; }
    bool ChoosePrinter(QPrinter &) override { return false; }
    void ShowResult(const QString &) override {}
    TFetchResult Upload(TReportPage) override { return {}; }
    TReportStore &Store() override { return FStore; }

private:
    TReportStore FStore;
};

// A page in a program folder of its own, showing the report file that
// Show writes.
template <class Page>
struct TBenchPage {
    QTemporaryDir Dir;
    TBenchHost Host{Dir.path()};
    Page Form{Host};

    TBenchPage()
    {
        Host.Store().CreateWorkFolders();
        Form.OpenCatalog();
    }
    // The report in a new catalogue row, made current, shown.
    void Show(const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QStringLiteral("report.hex"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        Host.Store().Catalog(PageCatalog(Form.Page())).Append(path);
        Form.Catalog()->Reload();
        Form.SetCurrentRow(Form.Catalog()->rowCount() - 1);
        Form.btnShowClick();
    }
};

void BM_ShowPLUReportOf3000(benchmark::State &state)
{
    TBenchPage<TfrmXPLURpt> page;
    const QByteArray bytes = BenchPLUReport();
    page.Show(bytes);
    for (auto _ : state)
        page.Form.btnShowClick();
    if (!page.Host.Failure.isEmpty() || page.Form.PLUTable->Cell(1, 3000) != QStringLiteral("PLU 3000"))
        state.SkipWithError("the report was not shown");
}
BENCHMARK(BM_ShowPLUReportOf3000)->Unit(benchmark::kMillisecond);  // goal: under 50 ms

void BM_PaintDailyRoll(benchmark::State &state)
{
    TBenchPage<TfrmXRpt> page;
    // every VAT index in use, so that all the lines are drawn
    QByteArray bytes(DailyReportSize, '\0');
    bytes[0] = 2;
    bytes[37] = 9;
    for (int k = 0; k < 8; ++k)
        bytes[5 + 2 * k] = char(0x10 + k);  // 10 % to 17 %
    for (int i = ReportStatusSize + 181; i < ReportStatusSize + 226; ++i)
        bytes[i] = 0x12;
    page.Show(bytes);
    if (!page.Form.HasReport())
        state.SkipWithError(("the report was not shown: " + page.Host.Failure.toStdString()).c_str());
    QImage image(450, 2000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        TPainterCanvas canvas(painter, page.Form.pbCnt->font());
        page.Form.PaintTo(canvas);
    }
}
BENCHMARK(BM_PaintDailyRoll)->Unit(benchmark::kMillisecond);  // goal: under 5 ms

void BM_OpenPageOnCatalogOf20000Rows(benchmark::State &state)
{
    QTemporaryDir dir;
    WriteBigCatalog(dir);
    for (auto _ : state) {
        auto host = std::make_unique<TBenchHost>(dir.path());
        auto page = std::make_unique<TfrmXRpt>(*host);
        page->OpenCatalog();
        page->resize(1000, 600);
        page->show();
        QCoreApplication::processEvents();
        if (page->Catalog()->rowCount() != CatalogRows)
            state.SkipWithError("rows missing");
        state.PauseTiming();  // closing the page is not opening it
        page.reset();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPageOnCatalogOf20000Rows)->Unit(benchmark::kMillisecond);  // goal: under 200 ms

}  // namespace
