/*
 * Formats report and item data for the command line. PrintRows chooses between PrintTable's
 * space-padded columns and PrintCsv's quoted, comma-joined lines, and PrintSheet sends a sheet's
 * rows plus its footer through that same choice. KindOption turns a kind word into a report page,
 * and OpenCliCatalog opens that page's catalogue, passing the catalogue's notes to cli.Message.
 * PLUJson, DeptJson and RecyJson each turn one decoded item record into a JSON object: they divide
 * stored amounts by the price scale and round figures through Rounded. Qt writes the keys of these
 * objects in alphabetical order, not in the order they are listed here.
 */
#include "cli/reportoutput.h"

#include "base/textcodec.h"
#include "cli/cli.h"
#include "images/codecs.h"
#include "reports/reportstore.h"
#include "sheets/csvtext.h"

#include <QRegularExpression>

#include <cmath>

// The value is scaled up, rounded with std::round (halves go away from zero) and scaled back down.
// So Rounded(2.34567, 1000) computes round(2345.67) = 2346 and returns 2.346.
double Rounded(double value, double scale) { return std::round(value * scale) / scale; }

// A table in columns wide enough for every cell, left-aligned.
void PrintTable(QTextStream &out, const QStringList &titles, const QList<QStringList> &rows)
{
    // Each width starts at its title's length, and rows can only widen it. A cell in a column
    // beyond the last title is never measured and is dropped when printed. Example: titles No and
    // Name with a row 12, Apple give widths 2 and 5, printed as "No  Name" and "12  Apple".
    QList<int> widths;
    for (const QString &t : titles)
        widths.append(int(t.size()));
    for (const QStringList &row : rows)
        for (int c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = qMax(widths[c], int(row.at(c).size()));
    const auto line = [&](const QStringList &cells) {
        QString text;
        for (int c = 0; c < cells.size() && c < widths.size(); ++c)
            text += (c ? QStringLiteral("  ") : QString()) + cells.at(c).leftJustified(widths[c]);
        // Padding the last column leaves trailing spaces. They are trimmed so that every line ends
        // at its last visible character.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out << text << '\n';
    };
    line(titles);
    for (const QStringList &row : rows)
        line(row);
}

namespace {

// A cell as the item exports write it: marked when a spreadsheet would run
// it as a formula, quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString &cell)
{
    // The pattern is static so it is compiled once. The test runs after WithFormulaMark, on the
    // text that is actually written.
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    const QString text = WithFormulaMark(cell);
    if (!text.contains(special))
        return text;
    // Inner quotes are doubled and the whole field is wrapped in quotes, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

void PrintCsv(QTextStream &out, const QStringList &titles, const QList<QStringList> &rows)
{
    const auto line = [&](const QStringList &cells) {
        QStringList fields;
        for (const QString &c : cells)
            fields << CsvField(c);
        // Fields are always joined with a comma, and every line ends in CRLF, the title line
        // included.
        out << fields.join(QLatin1Char(',')) << "\r\n";
    };
    line(titles);
    for (const QStringList &row : rows)
        line(row);
}

void PrintRows(QTextStream &out, bool csv, const QStringList &titles, const QList<QStringList> &rows)
{
    if (csv)
        PrintCsv(out, titles, rows);
    else
        PrintTable(out, titles, rows);
}

void PrintSheet(QTextStream &out, bool csv, const TSheetData &sheet)
{
    // The rows are copied so the footer can be added as the last row. It then gets the same column
    // widths, or the same quoting, as the body.
    QList<QStringList> rows = sheet.Rows;
    if (!sheet.Footer.isEmpty())
        rows << sheet.Footer;
    PrintRows(out, csv, sheet.Titles(), rows);
}

TReportPage KindOption(const char *command, const QString &word)
{
    // This value only fills the out parameter; the page returned is the one FindReportPage sets on
    // success.
    TReportPage page = rpDaily;
    if (!FindReportPage(word, page))
        throw ECliUsage(QStringLiteral("%1: unknown report kind \"%2\" (daily, cashier, cash, plu, dept, recy)")
                            .arg(QLatin1String(command), word));
    return page;
}

const TReportCatalog &OpenCliCatalog(TCli &cli, TReportPage page)
{
    // Each catalogue note is prefixed with "qv27k: " and passed to cli.Message. The lambda holds
    // cli by reference.
    return cli.Reports().OpenReportCatalog(
        PageCatalog(page), [&cli](const QString &text) { cli.Message(QStringLiteral("qv27k: ") + text); });
}

QJsonObject PLUJson(const TPLURec &p, double scale, qint64 total, const TTextCodec &codec)
{
    // Price is divided by scale, so with scale 100 a stored 250 becomes 2.5; Stock and Quantity
    // are rounded to three places. The total is passed in by the caller because decoded reports
    // (p.Total) and summed reports (a separate totals array) keep it in different places.
    return {{QStringLiteral("No"), p.No},
            {QStringLiteral("Name"), NameFromWire(p.Name.data(), codec)},
            {QStringLiteral("Department"), p.Department},
            {QStringLiteral("Price"), p.Price / scale},
            {QStringLiteral("Barcode"), p.Barcode},
            {QStringLiteral("Flag"), p.Flag},
            {QStringLiteral("Stock"), Rounded(p.Stock, 1000)},
            {QStringLiteral("Quantity"), Rounded(p.Quantity, 1000)},
            {QStringLiteral("Total"), double(total) / scale}};
}

QJsonObject DeptJson(const TDeptRec &d, double scale, qint64 total, const TTextCodec &codec)
{
    // Same scaling as PLUJson. A Tax equal to NoTax is written as JSON null instead of a number.
    return {{QStringLiteral("No"), d.No},
            {QStringLiteral("Name"), NameFromWire(d.Name.data(), codec)},
            {QStringLiteral("Limitation"), d.Limitation},
            {QStringLiteral("Tax"), d.Tax == NoTax ? QJsonValue() : QJsonValue(d.Tax)},
            {QStringLiteral("Flag"), d.Flag},
            {QStringLiteral("Price"), d.Price / scale},
            {QStringLiteral("Quantity"), Rounded(d.Quantity, 1000)},
            {QStringLiteral("Total"), double(total) / scale}};
}

QJsonObject RecyJson(const TRecy &r, double scale, QChar separator)
{
    QString price = r.PkgPrice;
    price.replace(separator, QLatin1Char('.'));
    // SoldTotal and RtnTotal are rounded to the price scale's places: 3.14159 with scale 100 gives
    // 3.14. The quantities are written unrounded.
    return {{QStringLiteral("PLUNo"), r.PLUNo.toInt()},
            {QStringLiteral("PkgPrice"), price.toDouble()},
            {QStringLiteral("BCode"), r.BCode.toLongLong()},
            {QStringLiteral("SoldQty"), r.SoldQty},
            {QStringLiteral("SoldTotal"), Rounded(r.SoldTotal, scale)},
            {QStringLiteral("RtnQty"), r.RtnQty},
            {QStringLiteral("RtnTotal"), Rounded(r.RtnTotal, scale)}};
}
