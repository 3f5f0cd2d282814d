/*
 * Reads one report from the register in a single exchange and stores it as a file with a catalogue
 * row. UploadReport runs a one-step TExchange whose step copies the exchange's status block into
 * the caller's bytes and then calls one of four readers, picked by report kind, that append the
 * blocks read from the link. FetchOne adds a file name from the store, writes the file, appends
 * the row and calls the store's hook. FetchReport and UploadAllReports open the catalogues around
 * FetchOne, and FetchReport also writes side copies for the department and cash pages. The Pages
 * table maps each page to its command word, the kind read and the file-name prefix.
 */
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
#include "transfer/progresssink.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Indexed by TReportPage, so the rows must stay in the enum's order (rpPLU first, rpCash last).
// The daily, cashier and cash rows all read rkDaily and differ only in their word and prefix.
const TReportPageInfo Pages[ReportPageCount] = {
    {"plu", rkPLU, "upXPLU"},      {"dept", rkDepartment, "upDepRpt"}, {"recy", rkRecycling, "RecyRpt"},
    {"daily", rkDaily, "upXRpt"},  {"cashier", rkDaily, "upCRpt"},     {"cash", rkDaily, "upDRpt"},
};

void AppendBlock(QByteArray &bytes, const TLinkBlock &block, int count = LinkDataSize)
{
    bytes.append(reinterpret_cast<const char *>(block.data()), count);
}

// The register does not read the data of a daily, department or recycling
// request beyond the page bytes; they carry the status block (and the
// recycling reads each the block before), as they always have.
TLinkBlock StatusRequest(const QByteArray &statusBlock)
{
    // Zero-initialised, so a status block shorter than LinkDataSize leaves the rest zero; a longer
    // one is cut at LinkDataSize.
    TLinkBlock request{};
    std::copy_n(statusBlock.constData(), qMin<qsizetype>(statusBlock.size(), LinkDataSize), request.begin());
    return request;
}

bool ReadDaily(TVornIBusComm &link, const QByteArray &statusBlock, QByteArray &bytes)
{
    TLinkBlock request = StatusRequest(statusBlock);
    // The page number goes low byte first into the two bytes at MemoryRequestPage, and the area
    // byte follows.
    request[MemoryRequestPage] = quint8(DailyReportPage & 0xFF);
    request[MemoryRequestPage + 1] = quint8(DailyReportPage >> 8);
    request[MemoryRequestArea] = RamAreaByte;
    // An empty answer fails the read, and bytes then holds only the status block.
    const std::optional<TLinkBlock> answer = link.ReadBlock(ItemCommand, MemoryReadAddress, request);
    if (!answer)
        return false;
    AppendBlock(bytes, *answer);
    return true;
}

bool ReadDepartments(TVornIBusComm &link, const QByteArray &statusBlock, QByteArray &bytes)
{
    const std::optional<TLinkBlock> answer = link.ReadBlock(ItemCommand, DeptReadAddress, StatusRequest(statusBlock));
    if (!answer)
        return false;
    AppendBlock(bytes, *answer);
    return true;
}

bool ReadRecycling(TVornIBusComm &link, TProgressSink &progress, const QByteArray &statusBlock, QByteArray &bytes)
{
    // The margin is the block count and each step is set before its read, so the bar reaches the
    // margin on the last block.
    progress.SetMargin(RecyMemoryBlockCount);
    TLinkBlock request = StatusRequest(statusBlock);
    for (int i = 0; i < RecyMemoryBlockCount; ++i) {
        progress.SetProgress(i + 1);
        const std::optional<TLinkBlock> answer = link.ReadBlock(RecyReadCommand, quint16(i), request);
        if (!answer)
            return false;
        AppendBlock(bytes, *answer);
        // Each answer becomes the data of the next request, so the register gets back the block it
        // sent last.
        request = *answer;
    }
    return true;
}

bool ReadPLUs(TVornIBusComm &link, TProgressSink &progress, bool stock, QByteArray &bytes)
{
    // group is records per request and kept is the bytes of a whole group; reads is rounded up.
    // With group 7 and 10 PLUs, reads = (10 + 6) / 7 = 2, and the second request starts at PLU 8
    // and asks for qMin(7, 3) = 3 records.
    const int group = PLUsPerRequest(stock);
    const int kept = group * PLUReadSize(stock);
    const int reads = (PLUCount + group - 1) / group;
    progress.SetMargin(reads);
    for (int k = 0; k < reads; ++k) {
        progress.SetProgress(k + 1);
        // PLU numbers start at 1.
        const qint32 first = k * group + 1;
        TLinkBlock request{};
        PLUReadRequest(request.data(), first, qMin(group, PLUCount - first + 1));
        const std::optional<TLinkBlock> answer = link.ReadBlock(ItemCommand, PLUReadAddress, request);
        if (!answer)
            return false;
        // a whole group's bytes, also after the last request's short one
        AppendBlock(bytes, *answer, kept);
    }
    return true;
}

}  // namespace

// UploadAllMessage drops the first seven characters ("Upload ") of these texts, so each must keep
// that start.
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

// No range check: page must be one of the six values.
const TReportPageInfo &ReportPageInfo(TReportPage page) { return Pages[page]; }

// Compared case-insensitively against each page's word in table order; page is left unchanged when
// none matches.
bool FindReportPage(const QString &kind, TReportPage &page)
{
    for (int i = 0; i < ReportPageCount; ++i)
        if (kind.compare(QLatin1String(Pages[i].Kind), Qt::CaseInsensitive) == 0) {
            page = TReportPage(i);
            return true;
        }
    return false;
}

// Only the file name is checked, against the prefix followed by an underscore, case-insensitively:
// "UPDEPRPT_1" gives rpDepartment, while "upDepRpt1" gives none.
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
    // Cleared so that a failed exchange cannot leave the bytes of an earlier report behind.
    bytes.clear();
    TExchange exchange(link, progress, ReportPlan);
    exchange.Steps << TExchangeStep{ReportProgressText(kind), [kind, &bytes](TExchange &e) {
        // the status block of this exchange comes first
        const QByteArray &status = e.StatusBlock();
        // The status block replaces bytes, and each reader appends after it.
        bytes = status;
        switch (kind) {
        case rkDaily: return ReadDaily(e.Link(), status, bytes);
        // The status's stock flag decides the PLU record layout and group size.
        case rkPLU: return ReadPLUs(e.Link(), e.Progress(), e.Status().StockEnabled, bytes);
        case rkDepartment: return ReadDepartments(e.Link(), status, bytes);
        case rkRecycling: return ReadRecycling(e.Link(), e.Progress(), status, bytes);
        }
        return false;
    }};
    const TExchangeResult result = exchange.Run();
    // For erPortNotOpened the port's name and error are given; any other result gets the
    // exchange's own failure text.
    if (failure)
        *failure = result == erPortNotOpened
                       ? QStringLiteral("cannot open %1: %2").arg(exchange.PortName(), exchange.PortError())
                       : exchange.FailureText();
    return result;
}

namespace {

// The file name is made before the exchange, whatever its result. The file is written before the
// row is appended, so a write that throws adds no row. bytes keeps what was read even on failure,
// for the caller's copies.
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
        if (store.StoredHook())
            result.Stored = store.StoredHook()(PageCatalog(page), result.Path, bytes);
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
    // Only EFileError is caught; any other exception goes on to the caller.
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

// Size and native path of the kept partial file, or an empty text when none was written.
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
        // PartialPath and PartialSize are set only when the copy was written.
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
    // All six catalogues are opened before any fetch.
    for (int i = 0; i < ReportPageCount; ++i)
        store.OpenReportCatalog(PageCatalog(TReportPage(i)), tell);
    QList<TFetchResult> results;
    // One buffer serves every fetch; UploadReport clears it each time.
    QByteArray bytes;
    for (int i = 0; i < ReportPageCount; ++i) {
        results.append(FetchOne(store, link, progress, TReportPage(i), bytes));
        // A false answer ends the loop, but the catalogues are still saved below. A thrown file
        // error skips that save.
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
