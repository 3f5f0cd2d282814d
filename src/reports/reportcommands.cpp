/*
 * Runs the "Upload all report" command and makes the report pages. The command fetches the reports
 * through UploadAllReports inside RunCommand. It then shows one message: the fetch summary from
 * UploadAllMessage, followed by the archive line from UploadAllArchiveLine. CreateReportPage makes
 * the form class for each of the six page kinds.
 */
#include "reports/reportcommands.h"

#include "link/prompter.h"
#include "reports/cashrptpage.h"
#include "reports/clerkrptpage.h"
#include "reports/deprptpage.h"
#include "reports/recyrptpage.h"
#include "reports/reportfetch.h"
#include "reports/reportpagetexts.h"
#include "reports/reportsheets.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"
#include "transfer/commandhost.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QMap>

QString UploadAllArchiveLine(const QList<TFetchResult> &results)
{
    int told = 0, stored = 0;
    QStringList notes;                 // the notes of reports not archived, in order of first showing
    QMap<QString, QStringList> pages;  // the pages of each note
    for (const TFetchResult &r : results) {
        // Only finished fetches whose store reply carries text are counted. A result without
        // archive text is left out of both counts.
        if (r.Result != erDone || r.Stored.Text.isEmpty())
            continue;
        ++told;
        if (r.Stored.Ok) {
            ++stored;
            continue;
        }
        // Notes are grouped by their simplified text, so replies that differ only in whitespace
        // share one entry. The notes list keeps first-seen order, while the map gathers the page
        // names for each note.
        const QString note = r.Stored.Text.simplified();  // one line, whatever the engine's reason
        if (!pages.contains(note))
            notes << note;
        pages[note] << ReportSheetName(r.Page);
    }
    if (told == 0)
        return {};
    QStringList why;
    for (const QString &note : notes)
        why << pages.value(note).join(QStringLiteral(", ")) + QStringLiteral(": ") + note;
    // Example: three reports counted, one stored, and two failing with the same note give the
    // count text filled with 1 and 3. It is followed by one "page, page: note" part, and different
    // notes are joined with "; ".
    const QString count = ReportPageTexts.ArchiveCount.arg(stored).arg(told);
    return why.isEmpty() ? count : count + QLatin1Char(' ') + why.join(QStringLiteral("; "));
}

void mnuUploadallRptClick(const TCommandHost &host, TReportStore &store)
{
    RunCommand(host, [&host, &store] {
        const auto tell = [&host](const QString &text) { host.Prompter->Information(text); };
        const QList<TFetchResult> results = UploadAllReports(store, *host.Link, *host.Progress, tell);
        QString message = UploadAllMessage(results);
        const QString archive = UploadAllArchiveLine(results);
        if (!archive.isEmpty())
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + archive;
        host.Prompter->Information(message);
    });
}

void ConnectReportCommands(const TCommandHost &host, TReportStore &store, QAction *uploadAllReports)
{
    host.Connect(uploadAllReports, [&host, &store] { mnuUploadallRptClick(host, store); });
}

TReportForm *CreateReportPage(TReportPage page, TReportHost &host, QWidget *parent)
{
    switch (page) {
    case rpPLU: return new TfrmXPLURpt(host, parent);
    case rpDepartment: return new TfrmDepRpt(host, parent);
    case rpRecycling: return new TfrmRecyRpt(host, parent);
    case rpDaily: return new TfrmXRpt(host, parent);
    case rpCashier: return new TfrmClerkRpt(host, parent);
    case rpCash: return new TfrmCashRpt(host, parent);
    }
    // Reached only for a page value outside the six listed kinds.
    return nullptr;
}
