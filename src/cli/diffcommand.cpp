// qv27k diff: what a download of one table would change in the register,
// found by the download's own read-back and comparison with writing off.

#include "cli/cli.h"
#include "cli/tablechoice.h"

#include <QCommandLineParser>

extern const TCliCommand DiffCommand = {
    "diff",
    "FILE.PLU (--plu FROM-TO | --dept | --recy)",
    "list what a download of one table would change",
    "Reads the register's records of one table as \"qv27k download\" does before\n"
    "writing, compares them with the item file set FILE.PLU in the same way, and\n"
    "lists what the download would change: the item, the field, the register's\n"
    "value and the new value, one field a line; unchanged items are counted.\n"
    "Nothing is written. The PLUs FROM to TO and the departments are what the\n"
    "download writes when changed; the recycling table is written whole, and\n"
    "the list shows the entries whose barcode or package price it changes.\n"
    "Cells the register cannot take are refused as \"qv27k download\" refuses\n"
    "them, before connecting.\n"
    "Exit status: 0 nothing would change; 3 something would; 1 the exchange\n"
    "failed; 2 a usage or input error.",
    [](QCommandLineParser &parser) { AddTableChoiceOptions(parser, QStringLiteral("Compare")); },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        // The options are parsed and the table's file set is loaded with the context's codec
        // before anything connects.
        const TTableChoice choice = ParseTableChoice(args, QStringLiteral("diff"));
        TLoadedSet set(cli.Context().Codec);
        LoadTableChoice(choice, set);

        TDownloadOptions options;
        // Preview makes the download read back and compare without writing, so the download's own
        // comparison decides what counts as a change.
        options.Preview = true;
        options.SourceFile = choice.Path;
        TDownload preview(choice.Selection(), choice.From, choice.To, set.Source(), cli.Prompter(), options);
        // CheckNames runs before the exchange is built, so cells the register cannot take end the
        // command with status 2 without connecting.
        if (!preview.CheckNames())
            return ceUsage;  // cells the register cannot take, named on stderr
        TExchange exchange(cli.Link(), cli.Progress(), DownloadPlan);
        preview.AddSteps(exchange);
        const int status = cli.RunExchange(exchange);
        // When the exchange fails because of the input rather than the link, the status becomes a
        // usage error.
        if (status != ceOk)
            return preview.InputError() ? int(ceUsage) : status;

        const TChangeList &changes = preview.Changes();
        // The table of changes comes first, followed by one line with the table's name and the
        // count from PreviewCount.
        cli.Out() << changes.Table() << choice.What() << ": " << changes.PreviewCount()
                  << "\n";
        // A non-empty change list gives ceChanges, exit 3 in the help, so a script can tell a
        // pending change from none.
        return changes.IsEmpty() ? int(ceOk) : int(ceChanges);
    }};
