// Report retrieval against the simulated register on an in-process line:
// what goes out, what the stored files hold, the catalogue rows, the
// failure paths and "Upload all report".

#include "base/errors.h"
#include "base/safefile.h"
#include "base/settings.h"
#include "common/testsupport.h"
#include "reports/reportfetch.h"
#include "reports/reporttexts.h"
#include "transfer/ecrstatus.h"
#include "transfer/exchangesupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QByteArray Header = "RECV_ID\tRECV_VORNID\tRECV_FILE\tRECV_ST\tRECV_END\tUDP_STA\r\n";

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Data bytes of a frame the host sent.
QByteArray DataOf(const TLinkPayload &p) { return QByteArray(reinterpret_cast<const char *>(p.data()) + 3, 256); }

class Fetch : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    QDateTime Now = QDateTime(QDate(2024, 3, 15), QTime(21, 0, 0));
    TReportStore Store{Dir.Path(), TReportClock{[this] { return Now; }, [this](int ms) { Now = Now.addMSecs(ms); }}};

    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        Store.CreateWorkFolders();
        TSimStatus &s = Sim.Reg.Status;
        s.Decimals = 2;
        s.ReportDate = QDate(2024, 3, 15);
        s.ReportTime = QTime(21, 0, 5);
        s.ReportNo = 123;
        // recognisable contents
        QByteArray daily(256, '\0');
        for (int i = 0; i < 256; ++i)
            daily[i] = char(i % 10);  // digits only: every BCD field reads
        Sim.Reg.SetDaily(daily);
        Sim.Reg.SetDepartment(1, QByteArray("DAIRY       ") + FromHex("00 01 00 00 00 01 00 00 00 10 00 00 00 00 12 34"));
        Sim.Reg.SetRecycling(50, FromHex("000000000000000000000000 00000000009999 00000150 0100 0000 0000000000"));
        Sim.Reg.SetPLU(3000, QByteArray("LAST ONE    ") + FromHex("08 00 12 34 56 00 00 00 00 00 00 07 02 00 00 00 00 00 00 00 01 00 00 00 00 01"));
    }

    TFetchResult Run(TReportPage page) { return FetchReport(Store, *Sim.Link, Sink, page); }
    QByteArray DataDir(const char *file) const { return Dir.Read(QStringLiteral("Data/") + QLatin1String(file)); }
};

TEST_F(Fetch, EachKindStoresTheStatusBlockAndItsBlocks)
{
    struct Case {
        TReportPage Page;
        const char *Prefix;
        const char *Catalog;
        int Size;
    };
    const Case cases[] = {
        {rpDaily, "upXRpt", "XRpt.txt", 512},   {rpCashier, "upCRpt", "ClerkRpt.txt", 512},
        {rpCash, "upDRpt", "DrawerRpt.txt", 512}, {rpDepartment, "upDepRpt", "DepRpt.txt", 512},
        {rpRecycling, "RecyRpt", "RecyRpt.txt", 2048}, {rpPLU, "upXPLU", "XPLURpt.txt", 102358},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Prefix);
        const TFetchResult r = Run(k.Page);
        ASSERT_EQ(r.Result, erDone) << r.Failure.toStdString();
        EXPECT_TRUE(QFileInfo(r.Path).fileName().startsWith(QLatin1String(k.Prefix) + QStringLiteral("_240315_")));
        EXPECT_EQ(QFileInfo(r.Path).absolutePath(), QDir::cleanPath(Dir.Path() + QStringLiteral("duFile/20240315")));
        const QByteArray bytes = ReadFile(r.Path);
        ASSERT_EQ(bytes.size(), k.Size);
        EXPECT_EQ(HexBytes(bytes.left(256)), HexBytes(Sim.Reg.StatusBlock()));
        // the row is on disk at once
        EXPECT_EQ(DataDir(k.Catalog), Header + "1\t1\t" + QDir::toNativeSeparators(r.Path).toUtf8() + "\t\t\t\r\n");
        EXPECT_EQ(r.RecvId, 1);
        switch (k.Page) {
        case rpDaily:
        case rpCashier:
        case rpCash:
            EXPECT_EQ(HexBytes(bytes.mid(256)), HexBytes(Sim.Reg.Daily()));
            break;
        case rpDepartment: {
            QByteArray depts;
            for (int d = 1; d <= 8; ++d)
                depts += Sim.Reg.Department(d);
            EXPECT_EQ(HexBytes(bytes.mid(256, 224)), HexBytes(depts));
            break;
        }
        case rpRecycling:
            EXPECT_EQ(HexBytes(bytes.mid(256 + 49 * 32, 32)), HexBytes(Sim.Reg.Recycling(50)));
            break;
        case rpPLU: {
            // record j at 256 + 34 (j - 1): the register's record without its stock field
            QByteArray last = Sim.Reg.PLU(3000);
            last.remove(25, 4);
            EXPECT_EQ(HexBytes(bytes.mid(256 + 2999 * 34, 34)), HexBytes(last));
            break;
        }
        }
    }
    // only the cash page keeps its copy in Temp
    EXPECT_EQ(Dir.Read(QStringLiteral("Temp/Test.hex")).size(), 512);
}

TEST_F(Fetch, PLUReportRequests)
{
    ASSERT_EQ(Run(rpPLU).Result, erDone);
    QList<TLinkPayload> reads = Sim.Filter.Frames(14, 3);
    ASSERT_EQ(reads.size(), 429);
    // the last usual-mode request asks for PLUs 2997 to 3000 (indexes 2996..2999)
    EXPECT_EQ(HexBytes(DataOf(reads.last()).left(9)), HexBytes(FromHex("04 B4 0B B5 0B B6 0B B7 0B")));
    EXPECT_EQ(HexBytes(DataOf(reads.first()).left(15)), HexBytes(FromHex("07 00 00 01 00 02 00 03 00 04 00 05 00 06 00")));

    // stock mode: 500 reads of 6, 38-byte records
    Sim.Reg.Status.StockMode = true;
    Sim.Filter.Sent.clear();
    const TFetchResult r = Run(rpPLU);
    ASSERT_EQ(r.Result, erDone);
    reads = Sim.Filter.Frames(14, 3);
    ASSERT_EQ(reads.size(), 500);
    EXPECT_EQ(HexBytes(DataOf(reads.last()).left(13)), HexBytes(FromHex("06 B2 0B B3 0B B4 0B B5 0B B6 0B B7 0B")));
    const QByteArray bytes = ReadFile(r.Path);
    ASSERT_EQ(bytes.size(), 114256);
    EXPECT_EQ(HexBytes(bytes.mid(256 + 2999 * 38, 38)), HexBytes(Sim.Reg.PLU(3000)));
    EXPECT_EQ(Sink.Margin(), 500);
}

TEST_F(Fetch, DailyCashierAndCashSendTheSameRequests)
{
    // the hello carries the clock's time: a fixed clock keeps the three
    // exchanges comparable when they cross a second
    Sim.Link->SetClock([] { return QDateTime(QDate(2026, 12, 12), QTime(18, 30, 0)); });
    QList<QList<TLinkPayload>> sent;
    QList<QByteArray> files;
    for (TReportPage page : {rpDaily, rpCashier, rpCash}) {
        Sim.Filter.Sent.clear();
        const TFetchResult r = Run(page);
        ASSERT_EQ(r.Result, erDone);
        sent.append(Sim.Filter.Sent);
        files.append(ReadFile(r.Path));
    }
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[0], sent[2]);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
    // the daily read: RAM page 25, rest of the block the status block
    const QList<TLinkPayload> reads = Sim.Filter.Frames(14, 16);
    const QByteArray request = DataOf(reads.last());
    EXPECT_EQ(HexBytes(request.left(3)), QStringLiteral("19 00 10"));
    EXPECT_EQ(HexBytes(request.mid(3)), HexBytes(Sim.Reg.StatusBlock().mid(3)));
}

TEST_F(Fetch, AFailedReadStoresNothing)
{
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 3 && p[1] == 4; };  // recycling block 4
    const TFetchResult r = Run(rpRecycling);
    EXPECT_EQ(r.Result, erFailed);
    EXPECT_EQ(r.Failure, QStringLiteral("Upload recycling report...Error!"));
    EXPECT_EQ(r.RecvId, 0);
    EXPECT_FALSE(QFileInfo::exists(r.Path));
    EXPECT_FALSE(QFileInfo::exists(Dir.File(QStringLiteral("Data/RecyRpt.txt"))));
    EXPECT_EQ(Store.Catalog(ciRecyRpt).Count(), 0);
    // no goodbye after a failed read
    EXPECT_TRUE(Sim.Filter.GoodbyeCodes().isEmpty());
    // the recycling blocks 0 to 3 were answered
    EXPECT_EQ(Sink.Errors(), QStringList{QStringLiteral("Upload recycling report...Error!\n"
                                                        "  The register stopped answering after block 4 of this step.")});
    // the day folder made for the name stays
    EXPECT_TRUE(QFileInfo(Dir.File(QStringLiteral("duFile/20240315"))).isDir());
}

TEST_F(Fetch, DepartmentKeepsWhatWasReadOnFailureAndCashAlwaysCopies)
{
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 6; };
    const TFetchResult dept = Run(rpDepartment);
    EXPECT_EQ(dept.Result, erFailed);
    EXPECT_FALSE(QFileInfo::exists(dept.Path));
    EXPECT_EQ(HexBytes(ReadFile(dept.Path + QStringLiteral(".~tmp"))), HexBytes(Sim.Reg.StatusBlock()));
    EXPECT_EQ(dept.PartialPath, dept.Path + QStringLiteral(".~tmp"));
    EXPECT_THAT(dept.PartialMessage(), ContainsText(QStringLiteral("256 bytes")));

    // the cash page's copy even when the port does not open (then empty)
    Sim.Port->SetOpenError(QStringLiteral("No such device"));
    Dir.Write(QStringLiteral("Temp/Test.hex"), "old");
    const TFetchResult cash = Run(rpCash);
    EXPECT_EQ(cash.Result, erPortNotOpened);
    EXPECT_THAT(cash.Failure, ContainsText(QStringLiteral("No such device")));
    EXPECT_TRUE(QFileInfo::exists(Dir.File(QStringLiteral("Temp/Test.hex"))));
    EXPECT_EQ(Dir.Read(QStringLiteral("Temp/Test.hex")), QByteArray());
    EXPECT_EQ(Store.Catalog(ciDrawerRpt).Count(), 0);
}

// Nothing read, nothing kept: a department fetch that never reached the
// register leaves no .~tmp beside the name it was given.
TEST_F(Fetch, AFailedDepartmentFetchThatReadNothingLeavesNoFile)
{
    Sim.Port->SetOpenError(QStringLiteral("No such device"));
    const TFetchResult dept = Run(rpDepartment);
    EXPECT_EQ(dept.Result, erPortNotOpened);
    EXPECT_TRUE(dept.PartialPath.isEmpty());
    EXPECT_TRUE(dept.PartialMessage().isEmpty());
    EXPECT_TRUE(QDir(Dir.File(QStringLiteral("duFile/20240315"))).isEmpty());
}

// The copy in Temp/ is a convenience: when it cannot be written the report
// is still stored and catalogued, the fetch succeeds, and the user is warned
// with the file named.
TEST_F(Fetch, ACashCopyThatCannotBeWrittenIsAWarning)
{
    ASSERT_TRUE(QDir().mkpath(Dir.File(QStringLiteral("Temp/Test.hex"))));  // stops root as well as others
    QStringList told;
    const TFetchResult cash = FetchReport(Store, *Sim.Link, Sink, rpCash, [&told](const QString &t) { told << t; });
    EXPECT_EQ(cash.Result, erDone);
    EXPECT_EQ(cash.RecvId, 1);
    EXPECT_EQ(ReadFile(cash.Path).size(), 512);
    EXPECT_EQ(Store.Catalog(ciDrawerRpt).Count(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Warning"))) << told.first().toStdString();
    EXPECT_THAT(told.first(), ContainsText(QDir::toNativeSeparators(Dir.File(QStringLiteral("Temp/Test.hex")))));
}

TEST_F(Fetch, NumberingAcrossFetchAndDelete)
{
    Dir.Write(QStringLiteral("Data/XRpt.txt"), Header + "3\t1\ta.hex\t\t\t\r\n7\t1\tb.hex\t\t\t\r\n5\t1\tc.hex\t\t\t\r\n");
    EXPECT_EQ(Run(rpDaily).RecvId, 8);
    TReportCatalog &c = Store.Catalog(ciXRpt);
    c.Delete(c.IndexOf(8));
    EXPECT_EQ(Run(rpDaily).RecvId, 9);
    ASSERT_EQ(c.Count(), 4);
    // a second store (the next run after a kill) finds the rows on disk
    TReportStore next(Dir.Path());
    const TReportCatalog &again = next.OpenReportCatalog(ciXRpt);
    ASSERT_EQ(again.Count(), 4);
    EXPECT_EQ(again.Row(3).RecvId, 9);
    EXPECT_EQ(again.NextId(), 10);
}

TEST_F(Fetch, AFileThatCannotBeWrittenAddsNoRow)
{
    TWriteFaultScope full([](TWriteStep step, const QString &path) {
        return step == wsWrite && path.endsWith(QLatin1String(".hex"));
    });
    EXPECT_THROW(Run(rpDaily), EFileError);
    EXPECT_EQ(Store.Catalog(ciXRpt).Count(), 0);
}

TEST_F(Fetch, UploadAllRunsSixExchangesInOrderAndSkipsAFailedOne)
{
    ReportTexts = TReportTexts();
    // the department read fails; the others go on
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 6; };
    QList<TReportPage> seen;
    const QList<TFetchResult> results = UploadAllReports(Store, *Sim.Link, Sink, {}, [&](const TFetchResult &r) {
        seen.append(r.Page);
        return true;
    });
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(seen, (QList<TReportPage>{rpPLU, rpDepartment, rpRecycling, rpDaily, rpCashier, rpCash}));
    for (const TFetchResult &r : results)
        EXPECT_EQ(r.Result, r.Page == rpDepartment ? erFailed : erDone) << int(r.Page);
    // six hellos: each entry is an exchange of its own
    EXPECT_EQ(Sim.Filter.Hellos().size(), 6);
    // the reads in order: PLU, department, recycling, then three daily reads
    QStringList order;
    for (const TLinkPayload &p : Sim.Filter.Sent) {
        const QString what = p[0] == 14 && p[1] == 3 ? "plu" : p[0] == 14 && p[1] == 6 ? "dept"
                             : p[0] == 3                ? "recy" : p[0] == 14 && p[1] == 16 && p[3] == 0x19 ? "daily" : "";
        if (!what.isEmpty() && (order.isEmpty() || order.last() != what || what == "daily"))
            order << what;
    }
    // the department read is retried before it fails
    order.removeDuplicates();
    EXPECT_EQ(order, (QStringList{"plu", "dept", "recy", "daily"}));
    EXPECT_EQ(Sim.Filter.Frames(14, 16).size() - Sim.Filter.Hellos().size(), 3);
    // all six catalogues written; none of the extra files
    for (const char *file : {"XPLURpt.txt", "DepRpt.txt", "RecyRpt.txt", "XRpt.txt", "ClerkRpt.txt", "DrawerRpt.txt"})
        EXPECT_TRUE(DataDir(file).startsWith(Header)) << file;
    EXPECT_EQ(DataDir("DepRpt.txt"), Header);
    EXPECT_FALSE(QFileInfo::exists(Dir.File(QStringLiteral("Temp/Test.hex"))));
    EXPECT_TRUE(QDir(Dir.File(QStringLiteral("duFile/20240315"))).entryList({QStringLiteral("*.~tmp")}).isEmpty());
    // the closing message names what is missing
    EXPECT_EQ(UploadAllMessage(results), QStringLiteral("Upload all report OK\nNot fetched: department report (dept)."));
    QList<TFetchResult> allDone = results;
    allDone[1].Result = erDone;
    EXPECT_EQ(UploadAllMessage(allDone), QStringLiteral("Upload all report OK"));
}

}  // namespace
