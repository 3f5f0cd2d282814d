// Text pasted from the clipboard into an item grid (another program's
// cells, or any text). Byte 0 of the input picks the grid (low bit: PLU or
// department) and byte 1 the column pasted at; the rest is the text, UTF-8.
// Besides memory errors it checks that
// - the tab-separated rows, written as the grid copies them, read back the
//   same;
// - a paste plan either refuses the whole block or puts every pasted cell
//   inside the grid in its column's normal form, and accounts for every
//   field (put in, refused or cut off at the edge).

#include "fuzztargets.h"

#include "base/textcodec.h"
#include "items/gridclipboard.h"
#include "items/itemtables.h"

namespace {

constexpr size_t MaxPasteInput = 64 * 1024;
constexpr int PasteRows = 12;  // a small grid: the cut at its edge is met often

} // namespace

int FuzzClipboard(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const TItemGridKind kind = (data[0] & 1) ? igDepartment : igPLU;
    static const TItemTableModel plu(igPLU), dept(igDepartment);
    const int colCount = (kind == igPLU ? plu : dept).ColCount();
    const int atCol = 1 + data[1] % (colCount - 1);
    const int atRow = (data[1] >> 4) % PasteRows;
    const QString text = QString::fromUtf8(FuzzBytes(data + 2, size - 2, MaxPasteInput));

    const std::vector<QStringList> rows = ParseTsv(text);
    if (!(rows.size() == 1 && rows.front().size() == 1))  // one cell is copied as its bare text
        FUZZ_CHECK(ParseTsv(CellsToTsv(rows)) == rows);

    const auto rules = [kind](int col) { return ColumnRule(kind, col, QLatin1Char('.')); };
    const TPastePlan plan = PlanPaste(rows, atRow, atCol, PasteRows, colCount, rules);
    size_t fields = 0;
    for (const QStringList &row : rows)
        fields += size_t(row.size());
    if (!plan.Faults.empty()) {
        FUZZ_CHECK(plan.Cells.empty());
        FUZZ_CHECK(size_t(plan.CutOff) + plan.Faults.size() <= fields);
    } else {
        FUZZ_CHECK(size_t(plan.CutOff) + plan.Cells.size() == fields);
    }
    FUZZ_CHECK(atRow + plan.Rows <= PasteRows && atCol + plan.Cols <= colCount);
    for (const TPasteCell &cell : plan.Cells) {
        FUZZ_CHECK(cell.Row >= atRow && cell.Row < PasteRows);
        FUZZ_CHECK(cell.Col >= atCol && cell.Col < colCount);
        QString normal;
        FUZZ_CHECK(PasteRefusal(rules(cell.Col), cell.Text, &normal).isEmpty());
        FUZZ_CHECK(normal == cell.Text);
    }
    for (const TPasteFault &fault : plan.Faults)
        FUZZ_CHECK(!fault.Reason.isEmpty());
    return 0;
}
