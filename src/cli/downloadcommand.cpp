// qv27k download: writes one table of an item file set to the register, as
// the manager's "Download data..." does from its grids.

#include "cli/cli.h"
#include "cli/codepagewarning.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "link/vornibus.h"
#include "transfer/download.h"

#include <QCommandLineParser>
#include <QFileInfo>

extern const TCliCommand DownloadCommand = {
    "download",
    "FILE.PLU (--plu FROM-TO | --dept | --recy)",
    "write one table of an item file set to the register",
    "Writes one table of the item file set FILE.PLU (with FILE.DEP and FILE.RCY\n"
    "beside it) to the register, as the manager's \"Download data...\" does: the\n"
    "PLUs FROM to TO, the 8 departments or the 50 recycling entries.\n"
    "PLU and department names must not repeat (checked before connecting), and\n"
    "every department tax must name a VAT rate the register uses. The register\n"
    "refuses while it waits for its changes report or its reports are not\n"
    "cleared. PLUs and departments are read back first and only the changed\n"
    "ones are written, with the change records the register prints (in stock\n"
    "mode the whole PLU range is written). The file set is not changed.\n"
    "Exit status: 0 written; 1 the exchange failed or the register refused;\n"
    "2 a usage or input error (a bad range, a name repeat, an invalid tax, a\n"
    "cell that is not a number).",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("plu"),
                          QStringLiteral("Write the PLUs FROM to TO (1-3000), e.g. --plu 1-3000."),
                          QStringLiteral("FROM-TO")});
        parser.addOption({QStringLiteral("dept"), QStringLiteral("Write the 8 departments.")});
        parser.addOption({QStringLiteral("recy"), QStringLiteral("Write the 50 recycling entries.")});
        parser.addPositionalArgument(QStringLiteral("FILE.PLU"), QStringLiteral("The item file set to write from."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList files = args.positionalArguments();
        if (files.size() != 1)
            throw ECliUsage(files.isEmpty() ? QStringLiteral("download: name the item file set FILE.PLU")
                                            : QStringLiteral("download: one item file set only"));
        const QString path = QFileInfo(files.first()).absoluteFilePath();

        TItemKinds selection;
        qint32 from = 1, to = 1;
        int chosen = 0;
        if (args.isSet(QStringLiteral("plu"))) {
            ++chosen;
            selection.Include(ikPLU);
            if (!ParsePLURange(args.value(QStringLiteral("plu")), from, to))
                throw ECliUsage(QStringLiteral("Invalid PLU range \"%1\": give FROM-TO within 1-%2, FROM not above TO")
                                    .arg(args.value(QStringLiteral("plu")))
                                    .arg(PLUCount));
        }
        if (args.isSet(QStringLiteral("dept"))) {
            ++chosen;
            selection.Include(ikDepartment);
        }
        if (args.isSet(QStringLiteral("recy"))) {
            ++chosen;
            selection.Include(ikRecycling);
        }
        if (chosen != 1)
            throw ECliUsage(QStringLiteral("download: choose one table: --plu FROM-TO, --dept or --recy"));
        if (!QFileInfo(path).isFile())
            throw ECliUsage(QStringLiteral("download: no item file %1").arg(path));

        TItemTableModel plu(igPLU);
        TItemTableModel dept(igDepartment);
        NewTables(plu, dept);
        LoadTables(plu, dept, path);

        // Characters the code page lacks reach the register as '?': said, not refused.
        const QList<TCodePageCell> lost = selection.Contains(ikPLU)          ? CodePageCells(plu, from, to)
                                          : selection.Contains(ikDepartment) ? CodePageCells(dept, 1, DeptmentCount)
                                                                             : CodePageRecyCells(RecyTable);
        WarnCodePageCells(cli, lost);

        TDownload download(selection, from, to, {plu, dept, RecyTable}, cli.Prompter());
        if (!download.CheckNames())
            return ceUsage;  // the repeat is on stderr; nothing was sent
        TExchange exchange(cli.Link(), cli.Progress(), DownloadPlan);
        download.AddSteps(exchange);
        const int status = cli.RunExchange(exchange);
        if (status != ceOk)
            return download.InputError() ? int(ceUsage) : status;

        const QString what = selection.Contains(ikPLU)
                                 ? QStringLiteral("PLU %1-%2").arg(from).arg(to)
                                 : DownloadItemNames.value(selection.Contains(ikDepartment) ? ikDepartment : ikRecycling);
        if (download.EndCode() == 3)
            cli.Out() << "Download " << what << ": the register holds these records already; nothing written.\n";
        else
            cli.Out() << "Download " << what << ": written to the register.\n";
        return ceOk;
    }};
