/*
 * Helpers the archive commands share to turn their options into values: the archive location, a
 * checked date range and the --by ranking, each bad value raised as an ECliUsage that starts with
 * the command's name. Amounts are integer units of 1 / ArchiveMoneyScale; ScaledText writes them
 * as decimals with integer arithmetic only, and MoneyValue gives a double for JSON. AddedUp totals
 * daily sums. DailySumsSheet takes its VAT and cashier columns from that total, so every row and
 * the footer get the same cells, and DailySumsJson writes one period or the total.
 */
#include "cli/archivecli.h"

#include "base/runcontext.h"
#include "cli/cli.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

void AddArchiveOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("archive"),
                      QStringLiteral("Use the archive URL: postgresql://USER@HOST:PORT/DATABASE or sqlite:PATH "
                                     "(default: SYSTEM.CFG [Archive] Url, else Data/archive.sqlite)."),
                      QStringLiteral("URL")});
}

TArchiveLocation CliArchiveLocation(TCli &cli, const char *command, const QString &url)
{
    try {
        // A blank or whitespace-only URL means the session's archive; ParseArchiveUrl also gets
        // the program directory.
        return url.trimmed().isEmpty() ? cli.ArchiveSession().Location()
                                       : ParseArchiveUrl(url, cli.Context().ProgramDir());
    } catch (const EArchiveError &e) {
        throw ECliUsage(QStringLiteral("%1: %2").arg(QLatin1String(command), e.Message()));
    }
}

std::unique_ptr<TArchive> OpenCliArchive(TCli &cli, const char *command, const QCommandLineParser &args)
{
    // The value is empty when --archive is not given, which falls back to the session's archive.
    return std::make_unique<TArchive>(CliArchiveLocation(cli, command, args.value(QStringLiteral("archive"))));
}

bool SameArchive(const TArchiveLocation &a, const TArchiveLocation &b)
{
    if (a.Engine != b.Engine)
        return false;
    if (a.Engine == TArchiveEngine::SQLite) {
        // canonicalFilePath is empty for a file that does not exist yet, so two new files are
        // compared by absolute path instead.
        const QString ca = QFileInfo(a.File).canonicalFilePath(), cb = QFileInfo(b.File).canonicalFilePath();
        return ca.isEmpty() || cb.isEmpty() ? QFileInfo(a.File).absoluteFilePath() == QFileInfo(b.File).absoluteFilePath()
                                            : ca == cb;
    }
    // Server archives match on host (any case), port and database; the user is not compared, so
    // two users of one database are the same archive.
    return a.Host.compare(b.Host, Qt::CaseInsensitive) == 0 && a.Port == b.Port && a.Database == b.Database;
}

void AddDateRangeOptions(QCommandLineParser &parser, const QString &what)
{
    parser.addOption({QStringLiteral("from"), QStringLiteral("The first day of %1 (YYYY-MM-DD).").arg(what),
                      QStringLiteral("YYYY-MM-DD")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("The last day of %1 (YYYY-MM-DD).").arg(what),
                      QStringLiteral("YYYY-MM-DD")});
}

TDateRange DateRangeOption(const char *command, const QCommandLineParser &args)
{
    const QString name = QLatin1String(command);
    if (!args.isSet(QStringLiteral("from")) || !args.isSet(QStringLiteral("to")))
        throw ECliUsage(QStringLiteral("%1: give both --from and --to (YYYY-MM-DD)").arg(name));
    // Only zero-padded four-two-two digits pass; any other text becomes an invalid date and the
    // error below, and fromString still rejects days that do not exist.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    TDateRange range;
    for (const auto &[option, date] : {std::pair{QStringLiteral("from"), &range.From},
                                       std::pair{QStringLiteral("to"), &range.To}}) {
        const QString text = args.value(option).trimmed();
        *date = form.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (!date->isValid())
            throw ECliUsage(QStringLiteral("%1: --%2 expects a date as YYYY-MM-DD, e.g. 2026-11-01, not \"%3\"")
                                .arg(name, option, args.value(option)));
    }
    // Equal dates pass and give a one-day range.
    if (range.From > range.To)
        throw ECliUsage(QStringLiteral("%1: --from %2 is after --to %3")
                            .arg(name, range.From.toString(Qt::ISODate), range.To.toString(Qt::ISODate)));
    return range;
}

bool RankByRevenue(const char *command, const QCommandLineParser &args, bool byRevenue)
{
    if (!args.isSet(QStringLiteral("by")))
        return byRevenue;
    // toLower makes any case valid, while the error repeats the value as it was given.
    const QString by = args.value(QStringLiteral("by")).toLower();
    if (by != QLatin1String("quantity") && by != QLatin1String("revenue"))
        throw ECliUsage(QStringLiteral("%1: --by expects quantity or revenue, not \"%2\"")
                            .arg(QLatin1String(command), args.value(QStringLiteral("by"))));
    return by == QLatin1String("revenue");
}

QString ScaledText(qint64 units, qint64 scale, int places, QChar sep)
{
    // power is 10^places: 100 for 2 places.
    qint64 power = 1;
    for (int i = 0; i < places; ++i)
        power *= 10;
    // For a scale of 10000 and 2 places, step is 100 units.
    const qint64 step = scale / power;  // units a last decimal is worth
    const qint64 magnitude = units < 0 ? -units : units;
    // Rounding the magnitude sends halves away from zero: 12345 units give (12345 + 50) / 100 =
    // 123, and -12350 gives 124, written with a minus.
    const qint64 rounded = step > 1 ? (magnitude + step / 2) / step : magnitude;
    // The whole part is rounded / power and the rest is padded to `places` digits: 123 gives "1"
    // and "23", and 105 gives "1" and "05".
    QString text = QString::number(rounded / power);
    if (places > 0)
        text += sep + QStringLiteral("%1").arg(rounded % power, places, 10, QLatin1Char('0'));
    // A negative amount that rounds to zero gets no minus: -40 units at step 100 give "0.00".
    return units < 0 && rounded != 0 ? QLatin1Char('-') + text : text;
}

QString MoneyText(qint64 units, QChar sep) { return ScaledText(units, ArchiveMoneyScale, 2, sep); }

double MoneyValue(qint64 units) { return double(units) / double(ArchiveMoneyScale); }

TDailySums AddedUp(const QList<TDailySums> &periods)
{
    TDailySums total;
    // Groups merge by letter; QMap keeps them in letter order whatever order the periods list them
    // in, and each letter keeps the rate of the last period that has it.
    QMap<QChar, TVatSum> vat;
    for (const TDailySums &s : periods) {
        total.Reports += s.Reports;
        for (const QString &name : s.Registers)
            if (!total.Registers.contains(name))
                total.Registers << name;
        for (const TVatSum &g : s.Vat) {
            TVatSum &t = vat[g.Letter];
            t.Letter = g.Letter;
            t.Rate = g.Rate;
            t.Gross += g.Gross;
            t.Net += g.Net;
            t.Tax += g.Tax;
        }
        total.NetSales += s.NetSales;
        total.GrossTotal += s.GrossTotal;
        total.NetTotal += s.NetTotal;
        total.TaxTotal += s.TaxTotal;
        total.CashInDrawer += s.CashInDrawer;
        total.Receipts += s.Receipts;
        total.FiscalReceipts += s.FiscalReceipts;
        // Runs over the total's cashiers and indexes each period's lists the same way, so every
        // TDailySums must hold as many cashier entries as the total.
        for (size_t c = 0; c < total.CashierReceipts.size(); ++c) {
            total.CashierReceipts[c] += s.CashierReceipts[c];
            total.CashierAmounts[c] += s.CashierAmounts[c];
        }
    }
    total.Vat = vat.values();
    return total;
}

namespace {

// Cashier 0 is A, 1 is B, and so on.
QChar CashierLetter(size_t c) { return QChar(ushort('A' + c)); }

// The cells of one line: after the period, in the sheet's column order.
QStringList SumsCells(const TDailySums &s, const QList<QChar> &letters, QChar sep)
{
    QStringList cells{QString::number(s.Reports), s.Registers.join(QStringLiteral(", ")), MoneyText(s.GrossTotal, sep),
                      MoneyText(s.NetTotal, sep), MoneyText(s.TaxTotal, sep), MoneyText(s.NetSales, sep)};
    for (QChar letter : letters) {
        TVatSum g;
        // A letter the period lacks leaves g default-constructed, so the row still gets its three
        // cells and stays aligned with the columns.
        for (const TVatSum &v : s.Vat)
            if (v.Letter == letter)
                g = v;
        cells << MoneyText(g.Net, sep) << MoneyText(g.Tax, sep) << MoneyText(g.Gross, sep);
    }
    cells << QString::number(s.Receipts) << QString::number(s.FiscalReceipts) << MoneyText(s.CashInDrawer, sep);
    for (size_t c = 0; c < s.CashierReceipts.size(); ++c)
        cells << QString::number(s.CashierReceipts[c]) << MoneyText(s.CashierAmounts[c], sep);
    return cells;
}

}  // namespace

TSheetData DailySumsSheet(const QList<TDailySums> &periods, QChar separator)
{
    // The total comes first because its VAT letters and cashier count set the columns of every
    // row.
    const TDailySums total = AddedUp(periods);
    QList<QChar> letters;
    for (const TVatSum &g : total.Vat)
        letters << g.Letter;
    TSheetData sheet;
    sheet.Name = QStringLiteral("Daily sums");
    sheet.DecimalSeparator = separator;
    const auto column = [&sheet](const QString &title, int decimals) { sheet.Columns << TSheetColumn{title, decimals}; };
    column(QStringLiteral("Period"), -1);
    column(QStringLiteral("Reports"), 0);
    column(QStringLiteral("Registers"), -1);
    column(QStringLiteral("Gross total"), 2);
    column(QStringLiteral("Net total"), 2);
    column(QStringLiteral("Tax total"), 2);
    column(QStringLiteral("Net sales"), 2);
    // Three columns a letter in net, tax, gross order, the order SumsCells writes them.
    for (QChar letter : letters)
        for (const char *what : {"net", "tax", "gross"})
            column(QStringLiteral("VAT %1 %2").arg(letter).arg(QLatin1String(what)), 2);
    column(QStringLiteral("Receipts"), 0);
    column(QStringLiteral("Fiscal receipts"), 0);
    column(QStringLiteral("Cash in drawer"), 2);
    for (size_t c = 0; c < total.CashierReceipts.size(); ++c) {
        column(QStringLiteral("Cashier %1 receipts").arg(CashierLetter(c)), 0);
        column(QStringLiteral("Cashier %1 amount").arg(CashierLetter(c)), 2);
    }
    for (const TDailySums &s : periods)
        sheet.Rows << (QStringList(s.Period) + SumsCells(s, letters, separator));
    // The footer puts "Sum" where a row has its period.
    sheet.Footer = QStringList(QStringLiteral("Sum")) + SumsCells(total, letters, separator);
    return sheet;
}

QJsonObject DailySumsJson(const TDailySums &s, bool withPeriod)
{
    QJsonArray vat, cashiers;
    // Amounts become doubles in currency units, so unlike MoneyText they can carry binary
    // rounding.
    for (const TVatSum &g : s.Vat)
        vat.append(QJsonObject{{QStringLiteral("letter"), QString(g.Letter)},
                               {QStringLiteral("rate"), g.Rate},
                               {QStringLiteral("net"), MoneyValue(g.Net)},
                               {QStringLiteral("tax"), MoneyValue(g.Tax)},
                               {QStringLiteral("gross"), MoneyValue(g.Gross)}});
    for (size_t c = 0; c < s.CashierReceipts.size(); ++c)
        cashiers.append(QJsonObject{{QStringLiteral("cashier"), QString(CashierLetter(c))},
                                    {QStringLiteral("receipts"), s.CashierReceipts[c]},
                                    {QStringLiteral("amount"), MoneyValue(s.CashierAmounts[c])}});
    QJsonObject o{{QStringLiteral("reports"), s.Reports},
                  {QStringLiteral("registers"), QJsonArray::fromStringList(s.Registers)},
                  {QStringLiteral("vat"), vat},
                  {QStringLiteral("net_sales"), MoneyValue(s.NetSales)},
                  {QStringLiteral("gross_total"), MoneyValue(s.GrossTotal)},
                  {QStringLiteral("net_total"), MoneyValue(s.NetTotal)},
                  {QStringLiteral("tax_total"), MoneyValue(s.TaxTotal)},
                  {QStringLiteral("receipts"), s.Receipts},
                  {QStringLiteral("fiscal_receipts"), s.FiscalReceipts},
                  {QStringLiteral("cash_in_drawer"), MoneyValue(s.CashInDrawer)},
                  {QStringLiteral("cashiers"), cashiers}};
    if (withPeriod)
        o.insert(QStringLiteral("period"), s.Period);
    return o;
}
