// qv27k collect: the reports of one register or of every register of a fleet
// file fetched unattended (at night, from a timer), with tries again for a
// register that does not answer, a lock against a second run on the same
// program folder, a record of the run in Data/collect.log and a summary for
// the morning.

#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "archive/archivesession.h"
#include "base/runcontext.h"
#include "cli/archivecli.h"
#include "cli/cli.h"
#include "cli/collectlock.h"
#include "cli/fleetcommand.h"
#include "reports/collectlog.h"
#include "reports/reportfetch.h"
#include "reports/reportstore.h"
#include "transfer/fleetfile.h"
#include "transfer/fleetrunner.h"
#include "transfer/steptexts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// A register's child of a fleet run: it collects and prints its part of the
// run as one JSON line (a line of Data/collect.log) on stdout; the parent
// holds the lock, writes the log and checks the archives.
const QString ChildOption = QStringLiteral("collect-entry");

// Three tries in all, with 600 seconds between a register's tries, unless --retries or
// --retry-after say otherwise.
constexpr int DefaultTries = 3;
constexpr int DefaultRetryAfterSeconds = 600;

// Pages and Kinds are built together in ReadPlan, so Kinds[i] is always the word of Pages[i].
struct TCollectPlan {
    // In page-index order whatever the order of the words in --kinds, since ReadPlan walks the
    // page indices.
    QList<TReportPage> Pages;  // in the order of "Upload all report"
    QStringList Kinds;         // their words
    int Tries = DefaultTries;
    int RetryAfter = DefaultRetryAfterSeconds;
};

QString KindWord(TReportPage page) { return QString::fromLatin1(ReportPageInfo(page).Kind); }

// Gives fallback when the option is absent; a value that is not a whole number, or is below least,
// is a usage error, for example --retries 0 with least 1.
int NumberOption(const QCommandLineParser &args, const QString &name, int fallback, int least)
{
    if (!args.isSet(name))
        return fallback;
    bool ok = false;
    const int n = args.value(name).toInt(&ok);
    if (!ok || n < least)
        throw ECliUsage(QStringLiteral("collect: --%1 expects a number, %2 or more, not \"%3\"")
                            .arg(name).arg(least).arg(args.value(name)));
    return n;
}

TCollectPlan ReadPlan(const QCommandLineParser &args)
{
    TCollectPlan plan;
    // Without --kinds every page starts chosen; with it none does until a word names it.
    QList<bool> chosen(ReportPageCount, !args.isSet(QStringLiteral("kinds")));
    if (args.isSet(QStringLiteral("kinds")))
        for (const QString &word : args.value(QStringLiteral("kinds")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            TReportPage page = rpDaily;
            if (!FindReportPage(word.trimmed(), page))
                throw ECliUsage(QStringLiteral("collect: unknown report kind \"%1\" (daily, cashier, cash, plu, dept, recy)")
                                    .arg(word.trimmed()));
            chosen[page] = true;
        }
    for (int i = 0; i < ReportPageCount; ++i)
        if (chosen.at(i)) {
            plan.Pages << TReportPage(i);
            plan.Kinds << KindWord(TReportPage(i));
        }
    // Reached only when --kinds holds nothing but separators, such as "--kinds ,".
    if (plan.Pages.isEmpty())
        throw ECliUsage(QStringLiteral("collect: --kinds names no report kind"));
    plan.Tries = NumberOption(args, QStringLiteral("retries"), DefaultTries, 1);
    // A pause of 0 is allowed, and the tries then follow each other at once.
    plan.RetryAfter = NumberOption(args, QStringLiteral("retry-after"), DefaultRetryAfterSeconds, 0);
    return plan;
}

void Tell(TCli &cli, const QString &text) { cli.Message(QStringLiteral("qv27k: ") + text); }

// The pause before the next try; false when Ctrl+C or SIGTERM ended it.
bool WaitBeforeTry(TCli &cli, int seconds)
{
    // An interrupt that came during the failed try ends the wait before it starts.
    if (cli.Interrupted())
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::seconds(seconds));
    // The cancel handler lets a cancelled progress end the pause early instead of waiting out the
    // timer.
    cli.Progress().SetCancelHandler([&loop] { loop.quit(); });
    loop.exec();
    // Cleared before the local loop goes out of scope, so the progress is left with no handler
    // that refers to it.
    cli.Progress().SetCancelHandler({});
    return !cli.Interrupted();
}

// The register of the program folder: every kind of the plan, the kinds still
// missing tried again after the pause. A kind whose hello went unanswered ends
// the try (the next kinds would wait through the same hellos); a kind that
// failed after the register answered does not keep the others from their turn.
TCollectEntry CollectRegister(TCli &cli, const TCollectPlan &plan)
{
    TCollectEntry entry;
    entry.Register = cli.ArchiveSession().RegisterName();
    entry.Kinds = plan.Kinds;
    entry.Start = QDateTime::currentDateTime();
    TReportStore &store = cli.Reports();
    store.MakeWorkFolders();
    const auto tell = [&cli](const QString &text) { Tell(cli, text); };
    QList<TReportPage> missing = plan.Pages;
    bool cancelled = false;
    // entry.Tries counts the tries made so far; it ends at most at plan.Tries.
    while (!missing.isEmpty() && entry.Tries < plan.Tries) {
        // The pause comes before every try but the first; the note names the kinds still missing
        // and the previous try's failure. With 3 tries and 600 s, the tries start about 0, 600 and
        // 1200 seconds apart plus the fetching time.
        if (entry.Tries > 0) {
            QStringList words;
            for (TReportPage page : std::as_const(missing))
                words << KindWord(page);
            Tell(cli, QStringLiteral("collect: %1 not fetched (%2); try %3 of %4 in %5 s")
                          .arg(words.join(QStringLiteral(", ")), entry.Failure)
                          .arg(entry.Tries + 1)
                          .arg(plan.Tries)
                          .arg(plan.RetryAfter));
            if (!WaitBeforeTry(cli, plan.RetryAfter)) {
                cancelled = true;
                break;
            }
        }
        ++entry.Tries;
        QList<TReportPage> still;
        for (int i = 0; i < missing.size(); ++i) {
            const TReportPage page = missing.at(i);
            // An interrupt before a fetch keeps this kind and every later kind missing.
            if (cli.Interrupted()) {
                cancelled = true;
                still << missing.mid(i);
                break;
            }
            const TFetchResult r = FetchReport(store, cli.Link(), cli.Progress(), page, tell);
            // The fetch's progress line is ended, so the next note or fetch starts on a fresh
            // line.
            cli.Progress().EndLine();
            if (r.Result == erDone) {
                entry.Fetched << KindWord(page);
                entry.Files << r.Path;
                entry.Bytes += QFileInfo(r.Path).size();
                // A report that was fetched but not fully stored still counts as fetched; only a
                // note is printed.
                if (!r.Stored.Ok)
                    Tell(cli, QStringLiteral("%1 report stored, %2").arg(KindWord(page), r.Stored.Text));
                continue;
            }
            // A failed kind stays missing for the next try.
            still << page;
            if (r.Result == erCancelled) {
                cancelled = true;
                still << missing.mid(i + 1);
                break;
            }
            entry.Failure = QStringLiteral("%1 report: %2").arg(KindWord(page), r.Failure);
            // When the port did not open or the connect step failed, the register is taken as not
            // answering: the rest of the kinds wait for the next try instead of each waiting
            // through its own hellos.
            if (r.Result == erPortNotOpened || r.Failure.startsWith(StepTexts.Connect)) {
                still << missing.mid(i + 1);
                break;
            }
        }
        // Only the kinds that were not fetched are tried again.
        missing = still;
        if (cancelled)
            break;
    }
    // the fetched kinds in the plan's order
    QStringList fetched;
    // Kinds fetched on a later try were appended after the others; for example, a plan of plu and
    // daily where daily came on try one and plu on try two gives "daily, plu", which is put back
    // to "plu, daily".
    for (const QString &kind : std::as_const(entry.Kinds))
        if (entry.Fetched.contains(kind))
            fetched << kind;
    entry.Fetched = fetched;
    entry.End = QDateTime::currentDateTime();
    // "ok" clears the failure of earlier tries; "failed" keeps the last try's failure as the
    // reason.
    if (missing.isEmpty()) {
        entry.Outcome = QStringLiteral("ok");
        entry.Failure.clear();
    } else if (cancelled) {
        entry.Outcome = QStringLiteral("cancelled");
        entry.Failure = QStringLiteral("cancelled");
    } else {
        entry.Outcome = QStringLiteral("failed");
    }
    return entry;
}

// The archives the run checks: that of the run's program folder and that of
// every register's program folder, each once, where one is set up.
QList<TArchiveLocation> ArchivesToCheck(TCli &cli, const QStringList &registerDirs)
{
    // An archive counts as set up when [Archive] Url is set, or when its SQLite file exists;
    // SameArchive keeps each archive once, even when several folders share it.
    QList<TArchiveLocation> archives;
    const auto add = [&archives, &cli](const TRunContext &context, TArchiveSession &session) {
        try {
            const TArchiveLocation location = session.Location();
            const bool setUp = !ReadArchiveSettings(context).Url.trimmed().isEmpty()
                               || (location.Engine == TArchiveEngine::SQLite && QFileInfo::exists(location.File));
            if (!setUp)
                return;
            for (const TArchiveLocation &known : std::as_const(archives))
                if (SameArchive(known, location))
                    return;
            archives << location;
        } catch (const EAppError &e) {
            Tell(cli, QStringLiteral("collect: archive not checked: ") + e.Message());
        }
    };
    // The run's own folder comes first; registerDirs is empty unless the run is a fleet run.
    add(cli.Context(), cli.ArchiveSession());
    for (const QString &dir : registerDirs) {
        // Each register folder gets a fresh context, so its own SYSTEM.CFG decides its archive.
        TRunContext context;
        context.SetProgramDir(dir);
        TArchiveSession session(context);
        add(context, session);
    }
    return archives;
}

QStringList CheckArchives(TCli &cli, const QStringList &registerDirs)
{
    QStringList findings;
    const QList<TArchiveLocation> archives = ArchivesToCheck(cli, registerDirs);
    for (const TArchiveLocation &location : archives) {
        // An archive that cannot be opened or checked becomes a finding itself, instead of ending
        // the run.
        try {
            TArchive archive(location);
            // The archive's name is put before each finding only when more than one archive is
            // checked.
            for (const TArchiveFinding &f : archive.Check())
                findings << (archives.size() > 1 ? location.Display() + QStringLiteral(": ") + f.Text : f.Text);
        } catch (const EAppError &e) {
            findings << QStringLiteral("%1 could not be checked: %2").arg(location.Display(), e.Message());
        }
    }
    return findings;
}

// Every register of the fleet in a child of its own, all at once.
QList<TCollectEntry> CollectFleet(TCli &cli, const QList<TFleetRegister> &registers, const TCollectPlan &plan)
{
    // Only --baud is passed on to the children, in either spelling; the last occurrence on the
    // command line wins, since each match replaces options.
    QStringList options;
    // the rate of this run goes for every register
    const QStringList all = QCoreApplication::arguments();
    for (int i = 1; i < all.size(); ++i) {
        if (all.at(i) == QLatin1String("--baud") && i + 1 < all.size())
            options = QStringList{QStringLiteral("--baud"), all.at(i + 1)};
        else if (all.at(i).startsWith(QLatin1String("--baud=")))
            options = QStringList{all.at(i)};
    }
    // The children's stderr is no terminal, so they are told to draw the bar when this run's
    // stderr is one.
    if (TConsoleProgress::IsTerminal(stderr))
        options << FleetProgressBarOption;
    // Each child runs the same plan with the hidden child option, so it collects its single
    // register and prints one JSON line.
    const QStringList command{QStringLiteral("collect"), QStringLiteral("--kinds"), plan.Kinds.join(QLatin1Char(',')),
                              QStringLiteral("--retries"), QString::number(plan.Tries),
                              QStringLiteral("--retry-after"), QString::number(plan.RetryAfter),
                              QStringLiteral("--") + ChildOption};
    TFleetRunner runner(registers, QCoreApplication::applicationFilePath(), options, command);
    // The fleet's deadline is extended by the pauses between tries: with 3 tries and 600 s, that
    // is FleetDeadlineMs + 2 × 600 × 1000 ms. It is computed in qint64 and clamped to INT_MAX.
    const qint64 deadline = qint64(FleetDeadlineMs) + qint64(plan.Tries - 1) * plan.RetryAfter * 1000;
    const QDateTime start = QDateTime::currentDateTime();
    RunFleetRunner(cli, runner, int(std::min<qint64>(deadline, INT_MAX)));
    QList<TCollectEntry> entries;
    for (const TFleetOutcome &o : runner.Outcomes()) {
        // ReadCollectEntry gives nothing when the child's output holds no readable entry line.
        std::optional<TCollectEntry> entry = ReadCollectEntry(o.Output.toUtf8());
        if (!entry) {  // the child ended without telling (killed, crashed)
            entry = TCollectEntry();
            entry->Kinds = plan.Kinds;
            entry->Start = start;
            entry->End = QDateTime::currentDateTime();
            entry->Outcome = runner.Cancelled() ? QStringLiteral("cancelled") : QStringLiteral("failed");
            // The fleet runner's result for that child stands in for the failure reason.
            entry->Failure = o.Result;
        }
        // The name from the fleet file replaces whatever name the child reported.
        entry->Register = o.Name;
        entries << *entry;
    }
    return entries;
}

void PrintSummary(TCli &cli, const TCollectRun &run)
{
    for (const QString &line : CollectSummaryLines(run))
        cli.Out() << line << '\n';
    cli.Out().flush();
}

int Last(TCli &cli)
{
    // Reads the last run recorded in Data/collect.log of the program folder; with no log or no
    // run, the status is 1.
    const std::optional<TCollectRun> run = LastCollectRun(CollectLogPath(cli.Context().ProgramDir()));
    if (!run) {
        Tell(cli, QStringLiteral("collect: no collection has run in this program folder yet (%1)")
                      .arg(QDir::toNativeSeparators(CollectLogPath(cli.Context().ProgramDir()))));
        return ceFailed;
    }
    // The end shows only its time when the run ended on the day it began, and the full date and
    // time otherwise.
    cli.Out() << QStringLiteral("Collection of %1 to %2, %3 of %4 registers complete\n")
                     .arg(run->Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          run->End.toString(run->End.date() == run->Start.date() ? QStringLiteral("HH:mm:ss")
                                                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(run->CompleteCount())
                     .arg(run->Registers.size());
    PrintSummary(cli, *run);
    return run->CompleteCount() == run->Registers.size() ? ceOk : ceFailed;
}

// --last reads the log and stops. Otherwise: the plan is read, then the child mode, the fleet
// file, the folder locks, the collection, the archive check, the log line and the summary, in that
// order.
int Collect(TCli &cli, const QCommandLineParser &args)
{
    if (args.isSet(QStringLiteral("last")))
        return Last(cli);
    const TCollectPlan plan = ReadPlan(args);
    // A child only collects and prints its entry; the parent holds the locks, checks the archives
    // and writes the log.
    if (args.isSet(ChildOption)) {
        const TCollectEntry entry = CollectRegister(cli, plan);
        cli.Out() << QString::fromUtf8(CollectEntryLine(entry.Start, entry));
        cli.Out().flush();
        return entry.Complete() ? ceOk : ceFailed;
    }
    QList<TFleetRegister> registers;
    const bool fleet = args.isSet(QStringLiteral("fleet"));
    if (fleet) {
        // In a fleet, each register's port and name come from the fleet file, so --port and
        // --register are refused.
        if (args.isSet(QStringLiteral("port")) || args.isSet(QStringLiteral("register")))
            throw ECliUsage(QStringLiteral("collect: --fleet: the fleet file gives each register its port and "
                                           "name; --port and --register do not go with it"));
        try {
            registers = ReadFleetFile(args.value(QStringLiteral("fleet")), cli.Context());
        } catch (const EFleetFileError &e) {
            // A bad fleet file is a usage error (status 2).
            throw ECliUsage(e.Message());
        }
    }
    // the run's own folder and every register's: no other run may fetch
    // into them meanwhile
    QStringList dirs{cli.Context().ProgramDir()};
    for (const TFleetRegister &r : std::as_const(registers))
        dirs << r.ProgramDir;
    // The locks live in this vector until Collect returns.
    std::vector<std::unique_ptr<TCollectLock>> locks;
    QStringList locked;
    try {
        for (const QString &dir : std::as_const(dirs)) {
            // Compared by absolute path, so a folder named twice, such as the run's own folder
            // also listed in the fleet file, is locked only once.
            const QString canonical = QFileInfo(dir).absoluteFilePath();
            if (locked.contains(canonical))
                continue;
            locks.push_back(std::make_unique<TCollectLock>(dir, [&cli](const QString &text) { Tell(cli, text); }));
            locked << canonical;
        }
    } catch (const ECollectLocked &e) {
        Tell(cli, e.Message());
        return ceLocked;
    }

    TCollectRun run;
    run.Start = QDateTime::currentDateTime();
    QStringList registerDirs;
    if (fleet) {
        run.Registers = CollectFleet(cli, registers, plan);
        for (const TFleetRegister &r : std::as_const(registers))
            registerDirs << r.ProgramDir;
    } else {
        run.Registers << CollectRegister(cli, plan);
    }
    // After Ctrl+C or SIGTERM the archives are not checked, but the run is still logged and
    // summarised.
    if (!cli.Interrupted())
        run.Findings = CheckArchives(cli, registerDirs);
    run.End = QDateTime::currentDateTime();
    // A log that cannot be written is only noted; the summary is still printed, and the status
    // does not change.
    try {
        AppendCollectLog(CollectLogPath(cli.Context().ProgramDir()), run);
    } catch (const EFileError &e) {
        Tell(cli, QStringLiteral("collect: the run is not recorded: ") + e.Message());
    }
    PrintSummary(cli, run);
    // 0 only when every register's entry is complete; with one register, that is when it gave
    // every kind of the plan.
    return run.CompleteCount() == run.Registers.size() ? ceOk : ceFailed;
}

}  // namespace

// The "collect" entry of the command table; its Run is Collect itself.
extern const TCliCommand CollectCommand = {
    "collect",
    "[--fleet FILE] [--kinds daily,cashier,...] [--retries N] [--retry-after SECONDS] | --last",
    "fetch every report unattended (a night's timer), with tries again and a record",
    "Fetches the chosen reports (--kinds, default all six, in the order of \"Upload\n"
    "all report\": plu, dept, recy, daily, cashier, cash) from the register of\n"
    "the program folder, or with --fleet from every register of a fleet file at\n"
    "once (each in a process of its own), and stores them as \"qv27k report\"\n"
    "does: report files, catalogues and the report archive.\n"
    "A register that does not answer is tried again after --retry-after seconds,\n"
    "for the reports still missing, up to --retries tries, while the others go\n"
    "on. Ctrl+C or SIGTERM ends every exchange with a goodbye; the reports\n"
    "fetched so far stay stored.\n"
    "Only one collection runs on a program folder at a time: Data/collect.lock\n"
    "names the run that holds it, and a second run exits with status 4. A lock\n"
    "left by a run that no longer runs (a power cut) is taken over.\n"
    "At the end the archives that are set up are checked (as \"qv27k archive\n"
    "check\"), the run is added to Data/collect.log of the program folder (one\n"
    "JSON line a register and one for the run) and a summary is printed: a line\n"
    "a register (reports fetched, time, tries, or the failed step and reason)\n"
    "and the archive's findings. Exit status 0 only when every register gave\n"
    "every report, else 1.\n"
    "--last prints the summary of the last run of the program folder.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("fleet"),
                          QStringLiteral("Collect from every register of the fleet file FILE (see qv27k --help)."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("kinds"),
                          QStringLiteral("The reports to fetch, separated by commas: daily, cashier, cash, plu, "
                                         "dept, recy (default: all six)."),
                          QStringLiteral("LIST")});
        parser.addOption({QStringLiteral("retries"),
                          QStringLiteral("Tries for a register, the first one included (default %1).").arg(DefaultTries),
                          QStringLiteral("N")});
        parser.addOption({QStringLiteral("retry-after"),
                          QStringLiteral("Seconds between a register's tries (default %1).").arg(DefaultRetryAfterSeconds),
                          QStringLiteral("SECONDS")});
        parser.addOption({QStringLiteral("last"), QStringLiteral("Print the summary of the last run and stop.")});
        // The child option is hidden from --help, since only a fleet run passes it to its
        // children.
        QCommandLineOption child(ChildOption, QStringLiteral("Print the register's part of the run as a JSON line."));
        child.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(child);
    },
    Collect};
