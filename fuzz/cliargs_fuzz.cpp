// The command line's words that name what to work on: a PLU range FROM-TO
// (upload, download, diff) and a report kind (report, reports, show, sum).
// The input is the word, UTF-8. Besides memory errors it checks that an
// accepted range lies within the register's PLUs in order and is read the
// same when written back, and that an accepted kind is the kind its own
// word names.

#include "fuzztargets.h"

#include "reports/reportfetch.h"
#include "transfer/downloadkinds.h"

namespace {

constexpr size_t MaxWord = 4096;

} // namespace

int FuzzCliArgs(const uint8_t *data, size_t size)
{
    const QString word = QString::fromUtf8(FuzzBytes(data, size, MaxWord));

    qint32 from = 0, to = 0;
    if (ParsePLURange(word, from, to)) {
        FUZZ_CHECK(ValidPLURange(from, to));
        FUZZ_CHECK(from >= 1 && from <= to && to <= 3000);
        qint32 from2 = 0, to2 = 0;
        FUZZ_CHECK(ParsePLURange(QStringLiteral("%1-%2").arg(from).arg(to), from2, to2));
        FUZZ_CHECK(from2 == from && to2 == to);
    }

    for (const QString &kind : {word, word.section(QLatin1Char(':'), 0, 0)}) {
        TReportPage page = rpDaily;
        if (FindReportPage(kind, page)) {
            TReportPage again = rpPLU;
            FUZZ_CHECK(FindReportPage(QString::fromLatin1(ReportPageInfo(page).Kind), again));
            FUZZ_CHECK(again == page);
        }
    }
    TReportPage page = rpDaily;
    ReportPageOfFile(word, page);
    return 0;
}
