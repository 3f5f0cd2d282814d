/*
 * Exports and imports the PLU, department and recycling tables as CSV or XLSX sheets. Export
 * builds a TSheetData with a number column followed by each item's texts. Import parses CSV and
 * maps its columns either by a recognised title line (current, built-in or language-file titles)
 * or by position. Each cell is checked against the typed-input rule, then against the rule for
 * held values, and every error is gathered before one EImportError is thrown. Accepted rows are
 * keyed by item number and are applied to the grid or to RecyTable, setting TablesModified, only
 * after the whole file passes.
 */
#include "sheets/itemsheets.h"

#include "base/languagefile.h"
#include "base/runcontext.h"
#include "base/safefile.h"
#include "base/textcodec.h"
#include "items/itemfiles.h"
#include "sheets/csvtext.h"
#include "sheets/sheettexts.h"
#include "sheets/xlsxfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace {

TItemTableModel &Grid(TSheetTable table, const TItemTables &tables)
{
    // Any table other than stPLU gives the department grid, stRecy included; the callers handle
    // stRecy through RecyTable instead.
    return table == stPLU ? tables.PLU : tables.Dept;
}

// Rebuilds a recycling record from texts in file-column order; missing texts read as empty, and
// counts or totals that do not parse become zero.
TRecy RecyOf(const QStringList &texts, QChar separator)
{
    TRecy r;
    r.PLUNo = texts.value(0);
    r.PkgPrice = texts.value(1);
    r.BCode = texts.value(2);
    r.SoldQty = Int32OrZero(texts.value(3));
    r.SoldTotal = ParseNumber(texts.value(4), separator).value_or(0);
    r.RtnQty = Int32OrZero(texts.value(5));
    r.RtnTotal = ParseNumber(texts.value(6), separator).value_or(0);
    return r;
}

// Texts of item n (1..): the grid's columns 1.., or the recycling fields.
QStringList ItemTexts(TSheetTable table, const TItemTables &tables, int n)
{
    // n is 1-based, so item n is RecyTable index n - 1; a grid takes Row(n) directly.
    return table == stRecy ? RecyFileTexts(RecyTable[size_t(n - 1)], tables.PLU.DecimalSeparator())
                           : Grid(table, tables).Row(n);
}

// The titles of a table from title arrays of the item grids (the number
// column of the recycling sheet takes the PLU grid's).
QStringList TitlesFrom(TSheetTable table, const QStringList &plu, const QStringList &dept, const QStringList &recy)
{
    switch (table) {
    case stPLU: return plu;
    case stDept: return dept;
    // Column 0 of the recycling sheet takes the PLU title: for example, plu {P0, P1} and recy {R1,
    // R2} give {P0, R1, R2}.
    case stRecy: return QStringList{plu.value(0)} + recy;
    }
    return {};
}

// Every set of titles a file's title line may use.
QList<QStringList> KnownTitles(TSheetTable table, const TItemTables &tables)
{
    // The current and built-in titles are always accepted; an existing language file adds a third
    // set.
    QList<QStringList> sets{SheetTitles(table),
                            TitlesFrom(table, BuiltinPLUTitles, BuiltinDeptmentTitles, BuiltinRecyTitles)};
    const QString &name = tables.LanguageFile;
    if (!name.isEmpty() && QFileInfo::exists(name)) {
        const TLanguageFile file(name, tables.PLU.Codec());
        QStringList plu = BuiltinPLUTitles, dept = BuiltinDeptmentTitles, recy = BuiltinRecyTitles;
        // Each array starts as the built-in titles before the language file's section is read into
        // it.
        ReadTextArray(file, QStringLiteral("PLU Titles"), plu, int(plu.size()) - 1);
        ReadTextArray(file, QStringLiteral("Deptment Titles"), dept, int(dept.size()) - 1);
        ReadTextArray(file, QStringLiteral("Recy Titles"), recy, int(recy.size()) - 1);
        sets << TitlesFrom(table, plu, dept, recy);
    }
    return sets;
}

// Matching ignores blanks at the ends and letter case: " Price " and "PRICE" give the same key.
QString TitleKey(const QString &title) { return title.trimmed().toCaseFolded(); }

// The column a title names, -1 for none.
int ColumnOfTitle(const QList<QStringList> &sets, const QString &title)
{
    const QString key = TitleKey(title);
    if (key.isEmpty())
        return -1;
    // Sets are searched in order and the first match wins, so a title found in an earlier set
    // fixes the column.
    for (const QStringList &set : sets)
        for (int c = 0; c < set.size(); ++c)
            if (TitleKey(set.at(c)) == key)
                return c;
    return -1;
}

}  // namespace

QString SheetTableName(TSheetTable table)
{
    switch (table) {
    case stPLU: return SheetTexts.TablePLU;
    case stDept: return SheetTexts.TableDept;
    case stRecy: return SheetTexts.TableRecy;
    }
    return {};
}

int SheetColumnCount(TSheetTable table)
{
    switch (table) {
    case stPLU: return int(PLUWidths.size());
    case stDept: return int(DeptmentWidths.size());
    // One more than the recycling titles, for the leading number column.
    case stRecy: return int(BuiltinRecyTitles.size()) + 1;
    }
    return 0;
}

int SheetItemCount(TSheetTable table)
{
    switch (table) {
    case stPLU: return PLUCount;
    case stDept: return DeptmentCount;
    case stRecy: return RecyCount;
    }
    return 0;
}

QStringList SheetTitles(TSheetTable table) { return TitlesFrom(table, PLUTitles, DeptmentTitles, RecyTitles); }

TColumnRule SheetColumnRule(TSheetTable table, int col, QChar separator)
{
    if (table != stRecy)
        return ColumnRule(table == stPLU ? igPLU : igDepartment, col, separator);
    // Recycling rules are indexed without the number column, hence col - 1.
    return RecyImportRule(col - 1, separator);
}

TColumnRule SheetHeldRule(TSheetTable table, int col, QChar separator)
{
    if (table != stRecy)
        return HeldColumnRule(table == stPLU ? igPLU : igDepartment, col, separator);
    return HeldRecyRule(col - 1, separator);
}

TSheetData ItemTableSheet(TSheetTable table, const TItemTables &tables)
{
    TSheetData sheet;
    sheet.Name = SheetTableName(table);
    sheet.DecimalSeparator = tables.PLU.DecimalSeparator();
    const QStringList titles = SheetTitles(table);
    // Column 0 is the item number with 0 decimals; every other column takes its decimals from its
    // import rule.
    for (int c = 0; c < titles.size(); ++c)
        sheet.Columns << TSheetColumn{titles.at(c),
                                      c > 0 ? SheetDecimals(SheetColumnRule(table, c, sheet.DecimalSeparator)) : 0};
    const int count = SheetItemCount(table);
    sheet.Rows.reserve(count);
    // Every item slot is written, numbered 1..count, empty items included.
    for (int n = 1; n <= count; ++n)
        sheet.Rows << (QStringList{QString::number(n)} + ItemTexts(table, tables, n));
    return sheet;
}

void ExportItemCsv(TSheetTable table, const TItemTables &tables, const QString &path)
{
    const TSheetData sheet = ItemTableSheet(table, tables);
    // The separator follows the decimal separator, so a decimal comma never clashes with the field
    // separator.
    SaveFileWhole(path, CsvBytes(sheet.Titles(), sheet.Rows, CsvSeparator(sheet.DecimalSeparator)));
}

bool IsXlsxName(const QString &path) { return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive); }

void ExportItemTable(TSheetTable table, const TItemTables &tables, const QString &path)
{
    // Any name that does not end in .xlsx, in any letter case, is written as CSV.
    if (IsXlsxName(path))
        SaveXlsx(path, {ItemTableSheet(table, tables)});
    else
        ExportItemCsv(table, tables, path);
}

// The message is the refusal line for the file followed by one line for each shown cell; the full
// list stays in FErrors.
EImportError::EImportError(const QString &file, QList<TCellError> errors)
    : EAppError(SheetTexts.RefusedMessage.arg(file) + QLatin1Char('\n') + CellErrorLines(errors).join(QLatin1Char('\n'))),
      FErrors(std::move(errors))
{
}

namespace {

// The first CellLinesShown cells in lines of form (line, column, value,
// what the column takes), then how many more there are.
QStringList CellLines(const QList<TCellError> &cells, const QString &form)
{
    QStringList lines;
    // If CellLinesShown is 20, then 25 cells give 20 lines and one line telling of 5 more.
    for (qsizetype i = 0; i < cells.size() && i < CellLinesShown; ++i) {
        const TCellError &e = cells.at(i);
        lines << form.arg(e.Line).arg(e.Column, QuotedCellText(e.Value), e.Accepts);
    }
    if (cells.size() > CellLinesShown)
        lines << SheetTexts.MoreCells.arg(cells.size() - CellLinesShown);
    return lines;
}

}  // namespace

QStringList CellErrorLines(const QList<TCellError> &errors) { return CellLines(errors, SheetTexts.CellLine); }

QStringList CellNoteLines(const QList<TCellError> &notes) { return CellLines(notes, SheetTexts.NoteLine); }

TImportedRows ReadItemCsv(TSheetTable table, const TItemTables &tables, const QByteArray &bytes,
                          const QString &name)
{
    TImportedRows result;
    result.Table = table;
    const TCsvText csv = ParseCsv(bytes, name, tables.PLU.Codec());
    // A file with no non-blank records imports nothing and is not an error.
    if (csv.Records.isEmpty())
        return result;

    const int columnCount = SheetColumnCount(table);
    const int itemCount = SheetItemCount(table);
    const QStringList titles = SheetTitles(table);
    QList<TCellError> errors;

    // the title line, or columns by position
    const QList<QStringList> known = KnownTitles(table, tables);
    const TCsvRecord &first = csv.Records.first();
    QList<int> columns;
    QStringList labels;
    bool header = false;
    // The first record counts as a title line when any cell matches a known title and its first
    // cell is not an integer; a leading number marks it as data.
    for (const QString &cell : first.Fields)
        header = header || ColumnOfTitle(known, cell) >= 0;
    header = header && !ParseInteger(first.Fields.first());
    if (header) {
        QSet<int> seen;
        for (const QString &cell : first.Fields) {
            const int c = ColumnOfTitle(known, cell);
            // A repeated title is an error, and an unknown non-blank title is an error listing the
            // expected titles; a blank title only leaves its column ignored.
            if (c >= 0 && seen.contains(c)) {
                errors.append({first.Line, cell, cell, SheetTexts.EachColumnOnce});
            } else if (c < 0 && !cell.trimmed().isEmpty()) {
                errors.append({first.Line, SheetTexts.ColumnNumber.arg(columns.size() + 1), cell,
                               SheetTexts.TitleOfTable.arg(titles.join(QStringLiteral(", ")))});
            }
            seen.insert(c);
            columns << c;
            // Labels name the column in later messages; an unknown column is named by its 1-based
            // position.
            labels << (c >= 0 ? cell.trimmed() : SheetTexts.ColumnNumber.arg(columns.size()));
        }
    } else {
        // Without a title line, the file's columns are taken in sheet order 0..columnCount-1.
        for (int c = 0; c < columnCount; ++c) {
            columns << c;
            labels << titles.at(c);
        }
    }
    // This is -1 when no column holds item numbers; rows are then numbered by their order in the
    // file.
    const int numberAt = int(columns.indexOf(0));

    // the items
    std::vector<TColumnRule> rules(static_cast<size_t>(columnCount)), held(static_cast<size_t>(columnCount));
    // Column 0 has no rule because it is the item number.
    for (int c = 1; c < columnCount; ++c) {
        rules[size_t(c)] = SheetColumnRule(table, c, tables.PLU.DecimalSeparator());
        held[size_t(c)] = SheetHeldRule(table, c, tables.PLU.DecimalSeparator());
    }
    const QString numbers = SheetTexts.ItemNumber.arg(itemCount);
    int ordinal = 0;
    // ordinal counts only data rows, so the first row after a title line is item 1.
    for (qsizetype r = header ? 1 : 0; r < csv.Records.size(); ++r) {
        const TCsvRecord &record = csv.Records.at(r);
        ++ordinal;
        int item = ordinal;
        if (numberAt >= 0) {
            const QString text = record.Fields.value(numberAt);
            const std::optional<qint64> n = ParseInteger(text);
            // A non-integer, a number outside 1..itemCount or a number already imported sets item
            // to 0: the row's cells are still checked, but the row is not kept.
            item = n && *n >= 1 && *n <= itemCount ? int(*n) : 0;
            if (item == 0 || result.Rows.count(item)) {
                errors.append({record.Line, labels.at(numberAt), text, numbers});
                item = 0;
            }
        } else if (item > itemCount) {
            errors.append({record.Line, labels.value(0), record.Fields.value(0),
                           SheetTexts.AtMostItems.arg(itemCount)});
            item = 0;
        }
        // The item's current texts are the base, so columns the file leaves out keep their values.
        QStringList texts = item > 0 ? ItemTexts(table, tables, item) : QStringList();
        QList<TCellError> notes;
        for (qsizetype i = 0; i < record.Fields.size(); ++i) {
            const QString &text = record.Fields.at(i);
            const int c = i < columns.size() ? columns.at(i) : -1;
            // Fields under an ignored title are skipped; only non-empty fields beyond the titled
            // columns are errors.
            if (c < 0) {
                if (!text.isEmpty() && i >= columns.size())
                    errors.append({record.Line, SheetTexts.ColumnNumber.arg(i + 1), text,
                                   SheetTexts.NoSuchColumn.arg(columns.size())});
                continue;
            }
            // The number column was handled above.
            if (c == 0)
                continue;
            // what a user may type; else what the item file and the
            // register hold, taken with a note; else a bad cell
            const TColumnRule &rule = rules[size_t(c)];
            // A text with control characters skips the typed-input rule and can pass only as a
            // held value, which is then taken with a note.
            std::optional<QString> normal = HasControlChars(text) ? std::nullopt : CheckCellText(rule, text);
            if (!normal) {
                normal = CheckHeldText(held[size_t(c)], text);
                if (!normal)
                    errors.append({record.Line, labels.at(i), text,
                                   HasControlChars(text) ? SheetTexts.NoControlChars : RuleHint(rule)});
                else
                    notes.append({record.Line, labels.at(i), text, RuleHint(rule)});
            }
            // texts is indexed from grid column 1, hence c - 1.
            if (normal && item > 0)
                texts[c - 1] = *normal;
        }
        // A repeated number was rejected above, so each item is set at most once.
        if (item > 0)
            result.Rows[item] = texts;
        // a PLU or department without a name is no item (the item file
        // leaves it out): what its other cells hold is taken without a note
        if (table == stRecy || !texts.value(0).isEmpty())
            result.Notes << notes;
    }
    // Every row is checked before throwing, so one refusal lists every bad cell.
    if (!errors.isEmpty())
        throw EImportError(name, errors);
    return result;
}

std::vector<QStringList> ImportedTableRows(const TItemTableModel &grid, const TImportedRows &rows)
{
    std::vector<QStringList> all;
    // Rows 1..RowCount()-1 are rebuilt; imported rows replace their grid row, and the others are
    // copied from the grid.
    all.reserve(size_t(grid.RowCount() - 1));
    for (int n = 1; n < grid.RowCount(); ++n) {
        const auto it = rows.Rows.find(n);
        all.push_back(it != rows.Rows.end() ? it->second : grid.Row(n));
    }
    return all;
}

std::array<TRecy, RecyCount> ImportedRecyTable(const TImportedRows &rows, QChar separator)
{
    // Starts from the current table, so only the imported items change.
    std::array<TRecy, RecyCount> table = RecyTable;
    for (const auto &[n, texts] : rows.Rows)
        table[size_t(n - 1)] = RecyOf(texts, separator);
    return table;
}

void ApplyImportedRows(const TItemTables &tables, const TImportedRows &rows)
{
    // An empty import returns without setting TablesModified.
    if (rows.Rows.empty())
        return;
    if (rows.Table == stRecy) {
        RecyTable = ImportedRecyTable(rows, tables.PLU.DecimalSeparator());
    } else {
        TItemTableModel &grid = Grid(rows.Table, tables);
        // The whole item range is rewritten from row 1 in a single SetRows.
        grid.SetRows(1, ImportedTableRows(grid, rows));
    }
    TablesModified = true;
}

QByteArray ReadImportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(SheetTexts.CannotOpen.arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A failure while reading is reported apart from a failure to open.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(SheetTexts.CannotRead.arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

TImportedRows ImportItemCsv(TSheetTable table, const TItemTables &tables, const QString &path)
{
    // Parse and refusal messages show only the file name, not the full path.
    TImportedRows rows = ReadItemCsv(table, tables, ReadImportFile(path), QFileInfo(path).fileName());
    // This is reached only when ReadItemCsv did not throw, so a refused file changes nothing.
    ApplyImportedRows(tables, rows);
    return rows;
}
