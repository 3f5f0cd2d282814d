// qv27k upload: reads tables from the register into an item file set, as the
// manager's "Upload data..." does into its grids, and saves the set.

#include "cli/cli.h"
#include "cli/tablechoice.h"
#include "cli/codepagewarning.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/upload.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Named PLU rows after an unnamed one move up when the set is read back.
bool HasGapsBeforeNamedRows(const TItemTableModel &grid)
{
    // gap turns true at the first unnamed row and stays true. With row 1 named, row 2 empty and
    // row 3 named, row 3 returns true; with rows 1 and 2 named and row 3 empty, the result is
    // false.
    bool gap = false;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // The row counts as named when its column 1 cell is non-empty.
        const bool named = !grid.Cell(1, row).isEmpty();
        if (named && gap)
            return true;
        gap = gap || !named;
    }
    return false;
}

}  // namespace

extern const TCliCommand UploadCommand = {
    "upload",
    "FILE.PLU [--plu FROM-TO] [--dept] [--recy]",
    "read tables from the register into an item file set",
    "Reads the chosen tables from the register into the item file set FILE.PLU\n"
    "(with FILE.DEP and FILE.RCY beside it), as the manager's \"Upload data...\"\n"
    "does into its grids: the set is opened when it exists, the PLUs FROM to TO,\n"
    "the 8 departments and the 50 recycling entries are read in one exchange,\n"
    "and the set is saved. Tables that are not asked for keep what the set held.\n"
    "When the exchange fails nothing is saved. Without any of --plu, --dept and\n"
    "--recy the register is only connected, its status read and left.\n"
    "Item files keep PLUs with a name only, one line each in PLU order: a PLU\n"
    "without a name makes the named PLUs after it move up when the set is read\n"
    "back (a warning says so).",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("plu"),
                          QStringLiteral("Read the PLUs FROM to TO (1-3000), e.g. --plu 1-3000."),
                          QStringLiteral("FROM-TO")});
        parser.addOption({QStringLiteral("dept"), QStringLiteral("Read the 8 departments.")});
        parser.addOption({QStringLiteral("recy"), QStringLiteral("Read the 50 recycling entries.")});
        parser.addPositionalArgument(QStringLiteral("FILE.PLU"),
                                     QStringLiteral("The item file set to read into."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList files = args.positionalArguments();
        if (files.size() != 1)
            throw ECliUsage(files.isEmpty() ? QStringLiteral("upload: name the item file set FILE.PLU")
                                            : QStringLiteral("upload: one item file set only"));
        const QString path = QFileInfo(files.first()).absoluteFilePath();

        TItemKinds selection;
        // from and to keep the full range, 1 to PLUCount, unless --plu replaces them.
        qint32 from = 1, to = PLUCount;
        if (args.isSet(QStringLiteral("plu"))) {
            const QString range = args.value(QStringLiteral("plu"));
            if (!ParsePLURange(range, from, to))
                throw ECliUsage(QStringLiteral("Invalid PLU range \"%1\": give FROM-TO within 1-%2, FROM not above TO")
                                    .arg(range)
                                    .arg(PLUCount));
            selection.Include(ikPLU);
        }
        // The options add up. An empty selection is allowed, and the help says the register is
        // then only connected and left.
        if (args.isSet(QStringLiteral("dept")))
            selection.Include(ikDepartment);
        if (args.isSet(QStringLiteral("recy")))
            selection.Include(ikRecycling);

        TLoadedSet tables(cli.Context().Codec);
        TItemTableModel &plu = tables.PLU;
        TItemTableModel &dept = tables.Department;
        // An existing set is read first, so tables that were not selected keep their contents when
        // everything is saved again. A missing set starts from new tables.
        NewTables(plu, dept);
        if (QFileInfo::exists(path))
            LoadTables(plu, dept, path);

        TExchange exchange(cli.Link(), cli.Progress(), UploadPlan);
        // The upload steps write into plu, dept and RecyTable in place, through TUploadTarget.
        AddUploadSteps(exchange, selection, from, to, TUploadTarget{plu, dept, RecyTable});
        const int status = cli.RunExchange(exchange);
        // On failure nothing is saved, so the files keep their old contents even if the in-memory
        // tables were partly filled.
        if (status != ceOk) {
            cli.Message(QStringLiteral("Nothing was saved to %1.").arg(path));
            return status;
        }
        // Code page problems only produce a warning; the save still follows.
        WarnCodePageCells(cli, CodePageSetCells(plu, dept, RecyTable));
        SaveTables(plu, dept, path);
        // The three saved files are printed one per line: FILE.PLU, then its .DEP and .RCY
        // companions.
        cli.Out() << path << '\n'
                  << CompanionName(path, QStringLiteral(".DEP")) << '\n'
                  << CompanionName(path, QStringLiteral(".RCY")) << '\n';
        // This check runs after saving and only warns; the saved files stand either way.
        if (HasGapsBeforeNamedRows(plu))
            cli.Message(QStringLiteral("Warning: some PLUs without a name lie before named ones; the "
                                       "named PLUs after them move up when %1 is opened again.")
                            .arg(QFileInfo(path).fileName()));
        return ceOk;
    }};
