#include "reports/reportfetch.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "base/safefile.h"
#include "base/tracing.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/vornibus.h"
#include "reports/reportpagetexts.h"
#include "reports/reportrecords.h"
#include "reports/reporttexts.h"
#include "transfer/ecrstatus.h"
#include "transfer/progresssink.h"

#include <QDir>
#include <QFileInfo>

namespace {

const TReportPageInfo Pages[ReportPageCount] = {
    {"plu", rkPLU, "upXPLU"},      {"dept", rkDepartment, "upDepRpt"}, {"recy", rkRecycling, "RecyRpt"},
    {"daily", rkDaily, "upXRpt"},  {"cashier", rkDaily, "upCRpt"},     {"cash", rkDaily, "upDRpt"},
};

void AppendBlock(QByteArray &bytes, const TVornIBusComm &link, int count = LinkDataSize)
{
    bytes.append(reinterpret_cast<const char *>(link.Block.data()), count);
}

bool ReadDaily(TVornIBusComm &link, QByteArray &bytes)
{
    // The rest of the Block still holds the status block just read.
    link.Block[MemoryRequestPage] = quint8(DailyReportPage & 0xFF);
    link.Block[MemoryRequestPage + 1] = quint8(DailyReportPage >> 8);
    link.Block[MemoryRequestArea] = RamAreaByte;
    if (!link.ReadBlock(ItemCommand, MemoryReadAddress))
        return false;
    AppendBlock(bytes, link);
    return true;
}

bool ReadDepartments(TVornIBusComm &link, QByteArray &bytes)
{
    if (!link.ReadBlock(ItemCommand, DeptReadAddress))
        return false;
    AppendBlock(bytes, link);
    return true;
}

bool ReadRecycling(TVornIBusComm &link, TProgressSink &progress, QByteArray &bytes)
{
    progress.SetMargin(RecyMemoryBlockCount);
    for (int i = 0; i < RecyMemoryBlockCount; ++i) {
        progress.SetProgress(i + 1);
        if (!link.ReadBlock(RecyReadCommand, quint16(i)))
            return false;
        AppendBlock(bytes, link);
    }
    return true;
}

bool ReadPLUs(TVornIBusComm &link, TProgressSink &progress, QByteArray &bytes)
{
    const bool stock = EcrStatus.StockEnabled;
    const int group = PLUsPerRequest(stock);
    const int kept = group * PLUReadSize(stock);
    const int reads = (PLUCount + group - 1) / group;
    progress.SetMargin(reads);
    for (int k = 0; k < reads; ++k) {
        progress.SetProgress(k + 1);
        const qint32 first = k * group + 1;
        link.Block.fill(0);
        PLUReadRequest(link.Block.data(), first, qMin(group, PLUCount - first + 1));
        if (!link.ReadBlock(ItemCommand, PLUReadAddress))
            return false;
        // a whole group's bytes, also after the last request's short one
        AppendBlock(bytes, link, kept);
    }
    return true;
}

}  // namespace

QString ReportProgressText(TReportKind kind)
{
    switch (kind) {
    case rkDaily: return QStringLiteral("Upload daily report");
    case rkPLU: return QStringLiteral("Upload PLU report");
    case rkDepartment: return QStringLiteral("Upload department report");
    case rkRecycling: return QStringLiteral("Upload recycling report");
    }
    return QString();
}

const TReportPageInfo &ReportPageInfo(TReportPage page) { return Pages[page]; }

bool FindReportPage(const QString &kind, TReportPage &page)
{
    for (int i = 0; i < ReportPageCount; ++i)
        if (kind.compare(QLatin1String(Pages[i].Kind), Qt::CaseInsensitive) == 0) {
            page = TReportPage(i);
            return true;
        }
    return false;
}

bool ReportPageOfFile(const QString &path, TReportPage &page)
{
    const QString name = QFileInfo(path).fileName();
    for (int i = 0; i < ReportPageCount; ++i)
        if (name.startsWith(QLatin1String(Pages[i].Prefix) + QLatin1Char('_'), Qt::CaseInsensitive)) {
            page = TReportPage(i);
            return true;
        }
    return false;
}

TExchangeResult UploadReport(TVornIBusComm &link, TProgressSink &progress, TReportKind kind, QByteArray &bytes,
                             QString *failure)
{
    bytes.clear();
    StatusStream.clear();
    TExchange exchange(link, progress, ReportPlan);
    exchange.Steps << TExchangeStep{ReportProgressText(kind), [kind, &bytes](TExchange &e) {
        // the status block of this exchange comes first
        bytes = StatusStream.left(EcrStatusBlockSize);
        switch (kind) {
        case rkDaily: return ReadDaily(e.Link(), bytes);
        case rkPLU: return ReadPLUs(e.Link(), e.Progress(), bytes);
        case rkDepartment: return ReadDepartments(e.Link(), bytes);
        case rkRecycling: return ReadRecycling(e.Link(), e.Progress(), bytes);
        }
        return false;
    }};
    const TExchangeResult result = exchange.Run();
    if (failure)
        *failure = result == erPortNotOpened
                       ? QStringLiteral("cannot open %1: %2").arg(exchange.PortName(), exchange.PortError())
                       : exchange.FailureText();
    return result;
}

namespace {

TFetchResult FetchOne(TReportStore &store, TVornIBusComm &link, TProgressSink &progress, TReportPage page,
                      QByteArray &bytes)
{
    const TReportPageInfo &info = ReportPageInfo(page);
    TFetchResult result;
    result.Page = page;
    result.Path = store.MakeReportFileName(QString::fromLatin1(info.Prefix));
    result.Result = UploadReport(link, progress, info.Read, bytes, &result.Failure);
    if (result.Result == erDone) {
        SaveFileWhole(result.Path, bytes);
        result.RecvId = store.Catalog(PageCatalog(page)).Append(result.Path);
    }
    qCDebug(lcReports) << info.Kind << "report:" << result.Result << bytes.size() << "bytes" << result.Path
                       << result.Failure;
    return result;
}

// A copy beside the report (Temp/Test.hex, PATH.~tmp) is a convenience: one
// that cannot be written is a warning, and the fetch's result stands (a
// script that saw a failure would fetch and store the report again).
bool KeepCopy(const QString &path, const QByteArray &bytes, const std::function<void(const QString &)> &tell)
{
    try {
        SaveFileWhole(path, bytes);
        return true;
    } catch (const EFileError &e) {
        qCInfo(lcReports) << "copy not written:" << e.Message();
        if (tell)
            tell(ReportPageTexts.CopyNotWritten.arg(e.Message()));
        return false;
    }
}

}  // namespace

QString TFetchResult::PartialMessage() const
{
    if (PartialPath.isEmpty())
        return QString();
    return ReportPageTexts.PartialKept.arg(PartialSize).arg(QDir::toNativeSeparators(PartialPath));
}

TFetchResult FetchReport(TReportStore &store, TVornIBusComm &link, TProgressSink &progress, TReportPage page,
                         const std::function<void(const QString &)> &tell)
{
    store.OpenReportCatalog(PageCatalog(page), tell);
    QByteArray bytes;
    TFetchResult result = FetchOne(store, link, progress, page, bytes);
    // what a failed department fetch read is kept for a look; nothing read,
    // nothing kept
    if (page == rpDepartment && result.Result != erDone && !bytes.isEmpty()) {
        const QString partial = result.Path + QStringLiteral(".~tmp");
        if (KeepCopy(partial, bytes, tell)) {
            result.PartialPath = partial;
            result.PartialSize = bytes.size();
        }
    }
    if (page == rpCash)
        KeepCopy(store.TempFolder() + QStringLiteral("Test.hex"), bytes, tell);
    return result;
}

QList<TFetchResult> UploadAllReports(TReportStore &store, TVornIBusComm &link, TProgressSink &progress,
                                     const std::function<void(const QString &)> &tell,
                                     const std::function<bool(const TFetchResult &)> &onFetched)
{
    for (int i = 0; i < ReportPageCount; ++i)
        store.OpenReportCatalog(PageCatalog(TReportPage(i)), tell);
    QList<TFetchResult> results;
    QByteArray bytes;
    for (int i = 0; i < ReportPageCount; ++i) {
        results.append(FetchOne(store, link, progress, TReportPage(i), bytes));
        if (onFetched && !onFetched(results.last()))
            break;
    }
    for (int i = 0; i < ReportPageCount; ++i)
        store.SaveReportCatalog(PageCatalog(TReportPage(i)));
    return results;
}

QString UploadAllMessage(const QList<TFetchResult> &results)
{
    QStringList failed;
    for (const TFetchResult &r : results)
        if (r.Result != erDone)
            failed << ReportProgressText(ReportPageInfo(r.Page).Read).mid(7) + QStringLiteral(" (")
                          + QString::fromLatin1(ReportPageInfo(r.Page).Kind) + QLatin1Char(')');
    if (failed.isEmpty())
        return ReportTexts.UploadAllDone;
    QString text = ReportTexts.UploadAllDone;
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    return text + ReportPageTexts.NotFetched.arg(failed.join(QStringLiteral(", ")));
}
