// qv27k report, reports and show over a pseudo-terminal against qv27k-sim
// with the demo's day of trade: what is stored, listed and decoded agrees
// with the simulator's own figures.

#include "link_simprocess.h"
#include "qv27krun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs the built qv27k from this folder, set at build time, as a separate child process.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);
// The sample state is used twice: it starts the simulator, and the test reads it as JSON to get
// the figures the decoded reports must match.
const QString SampleState = QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json");

// Each call is a fresh process, so nothing carries over between calls except the program folder on
// disk.
TQv27kRun Qv27k(const QStringList &args)
{
    // QProcess passes on the calling process's environment by default, so the child runs under the
    // C locale. Its messages and number formats then do not depend on the host's locale.
    qputenv("LC_ALL", "C");
    // This allows 180 s, well over the 60 s default. A run that takes longer is killed and comes
    // back with Status -1.
    return RunQv27k(BinDir, args, 180000);
}

// Returns an empty object when the file does not open or does not hold a JSON object. The caller
// treats empty as failure.
QJsonObject ReadJson(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

TEST(ReportE2E, FetchAllThenListAndShow)
{
    QTemporaryDir dir;
    const QJsonObject state = ReadJson(SampleState);
    ASSERT_FALSE(state.isEmpty());
    // The device is empty when the simulator did not start. Error() then gives the reason, which
    // the assertion below prints.
    TSimProcess sim(BinDir, {QStringLiteral("--state"), SampleState, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    // The calls below share this program folder, so each command sees the files and catalogues the
    // earlier ones left.
    const QStringList common{"--program-dir", dir.path(), "--port", sim.Device()};

    const TQv27kRun all = Qv27k(common + QStringList{"report", "all"});
    ASSERT_EQ(all.Status, 0) << all.Err.toStdString();
    // six paths in the fixed order, each a file in today's folder
    const QStringList paths = all.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(paths.size(), 6) << all.Out.toStdString();
    // These arrays are matched by index to the printed paths. A change in the order or the size of
    // a fetched report fails the check for that entry.
    const char *prefixes[] = {"upXPLU_", "upDepRpt_", "RecyRpt_", "upXRpt_", "upCRpt_", "upDRpt_"};
    const qint64 sizes[] = {102358, 512, 2048, 512, 512, 512};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(QFileInfo(paths[i]).fileName().startsWith(QLatin1String(prefixes[i]))) << paths[i].toStdString();
        EXPECT_EQ(QFileInfo(paths[i]).size(), sizes[i]) << paths[i].toStdString();
    }
    EXPECT_THAT(all.Err, ContainsText(QStringLiteral("Upload all report OK")));
    // A fetch into an empty program folder must create these three subfolders.
    for (const char *folder : {"Data", "duFile", "Temp"})
        EXPECT_TRUE(QFileInfo(dir.filePath(QLatin1String(folder))).isDir()) << folder;

    const TQv27kRun list = Qv27k(common + QStringList{"reports", "daily"});
    ASSERT_EQ(list.Status, 0) << list.Err.toStdString();
    // The catalogue lists one row as ID, tab, path. The upXRpt_ file (paths[3]) is the daily
    // report, and it gets ID 1 in a fresh folder.
    EXPECT_EQ(list.Out, QStringLiteral("1\t") + paths[3] + QLatin1Char('\n'));

    // The form "kind:ID" finds the file through the catalogue that "report all" wrote.
    const TQv27kRun show = Qv27k(common + QStringList{"show", "daily:1", "--json"});
    ASSERT_EQ(show.Status, 0) << show.Err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(show.Out.toUtf8()).object();
    const QJsonObject daily = state.value(QStringLiteral("daily")).toObject();
    const QJsonObject status = state.value(QStringLiteral("status")).toObject();
    // These are exact double comparisons, so the decoded amounts must equal the simulator's
    // figures to the last bit.
    EXPECT_EQ(report.value(QStringLiteral("NetSales")).toDouble(), daily.value(QStringLiteral("netSales")).toDouble());
    EXPECT_EQ(report.value(QStringLiteral("CashInDrawer")).toDouble(), daily.value(QStringLiteral("cashInDrawer")).toDouble());
    EXPECT_EQ(report.value(QStringLiteral("FiscalReceipts")).toInt(), daily.value(QStringLiteral("fiscalReceipts")).toInt());
    const QJsonArray clerks = report.value(QStringLiteral("Clerks")).toArray();
    ASSERT_EQ(clerks.size(), 4);
    EXPECT_EQ(clerks[0].toObject().value(QStringLiteral("Count")).toInt(), daily.value(QStringLiteral("clerkACount")).toInt());
    EXPECT_EQ(clerks[1].toObject().value(QStringLiteral("Amount")).toDouble(), daily.value(QStringLiteral("clerkBAmount")).toDouble());
    const QJsonArray gross = report.value(QStringLiteral("GroupTotal")).toArray();
    EXPECT_EQ(gross[1].toDouble(), daily.value(QStringLiteral("groupTotal1")).toDouble());
    EXPECT_EQ(gross[3].toDouble(), daily.value(QStringLiteral("groupTotal3")).toDouble());
    // 23 % in 498.60 gross: 498.60 x 23 / 123 = 93.234 tax, 405.37 net
    EXPECT_DOUBLE_EQ(report.value(QStringLiteral("GroupTax")).toArray()[1].toDouble(), 93.23);
    // 498.60 - 93.23 = 405.37, so net is gross less the rounded tax.
    EXPECT_DOUBLE_EQ(report.value(QStringLiteral("GroupNet")).toArray()[1].toDouble(), 405.37);
    const QJsonObject s = report.value(QStringLiteral("status")).toObject();
    EXPECT_EQ(s.value(QStringLiteral("ReportNo")).toInt(), status.value(QStringLiteral("reportNo")).toInt());
    EXPECT_EQ(s.value(QStringLiteral("ReportDate")).toString(), QStringLiteral("11-12-2026"));
    EXPECT_EQ(s.value(QStringLiteral("ReportTime")).toString(), QStringLiteral("21:30:00"));
    EXPECT_EQ(s.value(QStringLiteral("VatRate")).toArray()[1].toDouble(), 23.0);
    // The status object must have exactly 13 keys, so adding or dropping a field fails here.
    EXPECT_EQ(s.keys().size(), 13);

    // the till roll as text, 42 columns
    const TQv27kRun text = Qv27k(common + QStringList{"show", paths[3]});
    ASSERT_EQ(text.Status, 0) << text.Err.toStdString();
    const QStringList lines = text.Out.split(QLatin1Char('\n'));
    // "NET SL" (6) plus 28 spaces plus "*1479.52" (8) makes 42 characters. The amount must end
    // exactly at the right margin that the loop below enforces.
    EXPECT_THAT(lines, ContainsText(QStringLiteral("NET SL") + QString(28, QLatin1Char(' ')) + QStringLiteral("*1479.52")))
        << text.Out.toStdString();
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 42) << line.toStdString();

    // the PLU report as JSON and CSV: prices in currency units, names decoded
    const TQv27kRun plu = Qv27k(common + QStringList{"show", "plu:1", "--json"});
    ASSERT_EQ(plu.Status, 0) << plu.Err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(plu.Out.toUtf8()).object().value(QStringLiteral("items")).toArray();
    // The PLU report always lists 3000 entries here, for this sample state.
    ASSERT_EQ(items.size(), 3000);
    const QJsonObject first = items[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("Name")).toString(), QStringLiteral("BREAD RYE"));
    EXPECT_EQ(first.value(QStringLiteral("Price")).toDouble(), 5.49);
    EXPECT_EQ(first.value(QStringLiteral("Quantity")).toDouble(), 38.0);
    EXPECT_EQ(first.value(QStringLiteral("Total")).toDouble(), 208.62);
    // The 13-digit barcode is below 2^53, so a double holds it exactly and EXPECT_EQ can compare
    // it.
    EXPECT_EQ(first.value(QStringLiteral("Barcode")).toDouble(), 5901234123457.0);
    const TQv27kRun csv = Qv27k(common + QStringList{"show", "dept:1", "--csv"});
    ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
    // The CSV output starts with a header row and uses CRLF line ends, down to the first
    // department row.
    EXPECT_TRUE(csv.Out.startsWith(QStringLiteral("NO.,Name,Limitation,Tax,Flag,Unit price,Quantity,Total\r\n1,BAKERY,0,3,0,0.00,183.000,371.42\r\n")))
        << csv.Out.toStdString();
}

TEST(ReportE2E, UsageAndInputErrors)
{
    QTemporaryDir dir;
    const QStringList common{"--program-dir", dir.path()};
    // The name has no report prefix, so show cannot tell the kind and needs --kind.
    QFile unnamed(dir.filePath(QStringLiteral("report.bin")));
    ASSERT_TRUE(unnamed.open(QIODevice::WriteOnly));
    unnamed.write(QByteArray(512, '\0'));
    unnamed.close();
    // The name marks this file as a daily report, but it holds 300 bytes where the fetched daily
    // report had 512.
    QFile shortFile(dir.filePath(QStringLiteral("upXRpt_240315_210000.hex")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(300, '\0'));
    shortFile.close();
    QFile bad(dir.filePath(QStringLiteral("upCRpt_240315_210000.hex")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    QByteArray badBytes(512, '\0');
    // The error must name this offset: 256 + 24 = 280.
    badBytes[256 + 24] = char(0xAB);  // net sales
    bad.write(badBytes);
    bad.close();
    // price decimals no register has: 19 overflowed the price scale, 64 gave nan and inf
    QStringList decimals;
    // Each file is named as a daily report, and its first byte holds the decimal count d.
    for (const int d : {10, 19, 64}) {
        QFile f(dir.filePath(QStringLiteral("upXRpt_240315_2100%1.hex").arg(d)));
        QByteArray bytes(512, '\0');
        bytes[0] = char(d);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        decimals << f.fileName();
    }

    // Status is the expected exit code, and Says is text that must appear on stderr.
    struct Case {
        QStringList Args;
        int Status;
        const char *Says;
    };
    // The expected exit is 2 for usage and input errors, and 1 for the unsupported price decimals.
    // The trailing space after the long IDs checks that the whole typed ID is echoed.
    const Case cases[] = {
        {{"show", unnamed.fileName()}, 2, "--kind"},
        {{"show", dir.filePath("missing.hex"), "--kind", "daily"}, 2, "does not exist"},
        {{"show", shortFile.fileName()}, 2, "short"},
        {{"show", bad.fileName()}, 2, "offset 280"},
        {{"show", "daily:4"}, 2, "no report ID 4"},
        // IDs are named as typed, also those no number holds
        {{"show", "plu:99999999999"}, 2, "no report ID 99999999999 "},
        {{"show", "plu:0099999999999999999999"}, 2, "no report ID 0099999999999999999999 "},
        {{"show", decimals[0]}, 1, "gives 10 price decimals"},
        {{"show", decimals[1]}, 1, "gives 19 price decimals"},
        {{"show", decimals[2], "--json"}, 1, "gives 64 price decimals"},
        {{"show", unnamed.fileName(), "--kind", "daily", "--csv"}, 2, "--csv"},
        {{"report", "weekly"}, 2, "unknown report kind"},
        {{"reports"}, 2, "name one report kind"},
    };
    for (const Case &k : cases) {
        const TQv27kRun run = Qv27k(common + k.Args);
        // On every failing case, stdout must stay empty, so scripts that read the paths get
        // nothing.
        if (k.Status != 0) {
            EXPECT_TRUE(run.Out.isEmpty()) << k.Args.join(' ').toStdString() << "\n" << run.Out.toStdString();
        }
        EXPECT_EQ(run.Status, k.Status) << k.Args.join(' ').toStdString() << "\n" << run.Err.toStdString();
        EXPECT_THAT(run.Err, ContainsText(QLatin1String(k.Says))) << k.Args.join(' ').toStdString() << "\n"
                                                             << run.Err.toStdString();
    }
    // --kind decodes a file of any name: an all-zero daily report
    const TQv27kRun zero = Qv27k(common + QStringList{"show", unnamed.fileName(), "--kind", "cash"});
    // The all-zero file decodes without error once the kind is given.
    EXPECT_EQ(zero.Status, 0) << zero.Err.toStdString();
    EXPECT_THAT(zero.Out, ContainsText(QStringLiteral("CASH IN DRAWER REPORT")));

    // a port that does not open: exit 1, no file, no row
    const TQv27kRun noPort = Qv27k(common + QStringList{"--port", dir.filePath("no-tty"), "report", "daily"});
    EXPECT_EQ(noPort.Status, 1) << noPort.Err.toStdString();
    EXPECT_TRUE(noPort.Out.isEmpty());
    // No catalogue row was added by the failed fetch, so the listing is empty with exit 0.
    const TQv27kRun list = Qv27k(common + QStringList{"reports", "daily"});
    EXPECT_EQ(list.Status, 0);
    EXPECT_TRUE(list.Out.isEmpty()) << list.Out.toStdString();

    // a report folder that cannot be made: exit 1, the folder and the
    // system's reason, said once
    QTemporaryDir blocked;
    // A plain file named duFile stands where the report folder must be made, so creating that
    // folder fails.
    QFile file(blocked.filePath("duFile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const TQv27kRun folder = Qv27k({"--program-dir", blocked.path(), "--port", dir.filePath("no-tty"), "report", "daily"});
    EXPECT_EQ(folder.Status, 1) << folder.Err.toStdString();
    // The message must appear exactly once, not repeated by each layer that sees the failure.
    EXPECT_EQ(folder.Err.count(QStringLiteral("Cannot create report directory.")), 1) << folder.Err.toStdString();
    EXPECT_THAT(folder.Err, ContainsText(QDir::toNativeSeparators(blocked.filePath("duFile"))));
}

// What a careless hand or a locked folder does to the report store: a
// catalogue with another separator is kept before it is written over, IDs go
// on past 32 bits, a copy in Temp/ that cannot be written is a warning, and a
// failed fetch leaves no empty file.
TEST(ReportE2E, HandEditedCataloguesAndCopiesThatFail)
{
    QTemporaryDir dir;
    TSimProcess sim(BinDir, {QStringLiteral("--state"), SampleState, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    const QStringList common{"--program-dir", dir.path(), "--port", sim.Device()};
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Data"))));
    // Returns false when the file does not open or the write is short.
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Returns empty bytes for a missing file.
    const auto read = [&dir](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // a catalogue separated by ';'
    const QByteArray semicolons = "RECV_ID;RECV_VORNID;RECV_FILE\r\n1;1;/shop/duFile/upDepRpt_240315_210000.hex\r\n";
    ASSERT_TRUE(write("Data/DepRpt.txt", semicolons));
    const QString catalogue = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Data/DepRpt.txt")));
    // Listing a catalogue with the wrong separator prints its path and a .bak path on stderr. The
    // check that follows shows listing leaves the file itself as it was.
    const TQv27kRun list = Qv27k(common + QStringList{"reports", "dept"});
    EXPECT_EQ(list.Status, 0);
    EXPECT_THAT(list.Err, AllOf(ContainsText(catalogue), ContainsText(catalogue + QStringLiteral(".bak"))));
    EXPECT_EQ(read("Data/DepRpt.txt"), semicolons);
    // A fetch rewrites the catalogue. The original semicolon text survives in the .bak file, and
    // the new catalogue holds the fetched path.
    const TQv27kRun dept = Qv27k(common + QStringList{"report", "dept"});
    EXPECT_EQ(dept.Status, 0) << dept.Err.toStdString();
    EXPECT_THAT(dept.Err, ContainsText(catalogue + QStringLiteral(".bak")));
    EXPECT_EQ(read("Data/DepRpt.txt.bak"), semicolons);
    EXPECT_THAT(read("Data/DepRpt.txt"), ContainsText(QDir::toNativeSeparators(dept.Out.trimmed()).toLocal8Bit()));

    // the largest 32-bit ID, then two fetches: distinct IDs that show finds
    ASSERT_TRUE(write("Data/XRpt.txt", "RECV_ID\tRECV_VORNID\tRECV_FILE\tRECV_ST\tRECV_END\tUDP_STA\r\n"
                                       "2147483647\t1\t/shop/upXRpt_240315_210000.hex\t\t\t\r\n"));
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        const TQv27kRun fetch = Qv27k(common + QStringList{"report", "daily"});
        EXPECT_EQ(fetch.Status, 0) << fetch.Err.toStdString();
        paths << fetch.Out.trimmed();
    }
    const TQv27kRun ids = Qv27k(common + QStringList{"reports", "daily"});
    // The hand-written row is listed with its path as written, followed by the two new rows in
    // fetch order.
    EXPECT_EQ(ids.Out, QStringLiteral("2147483647\t/shop/upXRpt_240315_210000.hex\n2147483648\t%1\n2147483649\t%2\n")
                           .arg(paths.value(0), paths.value(1)));
    const TQv27kRun show = Qv27k(common + QStringList{"show", "daily:2147483649"});
    EXPECT_EQ(show.Status, 0) << show.Err.toStdString();
    EXPECT_THAT(show.Out, ContainsText(QStringLiteral("REPORT X")));

    // Temp/Test.hex cannot be written (a folder of that name stops root too)
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Temp/Test.hex"))));
    const TQv27kRun cash = Qv27k(common + QStringList{"report", "cash"});
    EXPECT_EQ(cash.Status, 0) << cash.Err.toStdString();
    // The report itself is still stored; only the copy fails.
    EXPECT_TRUE(QFileInfo(cash.Out.trimmed()).isFile()) << cash.Out.toStdString();
    EXPECT_THAT(cash.Err, AllOf(ContainsText(QStringLiteral("Warning")), ContainsText(QStringLiteral("Test.hex"))));
    // Exactly one catalogue row exists for cash, so the failed copy did not stop or double the
    // entry.
    EXPECT_EQ(Qv27k(common + QStringList{"reports", "cash"}).Out.count(QLatin1Char('\n')), 1);

    // a department fetch that never reached the register leaves no file
    const TQv27kRun noPort = Qv27k({"--program-dir", dir.path(), "--port", dir.filePath("no-tty"), "report", "dept"});
    EXPECT_EQ(noPort.Status, 1);
    EXPECT_THAT(noPort.Err, ContainsText(QStringLiteral("nothing was stored")));
    QStringList stray;
    // Each day folder under duFile is searched for leftover *.~tmp files.
    for (const QFileInfo &day : QDir(dir.filePath(QStringLiteral("duFile"))).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        stray += QDir(day.filePath()).entryList({QStringLiteral("*.~tmp")});
    EXPECT_TRUE(stray.isEmpty()) << stray.join(' ').toStdString();
}

// A program folder whose name the code page cannot hold: the report is
// listed so that it reads back (relative to the program folder), and the
// folder can move with its catalogues.
TEST(ReportE2E, ProgramFolderOutsideTheCodePage)
{
    QTemporaryDir base;
    // The folder name ends in non-Latin characters.
    const QString folder = base.filePath(QStringLiteral("pd\u65E5\u672C"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TSimProcess sim(BinDir, {QStringLiteral("--state"), SampleState, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

    const TQv27kRun fetch = Qv27k({"--program-dir", folder, "--port", sim.Device(), "report", "daily"});
    ASSERT_EQ(fetch.Status, 0) << fetch.Err.toStdString();
    const QString path = fetch.Out.trimmed();
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // The relative path is taken before the move. After the rename, the expected listing joins it
    // to the new folder, so the catalogue must resolve paths relative to the program folder.
    const QString relative = QDir(folder).relativeFilePath(path);
    // The order matters here. The first pass uses the original folder and then renames it at its
    // end, so the second pass reads the moved folder.
    for (const QString &dir : {folder, base.filePath(QStringLiteral("moved"))}) {
        SCOPED_TRACE(dir.toStdString());
        // No --port is given, so show and reports work from files on disk alone.
        const TQv27kRun show = Qv27k({"--program-dir", dir, "show", "daily:1"});
        EXPECT_EQ(show.Status, 0) << show.Err.toStdString();
        EXPECT_THAT(show.Out, ContainsText(QStringLiteral("REPORT X")));
        const TQv27kRun list = Qv27k({"--program-dir", dir, "reports", "daily"});
        EXPECT_EQ(list.Out, QStringLiteral("1\t") + QDir(dir).filePath(relative) + QLatin1Char('\n'));
        if (dir == folder) {
            // Renaming the whole folder moves the catalogues and the report files together.
            ASSERT_TRUE(QDir().rename(folder, base.filePath(QStringLiteral("moved"))));
        }
    }
}

}  // namespace
