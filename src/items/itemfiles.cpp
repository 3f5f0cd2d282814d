/*
 * Reads and writes the three files of an item set and keeps the set's document state. Reading
 * takes the whole file, cuts it into lines with SplitTextLines, decodes each line with the codec
 * and splits it at TABs. Writing joins each row with TABs, encodes it and ends it with CR LF.
 * LoadTables reads into fresh tables and copies them over only after all three files were read,
 * restoring RecyTable on any exception. SaveTables builds all three contents in memory before
 * handing them to SaveFilesWhole. NewTables, LoadTables and SaveTables each clear TablesModified,
 * which AskSaveChanges consults before tables are replaced.
 */
#include "items/itemfiles.h"
#include "items/itemtexts.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/textcodec.h"
#include "items/gridrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

// Cleared by NewTables, LoadTables and SaveTables; while it is false, AskSaveChanges lets the
// tables be replaced without asking.
bool TablesModified = false;
QString CurrentFileName;

const QString ManagerTitle = QStringLiteral("QV27K PLU manager");

namespace {

const QChar kTab(u'\t');
const QByteArray kLineEnd("\r\n");

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// The whole file, or nothing when it does not exist.
std::optional<QByteArray> ReadWholeFile(const QString &path)
{
    // A missing path, or one naming a directory, yields nullopt so callers leave their tables
    // unchanged; only an existing file that cannot be opened or read throws.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(ItemTexts.FileOpenError
                             .arg(Native(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll itself does not report a failed read, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(ItemTexts.FileReadError
                             .arg(Native(path), file.errorString()));
    return bytes;
}

// One line in the code page. A 0x1A in a cell (ToAnsi already writes '?' for
// characters the code page lacks) must not end the file when it is read back.
QByteArray AnsiLine(const QStringList &fields, const TTextCodec &codec)
{
    QByteArray line = codec.ToAnsi(fields.join(kTab));
    line.replace('\x1a', '?');
    return line + kLineEnd;
}

} // namespace

QString FileTitle(const QString &fileName)
{
    // For "C:/SHOP/MAY.PLU" on Windows this gives the manager title, "~[C:\SHOP\MAY.PLU]" and the
    // "[*]" placeholder that the window replaces with its modified mark.
    return ManagerTitle + QStringLiteral("~[") + Native(fileName) + QStringLiteral("][*]");
}

QString CompanionName(const QString &path, const QString &ext)
{
    // Both slash kinds count, so a dot in a folder name is not taken for the extension:
    // "C:\V1.2\FILE" has its only dot before the last slash and becomes "C:\V1.2\FILE.DEP", while
    // "C:\SHOP\MAY.PLU" becomes "C:\SHOP\MAY.DEP".
    const int slash = std::max(path.lastIndexOf(QChar('/')), path.lastIndexOf(QChar('\\')));
    const int dot = path.lastIndexOf(QChar('.'));
    return (dot > slash ? path.left(dot) : path) + ext;
}

QStringList SplitLine(const QString &line, QChar separator)
{
    // KeepEmptyParts keeps every field in its position: "a\t\tc" gives three fields, the middle
    // one empty.
    return line.split(separator, Qt::KeepEmptyParts);
}

QList<QByteArray> SplitTextLines(const QByteArray &bytes)
{
    QByteArray text = bytes;
    // Everything from the first 0x1A on is ignored, which is why AnsiLine never writes that byte
    // inside a cell.
    const qsizetype eof = text.indexOf('\x1a');
    if (eof >= 0)
        text.truncate(eof);
    // Example: "A\r\nB\r\n" splits into "A\r", "B\r" and a final empty piece; the empty piece is
    // dropped and the CRs removed, giving "A" and "B". An empty file gives no lines at all.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the text ended with LF (or was empty)
    for (QByteArray &line : lines)
        line.replace('\r', QByteArray());
    return lines;
}

void ReadGridFile(TItemTableModel &grid, const QString &path)
{
    const std::optional<QByteArray> bytes = ReadWholeFile(path);
    if (!bytes)
        return;
    const QList<QByteArray> lines = SplitTextLines(*bytes);
    // Rows are filled from row 1, so line k goes to row k and lines beyond the grid's last row are
    // ignored.
    const int count = std::min(int(lines.size()), grid.RowCount() - 1);
    for (int k = 1; k <= count; ++k) {
        const QStringList fields = SplitLine(grid.Codec().FromAnsi(lines[k - 1]), kTab);
        // Starting from the row's current texts keeps the columns that the line has no field for;
        // fields beyond the grid's columns are dropped.
        QStringList row = grid.Row(k);
        for (int i = 0; i < fields.size() && i + 1 < grid.ColCount(); ++i)
            row[i] = fields[i];
        grid.SetRow(k, row);
    }
}

QByteArray GridFileBytes(const TItemTableModel &grid)
{
    QByteArray out;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Rows without a name are not written, so rows after a gap move up when the file is read
        // back; the lastRow overload below writes them all.
        if (grid.Cell(1, row).isEmpty())
            continue;
        out += AnsiLine(grid.Row(row), grid.Codec());
    }
    return out;
}

QByteArray GridFileBytes(const TItemTableModel &grid, int lastRow)
{
    QByteArray out;
    // Rows beyond the grid are not written even when lastRow is larger.
    for (int row = 1; row <= lastRow && row < grid.RowCount(); ++row)
        out += AnsiLine(grid.Row(row), grid.Codec());
    return out;
}

void WriteGridFile(const TItemTableModel &grid, const QString &path)
{
    SaveFileWhole(path, GridFileBytes(grid));
}

namespace {

// The lines of a recycling file that fill rows, with their line numbers (1..)
// and fields: lines with fewer than 3 fields fill none; at most 50.
void ForEachRecyLine(const QByteArray &bytes, const TTextCodec &codec,
                     const std::function<void(size_t row, int line, const QStringList &)> &take)
{
    // line counts every line of the file, skipped ones included, so it is the file's own line
    // number; row counts only the lines that fill a row.
    size_t row = 0;
    int line = 0;
    for (const QByteArray &text : SplitTextLines(bytes)) {
        ++line;
        // Once every row of RecyTable is filled, later lines are not looked at.
        if (row >= RecyTable.size())
            break;
        const QStringList fields = SplitLine(codec.FromAnsi(text), kTab);
        if (fields.size() < 3)
            continue;
        take(row++, line, fields);
    }
}

} // namespace

void ReadRecyFile(const QString &path, const TTextCodec &codec)
{
    const std::optional<QByteArray> bytes = ReadWholeFile(path);
    if (!bytes)
        return;
    const QChar sep = codec.DecimalSeparator();
    ForEachRecyLine(*bytes, codec, [sep](size_t row, int, const QStringList &fields) {
        TRecy &r = RecyTable[row];
        r.PLUNo = fields[0];
        r.PkgPrice = fields[1];
        r.BCode = fields[2];
        // With 3 to 6 fields the counters keep the values they had before (the defaults after the
        // reset in LoadTables); a counter text that does not convert becomes 0.
        if (fields.size() >= 7) {
            r.SoldQty = Int32OrZero(fields[3]);
            r.SoldTotal = ParseNumber(fields[4], sep).value_or(0);
            r.RtnQty = Int32OrZero(fields[5]);
            r.RtnTotal = ParseNumber(fields[6], sep).value_or(0);
        }
    });
}

std::array<int, RecyCount> RecyFileLines(const QString &path, const TTextCodec &codec)
{
    // Zero-initialised, so every row that no line filled reports 0.
    std::array<int, RecyCount> lines{};
    if (const std::optional<QByteArray> bytes = ReadWholeFile(path))
        ForEachRecyLine(*bytes, codec, [&lines](size_t row, int line, const QStringList &) { lines[row] = line; });
    return lines;
}

QByteArray RecyFileBytes(const TTextCodec &codec) { return RecyFileBytes(RecyTable, codec); }

QByteArray RecyFileBytes(const std::array<TRecy, RecyCount> &table, const TTextCodec &codec)
{
    QByteArray out;
    for (const TRecy &r : table)
        out += AnsiLine(RecyFileTexts(r, codec.DecimalSeparator()), codec);
    return out;
}

void WriteRecyFile(const QString &path, const TTextCodec &codec) { SaveFileWhole(path, RecyFileBytes(codec)); }

void NewTables(TItemTableModel &plu, TItemTableModel &dept)
{
    ResetTable(plu);
    ResetTable(dept);
    ResetRecyTable(plu.DecimalSeparator());
    CurrentFileName.clear();
    TablesModified = false;
}

void LoadTables(TItemTableModel &plu, TItemTableModel &dept, const QString &path)
{
    // A save of this set that a kill or crash cut off is finished first, so
    // that the set reads all old or all new.
    FinishFileSet(path);
    // The files are read into copies with the same kind and codec, so a read that throws leaves
    // plu and dept untouched.
    TItemTableModel newPlu(plu.Kind()), newDept(dept.Kind());
    newPlu.SetCodec(plu.Codec());
    newDept.SetCodec(dept.Codec());
    ResetTable(newPlu);
    ResetTable(newDept);
    // RecyTable is global and is filled in place, so its old contents are kept for the catch
    // below.
    const auto oldRecy = RecyTable;
    try {
        ResetRecyTable(plu.DecimalSeparator());
        ReadGridFile(newPlu, path);
        ReadGridFile(newDept, CompanionName(path, QStringLiteral(".DEP")));
        ReadRecyFile(CompanionName(path, QStringLiteral(".RCY")), plu.Codec());
    } catch (...) {
        RecyTable = oldRecy;
        throw;
    }
    // Reached only when all three files were read; the rows are copied into the existing models,
    // so the caller's table objects are kept and only their texts change.
    for (int row = 1; row < plu.RowCount(); ++row)
        plu.SetRow(row, newPlu.Row(row));
    for (int row = 1; row < dept.RowCount(); ++row)
        dept.SetRow(row, newDept.Row(row));
    CurrentFileName = QFileInfo(path).absoluteFilePath();
    TablesModified = false;
}

void SaveTables(const TItemTableModel &plu, const TItemTableModel &dept, const QString &path)
{
    const std::array<QString, 3> paths = {path, CompanionName(path, QStringLiteral(".DEP")),
                                          CompanionName(path, QStringLiteral(".RCY"))};
    const std::array<QByteArray, 3> contents = {GridFileBytes(plu), GridFileBytes(dept),
                                                RecyFileBytes(plu.Codec())};
    // Write all three out first; only then put them in place, so that a
    // failure on the way leaves every file of the set as it was.
    SaveFilesWhole({{paths[0], contents[0]}, {paths[1], contents[1]}, {paths[2], contents[2]}});
    // Reached only when SaveFilesWhole did not throw, so a failed save leaves the set marked
    // modified.
    TablesModified = false;
}

bool AskSaveChanges(const std::function<TSaveAnswer()> &ask, const std::function<bool()> &save)
{
    if (!TablesModified)
        return true;
    // Cancel, and any answer outside the three, refuse the replacement; Yes allows it only when
    // save reports success.
    switch (ask()) {
    case saYes: return save();
    case saNo: return true;
    case saCancel: return false;
    }
    return false;
}
