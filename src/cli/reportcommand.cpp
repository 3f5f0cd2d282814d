// qv27k report and qv27k reports: fetch reports from the register into the
// report store as the manager's report pages and "Upload all report" do,
// and list a catalogue.

#include "base/runcontext.h"
#include "cli/cli.h"
#include "cli/reportoutput.h"
#include "reports/reportfetch.h"
#include "reports/reportstore.h"

#include <QCommandLineParser>

namespace {

// Joins the Kind of every page in order from 0 up to ReportPageCount - 1. Both commands use the
// result in their error messages.
QString KindWords()
{
    QStringList words;
    for (int i = 0; i < ReportPageCount; ++i)
        words << QString::fromLatin1(ReportPageInfo(TReportPage(i)).Kind);
    return words.join(QStringLiteral(", "));
}

// Requires exactly one word. "all" in any letter case counts only when allowAll is true; otherwise
// the word is looked up like any other kind. When all is set, the page returned is rpDaily and
// carries no meaning, so callers must test all first.
TReportPage PageArgument(const QCommandLineParser &args, const char *command, bool allowAll, bool &all)
{
    const QStringList words = args.positionalArguments();
    const QString name = QString::fromLatin1(command);
    if (words.size() != 1)
        throw ECliUsage(QStringLiteral("%1: name one report kind (%2%3)")
                            .arg(name, KindWords(), allowAll ? QStringLiteral(" or all") : QString()));
    all = allowAll && words.first().compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0;
    TReportPage page = rpDaily;
    if (!all && !FindReportPage(words.first(), page))
        throw ECliUsage(QStringLiteral("%1: unknown report kind \"%2\" (%3%4)")
                            .arg(name, words.first(), KindWords(), allowAll ? QStringLiteral(" or all") : QString()));
    return page;
}

// One fetch's outcome: the stored path on stdout, a failure on stderr. A
// report stored but not archived is a warning: its file and catalogue row
// stay, and so does the fetch's result.
bool Report(TCli &cli, const TFetchResult &r)
{
    const QString kind = QString::fromLatin1(ReportPageInfo(r.Page).Kind);
    // On success the path goes to stdout and is flushed at once. An archive failure is only a
    // message on stderr and does not stop the fetch from counting as done.
    if (r.Result == erDone) {
        cli.Out() << r.Path << '\n';
        cli.Out().flush();
        if (!r.Stored.Ok)
            cli.Message(QStringLiteral("qv27k: %1 report stored, %2").arg(kind, r.Stored.Text));
        return true;
    }
    // When PartialMessage is empty, "nothing was stored" follows the failure text; otherwise the
    // message itself follows it.
    const QString kept = r.PartialMessage();
    // A cancelled fetch has its own wording. Every other failure shows its Failure text in
    // parentheses.
    const QString what = r.Result == erCancelled ? QStringLiteral("qv27k: %1 report: cancelled").arg(kind)
                                                 : QStringLiteral("qv27k: %1 report not fetched (%2)").arg(kind, r.Failure);
    cli.Message(kept.isEmpty() ? what + QStringLiteral("; nothing was stored.") : what + QStringLiteral(". ") + kept);
    return false;
}

}  // namespace

// Table entry for the report command, which fetches a single report kind or all six.
extern const TCliCommand ReportCommand = {
    "report",
    "daily|cashier|cash|plu|dept|recy|all",
    "fetch reports from the register into the report store",
    "Fetches a report from the register and stores it as the manager's report\n"
    "page does: a new file in duFile/yyyymmdd of the program folder and a new\n"
    "row in its catalogue in Data (written at once). \"all\" fetches the six in\n"
    "the order of \"Upload all report\" (plu, dept, recy, daily, cashier, cash);\n"
    "a report that fails is skipped and the others still run. The path of each\n"
    "stored report is printed. Exit status 1 when any report was not fetched;\n"
    "a copy that cannot be written (Temp/Test.hex of the cash report) is only\n"
    "a warning on stderr.\n"
    "Each stored report also goes into the report archive (SYSTEM.CFG [Archive]\n"
    "Url, else Data/archive.sqlite) under the register's name (--register, else\n"
    "[Archive] Register, else the port). A report that cannot be archived is a\n"
    "warning on stderr (\"qv27k: daily report stored, not archived: REASON\");\n"
    "its file and catalogue row are kept and the exit status is the fetch's.",
    [](QCommandLineParser &parser) {
        parser.addPositionalArgument(QStringLiteral("KIND"),
                                     QStringLiteral("daily, cashier, cash, plu, dept, recy or all."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        bool all = false;
        const TReportPage page = PageArgument(args, "report", true, all);
        TReportStore &store = cli.Reports();
        // a folder that cannot be made ends the command (EFileError: status 1)
        store.MakeWorkFolders();
        // Messages from the fetch code reach stderr with the "qv27k: " prefix.
        const auto tell = [&cli](const QString &text) { cli.Message(QStringLiteral("qv27k: ") + text); };
        bool ok = true;
        if (all) {
            const QList<TFetchResult> results = UploadAllReports(
                store, cli.Link(), cli.Progress(), tell, [&](const TFetchResult &r) {
                    // Ends the progress line so that the result starts on a line of its own.
                    cli.Progress().EndLine();
                    // Report is called before && ok, so every result is printed even after an
                    // earlier failure. In the reverse order a failure would cut off the later
                    // Report calls.
                    ok = Report(cli, r) && ok;
                    // The callback returns false once the run has been interrupted.
                    return !cli.Interrupted();
                });
            // The closing summary of the whole run is built by UploadAllMessage from all the
            // results.
            cli.Message(UploadAllMessage(results));
        } else {
            const TFetchResult r = FetchReport(store, cli.Link(), cli.Progress(), page, tell);
            // Ends the progress line before the single result is printed, as in the all branch.
            cli.Progress().EndLine();
            ok = Report(cli, r);
        }
        // Status 1 when any report was not fetched. An archive warning does not change it.
        return ok ? ceOk : ceFailed;
    }};

// Table entry for the reports command, which lists one catalogue and does not talk to the
// register.
extern const TCliCommand ReportsCommand = {
    "reports",
    "KIND",
    "list a report catalogue: RECV_ID TAB path",
    "Prints the catalogue of a report kind (daily, cashier, cash, plu, dept,\n"
    "recy), one stored report a line: its report ID, a TAB and the path of its\n"
    "file, in catalogue order.",
    [](QCommandLineParser &parser) {
        parser.addPositionalArgument(QStringLiteral("KIND"),
                                     QStringLiteral("daily, cashier, cash, plu, dept or recy."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        bool all = false;
        // "all" is not accepted here, so the all flag is never set. The page found is always used.
        const TReportPage page = PageArgument(args, "reports", false, all);
        const TReportCatalog &catalog = OpenCliCatalog(cli, page);
        for (const TCatalogRow &row : catalog.Rows())
            cli.Out() << row.RecvId << '\t' << row.RecvFile << '\n';
        cli.Out().flush();
        return ceOk;
    }};
