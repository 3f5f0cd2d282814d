// Report catalogues from outside (Data/XRpt.txt and the others, edited by
// hand or cut short). Besides memory errors it checks that
// - what a catalogue loads it writes so that it loads back to the same rows,
//   with a header this program reads and no line skipped;
// - a new row gets the ID NextId promised, distinct from every other row's,
//   and is found by it.

#include "fuzztargets.h"

#include "base/errors.h"
#include "base/textcodec.h"
#include "reports/reportcatalog.h"

#include <QFileInfo>

namespace {

bool SameRows(const QList<TCatalogRow> &a, const QList<TCatalogRow> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TCatalogRow &x = a.at(i), &y = b.at(i);
        if (x.RecvId != y.RecvId || x.RecvVornId != y.RecvVornId || x.RecvFile != y.RecvFile
            || x.RecvSt != y.RecvSt || x.RecvEnd != y.RecvEnd || x.UdpSta != y.UdpSta)
            return false;
    }
    return true;
}

} // namespace

int FuzzCatalogue(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchFile(QStringLiteral("XRpt.txt"));
    static const QString again = FuzzScratchFile(QStringLiteral("XRpt-again.txt"));
    static const QString folder = QFileInfo(path).path();
    WriteFuzzFile(path, FuzzBytes(data, size));

    TReportCatalog catalog(QStringLiteral("XRPT"), path, folder, FuzzCodec());
    catalog.Open();
    FUZZ_CHECK(catalog.IsOpen());
    for (const TCatalogRow &row : catalog.Rows())
        FUZZ_CHECK(catalog.NextId() == 0 || row.RecvId < catalog.NextId());

    QByteArray bytes;
    try {
        bytes = catalog.FileBytes();
    } catch (const EFileError &) {
        return 0;  // a path that can be stored neither whole nor relative
    }
    WriteFuzzFile(again, bytes);
    TReportCatalog reread(QStringLiteral("XRPT"), again, folder, FuzzCodec());
    reread.Open();
    FUZZ_CHECK(!reread.HeaderUnreadable());
    FUZZ_CHECK(reread.SkippedLines().isEmpty());
    FUZZ_CHECK(SameRows(reread.Rows(), catalog.Rows()));
    FUZZ_CHECK(reread.FileBytes() == bytes);
    FUZZ_CHECK(reread.NextId() == catalog.NextId());

    const TRecvId next = reread.NextId();
    if (next == 0)
        return 0;
    const TRecvId id = reread.Append(folder + QStringLiteral("/duFile/upXRpt_new.hex"));
    FUZZ_CHECK(id == next);
    FUZZ_CHECK(reread.IndexOf(id) == reread.Count() - 1);
    for (int i = 0; i + 1 < reread.Count(); ++i)
        FUZZ_CHECK(reread.Row(i).RecvId != id);
    return 0;
}
