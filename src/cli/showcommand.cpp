// qv27k show: decodes a stored report: the till-roll text of the daily,
// cashier and cash reports, the item table of the PLU, department and
// recycling reports, or either as JSON; the item tables also as CSV.

#include "base/runcontext.h"
#include "cli/cli.h"
#include "cli/reportoutput.h"
#include "images/codecs.h"
#include "reports/itemreport.h"
#include "reports/reportsheets.h"
#include "reports/reportstore.h"
#include "reports/tillroll.h"
#include "sheets/xlsxfile.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>


namespace {

// Copies count doubles from a raw array into a JSON array. Callers pass either the array's own
// size or VatGroupCount.
QJsonArray Numbers(const double *values, int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(values[i]);
    return a;
}

QJsonObject StatusJson(const TEcrStatus &s)
{
    QJsonArray enabled, changes;
    for (bool e : s.VatEnabled)
        enabled.append(e);
    // The loop starts at index 1, so element 0 of TaxChangeCount never reaches the JSON.
    // VatEnabled and VatRate are written whole.
    for (int d = 1; d < int(s.TaxChangeCount.size()); ++d)
        changes.append(s.TaxChangeCount[size_t(d)]);
    return {{QStringLiteral("Decimals"), s.Decimals},
            {QStringLiteral("ReportsCleared"), s.ReportsCleared},
            {QStringLiteral("VatEnabled"), enabled},
            {QStringLiteral("TaxChangeCount"), changes},
            {QStringLiteral("TaxFreeIndex"), s.TaxFreeIndex},
            {QStringLiteral("ChangesReportPending"), s.ChangesReportPending},
            {QStringLiteral("StockEnabled"), s.StockEnabled},
            {QStringLiteral("StatusWord"), s.StatusWord},
            {QStringLiteral("VatRate"), Numbers(s.VatRate.data(), int(s.VatRate.size()))},
            {QStringLiteral("ReportDate"), s.ReportDate},
            {QStringLiteral("ReportTime"), s.ReportTime},
            {QStringLiteral("ReportNo"), s.ReportNo},
            {QStringLiteral("FooterLetter"), s.FooterLetter}};
}

QJsonObject PairJson(const TCountAmount &p)
{
    return {{QStringLiteral("Count"), p.Count}, {QStringLiteral("Amount"), p.Amount}};
}

void DailyJson(QJsonObject &o, const TXZRptRec &r)
{
    const double scale = double(r.Status.PriceScale());
    QJsonArray clerks;
    for (const TCountAmount &c : r.Clerks)
        clerks.append(PairJson(c));
    std::array<double, VatGroupCount> net{}, tax{};
    for (int g = 0; g < VatGroupCount; ++g) {
        net[size_t(g)] = Rounded(r.GroupNet[size_t(g)], scale);
        tax[size_t(g)] = Rounded(r.GroupTax[size_t(g)], scale);
    }
    o.insert(QStringLiteral("DayAmount1"), r.DayAmount1);
    o.insert(QStringLiteral("DayAmount2"), r.DayAmount2);
    o.insert(QStringLiteral("DayPair1"), PairJson(r.DayPair1));
    o.insert(QStringLiteral("DayPair2"), PairJson(r.DayPair2));
    o.insert(QStringLiteral("NetSales"), r.NetSales);
    o.insert(QStringLiteral("DayPair3"), PairJson(r.DayPair3));
    o.insert(QStringLiteral("DayPair4"), PairJson(r.DayPair4));
    o.insert(QStringLiteral("DayPair5"), PairJson(r.DayPair5));
    o.insert(QStringLiteral("DayPair6"), PairJson(r.DayPair6));
    o.insert(QStringLiteral("DayPair7"), PairJson(r.DayPair7));
    o.insert(QStringLiteral("DayCount"), r.DayCount);
    o.insert(QStringLiteral("CashInDrawer"), r.CashInDrawer);
    o.insert(QStringLiteral("DayAmount3"), r.DayAmount3);
    o.insert(QStringLiteral("Clerks"), clerks);
    o.insert(QStringLiteral("GroupTotal"), Numbers(r.GroupTotal.data(), VatGroupCount));
    o.insert(QStringLiteral("GroupNet"), Numbers(net.data(), VatGroupCount));
    o.insert(QStringLiteral("GroupTax"), Numbers(tax.data(), VatGroupCount));
    o.insert(QStringLiteral("NetTotal"), Rounded(r.NetTotal, scale));
    o.insert(QStringLiteral("TaxTotal"), Rounded(r.TaxTotal, scale));
    o.insert(QStringLiteral("FiscalReceipts"), r.FiscalReceipts);
}

// Each item's total is the record's own Total. Pages that are not item reports give an empty
// array.
QJsonArray ItemsJson(TReportPage page, const TReportBuffer &buf, const TEcrStatus &s, const TTextCodec &codec)
{
    const double scale = double(s.PriceScale());
    QJsonArray items;
    switch (page) {
    case rpPLU:
        for (const TPLURec &p : DecodePLUReport(buf, s))
            items.append(PLUJson(p, scale, p.Total, codec));
        break;
    case rpDepartment:
        for (const TDeptRec &d : DecodeDeptReport(buf))
            items.append(DeptJson(d, scale, d.Total, codec));
        break;
    case rpRecycling:
        for (const TRecy &r : DecodeRecyReport(buf, s, codec))
            items.append(RecyJson(r, scale, codec.DecimalSeparator()));
        break;
    default:
        break;
    }
    return items;
}

}  // namespace

extern const TCliCommand ShowCommand = {
    "show",
    "FILE|KIND:ID [--kind KIND] [--json|--csv|--xlsx OUT]",
    "decode a stored report: till-roll text, a table, JSON or CSV",
    "Decodes a stored report file, named by its path or as KIND:ID (the report\n"
    "ID of a catalogue row, see \"qv27k reports KIND\"). The kind comes from\n"
    "--kind, else from KIND:ID, else from the file name (upXRpt_..., upCRpt_...).\n"
    "Daily, cashier and cash reports print as the till roll (42 columns), item\n"
    "reports as a table with the grid's column titles. --json prints one object\n"
    "(amounts in currency units); --csv prints an item report for a spreadsheet.\n"
    "--xlsx OUT writes the report to the workbook OUT: an item report as its\n"
    "table, a daily, cashier or cash report as its figures, numbers as numbers.\n"
    "A missing, empty, short or unreadable file gives exit status 2.",
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("kind"),
                          QStringLiteral("The report kind: daily, cashier, cash, plu, dept or recy."),
                          QStringLiteral("KIND")});
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print the decoded report as JSON.")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Print an item report as CSV.")});
        parser.addOption({QStringLiteral("xlsx"), QStringLiteral("Write the report to the workbook OUT."),
                          QStringLiteral("OUT")});
        parser.addPositionalArgument(QStringLiteral("FILE|KIND:ID"),
                                     QStringLiteral("A report file, or a catalogue row as daily:3."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList words = args.positionalArguments();
        if (words.size() != 1)
            throw ECliUsage(QStringLiteral("show: name one report file or KIND:ID"));
        const bool json = args.isSet(QStringLiteral("json"));
        const bool csv = args.isSet(QStringLiteral("csv"));
        const QString xlsx = args.value(QStringLiteral("xlsx"));
        // An --xlsx given with an empty value counts as not given. With none of the three options
        // set, the report prints as text.
        if (int(json) + int(csv) + int(!xlsx.isEmpty()) > 1)
            throw ECliUsage(QStringLiteral("show: give one of --json, --csv and --xlsx"));

        QString path = words.first();
        bool known = false;
        TReportPage page = rpDaily;
        // The kind is decided in this order: --kind first, then a KIND:ID catalogue row, then the
        // file name.
        if (args.isSet(QStringLiteral("kind"))) {
            page = KindOption("show", args.value(QStringLiteral("kind")));
            known = true;
        }
        // Matches letters, a colon and a possibly negative integer, such as daily:3 or plu:-1.
        static const QRegularExpression rowRef(QStringLiteral("^([A-Za-z]+):(-?[0-9]+)$"));
        const QRegularExpressionMatch m = rowRef.match(path);
        TReportPage rowPage = rpDaily;
        // The word is read as a catalogue row only when no file exists at that path and the
        // letters name a report kind. An existing file called daily:3 is therefore read as a file.
        if (!QFileInfo::exists(path) && m.hasMatch() && FindReportPage(m.captured(1), rowPage)) {
            // an ID no 64-bit number holds is in no catalogue; it is named as typed
            bool ok = false;
            // toLongLong fails on an ID too large for 64 bits, such as 99999999999999999999. ok
            // then stays false, index becomes -1, and the usage error shows the ID as it was
            // typed.
            const TRecvId id = m.captured(2).toLongLong(&ok);
            const TReportCatalog &catalog = OpenCliCatalog(cli, rowPage);
            const int index = ok ? catalog.IndexOf(id) : -1;
            if (index < 0)
                throw ECliUsage(QStringLiteral("show: the %1 catalogue has no report ID %2 (see \"qv27k reports %1\")")
                                    .arg(m.captured(1).toLower(), m.captured(2)));
            // From here on, path is the row's received file rather than the KIND:ID word.
            path = catalog.Row(index).RecvFile;
            if (path.isEmpty())
                throw ECliUsage(QStringLiteral("show: report ID %2 of the %1 catalogue names no file")
                                    .arg(m.captured(1).toLower(), m.captured(2)));
            // An explicit --kind still wins over the kind of the catalogue the row came from.
            if (!known) {
                page = rowPage;
                known = true;
            }
        }
        // The file name is consulted only when neither --kind nor a row reference decided the
        // kind.
        if (!known && !ReportPageOfFile(path, page))
            throw ECliUsage(QStringLiteral("show: cannot tell the report kind of \"%1\" from its name; give --kind "
                                           "daily, cashier, cash, plu, dept or recy")
                                .arg(path));
        // CSV is rejected for the till-roll kinds before the file is opened, so this error does
        // not depend on the file's contents.
        if (csv && !IsItemReport(page))
            throw ECliUsage(QStringLiteral("show: --csv is for the item reports (plu, dept, recy); a %1 report "
                                           "prints as text or --json")
                                .arg(QString::fromLatin1(ReportPageInfo(page).Kind)));

        QFile file(path);
        if (!file.exists())
            throw ECliUsage(QStringLiteral("show: report file \"%1\" does not exist").arg(path));
        if (!file.open(QIODevice::ReadOnly))
            throw ECliUsage(QStringLiteral("show: cannot read \"%1\": %2").arg(path, file.errorString()));
        TReportBuffer buf{file.readAll(), path};
        // The read error is checked after readAll, so data from a failed read is never decoded.
        if (file.error() != QFileDevice::NoError)
            throw ECliUsage(QStringLiteral("show: cannot read \"%1\": %2").arg(path, file.errorString()));
        if (buf.Bytes.isEmpty())
            throw ECliUsage(QStringLiteral("show: report file \"%1\" is empty").arg(path));
        const QString kindWord = QString::fromLatin1(ReportPageInfo(page).Kind);
        // The status block must be readable before the full size can be known. Until then, the
        // message states the size computed with a default status.
        if (buf.Size() < ReportStatusSize)
            throw ECliUsage(QStringLiteral("show: report file \"%1\" is short: %2 bytes, a %3 report has %4")
                                .arg(path).arg(buf.Size()).arg(kindWord).arg(FullReportSize(page, TEcrStatus())));
        const TEcrStatus status = DecodeEcrStatus(buf, 0);
        // The full size depends on the decoded status. A file long enough for the status can
        // therefore still be too short for its kind.
        const int full = FullReportSize(page, status);
        if (buf.Size() < full)
            throw ECliUsage(QStringLiteral("show: report file \"%1\" is short: %2 bytes, a %3 report has %4")
                                .arg(path).arg(buf.Size()).arg(kindWord).arg(full));

        QTextStream &out = cli.Out();
        const TTextCodec &codec = cli.Context().Codec;
        const QChar separator = codec.DecimalSeparator();
        // --json and --csv cannot be set together with --xlsx, so the workbook is the only output.
        // Item reports save their table; the other kinds save the figures of the XZ record decoded
        // from offset 0.
        if (!xlsx.isEmpty()) {
            SaveXlsx(xlsx, {IsItemReport(page)
                                ? ItemReportSheet(page, ItemReportRows(page, buf, status, codec), separator)
                                : TillRollSheet(TillReportOf(page), DecodeXZReport(buf, 0), separator)});
        } else if (!IsItemReport(page)) {
            // Daily, cashier and cash reports decode as one XZ record, and the JSON takes its
            // status from that record's own Status.
            const TXZRptRec rec = DecodeXZReport(buf, 0);
            if (json) {
                QJsonObject o{{QStringLiteral("kind"), kindWord},
                              {QStringLiteral("file"), path},
                              {QStringLiteral("status"), StatusJson(rec.Status)}};
                DailyJson(o, rec);
                out << QJsonDocument(o).toJson(QJsonDocument::Indented);
            } else {
                // Lines are built for the page's till report with tvPaper and printed one per
                // output line.
                for (const QString &line : TillRollText(TillRollLines(TillReportOf(page), rec, tvPaper, separator)))
                    out << line << '\n';
            }
        } else if (json) {
            // Item JSON uses the status decoded above, the same one that fixed the file's full
            // size.
            const QJsonObject o{{QStringLiteral("kind"), kindWord},
                                {QStringLiteral("file"), path},
                                {QStringLiteral("status"), StatusJson(status)},
                                {QStringLiteral("items"), ItemsJson(page, buf, status, codec)}};
            out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        } else {
            const QStringList titles = ItemReportTitles(page);
            const QList<QStringList> rows = ItemReportRows(page, buf, status, codec);
            PrintRows(out, csv, titles, rows);
        }
        // The stream is flushed before the exit status is returned, so all output is written
        // first.
        out.flush();
        return ceOk;
    }};
