#pragma once
// Report retrieval: one register exchange that reads a report into memory
// (UploadReport), the Upload command of a report page (the file name first,
// then the exchange, then the report file and its catalogue row), and
// "Upload all report".
//
// A report's bytes are the 256-byte status block of its own exchange
// followed by the blocks read: daily 256 (RAM page 25), department 256,
// recycling 7 x 256, PLU 429 reads of 7 records of 34 bytes (500 of 6 of 38
// in stock mode). The daily, cashier and cash reports are the same read.

#include "reports/reportstore.h"
#include "transfer/exchange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TPrompter;
class TProgressSink;
class TVornIBusComm;

// What the register is asked for.
enum TReportKind { rkDaily = 0, rkPLU = 1, rkDepartment = 2, rkRecycling = 3 };

// "Upload daily report", "Upload PLU report", ...
QString ReportProgressText(TReportKind kind);

// The six report pages, in the order "Upload all report" fetches them; a
// page's catalogue has the same number (TCatalogId).
enum TReportPage { rpPLU, rpDepartment, rpRecycling, rpDaily, rpCashier, rpCash };
constexpr int ReportPageCount = 6;

struct TReportPageInfo {
    const char *Kind;      // the command line's word: "plu", "dept", "recy", "daily", "cashier", "cash"
    TReportKind Read;
    const char *Prefix;    // of the file names: "upXPLU", "upDepRpt", ...
};
const TReportPageInfo &ReportPageInfo(TReportPage page);
inline TCatalogId PageCatalog(TReportPage page) { return TCatalogId(int(page)); }
// The page of a command line word; false for none.
bool FindReportPage(const QString &kind, TReportPage &page);
// The page whose prefix the file name starts with ("upXRpt_..."); false for none.
bool ReportPageOfFile(const QString &path, TReportPage &page);

// Runs one exchange (ReportPlan) that reads the report of that kind. bytes
// is cleared first; on erDone it holds the status block and the blocks
// read, otherwise what had been read when the exchange ended. failure (when
// given) gets the failed step as shown, or why the port did not open.
TExchangeResult UploadReport(TVornIBusComm &link, TProgressSink &progress, TReportKind kind, QByteArray &bytes,
                             QString *failure = nullptr);

// How a fetch ended.
struct TFetchResult {
    TReportPage Page = rpDaily;
    TExchangeResult Result = erFailed;
    QString Path;         // the report file (native separators); stored only when Result is erDone
    TRecvId RecvId = 0;   // its catalogue row, 0 when none was added
    QString Failure;      // the failed step as shown, or the port's reason
    QString PartialPath;  // a failed department fetch: where what was read is kept (PATH.~tmp), or empty
    qsizetype PartialSize = 0;
    TStoredNote Stored;   // the store's hook's word on a stored report (the archive)

    // For the user: where what a failed fetch read is kept; empty when nothing was.
    QString PartialMessage() const;
};

// The Upload command of a page: a new file name (this may wait about a
// second and makes the day folder), the exchange, then on success the file
// and a catalogue row (the catalogue file is written at once). The
// department page keeps what was read (when anything was) in PATH.~tmp on
// failure; the cash page always keeps a copy in Temp/Test.hex. A copy that
// cannot be written is told as a warning and changes no result. Throws
// EFileError when the day folder cannot be made or the report file or its
// row cannot be written (then no row is added).
TFetchResult FetchReport(TReportStore &store, TVornIBusComm &link, TProgressSink &progress, TReportPage page,
                         const std::function<void(const QString &)> &tell = {});

// "Upload all report": opens the six catalogues, fetches the six reports in
// the fixed order (PLU, department, recycling, daily, cashier, cash), a
// failed one skipped, and saves the six catalogues. No .~tmp file and no
// Test.hex. A file error ends it at once (thrown). onFetched is called after
// each entry; when it answers false the remaining entries are left out
// (the command line's Ctrl+C), the catalogues are still saved.
QList<TFetchResult> UploadAllReports(TReportStore &store, TVornIBusComm &link, TProgressSink &progress,
                                     const std::function<void(const QString &)> &tell = {},
                                     const std::function<bool(const TFetchResult &)> &onFetched = {});

// The closing message of "Upload all report": the finishing text, and when
// a report could not be fetched, which ones.
QString UploadAllMessage(const QList<TFetchResult> &results);
