// qv27k export and qv27k import: one table of an item file set to a CSV or
// XLSX file, and a CSV file into one table of a set. Both choose the table
// the same way, so they share this file.

#include "base/languagefile.h"
#include "cli/cli.h"
#include "cli/tablechoice.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "sheets/itemsheets.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Registers the three table flags; verb only fills their help text, giving for example "Export the
// PLU table.". TableOption later requires exactly one of them.
void AddTableOptions(QCommandLineParser &parser, const QString &verb)
{
    parser.addOption({QStringLiteral("plu"), QStringLiteral("%1 the PLU table.").arg(verb)});
    parser.addOption({QStringLiteral("dept"), QStringLiteral("%1 the department table.").arg(verb)});
    parser.addOption({QStringLiteral("recy"), QStringLiteral("%1 the recycling table.").arg(verb)});
}

TSheetTable TableOption(const char *command, const QCommandLineParser &args)
{
    // Every set flag is counted rather than stopping at the first one. That way both no flag and
    // several flags (--plu --dept counts 2) reach the same usage error. The starting value of
    // table is never returned in those cases.
    const std::pair<const char *, TSheetTable> options[] = {{"plu", stPLU}, {"dept", stDept}, {"recy", stRecy}};
    int chosen = 0;
    TSheetTable table = stPLU;
    for (const auto &[name, t] : options)
        if (args.isSet(QString::fromLatin1(name))) {
            ++chosen;
            table = t;
        }
    if (chosen != 1)
        throw ECliUsage(QStringLiteral("%1: choose one table: --plu, --dept or --recy").arg(QString::fromLatin1(command)));
    return table;
}

// First and Second keep the positional order, so their meaning depends on the command: the set and
// OUT for export, IN and the set for import.
struct TSheetArgs {
    QString First, Second;
    TSheetTable Table;
};

// The command's two file names (names: how the usage error calls them) and
// its table.
TSheetArgs SheetArgs(const char *command, const QCommandLineParser &args, const char *names)
{
    const QStringList words = args.positionalArguments();
    // The file count is checked before the table flags. A wrong number of files is therefore
    // reported even when the flags are wrong as well.
    if (words.size() != 2)
        throw ECliUsage(QStringLiteral("%1: name %2").arg(QString::fromLatin1(command), QString::fromLatin1(names)));
    return {words.at(0), words.at(1), TableOption(command, args)};
}

// The item file set of path into the tables; a set that does not exist is a
// usage error when required, else new tables.
void OpenSet(const char *command, TItemTableModel &plu, TItemTableModel &dept, const QString &path, bool required)
{
    // The tables are reset first. When path is no file and the set is not required, the caller
    // gets empty new tables instead of leftover contents; otherwise LoadTables reads the set over
    // them.
    NewTables(plu, dept);
    if (QFileInfo(path).isFile())
        LoadTables(plu, dept, path);
    else if (required)
        throw ECliUsage(QStringLiteral("%1: no item file %2").arg(QString::fromLatin1(command), path));
}

}  // namespace

extern const TCliCommand ExportCommand = {
    "export",
    "FILE.PLU (--plu|--dept|--recy) OUT.csv|OUT.xlsx",
    "write one table of an item file set to a CSV or XLSX file",
    "Writes one table of the item file set FILE.PLU (with FILE.DEP and FILE.RCY\n"
    "beside it) to OUT for a spreadsheet: the item number, then the grid's\n"
    "columns under their titles, one line an item (3000 PLUs, 8 departments,\n"
    "50 recycling entries). OUT ending in \".xlsx\" gives a workbook (numbers as\n"
    "numbers, titles bold); any other name CSV: UTF-8 with a byte-order mark,\n"
    "';' between fields where the decimal separator is a comma, ',' otherwise.\n"
    "The file set is not changed.",
    [](QCommandLineParser &parser) {
        AddTableOptions(parser, QStringLiteral("Export"));
        parser.addPositionalArgument(QStringLiteral("FILE.PLU"), QStringLiteral("The item file set."));
        parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The CSV or XLSX file to write."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const TSheetArgs a = SheetArgs("export", args, "the item file set FILE.PLU and the file OUT");
        TLoadedSet tables(cli.Context().Codec);
        TItemTableModel &plu = tables.PLU;
        TItemTableModel &dept = tables.Department;
        // Required is true here, so exporting from a set that does not exist is a usage error. The
        // set path is made absolute before use.
        OpenSet("export", plu, dept, QFileInfo(a.First).absoluteFilePath(), true);
        // The third member, which import fills with the language file name, is left empty here.
        ExportItemTable(a.Table, {plu, dept, {}}, a.Second);
        return ceOk;
    }};

extern const TCliCommand ImportCommand = {
    "import",
    "IN.csv FILE.PLU (--plu|--dept|--recy)",
    "read one table of an item file set from a CSV file",
    "Reads the CSV file IN into one table of the item file set FILE.PLU (a new\n"
    "set when it does not exist) and saves the set. The separator (';', ',' or\n"
    "TAB) and the encoding (UTF-8, else the code page) are found from the file.\n"
    "A first line of column titles (the grid's, in any order, English or from\n"
    "the language file) says which column is which; without one the columns are\n"
    "those of \"qv27k export\". The item number column says which item a line\n"
    "replaces (without it the lines are items 1, 2, ...); columns the file does\n"
    "not have keep their texts. Every cell is checked as the grid checks it; a\n"
    "value the grid does not take but the item file and the register hold (a\n"
    "flag of 2, a 14-digit barcode) is taken as it is, with a note on stderr.\n"
    "Exit status: 0 imported and saved; 2 a bad file: nothing is changed and\n"
    "every bad cell (line, column, value, what the column takes) is on stderr.",
    [](QCommandLineParser &parser) {
        AddTableOptions(parser, QStringLiteral("Import into"));
        parser.addPositionalArgument(QStringLiteral("IN.csv"), QStringLiteral("The CSV file to read."));
        parser.addPositionalArgument(QStringLiteral("FILE.PLU"), QStringLiteral("The item file set to change."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const TSheetArgs a = SheetArgs("import", args, "the file IN.csv and the item file set FILE.PLU");
        const TSheetTable table = a.Table;
        const QString in = a.First;
        // The input file is checked before the set is opened, so a missing IN fails without
        // reading or creating the set.
        if (!QFileInfo(in).isFile())
            throw ECliUsage(QStringLiteral("import: no file %1").arg(in));
        const QString set = QFileInfo(a.Second).absoluteFilePath();
        TLoadedSet tables(cli.Context().Codec);
        TItemTableModel &plu = tables.PLU;
        TItemTableModel &dept = tables.Department;
        // The set is not required. A path with no file gives new tables, which SaveTables below
        // writes out as a new set.
        OpenSet("import", plu, dept, set, false);
        TImportedRows rows;
        // Every failure below returns or throws before SaveTables, so a rejected CSV leaves the
        // set on disk as it was.
        try {
            rows = ImportItemCsv(table, {plu, dept, LanguageFileName(cli.Context())}, in);
        } catch (const EImportError &e) {
            cli.Message(QStringLiteral("qv27k: import: ") + e.Message());
            return ceUsage;
        } catch (const EFileError &) {
            // File errors propagate to the caller instead of being reported here as a bad import.
            throw;
        } catch (const EAppError &e) {  // not CSV
            cli.Message(QStringLiteral("qv27k: import: ") + e.Message());
            return ceUsage;
        }
        // values a user could not type, taken as the item file holds them
        for (const QString &line : CellNoteLines(rows.Notes))
            cli.Message(QStringLiteral("qv27k: import: note: taken as it is: ") + line);
        // Only the PLU and department tables are scanned, and column 1 is read as the item name.
        if (table != stRecy) {
            // the item files keep no gaps: a named item after an unnamed one moves up
            const TItemTableModel &grid = table == stPLU ? plu : dept;
            // gap stays 0 until a row with an empty name is met, then holds that first empty row.
            // When a named row follows, gap becomes minus that row and the loop stops. Example:
            // row 1 named, rows 2 and 3 empty, row 4 named gives 2, 2, then -4, and the warning
            // names 4.
            int gap = 0;
            for (int n = 1; n < grid.RowCount() && gap >= 0; ++n)
                if (grid.Cell(1, n).isEmpty())
                    gap = gap ? gap : n;
                else if (gap)
                    gap = -n;
            if (gap < 0)
                cli.Message(QStringLiteral("qv27k: import: warning: item %1 has a name but an item before it has none; "
                                           "the item file keeps no gaps, so it moves up when the set is opened again")
                                .arg(-gap));
        }
        // The set is saved only after a successful import. The printed count is the number of rows
        // the import returns, not the size of the table.
        SaveTables(plu, dept, set);
        cli.Out() << QStringLiteral("%1: %2 rows of the %3 table replaced\n").arg(set).arg(rows.Rows.size()).arg(SheetTableName(table));
        cli.Out().flush();
        return ceOk;
    }};
