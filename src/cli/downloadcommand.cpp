// qv27k download: writes one table of an item file set to the register, as
// the manager's "Download data..." does from its grids.

#include "cli/cli.h"
#include "cli/codepagewarning.h"
#include "cli/tablechoice.h"
#include "link/vornibus.h"
#include "transfer/downloadbackup.h"

#include <QCommandLineParser>
#include <QDir>

extern const TCliCommand DownloadCommand = {
    "download",
    "FILE.PLU (--plu FROM-TO | --dept | --recy) [--verify]",
    "write one table of an item file set to the register",
    "Writes one table of the item file set FILE.PLU (with FILE.DEP and FILE.RCY\n"
    "beside it) to the register, as the manager's \"Download data...\" does: the\n"
    "PLUs FROM to TO, the 8 departments or the 50 recycling entries.\n"
    "Every cell of the table is checked before connecting, as an import checks\n"
    "it: a control character, a number that does not parse or is beyond what\n"
    "the register's record holds, or an empty Limitation, Flag or Unit price of a\n"
    "named department is named by file, line and column, and nothing is sent.\n"
    "PLU and department names must not repeat (checked before connecting), and\n"
    "every department tax must name a VAT rate the register uses. The register\n"
    "refuses while it waits for its changes report or its reports are not\n"
    "cleared. PLUs and departments are read back first and only the changed\n"
    "ones are written, with the change records the register prints (in stock\n"
    "mode the whole PLU range is written). The file set is not changed.\n"
    "Before the first write, what the register held is saved as an item file\n"
    "set in the program folder's Backup folder, named by date and time\n"
    "(Backup/20261212_183000.PLU with .DEP and .RCY; only the downloaded table\n"
    "is in it, the other files are empty). When it cannot be saved nothing is\n"
    "written. Its path is the last line printed. To restore, download that set\n"
    "with the same table and range. SYSTEM.CFG [Download] Backup=0 turns the\n"
    "backup off. \"qv27k diff\" shows what a download would change.\n"
    "With --verify the table is read back after writing and compared with what\n"
    "was sent; every difference is listed.\n"
    "Exit status: 0 written (and verified); 1 the exchange failed, the register\n"
    "refused, the backup could not be saved or a record differs after writing;\n"
    "2 a usage or input error (a bad range, a name repeat, an invalid tax, a\n"
    "cell the register cannot take).",
    [](QCommandLineParser &parser) {
        // Adds the same table options that diff adds, worded with Write where diff says Compare.
        AddTableChoiceOptions(parser, QStringLiteral("Write"));
        parser.addOption({QStringLiteral("verify"),
                          QStringLiteral("Read the table back after writing and compare it with what was sent.")});
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        // Options and files are read before anything connects, so a bad range or an unreadable set
        // stops the command here.
        const TTableChoice choice = ParseTableChoice(args, QStringLiteral("download"));
        TLoadedSet set(cli.Context().Codec);
        LoadTableChoice(choice, set);

        // Characters the code page lacks reach the register as '?': said, not refused.
        WarnCodePageCells(cli, choice.Kind == ikPLU          ? CodePageCells(set.PLU, choice.From, choice.To)
                               : choice.Kind == ikDepartment ? CodePageCells(set.Department, 1, DeptmentCount)
                                                             : CodePageRecyCells(RecyTable, cli.Context().Codec));

        TDownloadOptions options;
        // The backup follows SYSTEM.CFG [Download] Backup, read by BackupEnabled; when it is on
        // and the save fails, nothing is written, as the help says.
        options.Backup = BackupEnabled(cli.Context());
        options.Verify = args.isSet(QStringLiteral("verify"));
        options.SourceFile = choice.Path;
        TDownload download(choice.Selection(), choice.From, choice.To, set.Source(), cli.Prompter(), options);
        // Name repeats and refused cells are found here, before any exchange exists, so nothing
        // reaches the register and the exit is 2.
        if (!download.CheckNames())
            return ceUsage;  // the refused cells or the repeat are on stderr; nothing was sent
        // AddSteps puts the download's steps into an exchange built on DownloadPlan, and
        // RunExchange turns its result into an exit status.
        TExchange exchange(cli.Link(), cli.Progress(), DownloadPlan);
        download.AddSteps(exchange);
        int status = cli.RunExchange(exchange);
        // A failure caused by the input, such as an invalid tax, is reported as a usage error
        // (status 2) and not as an exchange failure.
        if (status != ceOk && download.InputError())
            status = ceUsage;

        // This names the table and range for every line printed below.
        const QString what = choice.What();
        if (status == ceOk) {
            // EndCode 3 means the register already held every record, so the run succeeds without
            // writing.
            if (download.EndCode() == 3)
                cli.Out() << "Download " << what << ": the register holds these records already; nothing written.\n";
            else
                cli.Out() << "Download " << what << ": written to the register.\n";
        }
        if (download.Verified()) {
            const TChangeList &differences = download.Differences();
            // With --verify and no difference, only the count of compared records is printed.
            if (differences.IsEmpty()) {
                cli.Out() << "Verified: " << differences.VerifyCount() << ".\n";
            } else {
                // Differences print as a table with their count, and a message names the table and
                // count again.
                cli.Out() << differences.Table() << differences.VerifyCount() << "\n";
                cli.Message(QStringLiteral("Verify %1: the register does not hold what was sent (%2)")
                                .arg(what, differences.VerifyCount()));
                // A verify mismatch overrides a successful write, so the exit is 1.
                status = ceFailed;
            }
        }
        // Last, also after a failed write: the set that restores the register.
        if (!download.BackupPath().isEmpty())
            cli.Out() << "Backup of " << what << " as the register held it (restore: download it with "
                      << choice.Option() << "):\n"
                      << QDir::toNativeSeparators(download.BackupPath()) << "\n";
        // The status here is the exchange's own, turned into a usage error for input faults or
        // into a failure for verify differences.
        return status;
    }};
