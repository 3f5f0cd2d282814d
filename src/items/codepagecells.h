#pragma once
// Cells whose text the code page cannot hold. The item files and the
// register take 8-bit text, where such a character becomes '?': before a
// save or a download the user sees which cells would change that way.

#include "items/itemtables.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TCodePageCell {
    QString Table;      // "PLU", "Department", "Recycling"
    int Row = 0;        // the item's number
    QString Column;     // the column's title
    QString Text;       // the cell's text
    QList<char32_t> Chars;  // the characters the code page lacks
    bool operator==(const TCodePageCell &) const = default;
};

// Rows first..last of an item table (columns 1..), in the table's code page.
QList<TCodePageCell> CodePageCells(const TItemTableModel &table, int first, int last);
// The text fields of the recycling table.
QList<TCodePageCell> CodePageRecyCells(const std::array<TRecy, RecyCount> &table, const TTextCodec &codec);
// The whole item file set, in the PLU table's code page.
QList<TCodePageCell> CodePageSetCells(const TItemTableModel &plu, const TItemTableModel &dept,
                                      const std::array<TRecy, RecyCount> &recy);

// One line a cell, "PLU 12, Name: "Ωmega" - Ω (U+03A9)", at most maxLines
// lines and then "... and N more".
QStringList CodePageCellLines(const QList<TCodePageCell> &cells, int maxLines = 50);
// The heading of the list: what happens to these characters.
QString CodePageWarningHeading(const TTextCodec &codec);
