// The report store: work folders, report file names on a clock the test
// drives, and the six catalogues by name.

#include "base/errors.h"
#include "common/testsupport.h"
#include "reports/reportstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A clock that stands still until the code waits; a wait moves it on by
// the time waited (plus a little lateness, as a real timer has).
struct TFakeClock {
    QDateTime Time;
    int Lateness = 0;
    int Waits = 0;
    TReportClock Clock()
    {
        return {[this] { return Time; },
                [this](int ms) {
                    ++Waits;
                    Time = Time.addMSecs(qMax(1, ms + Lateness));
                }};
    }
};

QDateTime At(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

TEST(ReportStore, CreatesTheWorkFolders)
{
    TTempProgramDir dir;
    EXPECT_TRUE(CreateWorkFolders(dir.Path()));
    for (const char *folder : {"Data", "duFile", "Temp"})
        EXPECT_TRUE(QFileInfo(dir.File(QString::fromLatin1(folder))).isDir()) << folder;
    // again: nothing to do, still true
    EXPECT_TRUE(CreateWorkFolders(dir.Path()));
    // a file in the way of a folder: false, no exception
    QFile::remove(dir.File(QStringLiteral("Temp")));
    QDir(dir.File(QStringLiteral("Temp"))).removeRecursively();
    dir.Write(QStringLiteral("Temp"), "x");
    EXPECT_FALSE(CreateWorkFolders(dir.Path()));
}

TEST(ReportStore, FileNamesCarryTheNextSecondAndNeverRepeat)
{
    TTempProgramDir dir;
    TFakeClock clock{At("2024-03-15T21:00:05.250")};
    TReportStore store(dir.Path(), clock.Clock());
    const QString day = dir.Path() + QStringLiteral("duFile/20240315/");

    EXPECT_EQ(store.MakeReportFileName(QStringLiteral("upXRpt")), Native(day + QStringLiteral("upXRpt_240315_210006.hex")));
    EXPECT_TRUE(QFileInfo(day).isDir());
    EXPECT_EQ(clock.Time, At("2024-03-15T21:00:06.000"));
    // called again at once: the next second, though no file was written
    EXPECT_EQ(store.MakeReportFileName(QStringLiteral("upXRpt")), Native(day + QStringLiteral("upXRpt_240315_210007.hex")));
    // another prefix in the same second gets a later stamp too
    EXPECT_EQ(store.MakeReportFileName(QStringLiteral("upCRpt")), Native(day + QStringLiteral("upCRpt_240315_210008.hex")));

    // a timer that fires early: the code waits again instead of taking the
    // same second
    TFakeClock early{At("2024-03-15T21:00:05.000"), -5};
    TReportStore store2(dir.Path(), early.Clock());
    const QString name = store2.MakeReportFileName(QStringLiteral("upDRpt"));
    EXPECT_EQ(name, Native(day + QStringLiteral("upDRpt_240315_210006.hex")));
    EXPECT_GT(early.Waits, 1);
}

TEST(ReportStore, ExistingFilesAreSteppedOver)
{
    TTempProgramDir dir;
    TFakeClock clock{At("2024-03-15T08:00:00.900")};
    TReportStore store(dir.Path(), clock.Clock());
    QDir().mkpath(dir.File(QStringLiteral("duFile/20240315")));
    dir.Write(QStringLiteral("duFile/20240315/upXPLU_240315_080001.hex"), "x");
    dir.Write(QStringLiteral("duFile/20240315/upXPLU_240315_080002.hex"), "x");
    EXPECT_TRUE(store.MakeReportFileName(QStringLiteral("upXPLU")).endsWith(QStringLiteral("upXPLU_240315_080003.hex")));

    // a clock set back far: no endless wait, an error that says so
    for (int s = 4; s <= 20; ++s)
        dir.Write(QStringLiteral("duFile/20240315/upXPLU_240315_0800%1.hex").arg(s, 2, 10, QLatin1Char('0')), "x");
    EXPECT_THROW(store.MakeReportFileName(QStringLiteral("upXPLU")), EFileError);
}

TEST(ReportStore, ANameMadeJustBeforeMidnightStaysInThatDaysFolder)
{
    TTempProgramDir dir;
    TFakeClock clock{At("2024-12-31T23:59:59.800")};
    TReportStore store(dir.Path(), clock.Clock());
    // four-digit year in the folder, two-digit year in the name
    EXPECT_EQ(store.MakeReportFileName(QStringLiteral("RecyRpt")),
              Native(dir.Path() + QStringLiteral("duFile/20241231/RecyRpt_250101_000000.hex")));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("duFile/20250101"))));
}

// Warnings logged while it lives, as "CATEGORY: TEXT".
class TWarningLog {
public:
    TWarningLog() { FPrevious = qInstallMessageHandler(&TWarningLog::Handle); }
    ~TWarningLog() { qInstallMessageHandler(FPrevious); }
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg)
            Lines() << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    }
    QtMessageHandler FPrevious;
};

// A file where a folder belongs: the store's own text first, then the
// folder and the system's reason; the same logged under qv27k.reports.
TEST(ReportStore, FolderThatCannotBeMadeIsNamedWithItsReason)
{
    struct TCase {
        const char *InTheWay;  // the file where the folder belongs
        const char *Folder;    // the folder named
        bool DayFolder;        // MakeReportFileName, else MakeWorkFolders
        const char *Reason;
    };
    for (const TCase &c : {TCase{"duFile", "duFile/20240315", true, "Not a directory"},
                           TCase{"Data", "Data", false, "File exists"}, TCase{"duFile", "duFile", false, "File exists"},
                           TCase{"Temp", "Temp", false, "File exists"}}) {
        SCOPED_TRACE(c.Folder);
        TTempProgramDir dir;
        dir.Write(QString::fromLatin1(c.InTheWay), "a file where the folder belongs");
        TFakeClock clock{At("2024-03-15T21:00:05.000")};
        TReportStore store(dir.Path(), clock.Clock());
        TWarningLog log;
        TWarningLog::Lines().clear();
        QString message;
        try {
            if (c.DayFolder)
                store.MakeReportFileName(QStringLiteral("upXRpt"));
            else
                store.MakeWorkFolders();
        } catch (const EFileError &e) {
            message = e.Message();
        }
        const QStringList lines = message.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << message.toStdString();
        EXPECT_EQ(lines.at(0), QStringLiteral("Cannot create report directory."));
        EXPECT_EQ(lines.at(1), Native(dir.File(QString::fromLatin1(c.Folder))) + QStringLiteral(": ")
                                   + QString::fromLatin1(c.Reason))
            << message.toStdString();
        EXPECT_EQ(TWarningLog::Lines(), QStringList{QStringLiteral("qv27k.reports: ") + message});
    }
}

TEST(ReportStore, TheSystemClockWaitsAboutOneSecondWithoutSpinning)
{
    TTempProgramDir dir;
    TReportStore store(dir.Path());
    const QString first = store.MakeReportFileName(QStringLiteral("upXRpt"));
    const QString second = store.MakeReportFileName(QStringLiteral("upXRpt"));
    EXPECT_NE(first, second);
    // each call waits for the next second of the clock; how long both take
    // (at most about two seconds): bench_link_waits
}

TEST(ReportStore, CataloguesByNameAndFile)
{
    TTempProgramDir dir;
    TReportStore store(dir.Path());
    const struct {
        const char *Name;
        const char *File;
    } expected[] = {{"XPLURPT", "XPLURpt.txt"}, {"DEPRPT", "DepRpt.txt"},     {"RECYRPT", "RecyRpt.txt"},
                    {"XRPT", "XRpt.txt"},       {"CLERKRPT", "ClerkRpt.txt"}, {"DRAWERRPT", "DrawerRpt.txt"}};
    for (int i = 0; i < CatalogCount; ++i) {
        EXPECT_EQ(CatalogName(TCatalogId(i)), QLatin1String(expected[i].Name));
        EXPECT_EQ(store.Catalog(TCatalogId(i)).Path(), dir.Path() + QStringLiteral("Data/") + QLatin1String(expected[i].File));
    }
    TCatalogId id;
    ASSERT_TRUE(FindCatalog(QStringLiteral("clerkRpt"), id));
    EXPECT_EQ(id, ciClerkRpt);
    EXPECT_FALSE(FindCatalog(QStringLiteral("CLERK"), id));

    // open by name, case-blind; unknown names do nothing
    store.OpenReportCatalog(QStringLiteral("xrpt"));
    EXPECT_TRUE(store.Catalog(ciXRpt).IsOpen());
    EXPECT_FALSE(store.Catalog(ciClerkRpt).IsOpen());
    store.OpenReportCatalog(QStringLiteral("NOSUCH"));
    store.SaveReportCatalog(QStringLiteral("NOSUCH"));
    // a closed catalogue writes nothing; an open one writes its header
    ASSERT_TRUE(store.CreateWorkFolders());
    store.SaveReportCatalog(ciClerkRpt);
    EXPECT_FALSE(QFileInfo::exists(store.Catalog(ciClerkRpt).Path()));
    store.SaveReportCatalog(QStringLiteral("XRpt"));
    EXPECT_EQ(dir.Read(QStringLiteral("Data/XRpt.txt")),
              QByteArray("RECV_ID\tRECV_VORNID\tRECV_FILE\tRECV_ST\tRECV_END\tUDP_STA\r\n"));
}

}  // namespace
