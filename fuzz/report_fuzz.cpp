// Stored report files from outside (duFile/..., named on the command line or
// picked in a report page), one target a kind: the status block, then the
// daily block or the item records, decoded as the report pages, `show` and
// the workbook export decode them. Besides memory errors and undefined
// behaviour it checks that
// - a file is refused only with the program's own readable errors: a
//   Decimals byte no register writes (EFileError), an unreadable BCD digit
//   (EConvertError);
// - an item report has the rows its kind has, each as wide as the titles,
//   and its CSV text reads back to the same cells;
// - the till roll of a daily, cashier or cash report has lines to show.

#include "fuzztargets.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "base/textcodec.h"
#include "reports/itemreport.h"
#include "reports/reportrecords.h"
#include "reports/reportsheets.h"
#include "reports/tillroll.h"
#include "sheets/csvtext.h"

namespace {

void CheckItemReport(TReportPage page, const TReportBuffer &buf, const TEcrStatus &status)
{
    const QStringList titles = ItemReportTitles(page);
    const QList<QStringList> rows = ItemReportRows(page, buf, status, FuzzCodec());
    if (page == rpDepartment)
        FUZZ_CHECK(rows.size() == DeptmentCount);
    else if (page == rpRecycling)
        FUZZ_CHECK(rows.size() == RecyCount);
    else
        FUZZ_CHECK(rows.size() <= PLUCount);
    for (const QStringList &row : rows)
        FUZZ_CHECK(row.size() == titles.size());
    ItemReportSheet(page, rows, QLatin1Char('.'));

    const TCsvText csv = ParseCsv(CsvBytes(titles, rows, ','), QStringLiteral("report.csv"), FuzzCodec());
    FUZZ_CHECK(csv.Records.size() == rows.size() + 1);
    FUZZ_CHECK(csv.Records.first().Fields == titles);
    for (qsizetype i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(csv.Records.at(i + 1).Fields == rows.at(i));
}

void CheckTillRoll(TReportPage page, const TReportBuffer &buf)
{
    const TXZRptRec rec = DecodeXZReport(buf, 0);
    for (const TTillVariant variant : {tvScreen, tvPaper}) {
        const QList<TTillLine> lines = TillRollLines(TillReportOf(page), rec, variant, QLatin1Char('.'));
        FUZZ_CHECK(!lines.isEmpty());
        FUZZ_CHECK(TillRollText(lines).size() == lines.size());
    }
    TillRollSheet(TillReportOf(page), rec, QLatin1Char('.'));
}

int FuzzReport(TReportPage page, const uint8_t *data, size_t size)
{
    const TReportBuffer buf{FuzzBytes(data, size), QStringLiteral("FUZZ.hex")};
    try {
        const TEcrStatus status = DecodeEcrStatus(buf, 0);
        FUZZ_CHECK(status.Decimals <= MaxReportDecimals);
        FUZZ_CHECK(FullReportSize(page, status) >= ReportStatusSize);
        if (IsItemReport(page))
            CheckItemReport(page, buf, status);
        else
            CheckTillRoll(page, buf);
    } catch (const EFileError &e) {
        // the one status byte that makes a file no report
        FUZZ_CHECK(buf.At(StatusDecimals) > MaxReportDecimals);
        FUZZ_CHECK(e.Message().contains(buf.Source));
    } catch (const EConvertError &e) {
        FUZZ_CHECK(e.Message().contains(buf.Source));
    }
    return 0;
}

} // namespace

int FuzzReportDaily(const uint8_t *data, size_t size) { return FuzzReport(rpDaily, data, size); }
int FuzzReportCashier(const uint8_t *data, size_t size) { return FuzzReport(rpCashier, data, size); }
int FuzzReportCash(const uint8_t *data, size_t size) { return FuzzReport(rpCash, data, size); }
int FuzzReportPLU(const uint8_t *data, size_t size) { return FuzzReport(rpPLU, data, size); }
int FuzzReportDept(const uint8_t *data, size_t size) { return FuzzReport(rpDepartment, data, size); }
int FuzzReportRecy(const uint8_t *data, size_t size) { return FuzzReport(rpRecycling, data, size); }
