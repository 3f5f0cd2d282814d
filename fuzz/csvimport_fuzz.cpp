// CSV files from outside, imported into the PLU, department and recycling
// tables: the CSV text, the title matching and the cell checks. Besides
// memory errors it checks that
// - a file is refused only with the program's own errors (EImportError with
//   every bad cell, EAppError for text that is no CSV);
// - the records read are written so that they read back the same (the
//   writer's quoting and formula marks undo themselves);
// - every row an import takes names an item of the table, with the cells
//   the table has.
//
// libcsv grows its buffer a little at a time, so a field of megabytes takes
// minutes under the sanitizers: the input is cut at 64 KiB.

#include "fuzztargets.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "items/itemtables.h"
#include "sheets/csvtext.h"
#include "sheets/itemsheets.h"

namespace {

constexpr size_t MaxCsvInput = 64 * 1024;

void CheckRoundTrip(const TCsvText &text)
{
    QList<QStringList> rows;
    for (const TCsvRecord &record : text.Records)
        if (!(record.Fields.size() == 1 && record.Fields.first().isEmpty()))  // reads as an empty line
            rows << record.Fields;
    if (rows.isEmpty())
        return;
    const QStringList titles = rows.takeFirst();
    const TCsvText again = ParseCsv(CsvBytes(titles, rows, text.Separator), QStringLiteral("again.csv"), FuzzCodec());
    FUZZ_CHECK(again.Separator == text.Separator);
    FUZZ_CHECK(again.Records.size() == rows.size() + 1);
    FUZZ_CHECK(again.Records.first().Fields == titles);
    for (qsizetype i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(again.Records.at(i + 1).Fields == rows.at(i));
}

} // namespace

int FuzzCsvImport(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size, MaxCsvInput);

    try {
        CheckRoundTrip(ParseCsv(bytes, QStringLiteral("FUZZ.csv"), FuzzCodec()));
    } catch (const EAppError &) {
    }

    static TItemTableModel plu(igPLU), dept(igDepartment);
    plu.SetCodec(FuzzCodec());
    dept.SetCodec(FuzzCodec());
    const TItemTables tables{plu, dept, {}};
    for (const TSheetTable table : {stPLU, stDept, stRecy}) {
        try {
            const TImportedRows imported = ReadItemCsv(table, tables, bytes, QStringLiteral("FUZZ.csv"));
            FUZZ_CHECK(imported.Table == table);
            for (const auto &[item, cells] : imported.Rows) {
                FUZZ_CHECK(item >= 1 && item <= SheetItemCount(table));
                FUZZ_CHECK(cells.size() == SheetColumnCount(table) - 1);
            }
        } catch (const EImportError &e) {
            FUZZ_CHECK(!e.Errors().isEmpty());
        } catch (const EAppError &) {
        }
    }
    return 0;
}
