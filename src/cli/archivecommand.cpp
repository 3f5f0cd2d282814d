// qv27k archive import|push|check: the report archive kept up: the reports
// of the catalogues brought in, the archive copied to a central server, and
// the day-end counter checked.

#include "base/runcontext.h"
#include "cli/archivecli.h"
#include "cli/cli.h"
#include "cli/reportoutput.h"
#include "reports/reportrecords.h"
#include "reports/reportstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Every row of the six catalogues into the archive; a file that is missing,
// unreadable or no report of its kind is skipped with a note.
int Import(TCli &cli, const QCommandLineParser &args)
{
    // The archive is opened first, before any catalogue is counted or the progress is shown.
    const std::unique_ptr<TArchive> archive = OpenCliArchive(cli, "archive import", args);
    // The register name is read once, and every report of this import is filed under it.
    const QString registerName = cli.ArchiveSession().RegisterName();
    // added + there + skipped is the number of catalogue rows handled so far; it drives the
    // progress and the closing line.
    int added = 0, there = 0, skipped = 0;
    // Counts the row as skipped and notes on stderr its kind, its report ID and the reason.
    const auto skip = [&](TReportPage page, const TCatalogRow &row, const QString &why) {
        ++skipped;
        cli.Message(QStringLiteral("qv27k: archive import: skipped %1 report ID %2: %3")
                        .arg(ArchiveKind(page))
                        .arg(row.RecvId)
                        .arg(why));
    };
    // Each catalogue is opened once here only to count its rows, so the progress margin is the
    // total of all six; for example, catalogues of 10, 0, 4, 7, 2 and 1 rows give a margin of 24.
    int count = 0;
    for (int i = 0; i < ReportPageCount; ++i)
        count += OpenCliCatalog(cli, TReportPage(i)).Count();
    TConsoleProgress &progress = cli.Progress();
    progress.Show();
    progress.ShowStatus(QStringLiteral("Importing the report catalogues into %1").arg(archive->Location().Display()));
    progress.SetMargin(count);
    // The interrupt is checked before each page too, because the break below leaves only the loop
    // over one catalogue's rows.
    for (int i = 0; i < ReportPageCount && !cli.Interrupted(); ++i) {
        const TReportPage page = TReportPage(i);
        for (const TCatalogRow &row : OpenCliCatalog(cli, page).Rows()) {
            // Set before the row is handled, so the bar shows the rows finished; the last row
            // brings it to count minus one before Close.
            progress.SetProgress(added + there + skipped);
            const QFileInfo file(row.RecvFile);
            // A missing file is noted by its path and never read.
            if (!file.exists()) {
                skip(page, row, QStringLiteral("its file \"%1\" does not exist").arg(row.RecvFile));
                continue;
            }
            try {
                // a file that cannot be read is skipped like a short one (EFileError)
                const TArchiveReport report{registerName, page, row.RecvFile, ReadReportBytes(row.RecvFile),
                                            file.lastModified()};
                // Add tells whether the report was new; the conditional picks which counter is
                // raised, so a second import of the same catalogues counts every row as already
                // archived.
                ++(archive->Add(report, cli.Context().Codec) ? added : there);
            } catch (const EArchiveError &) {
                // Caught ahead of EAppError, so that a failing archive is not taken as a skipped
                // row but ends the whole command.
                throw;
            } catch (const EAppError &e) {
                // Any other application error, such as a report file that cannot be read or is too
                // short, skips only this row.
                skip(page, row, e.Message());
            }
            // Ctrl+C ends the import between reports
            QCoreApplication::processEvents();
            // processEvents lets the interrupt notifier run, so Interrupted can turn true between
            // two reports.
            if (cli.Interrupted())
                break;
        }
    }
    // The progress line is closed and ended before the counts are written, so they start on a line
    // of their own.
    progress.Close();
    progress.EndLine();
    const QString counts =
        QStringLiteral("%1 reports added, %2 already archived, %3 skipped").arg(added).arg(there).arg(skipped);
    // A cancelled import gives its counts on stderr and status 1; stdout then gets nothing.
    if (cli.Interrupted()) {
        cli.Message(QStringLiteral("qv27k: archive import: cancelled; ") + counts);
        return ceFailed;
    }
    // Only a complete import writes "N reports added, M already archived, K skipped" to stdout.
    cli.Out() << counts << '\n';
    cli.Out().flush();
    return ceOk;
}

// The archive copied into another, a report at a time.
int Push(TCli &cli, const QCommandLineParser &args, const QString &url)
{
    // The source is the archive that --archive names, its value passed as given (empty when the
    // option is absent).
    const TArchiveLocation from = CliArchiveLocation(cli, "archive push", args.value(QStringLiteral("archive")));
    // A URL on the command line wins over SYSTEM.CFG [Archive] PushUrl; with neither, it is a
    // usage error (status 2).
    const QString targetUrl = url.isEmpty() ? ReadArchiveSettings(cli.Context()).PushUrl : url;
    if (targetUrl.isEmpty())
        throw ECliUsage(QStringLiteral("archive push: name the archive to copy to (URL), or set SYSTEM.CFG "
                                       "[Archive] PushUrl"));
    const TArchiveLocation to = CliArchiveLocation(cli, "archive push", targetUrl);
    // Copying an archive onto itself is refused as a usage error before either archive is opened.
    if (SameArchive(from, to))
        throw ECliUsage(QStringLiteral("archive push: %1 is the archive the reports come from; name another")
                            .arg(to.Display()));
    // The source is const and the target is not, since PushTo writes into the target.
    const TArchive source(from);
    TArchive target(to);
    TConsoleProgress &progress = cli.Progress();
    progress.Show();
    progress.ShowStatus(QStringLiteral("Copying reports to %1").arg(to.Display()));
    // PushTo calls back with the reports done and their count, and stops when the callback returns
    // false, that is after Ctrl+C or SIGTERM.
    const TPushResult result = source.PushTo(target, [&](int done, int count) {
        // The margin is reset only when the count differs from it, such as on the first call.
        if (progress.Margin() != count)
            progress.SetMargin(count);
        progress.SetProgress(done);
        // Without this, the interrupt notifier would never run during the push, and Interrupted
        // would stay false.
        QCoreApplication::processEvents();
        return !cli.Interrupted();
    });
    progress.Close();
    progress.EndLine();
    const QString counts = QStringLiteral("%1 reports copied, %2 already there").arg(result.Copied).arg(result.AlreadyThere);
    // A cut-off push reports its partial counts on stderr with status 1; running it again copies
    // only what the target still lacks.
    if (cli.Interrupted()) {
        cli.Message(QStringLiteral("qv27k: archive push: cancelled; %1 (run it again to copy the rest)").arg(counts));
        return ceFailed;
    }
    cli.Out() << counts << '\n';
    cli.Out().flush();
    return ceOk;
}

// Prints each finding of the archive's own check on a line of stdout, and gives ceFindings (3)
// when there is any, else "no findings" and ceOk.
int Check(TCli &cli, const QCommandLineParser &args)
{
    const std::unique_ptr<TArchive> archive = OpenCliArchive(cli, "archive check", args);
    const QList<TArchiveFinding> findings = archive->Check();
    for (const TArchiveFinding &f : findings)
        cli.Out() << f.Text << '\n';
    if (findings.isEmpty())
        cli.Out() << "no findings\n";
    cli.Out().flush();
    return findings.isEmpty() ? ceOk : ceFindings;
}

}  // namespace

// The "archive" entry of the command table: its options are --archive and the positional words,
// and its Run checks the words before dispatching to Import, Push or Check.
extern const TCliCommand ArchiveCommand = {
    "archive",
    "(import | push [URL] | check) [--archive URL]",
    "bring the catalogues into the report archive, copy it to a server, check it",
    "The report archive holds every fetched report decoded, for \"qv27k sum daily\n"
    "--from --to\" and \"qv27k top plu\": an SQLite file (Data/archive.sqlite, the\n"
    "default) or a PostgreSQL server (SYSTEM.CFG [Archive] Url=postgresql://USER@\n"
    "HOST:PORT/DATABASE; the password goes in ~/.pgpass or PGPASSWORD, never in\n"
    "the URL). --archive URL names another archive for this run.\n"
    "import: every row of the six report catalogues into the archive, under the\n"
    "register's name (--register, else [Archive] Register, else the port), the\n"
    "file's modification time as the time it was fetched. Rows whose file is\n"
    "missing, unreadable or short are skipped with a note on stderr. Progress\n"
    "on stderr; prints"
    " \"N reports added, M already archived, K skipped\" on stdout;\n"
    "importing again adds nothing.\n"
    "push [URL]: copies the reports the archive URL (else [Archive] PushUrl)\n"
    "does not have yet, each in a transaction of its own: a push that is cut\n"
    "off resumes where it stopped, and shops pushing at once do not copy a\n"
    "report twice. Progress on stderr; prints \"N reports copied, M already\n"
    "there\" on stdout. Ctrl+C stops it between two reports.\n"
    "check: prints the daily report numbers missing or repeated per register, a\n"
    "number fetched with different contents and the days without a daily\n"
    "report, one a line, and gives exit status 3; \"no findings\" and 0 otherwise.",
    [](QCommandLineParser &parser) {
        AddArchiveOption(parser);
        parser.addPositionalArgument(QStringLiteral("ACTION"), QStringLiteral("import, push or check."));
        parser.addPositionalArgument(QStringLiteral("URL"),
                                     QStringLiteral("push: the archive to copy to (default: SYSTEM.CFG [Archive] "
                                                    "PushUrl)."),
                                     QStringLiteral("[URL]"));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList words = args.positionalArguments();
        // value(0) gives an empty string when no word was given, so action is empty then and the
        // check below reports the missing action.
        const QString action = words.value(0).toLower();
        // The action is matched without regard to case; an unknown one is named in the error as
        // the user typed it.
        if (!words.isEmpty() && action != QLatin1String("import") && action != QLatin1String("push")
            && action != QLatin1String("check"))
            throw ECliUsage(QStringLiteral("archive: unknown action \"%1\" (import, push or check)").arg(words.first()));
        // Only push takes a second word (the URL), so its limit is two words and the others' is
        // one.
        const int most = action == QLatin1String("push") ? 2 : 1;
        // For example, "archive import extra" has two words against a limit of one and gives:
        // archive import: unexpected argument "extra".
        if (words.isEmpty() || words.size() > most)
            throw ECliUsage(words.size() > most
                                ? QStringLiteral("archive %1: unexpected argument \"%2\"").arg(action, words.at(most))
                                : QStringLiteral("archive: name the action: import, push or check"));
        if (action == QLatin1String("import"))
            return Import(cli, args);
        if (action == QLatin1String("push"))
            return Push(cli, args, words.value(1).trimmed());
        return Check(cli, args);
    }};
