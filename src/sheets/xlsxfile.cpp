/*
 * Writes sheet data as an XLSX workbook through libxlsxwriter. SaveXlsx writes into a temporary
 * file beside the target, and WriteSheet adds one worksheet a sheet, sending its title row, rows
 * and footer through WriteCell. WriteCell makes a number cell of any numeric text and a string
 * cell of the rest, and TFormats hands out one shared format for each boldness, decimals and
 * percent. TColumnWidths widens each column to its longest text. The whole write runs under the C
 * numeric locale; the file is then read back, its numbers are shortened by ShortestXlsxNumbers,
 * and the bytes are saved with SaveFileWhole.
 */
#include "sheets/xlsxfile.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "sheets/xlsxnumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Worksheet names: at most 31 characters, none of []:*?/\ , unique.
QString SheetName(const QString &wanted, QStringList &used)
{
    // Forbidden characters become underscores ("Q1/Q2" gives "Q1_Q2"), and a blank name becomes
    // "Sheet". A name already used, compared without case, gets " (2)", " (3)" and so on, with the
    // base cut so the whole stays within 31 characters.
    QString name = wanted;
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet");
    name = name.left(31);
    QString unique = name;
    for (int k = 2; used.contains(unique, Qt::CaseInsensitive); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    used << unique;
    return unique;
}

class TFormats {
public:
    explicit TFormats(lxw_workbook *book) : FBook(book) {}
    // The format of a cell: bold or not, for numbers their decimals, and
    // whether they show as a percentage.
    lxw_format *Get(bool bold, int decimals, bool percent = false)
    {
        const auto key = std::make_tuple(bold, decimals, percent);
        auto it = FFormats.find(key);
        if (it != FFormats.end())
            return it->second;
        lxw_format *f = nullptr;
        // A cell that is neither bold nor numeric gets a null format, cached like the others,
        // which leaves libxlsxwriter's default.
        if (bold || decimals >= 0) {
            f = workbook_add_format(FBook);
            if (bold)
                format_set_bold(f);
            if (decimals >= 0) {
                // Two decimals give "0.00" and none gives "0"; a percent appends "%", so 0.23
                // shows as 23.00%.
                QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
                if (percent)
                    pattern += '%';
                format_set_num_format(f, pattern.constData());
            }
        }
        FFormats[key] = f;
        return f;
    }

private:
    lxw_workbook *FBook;
    std::map<std::tuple<bool, int, bool>, lxw_format *> FFormats;
};

class TColumnWidths {
public:
    explicit TColumnWidths(qsizetype count) : FChars(size_t(count), 0) {}
    void Fit(qsizetype col, qsizetype chars)
    {
        if (col < qsizetype(FChars.size()))
            FChars[size_t(col)] = std::max(FChars[size_t(col)], chars);
    }
    void Apply(lxw_worksheet *sheet) const
    {
        for (size_t c = 0; c < FChars.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                 double(std::clamp<qsizetype>(FChars[c] + 2, 6, 60)), nullptr);
    }

private:
    std::vector<qsizetype> FChars;
};

// The value rounded to decimals, as the cell shows it.
double RoundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // 12.3456 at two decimals is round(1234.56) / 100 = 12.35. When value times scale overflows to
    // infinity, the value is kept unrounded.
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : value;
}

// libxlsxwriter prints numbers with the C library's snprintf, which follows
// LC_NUMERIC (a comma under a Polish locale, which no spreadsheet reads):
// the C locale's point while a workbook is written.
class TCNumericLocale {
public:
    TCNumericLocale()
    {
        // The name is copied before "C" is set, because a later setlocale call may overwrite the
        // string it returns. The destructor puts it back even when a write throws.
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            FSaved = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~TCNumericLocale() { std::setlocale(LC_NUMERIC, FSaved.constData()); }
    TCNumericLocale(const TCNumericLocale &) = delete;
    TCNumericLocale &operator=(const TCNumericLocale &) = delete;

private:
    QByteArray FSaved = "C";
};

void WriteCell(lxw_worksheet *ws, TFormats &formats, lxw_row_t row, lxw_col_t col, const QString &text,
               const TSheetColumn &column, bool bold, QChar separator)
{
    if (text.isEmpty())
        return;
    // a rate ("23.00%") is the number 0.23 shown as a percentage
    const bool percent = column.IsNumber() && text.endsWith(QLatin1Char('%'));
    const QString digits = percent ? text.chopped(1) : text;
    // A text of a numeric column that SheetNumber cannot read, and any text of a text column, is
    // written as a string.
    const std::optional<double> number = column.IsNumber() ? SheetNumber(digits, separator) : std::nullopt;
    const int decimals = std::max(column.Decimals, TextDecimals(digits, separator));
    if (number) {
        // For "23.00%" in a two-decimal column, digits is "23.00" and the value 23 goes in as 0.23
        // with the format "0.00%". decimals is the larger of the column's Decimals and
        // TextDecimals of the text.
        const double value = RoundedTo(number.value(), decimals);
        worksheet_write_number(ws, row, col, percent ? value / 100 : value, formats.Get(bold, decimals, percent));
    } else
        worksheet_write_string(ws, row, col, text.toUtf8().constData(), formats.Get(bold, -1));
}

void WriteSheet(lxw_workbook *book, TFormats &formats, const TSheetData &data, QStringList &names)
{
    lxw_worksheet *ws = workbook_add_worksheet(book, SheetName(data.Name, names).toUtf8().constData());
    TColumnWidths widths(data.Columns.size());
    bool titled = false;
    for (const TSheetColumn &c : data.Columns)
        titled = titled || !c.Title.isEmpty();
    // Without titles, row starts at the unsigned wrap of -1, so the first ++row in writeRow makes
    // it 0.
    lxw_row_t row = titled ? 0 : lxw_row_t(-1);  // the first row written is row + 1
    for (qsizetype c = 0; c < data.Columns.size() && titled; ++c) {
        const QString &title = data.Columns.at(c).Title;
        if (!title.isEmpty())
            worksheet_write_string(ws, row, lxw_col_t(c), title.toUtf8().constData(), formats.Get(true, -1));
        widths.Fit(c, title.size());
    }
    const auto writeRow = [&](const QStringList &cells, bool bold) {
        ++row;
        for (qsizetype c = 0; c < cells.size() && c < data.Columns.size(); ++c) {
            WriteCell(ws, formats, row, lxw_col_t(c), cells.at(c), data.Columns.at(c), bold, data.DecimalSeparator);
            widths.Fit(c, cells.at(c).size());
        }
    };
    for (qsizetype r = 0; r < data.Rows.size(); ++r)
        writeRow(data.Rows.at(r), data.BoldRows.contains(int(r)));
    if (!data.Footer.isEmpty())
        writeRow(data.Footer, true);
    // Freezing below row 0 keeps the title row in view while the rows scroll.
    if (titled)
        worksheet_freeze_panes(ws, 1, 0);
    widths.Apply(ws);
}

}  // namespace

void SaveXlsx(const QString &path, const QList<TSheetData> &sheets)
{
    // the workbook is written beside the target, then read back and put in
    // place through the safe writer
    const QFileInfo target(path);
    // The temporary file gets a dot name in the target's directory. It is opened and closed only
    // to reserve that name, because libxlsxwriter opens the file by its name. QTemporaryFile
    // removes it when temp goes out of scope, after its bytes have been read back.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open())
        throw EFileError(WriteErrorText(path, temp.errorString()));
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    // Held to the end of the function, so every worksheet write and workbook_close run with a
    // point as the decimal mark.
    const TCNumericLocale numericLocale;

    lxw_workbook *book = workbook_new(tempName.constData());
    if (!book)
        throw EFileError(WriteErrorText(path, QStringLiteral("the workbook could not be created")));
    TFormats formats(book);
    QStringList names;
    for (const TSheetData &sheet : sheets)
        WriteSheet(book, formats, sheet, names);
    // With no sheets, a default worksheet is added so the workbook still holds one.
    if (sheets.isEmpty())
        workbook_add_worksheet(book, nullptr);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw EFileError(WriteErrorText(path, QString::fromUtf8(lxw_strerror(error))));

    QFile written(temp.fileName());
    if (!written.open(QIODevice::ReadOnly))
        throw EFileError(WriteErrorText(path, written.errorString()));
    // the numbers as written (775124.69), not as 16 digits print them
    const QByteArray bytes = ShortestXlsxNumbers(written.readAll());
    if (written.error() != QFileDevice::NoError)
        throw EFileError(WriteErrorText(path, written.errorString()));
    written.close();
    SaveFileWhole(path, bytes);
}
