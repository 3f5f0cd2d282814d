// qv27k top plu: the PLUs sold most in a date range, from the report
// archive's PLU reports.

#include "base/runcontext.h"
#include "cli/archivecli.h"
#include "cli/cli.h"
#include "cli/reportoutput.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The first lambda registers the options. The runner checks them all before it opens the archive,
// then prints the ranked list as JSON, CSV or a plain table.
extern const TCliCommand TopCommand = {
    "top",
    "plu --from YYYY-MM-DD --to YYYY-MM-DD [--by quantity|revenue] [-n N] [--json|--csv]",
    "the PLUs sold most in a date range, from the report archive",
    "Adds up the PLU reports of the report archive (see \"qv27k archive --help\")\n"
    "dated --from to --to (both included) and prints the N PLUs sold most (20\n"
    "unless -n says otherwise), by quantity or by revenue (--by, default\n"
    "quantity): rank, PLU number, name (as the last report of the range names\n"
    "it), quantity (3 decimals) and total. Of a report fetched more than once\n"
    "only the last counts. --json prints one object (amounts in currency\n"
    "units), --csv a table for a spreadsheet.",
    [](QCommandLineParser &parser) {
        AddDateRangeOptions(parser, QStringLiteral("the PLU reports to add up"));
        parser.addOption({QStringLiteral("by"), QStringLiteral("Rank by quantity or by revenue (default quantity)."),
                          QStringLiteral("quantity|revenue")});
        parser.addOption({QStringLiteral("n"), QStringLiteral("Print the first N PLUs (default 20)."),
                          QStringLiteral("N")});
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print the list as JSON.")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Print the list as CSV.")});
        AddArchiveOption(parser);
        // The word "plu" is required; the runner accepts it in any letter case.
        parser.addPositionalArgument(QStringLiteral("plu"), QStringLiteral("The PLUs (the only list there is)."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList words = args.positionalArguments();
        // Exactly one word, "plu" in any case, is accepted. "top PLU" passes, while "top", "top
        // dept" and "top plu plu" all fail.
        if (words.size() != 1 || words.first().compare(QStringLiteral("plu"), Qt::CaseInsensitive) != 0)
            throw ECliUsage(QStringLiteral("top: say \"top plu\" (the PLUs are the only list)"));
        const bool json = args.isSet(QStringLiteral("json"));
        const bool csv = args.isSet(QStringLiteral("csv"));
        // The two formats exclude each other. When neither is given, the plain table is printed.
        if (json && csv)
            throw ECliUsage(QStringLiteral("top: give one of --json and --csv"));
        const TDateRange range = DateRangeOption("top", args);
        // The false passed here matches the documented default of ranking by quantity.
        const bool byRevenue = RankByRevenue("top", args, false);
        int count = 20;
        if (args.isSet(QStringLiteral("n"))) {
            bool ok = false;
            // toInt refuses text that is not a number. "0" and "-5" parse but fail the check
            // below, so count is always at least 1.
            count = args.value(QStringLiteral("n")).toInt(&ok);
            if (!ok || count < 1)
                throw ECliUsage(QStringLiteral("top: -n expects a number of PLUs, 1 or more, not \"%1\"")
                                    .arg(args.value(QStringLiteral("n"))));
        }
        // The archive is opened only after every option has passed, so a usage error never touches
        // it.
        const std::unique_ptr<TArchive> archive = OpenCliArchive(cli, "top", args);
        // TopPLUs gives the list already ranked. The rank printed below is only the position in
        // this list.
        const QList<TPLUTotal> top = archive->TopPLUs(range.From, range.To, byRevenue, count);

        QTextStream &out = cli.Out();
        if (json) {
            QJsonArray list;
            // Ranks start at 1: the first entry gets i + 1 = 1.
            for (int i = 0; i < top.size(); ++i)
                list.append(QJsonObject{{QStringLiteral("rank"), i + 1},
                                        {QStringLiteral("no"), top[i].No},
                                        {QStringLiteral("name"), top[i].Name},
                                        {QStringLiteral("quantity"), double(top[i].Quantity) / ArchiveQuantityScale},
                                        {QStringLiteral("total"), MoneyValue(top[i].Total)}});
            // The dates are written as YYYY-MM-DD, the same form the options take.
            const QJsonObject o{{QStringLiteral("from"), range.From.toString(Qt::ISODate)},
                                {QStringLiteral("to"), range.To.toString(Qt::ISODate)},
                                {QStringLiteral("by"), byRevenue ? QStringLiteral("revenue") : QStringLiteral("quantity")},
                                {QStringLiteral("items"), list}};
            out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        } else {
            // Plain and CSV output use the run's decimal separator, while JSON numbers always use
            // a point.
            const QChar sep = cli.Context().Codec.DecimalSeparator();
            const QStringList titles{QStringLiteral("Rank"), QStringLiteral("PLU"), QStringLiteral("Name"),
                                     QStringLiteral("Quantity"), QStringLiteral("Total")};
            QList<QStringList> rows;
            // Quantity is stored as an integer scaled by ArchiveQuantityScale and printed with 3
            // decimals. The total goes through MoneyText with the same separator.
            for (int i = 0; i < top.size(); ++i)
                rows << QStringList{QString::number(i + 1), QString::number(top[i].No), top[i].Name,
                                    ScaledText(top[i].Quantity, ArchiveQuantityScale, 3, sep),
                                    MoneyText(top[i].Total, sep)};
            // csv selects CSV output; otherwise PrintRows prints an aligned table under the
            // titles.
            PrintRows(out, csv, titles, rows);
        }
        // The output is flushed before the exit status is returned, so everything is written
        // before the command ends.
        out.flush();
        return ceOk;
    }};
