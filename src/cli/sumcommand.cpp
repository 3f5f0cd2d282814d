// qv27k sum: Show selected report on the command line. The daily, cashier
// and cash reports give one line per report with the page's summary
// columns and a line of sums; the PLU, department and recycling reports
// give the item table summed item by item.

#include "base/runcontext.h"
#include "cli/cli.h"
#include "cli/reportoutput.h"
#include "images/codecs.h"
#include "reports/itemreport.h"
#include "reports/reportsheets.h"
#include "reports/reportstore.h"
#include "reports/reportsummary.h"
#include "sheets/xlsxfile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

void PrintDaily(QTextStream &out, TReportPage page, const QList<TSummaryRow> &rows, bool json, bool csv,
                QChar separator)
{
    const QList<int> fields = SummaryColumns(page);
    const TSummaryRow sum = SummarySums(page, rows);
    if (json) {
        const auto object = [&fields](const TSummaryRow &row, bool sums) {
            QJsonObject o;
            for (int field : fields)
                if (!sums || field > sfRptTime)
                    o.insert(SummaryFieldName(field), QJsonValue::fromVariant(row.Value(field)));
            return o;
        };
        QJsonArray reports;
        for (const TSummaryRow &row : rows)
            reports.append(object(row, false));
        const QJsonObject o{{QStringLiteral("kind"), QString::fromLatin1(ReportPageInfo(page).Kind)},
                            {QStringLiteral("reports"), reports},
                            {QStringLiteral("sums"), object(sum, true)}};
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        return;
    }
    const TSheetData sheet = SummarySheet(page, rows, separator);
    const QStringList titles = sheet.Titles();
    QList<QStringList> lines = sheet.Rows;
    lines << sheet.Footer;
    if (csv)
        PrintCsv(out, titles, lines);
    else
        PrintTable(out, titles, lines);
}

QJsonArray ItemSumsJson(const TItemSums &sums)
{
    const double scale = double(PriceScale(sums.Decimals));
    QJsonArray items;
    switch (sums.Page) {
    case rpPLU:
        for (int j = 0; j < PLUCount; ++j) {
            TPLURec rec = sums.PLUs[size_t(j)];
            rec.No = j + 1;
            items.append(PLUJson(rec, scale, sums.PLUTotals[size_t(j)], sums.Codec));
        }
        break;
    case rpDepartment:
        for (int i = 0; i < DeptmentCount; ++i) {
            TDeptRec rec = sums.Depts[size_t(i)];
            rec.No = i + 1;
            items.append(DeptJson(rec, scale, sums.DeptTotals[size_t(i)], sums.Codec));
        }
        break;
    default:
        for (const TRecy &r : sums.Recys)
            items.append(RecyJson(r, scale, sums.Codec.DecimalSeparator()));
        break;
    }
    return items;
}

}  // namespace

extern const TCliCommand SumCommand = {
    "sum",
    "KIND [ID...] [--json|--csv|--xlsx OUT]",
    "sum stored reports of a kind, as Show selected report does",
    "Combines the stored reports of the catalogue rows given by their report\n"
    "IDs (see \"qv27k reports KIND\"), in the order given; all rows of the\n"
    "catalogue when no ID is given. Rows whose file is missing are skipped\n"
    "(with a note on stderr), and so are empty daily, cashier, cash and\n"
    "department reports.\n"
    "daily, cashier, cash: one line per report with its summary columns and a\n"
    "line of sums. plu, dept, recy: the item table with the quantities and\n"
    "totals summed and the other columns from the last report read; an empty\n"
    "PLU or recycling report ends the command (exit status 2).\n"
    "--json prints one object (amounts in currency units), --csv a table for\n"
    "a spreadsheet; --xlsx OUT writes the table (and the line of sums) to the\n"
    "workbook OUT instead, numbers as numbers.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print the summary as JSON.")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Print the summary as CSV.")});
        parser.addOption({QStringLiteral("xlsx"), QStringLiteral("Write the summary to the workbook OUT."),
                          QStringLiteral("OUT")});
        parser.addPositionalArgument(QStringLiteral("KIND"),
                                     QStringLiteral("daily, cashier, cash, plu, dept or recy."));
        parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("Report IDs of the catalogue."),
                                     QStringLiteral("[ID...]"));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        QStringList words = args.positionalArguments();
        if (words.isEmpty())
            throw ECliUsage(QStringLiteral("sum: name the report kind (daily, cashier, cash, plu, dept, recy)"));
        const bool json = args.isSet(QStringLiteral("json"));
        const bool csv = args.isSet(QStringLiteral("csv"));
        const QString xlsx = args.value(QStringLiteral("xlsx"));
        if (int(json) + int(csv) + int(!xlsx.isEmpty()) > 1)
            throw ECliUsage(QStringLiteral("sum: give one of --json, --csv and --xlsx"));
        const TReportPage page = KindOption("sum", words.takeFirst());
        const TReportCatalog &catalog = OpenCliCatalog(cli, page);

        QList<TSelectedReport> selection;
        if (words.isEmpty())
            for (const TCatalogRow &row : catalog.Rows())
                selection << TSelectedReport{row.RecvId, row.RecvFile};
        for (const QString &word : words) {
            bool ok = false;
            const TRecvId id = word.toLongLong(&ok);
            const int index = ok ? catalog.IndexOf(id) : -1;
            if (index < 0)
                throw ECliUsage(QStringLiteral("sum: the %1 catalogue has no report ID %2 (see \"qv27k reports %1\")")
                                    .arg(QString::fromLatin1(ReportPageInfo(page).Kind), word));
            selection << TSelectedReport{id, catalog.Row(index).RecvFile};
        }
        for (const TSelectedReport &sel : selection)
            if (!QFileInfo(sel.RecvFile).isFile())
                cli.Message(QStringLiteral("qv27k: sum: skipped report ID %1, its file \"%2\" does not exist")
                                .arg(sel.RecvId)
                                .arg(sel.RecvFile));

        QTextStream &out = cli.Out();
        const TTextCodec &codec = cli.Context().Codec;
        QString label;
        if (!IsItemReport(page)) {
            const QList<TSummaryRow> rows = SumDailyReports(selection, label);
            if (!xlsx.isEmpty())
                SaveXlsx(xlsx, {SummarySheet(page, rows, codec.DecimalSeparator())});
            else
                PrintDaily(out, page, rows, json, csv, codec.DecimalSeparator());
        } else {
            int reached = -1;
            const std::optional<TItemSums> sums =
                SumItemReports(page, selection, label, codec, [&reached](int k) { reached = k; });
            if (!sums)
                throw ECliUsage(QStringLiteral("sum: report file \"%1\" is empty").arg(selection.at(reached).RecvFile));
            if (!xlsx.isEmpty()) {
                SaveXlsx(xlsx, {ItemReportSheet(page, sums->Rows(), codec.DecimalSeparator())});
            } else if (json) {
                const QJsonObject o{{QStringLiteral("kind"), QString::fromLatin1(ReportPageInfo(page).Kind)},
                                    {QStringLiteral("items"), ItemSumsJson(*sums)}};
                out << QJsonDocument(o).toJson(QJsonDocument::Indented);
            } else if (csv) {
                PrintCsv(out, ItemReportTitles(page), sums->Rows());
            } else {
                PrintTable(out, ItemReportTitles(page), sums->Rows());
            }
        }
        out.flush();
        return ceOk;
    }};
