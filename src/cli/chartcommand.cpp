// qv27k chart: a sales chart of the report archive written to a PNG, SVG or
// PDF file, drawn offscreen (no display needed), e.g. for a monthly e-mail.

#include "base/runcontext.h"
#include "charts/chartexport.h"
#include "charts/saleschart.h"
#include "cli/archivecli.h"
#include "cli/cli.h"

#include <QCommandLineParser>
#include <QDir>

// The "chart" entry of the command table: Run checks the chart word, the file extension and the
// options before opening the archive, then loads the figures for the query and saves the drawing
// to OUT.
extern const TCliCommand ChartCommand = {
    "chart",
    "daily|vat|top-plu|departments --from YYYY-MM-DD --to YYYY-MM-DD [--register NAME] [--by revenue|quantity] "
    "OUT.png|OUT.svg|OUT.pdf",
    "draw a sales chart of the report archive into a PNG, SVG or PDF file",
    "Draws one of the sales charts of the report archive (see \"qv27k archive\n"
    "--help\") for the days --from to --to (both included) and writes it to\n"
    "OUT, a PNG image, an SVG drawing or a PDF page by its extension:\n"
    "  daily        net sales per day, a bar a day (stacked by register) and\n"
    "               the 7-day average\n"
    "  vat          VAT per month, net and tax of each VAT group stacked\n"
    "  top-plu      the 20 PLUs sold most, by revenue or by quantity (--by)\n"
    "  departments  the departments' share of the sales\n"
    "--register NAME draws that register's reports only (default: all).\n"
    "Amounts use the decimal separator of SYSTEM.CFG. The chart is drawn\n"
    "without a display. A range without reports gives a chart that says so,\n"
    "and a warning on stderr.",
    [](QCommandLineParser &parser) {
        AddDateRangeOptions(parser, QStringLiteral("the chart"));
        parser.addOption({QStringLiteral("by"),
                          QStringLiteral("top-plu: rank by revenue or by quantity (default revenue)."),
                          QStringLiteral("revenue|quantity")});
        AddArchiveOption(parser);
        parser.addPositionalArgument(QStringLiteral("chart"),
                                     QStringLiteral("daily, vat, top-plu or departments."));
        parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file: .png, .svg or .pdf."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList words = args.positionalArguments();
        // The chart and the file are both required, and nothing more is accepted.
        if (words.size() != 2)
            throw ECliUsage(QStringLiteral("chart: give the chart (daily, vat, top-plu or departments) and the "
                                           "file to write"));
        TSalesQuery query;
        // FindSalesChart fills query.Chart only when it knows the lowercased word.
        if (!FindSalesChart(words[0].toLower(), query.Chart))
            throw ECliUsage(QStringLiteral("chart: unknown chart \"%1\" (daily, vat, top-plu or departments)")
                                .arg(words[0]));
        const QString path = words[1];
        // Png holds only until FindChartFormat sets the format from the file's extension; an
        // unknown extension is a usage error.
        TChartFormat format = TChartFormat::Png;
        if (!FindChartFormat(path, format))
            throw ECliUsage(QStringLiteral("chart: %1: the file must end in .png, .svg or .pdf")
                                .arg(QDir::toNativeSeparators(path)));
        // Every usage check comes before the archive is opened, so a bad command line fails with
        // status 2 without touching the archive.
        const TDateRange range = DateRangeOption("chart", args);
        query.From = range.From;
        query.To = range.To;
        query.Register = args.value(QStringLiteral("register"));
        // --by is read for every chart; the check below then refuses it for any chart other than
        // top-plu.
        query.ByRevenue = RankByRevenue("chart", args, true);
        if (args.isSet(QStringLiteral("by")) && query.Chart != TSalesChart::TopPLU)
            throw ECliUsage(QStringLiteral("chart: --by goes with top-plu"));
        const std::unique_ptr<TArchive> archive = OpenCliArchive(cli, "chart", args);
        const TSalesFigures figures = LoadSalesFigures(*archive, query);
        // An empty range only warns on stderr: the chart is still written and the status stays 0.
        if (figures.IsEmpty())
            cli.Message(QStringLiteral("qv27k: chart: no reports in the archive %1 from %2 to %3%4")
                            .arg(archive->Location().Display(), query.From.toString(Qt::ISODate),
                                 query.To.toString(Qt::ISODate),
                                 query.Register.isEmpty() ? QString()
                                                          : QStringLiteral(" for register %1").arg(query.Register)));
        // The chart's locale follows the decimal separator of the run's code page settings.
        SaveSalesChart(figures, ChartLocale(cli.Context().Codec.DecimalSeparator()), path);
        // The written path goes to stdout, in the platform's separators.
        cli.Out() << QDir::toNativeSeparators(path) << '\n';
        cli.Out().flush();
        return ceOk;
    }};
