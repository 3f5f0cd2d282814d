#include "sheets/xlsxfile.h"

#include "base/errors.h"
#include "base/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Worksheet names: at most 31 characters, none of []:*?/\ , unique.
QString SheetName(const QString &wanted, QStringList &used)
{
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
    // The format of a cell: bold or not, and for numbers their decimals.
    lxw_format *Get(bool bold, int decimals)
    {
        const auto key = std::make_pair(bold, decimals);
        auto it = FFormats.find(key);
        if (it != FFormats.end())
            return it->second;
        lxw_format *f = nullptr;
        if (bold || decimals >= 0) {
            f = workbook_add_format(FBook);
            if (bold)
                format_set_bold(f);
            if (decimals >= 0) {
                const QByteArray pattern =
                    decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
                format_set_num_format(f, pattern.constData());
            }
        }
        FFormats[key] = f;
        return f;
    }

private:
    lxw_workbook *FBook;
    std::map<std::pair<bool, int>, lxw_format *> FFormats;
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

void WriteCell(lxw_worksheet *ws, TFormats &formats, lxw_row_t row, lxw_col_t col, const QString &text,
               const TSheetColumn &column, bool bold)
{
    if (text.isEmpty())
        return;
    const std::optional<double> number = column.IsNumber() ? SheetNumber(text) : std::nullopt;
    if (number)
        worksheet_write_number(ws, row, col, *number, formats.Get(bold, std::max(column.Decimals, TextDecimals(text))));
    else
        worksheet_write_string(ws, row, col, text.toUtf8().constData(), formats.Get(bold, -1));
}

void WriteSheet(lxw_workbook *book, TFormats &formats, const TSheetData &data, QStringList &names)
{
    lxw_worksheet *ws = workbook_add_worksheet(book, SheetName(data.Name, names).toUtf8().constData());
    TColumnWidths widths(data.Columns.size());
    bool titled = false;
    for (const TSheetColumn &c : data.Columns)
        titled = titled || !c.Title.isEmpty();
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
            WriteCell(ws, formats, row, lxw_col_t(c), cells.at(c), data.Columns.at(c), bold);
            widths.Fit(c, cells.at(c).size());
        }
    };
    for (qsizetype r = 0; r < data.Rows.size(); ++r)
        writeRow(data.Rows.at(r), data.BoldRows.contains(int(r)));
    if (!data.Footer.isEmpty())
        writeRow(data.Footer, true);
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
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open())
        throw EFileError(WriteErrorText(path, temp.errorString()));
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    lxw_workbook *book = workbook_new(tempName.constData());
    if (!book)
        throw EFileError(WriteErrorText(path, QStringLiteral("the workbook could not be created")));
    TFormats formats(book);
    QStringList names;
    for (const TSheetData &sheet : sheets)
        WriteSheet(book, formats, sheet, names);
    if (sheets.isEmpty())
        workbook_add_worksheet(book, nullptr);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw EFileError(WriteErrorText(path, QString::fromUtf8(lxw_strerror(error))));

    QFile written(temp.fileName());
    if (!written.open(QIODevice::ReadOnly))
        throw EFileError(WriteErrorText(path, written.errorString()));
    const QByteArray bytes = written.readAll();
    if (written.error() != QFileDevice::NoError)
        throw EFileError(WriteErrorText(path, written.errorString()));
    written.close();
    SaveFileWhole(path, bytes);
}
