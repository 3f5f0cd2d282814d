/*
 * Collects the cells whose text holds characters the codec cannot encode and turns them into
 * warning lines. AddCell keeps a cell only when the codec names at least one such character, so
 * each list runs in row, then column order.
 */
#include "items/codepagecells.h"
#include "items/itemtexts.h"

namespace {

void AddCell(QList<TCodePageCell> &cells, const TTextCodec &codec, const QString &table, int row,
             const QString &column, const QString &text)
{
    const QList<char32_t> chars = codec.CharsOutside(text);
    if (!chars.isEmpty())
        cells << TCodePageCell{table, row, column, text, chars};
}

} // namespace

QList<TCodePageCell> CodePageCells(const TItemTableModel &table, int first, int last)
{
    const QString name = table.Kind() == igPLU ? ItemTexts.CodePageTablePLU : ItemTexts.CodePageTableDepartment;
    QList<TCodePageCell> cells;
    // Rows are clamped to 1..RowCount - 1 and columns start at 1, so row 0 and column 0 are never
    // checked.
    for (int row = std::max(first, 1); row <= std::min(last, table.RowCount() - 1); ++row)
        for (int col = 1; col < table.ColCount(); ++col)
            AddCell(cells, table.Codec(), name, row, table.Title(col), table.Cell(col, row));
    return cells;
}

QList<TCodePageCell> CodePageRecyCells(const std::array<TRecy, RecyCount> &table, const TTextCodec &codec)
{
    const QString name = ItemTexts.CodePageTableRecycling;
    QList<TCodePageCell> cells;
    for (int row = 1; row <= RecyCount; ++row) {
        const TRecy &r = table[size_t(row - 1)];
        AddCell(cells, codec, name, row, RecyTitles.value(0), r.PLUNo);
        AddCell(cells, codec, name, row, RecyTitles.value(1), r.PkgPrice);
        AddCell(cells, codec, name, row, RecyTitles.value(2), r.BCode);
    }
    return cells;
}

QList<TCodePageCell> CodePageSetCells(const TItemTableModel &plu, const TItemTableModel &dept,
                                      const std::array<TRecy, RecyCount> &recy)
{
    // Each item table uses its own codec; the recycling table uses the PLU table's.
    return CodePageCells(plu, 1, plu.RowCount() - 1) + CodePageCells(dept, 1, dept.RowCount() - 1)
           + CodePageRecyCells(recy, plu.Codec());
}

QStringList CodePageCellLines(const QList<TCodePageCell> &cells, int maxLines)
{
    QStringList lines;
    for (const TCodePageCell &cell : cells) {
        // The limit is checked before a cell is added: 60 cells with maxLines 50 give 50 lines and
        // one line naming the other 10.
        if (lines.size() == maxLines) {
            lines << ItemTexts.MoreLines.arg(cells.size() - maxLines);
            break;
        }
        QStringList chars;
        for (const char32_t ch : cell.Chars)
            chars << QStringLiteral("%1 (U+%2)")
                         .arg(QString::fromUcs4(&ch, 1),
                              QString::number(uint(ch), 16).toUpper().rightJustified(4, QChar('0')));
        // The last three values go in one arg call, so a percent sequence inside a cell's text is
        // not filled by a later argument.
        lines << ItemTexts.CodePageCellLine
                     .arg(cell.Table)
                     .arg(cell.Row)
                     .arg(cell.Column, cell.Text, chars.join(QStringLiteral(", ")));
    }
    return lines;
}

QString CodePageWarningHeading(const TTextCodec &codec)
{
    return ItemTexts.CodePageWarning.arg(codec.CodePage());
}
