// qv27k sum: Show selected report on the command line. The daily, cashier
// and cash reports give one line per report with the page's summary
// columns and a line of sums; the PLU, department and recycling reports
// give the item table summed item by item.

#include "base/runcontext.h"
#include "cli/archivecli.h"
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

// Prints the daily, cashier and cash summaries. JSON is built here; otherwise the rows and the
// line of sums go out as a sheet, in columns or as CSV.
void PrintDaily(QTextStream &out, TReportPage page, const QList<TSummaryRow> &rows, bool json, bool csv,
                QChar separator)
{
    const QList<int> fields = SummaryColumns(page);
    const TSummaryRow sum = SummarySums(page, rows);
    if (json) {
        // Builds one object per row from the page's summary columns. For the sums row, fields
        // numbered up to sfRptTime are left out, so the sums object holds only the later columns.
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
    PrintSheet(out, csv, SummarySheet(page, rows, separator));
}

// PLU and department sums cover every slot, PLUCount or DeptmentCount items. Each item is numbered
// by its position, and its total comes from the separate totals array. Any other page writes the
// summed recycling list.
QJsonArray ItemSumsJson(const TItemSums &sums)
{
    const double scale = double(PriceScale(sums.Decimals));
    QJsonArray items;
    switch (sums.Page) {
    case rpPLU:
        for (int j = 0; j < PLUCount; ++j) {
            // The record is copied so that setting No leaves sums unchanged; slot 0 becomes item
            // 1.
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

// sum daily --from --to: the archive's daily reports of the range, added up
// by day, week, month or register.
int SumArchive(TCli &cli, const QCommandLineParser &args, bool json, bool csv, const QString &xlsx)
{
    // The date range is read before the grouping and before the archive is opened, so a bad --from
    // or --to is reported first.
    const TDateRange range = DateRangeOption("sum", args);
    TArchiveGrouping by = TArchiveGrouping::Day;
    // Without --by the grouping is day. The word goes to FindArchiveGrouping as typed and is
    // echoed lower-cased in the JSON.
    const QString byWord = args.isSet(QStringLiteral("by")) ? args.value(QStringLiteral("by")) : QStringLiteral("day");
    if (!FindArchiveGrouping(byWord, by))
        throw ECliUsage(QStringLiteral("sum: --by expects day, week, month or register, not \"%1\"").arg(byWord));
    // The archive is owned here and released when the function returns.
    const std::unique_ptr<TArchive> archive = OpenCliArchive(cli, "sum", args);
    const QList<TDailySums> periods = archive->SumDaily(range.From, range.To, by);
    const QChar separator = cli.Context().Codec.DecimalSeparator();
    QTextStream &out = cli.Out();
    if (json) {
        QJsonArray list;
        for (const TDailySums &s : periods)
            list.append(DailySumsJson(s, true));
        const QJsonObject o{{QStringLiteral("from"), range.From.toString(Qt::ISODate)},
                            {QStringLiteral("to"), range.To.toString(Qt::ISODate)},
                            {QStringLiteral("by"), byWord.toLower()},
                            {QStringLiteral("periods"), list},
                            {QStringLiteral("sums"), DailySumsJson(AddedUp(periods), false)}};
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        // The same sheet serves both the workbook and the printed table or CSV; json and xlsx
        // never both reach this point.
        const TSheetData sheet = DailySumsSheet(periods, separator);
        if (!xlsx.isEmpty())
            SaveXlsx(xlsx, {sheet});
        else
            PrintSheet(out, csv, sheet);
    }
    out.flush();
    return ceOk;
}

}  // namespace

extern const TCliCommand SumCommand = {
    "sum",
    "KIND [ID...] | daily --from DATE --to DATE [--by PERIOD] [--json|--csv|--xlsx OUT]",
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
    "workbook OUT instead, numbers as numbers.\n"
    "daily --from --to: the daily reports of those days from the report archive\n"
    "(see \"qv27k archive --help\") instead of catalogue rows, added up by day,\n"
    "ISO week (2026-W45), month or register (--by, default day); of a report\n"
    "fetched more than once only the last counts. A line a period: the reports,\n"
    "the registers, gross, net and tax totals, net sales, net, tax and gross of\n"
    "each VAT letter, receipts, fiscal receipts, cash in drawer and each\n"
    "cashier's receipts and amount, then a line of sums.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print the summary as JSON.")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Print the summary as CSV.")});
        parser.addOption({QStringLiteral("xlsx"), QStringLiteral("Write the summary to the workbook OUT."),
                          QStringLiteral("OUT")});
        AddDateRangeOptions(parser, QStringLiteral("the daily reports to add up from the archive"));
        parser.addOption({QStringLiteral("by"),
                          QStringLiteral("With --from and --to: a line a day, week, month or register (default day)."),
                          QStringLiteral("day|week|month|register")});
        AddArchiveOption(parser);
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
        // takeFirst removes the kind, so words afterwards holds only the report IDs.
        const TReportPage page = KindOption("sum", words.takeFirst());
        const bool fromArchive = args.isSet(QStringLiteral("from")) || args.isSet(QStringLiteral("to"));
        // Any of the archive options switches to archive mode. That mode is only for daily reports
        // and takes no report IDs.
        if (fromArchive || args.isSet(QStringLiteral("by")) || args.isSet(QStringLiteral("archive"))) {
            if (page != rpDaily)
                throw ECliUsage(QStringLiteral("sum: --from, --to, --by and --archive go with the daily reports only"));
            if (!words.isEmpty())
                throw ECliUsage(QStringLiteral("sum: report IDs do not go with --from and --to"));
            return SumArchive(cli, args, json, csv, xlsx);
        }
        const TReportCatalog &catalog = OpenCliCatalog(cli, page);

        QList<TSelectedReport> selection;
        // With no IDs, every catalogue row is selected in catalogue order. Given IDs keep the
        // order typed, and an ID typed twice is selected twice.
        if (words.isEmpty())
            for (const TCatalogRow &row : catalog.Rows())
                selection << TSelectedReport{row.RecvId, row.RecvFile};
        for (const QString &word : words) {
            bool ok = false;
            // An ID that does not parse, or is too large for 64 bits, gets index -1 and is a usage
            // error, the same as one not in the catalogue.
            const TRecvId id = word.toLongLong(&ok);
            const int index = ok ? catalog.IndexOf(id) : -1;
            if (index < 0)
                throw ECliUsage(QStringLiteral("sum: the %1 catalogue has no report ID %2 (see \"qv27k reports %1\")")
                                    .arg(QString::fromLatin1(ReportPageInfo(page).Kind), word));
            selection << TSelectedReport{id, catalog.Row(index).RecvFile};
        }
        // Missing files are only reported here. They stay in selection, which goes to the summing
        // functions as it is.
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
            // The callback records the index of each report reached. When no sums come back, the
            // error names the file of the last report reached.
            int reached = -1;
            const std::optional<TItemSums> sums =
                SumItemReports(page, selection, label, codec, [&reached](int k) { reached = k; });
            if (!sums)
                throw ECliUsage(QStringLiteral("sum: report file \"%1\" is empty").arg(selection.at(reached).RecvFile));
            if (!xlsx.isEmpty()) {
                // The summed rows from Rows() feed both the workbook and the printed table. The
                // titles are the item report's own, as show uses for a single report.
                SaveXlsx(xlsx, {ItemReportSheet(page, sums->Rows(), codec.DecimalSeparator())});
            } else if (json) {
                const QJsonObject o{{QStringLiteral("kind"), QString::fromLatin1(ReportPageInfo(page).Kind)},
                                    {QStringLiteral("items"), ItemSumsJson(*sums)}};
                out << QJsonDocument(o).toJson(QJsonDocument::Indented);
            } else {
                PrintRows(out, csv, ItemReportTitles(page), sums->Rows());
            }
        }
        out.flush();
        return ceOk;
    }};
