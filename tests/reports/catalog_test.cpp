// Report catalogues: the file format byte for byte, the RECV_ID numbering,
// lines that do not load, the write after every change, and the list model.

#include "base/errors.h"
#include "base/safefile.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "reports/catalogmodel.h"
#include "reports/reportcatalog.h"
#include "reports/reportstore.h"
#include "reports/reporttexts.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QByteArray Header = "RECV_ID\tRECV_VORNID\tRECV_FILE\tRECV_ST\tRECV_END\tUDP_STA\r\n";

class Catalog : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    QString Path() const { return Dir.File(QStringLiteral("XRpt.txt")); }
    QByteArray OnDisk() const { return Dir.Read(QStringLiteral("XRpt.txt")); }
};

TEST_F(Catalog, FileFormatByteForByte)
{
    const TTextCodec codec(QStringLiteral("windows-1250"));
    TReportCatalog c(QStringLiteral("XRPT"), Path(), {}, codec);
    c.Open();
    EXPECT_EQ(c.Append(QStringLiteral("/shop/duFile/20240315/upXRpt_240315_210005.hex")), 1);
    EXPECT_EQ(c.Append(QStringLiteral("/sklep/\u017Babka/upXRpt_240316_210107.hex")), 2);
    // one line a row: id, TAB, 1, TAB, path, then three TABs for the empty fields
    EXPECT_EQ(HexBytes(OnDisk()),
              HexBytes(Header + "1\t1\t/shop/duFile/20240315/upXRpt_240315_210005.hex\t\t\t\r\n"
                       "2\t1\t/sklep/\xAF" "abka/upXRpt_240316_210107.hex\t\t\t\r\n"));
    // and it reads back as written
    TReportCatalog again(QStringLiteral("XRPT"), Path(), {}, codec);
    again.Open();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Row(1).RecvFile, QStringLiteral("/sklep/\u017Babka/upXRpt_240316_210107.hex"));
    EXPECT_EQ(again.FileBytes(), OnDisk());
}

TEST_F(Catalog, NumberingContinuesAfterTheLargestIdAndNeverReusesOne)
{
    Dir.Write(QStringLiteral("XRpt.txt"), Header + "3\t1\ta.hex\t\t\t\r\n7\t1\tb.hex\t\t\t\r\n5\t1\tc.hex\t\t\t\r\n");
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Row(0).RecvId, 3);
    EXPECT_EQ(c.Row(1).RecvId, 7);
    EXPECT_EQ(c.Row(2).RecvId, 5);
    EXPECT_EQ(c.Append(QStringLiteral("d.hex")), 8);
    c.Delete(c.IndexOf(8));
    EXPECT_EQ(c.IndexOf(8), -1);
    EXPECT_EQ(c.Append(QStringLiteral("e.hex")), 9);
    // the rows keep the file's order, the new one last
    EXPECT_EQ(OnDisk(), Header + "3\t1\ta.hex\t\t\t\r\n7\t1\tb.hex\t\t\t\r\n5\t1\tc.hex\t\t\t\r\n9\t1\te.hex\t\t\t\r\n");
}

TEST_F(Catalog, FilesWithoutRows)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Exists;
    };
    const Case cases[] = {
        {"header only", Header, true},
        {"header without line end", Header.chopped(2), true},
        {"empty file", QByteArray(), true},
        {"no file", QByteArray(), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        QFile::remove(Path());
        if (k.Exists)
            Dir.Write(QStringLiteral("XRpt.txt"), k.Bytes);
        TReportCatalog c(QStringLiteral("XRPT"), Path());
        c.Open();
        EXPECT_TRUE(c.IsOpen());
        EXPECT_EQ(c.Count(), 0);
        EXPECT_TRUE(c.SkippedLines().isEmpty());
        EXPECT_EQ(c.Append(QStringLiteral("x.hex")), 1);
    }
}

TEST_F(Catalog, HeaderNamesSelectTheFields)
{
    // another order, a name in lower case, an unknown name, LF line ends
    Dir.Write(QStringLiteral("XRpt.txt"), "RECV_FILE\tExtra\trecv_id\ny.hex\tzzz\t12\n");
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Row(0).RecvId, 12);
    EXPECT_EQ(c.Row(0).RecvFile, QStringLiteral("y.hex"));
    EXPECT_EQ(c.Row(0).RecvVornId, 1);
    EXPECT_EQ(c.NextId(), 13);
}

TEST_F(Catalog, BadLinesAreSkippedTheRestKeptAndTheOriginalBackedUp)
{
    const QByteArray original = Header + "1\t1\ta.hex\t\t\t\r\n"
                                         "x2\t1\tb.hex\t\t\t\r\n"           // letters in RECV_ID
                                         "3\t1\tc.hex\t\t\t\tsurplus\r\n"   // more values than names
                                         "4\t1\td.hex\t\t\t\r\n";
    TReportStore store(Dir.Path());
    ASSERT_TRUE(store.CreateWorkFolders());
    Dir.Write(QStringLiteral("Data/XRpt.txt"), original);
    QStringList told;
    TReportCatalog &c = store.OpenReportCatalog(ciXRpt, [&told](const QString &t) { told << t; });
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Row(0).RecvFile, Dir.File(QStringLiteral("a.hex")));  // relative: from the program folder
    EXPECT_EQ(c.Row(1).RecvFile, Dir.File(QStringLiteral("d.hex")));
    EXPECT_EQ(c.SkippedLines(), QList<int>({3, 4}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_THAT(told.first(), ContainsText(QStringLiteral("line 3, 4")));
    // opened again: nothing more is said
    store.OpenReportCatalog(ciXRpt, [&told](const QString &t) { told << t; });
    EXPECT_EQ(told.size(), 1);

    // nothing is rewritten before a change
    EXPECT_EQ(Dir.Read(QStringLiteral("Data/XRpt.txt")), original);
    EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("Data/XRpt.txt.bak"))));
}

TEST_F(Catalog, FirstRewriteOfABadFileKeepsItBeside)
{
    const QByteArray original = Header + "1\t1\ta.hex\t\t\t\r\nbad\t1\tb.hex\t\t\t\r\n";
    Dir.Write(QStringLiteral("XRpt.txt"), original);
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    EXPECT_EQ(c.Append(QStringLiteral("n.hex")), 2);
    EXPECT_EQ(Dir.Read(QStringLiteral("XRpt.txt.bak")), original);
    EXPECT_EQ(OnDisk(), Header + "1\t1\ta.hex\t\t\t\r\n2\t1\tn.hex\t\t\t\r\n");
    // later writes leave the backup alone
    c.Append(QStringLiteral("m.hex"));
    EXPECT_EQ(Dir.Read(QStringLiteral("XRpt.txt.bak")), original);
    EXPECT_FALSE(QFile::exists(Path() + QStringLiteral(".bak.2")));
}

// A first line that does not name the fields as they are written: what it
// names loads, the user is told, and the file is kept before it is written over.
TEST_F(Catalog, AFirstLineNotAsWrittenKeepsTheFileBeforeARewrite)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Unreadable;
    };
    const Case cases[] = {
        {"semicolons", "RECV_ID;RECV_VORNID;RECV_FILE\r\n1;1;/shop/a.hex\r\n2;1;/shop/b.hex\r\n", true},
        {"an unknown name", "RECV_ID\tRECV_VORNID\tRECV_FILE\tNOTE\r\n1\t1\ta.hex\tcheck\r\n", true},
        {"a name twice", "RECV_ID\tRECV_FILE\tRECV_FILE\r\n1\ta.hex\tb.hex\r\n", true},
        {"no RECV_FILE", "RECV_ID\tRECV_VORNID\r\n1\t1\r\n", true},
        {"an empty first line", "\r\n" + Header + "1\t1\ta.hex\t\t\t\r\n", true},
        // names in another order and case read all there is: no backup
        {"another order", "recv_file\tRECV_ID\r\na.hex\t4\r\n", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        QDir(Dir.File(QStringLiteral("Data"))).removeRecursively();
        TReportStore store(Dir.Path());
        ASSERT_TRUE(store.CreateWorkFolders());
        Dir.Write(QStringLiteral("Data/XRpt.txt"), k.Bytes);
        QStringList told;
        TReportCatalog &c = store.OpenReportCatalog(ciXRpt, [&told](const QString &t) { told << t; });
        EXPECT_EQ(c.HeaderUnreadable(), k.Unreadable);
        EXPECT_EQ(told.isEmpty(), !k.Unreadable) << told.join('\n').toStdString();
        if (k.Unreadable) {
            ASSERT_FALSE(told.isEmpty());
            EXPECT_THAT(told.first(), ContainsText(c.Path()));
            EXPECT_THAT(told.first(), ContainsText(c.Path() + QStringLiteral(".bak")));
        }
        EXPECT_EQ(Dir.Read(QStringLiteral("Data/XRpt.txt")), k.Bytes);  // nothing written before a change
        c.Append(QStringLiteral("n.hex"));
        EXPECT_EQ(QFile::exists(Dir.File(QStringLiteral("Data/XRpt.txt.bak"))), k.Unreadable);
        if (k.Unreadable) {
            EXPECT_EQ(Dir.Read(QStringLiteral("Data/XRpt.txt.bak")), k.Bytes);
        }
        EXPECT_TRUE(Dir.Read(QStringLiteral("Data/XRpt.txt")).startsWith(Header));
    }
}

TEST_F(Catalog, AHostileFirstLineIsQuotedShort)
{
    Dir.Write(QStringLiteral("XRpt.txt"), QByteArray(100000, 'A') + "\r\n");
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    EXPECT_TRUE(c.HeaderUnreadable());
    EXPECT_LT(c.HeaderMessage().size(), 600);
    EXPECT_THAT(c.HeaderMessage(), ContainsText(QString(60, QLatin1Char('A')) + QStringLiteral("...")));
    EXPECT_THAT(c.HeaderMessage(), Not(ContainsText(QString(61, QLatin1Char('A')))));
}

// RECV_ID is counted in 64 bits: a file written with the largest 32-bit
// number goes on with distinct, findable IDs; a number no 64-bit integer
// holds does not load, and the largest one leaves no next ID.
TEST_F(Catalog, IdsBeyondThirtyTwoBits)
{
    Dir.Write(QStringLiteral("XRpt.txt"), Header + "2147483647\t1\ta.hex\t\t\t\r\n");
    {
        TReportCatalog c(QStringLiteral("XRPT"), Path());
        c.Open();
        EXPECT_EQ(c.Append(QStringLiteral("b.hex")), Q_INT64_C(2147483648));
        EXPECT_EQ(c.Append(QStringLiteral("c.hex")), Q_INT64_C(2147483649));
        EXPECT_EQ(c.IndexOf(Q_INT64_C(2147483649)), 2);
    }
    EXPECT_EQ(OnDisk(), Header + "2147483647\t1\ta.hex\t\t\t\r\n2147483648\t1\tb.hex\t\t\t\r\n"
                                 "2147483649\t1\tc.hex\t\t\t\r\n");
    TReportCatalog again(QStringLiteral("XRPT"), Path());
    again.Open();
    EXPECT_EQ(again.NextId(), Q_INT64_C(2147483650));

    const QByteArray full = Header + "9223372036854775807\t1\ta.hex\t\t\t\r\n"
                                     "\t1\tempty-id.hex\t\t\t\r\n"              // no number left to fill it
                                     "99999999999999999999\t1\tbig.hex\t\t\t\r\n";  // no 64-bit number
    Dir.Write(QStringLiteral("XRpt.txt"), full);
    TReportCatalog last(QStringLiteral("XRPT"), Path());
    last.Open();
    EXPECT_EQ(last.Count(), 1);
    EXPECT_EQ(last.SkippedLines(), QList<int>({3, 4}));
    EXPECT_EQ(last.NextId(), 0);
    EXPECT_THROW(last.Append(QStringLiteral("b.hex")), EFileError);
    EXPECT_EQ(last.Count(), 1);
    EXPECT_EQ(OnDisk(), full);
}

TEST_F(Catalog, EveryChangeIsOnDiskAtOnce)
{
    // a second reader stands for the next run after a kill: it sees each
    // change without any save at program end
    const auto reread = [this] {
        TReportCatalog r(QStringLiteral("XRPT"), Path());
        r.Open();
        QStringList files;
        for (const TCatalogRow &row : r.Rows())
            files << QString::number(row.RecvId) + QLatin1Char('=') + row.RecvFile;
        return files.join(QLatin1Char(' '));
    };
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    c.Append(QStringLiteral("a.hex"));
    EXPECT_EQ(reread(), QStringLiteral("1=a.hex"));
    c.Append(QStringLiteral("b.hex"));
    c.SetFile(0, QStringLiteral("a2.hex"));
    EXPECT_EQ(reread(), QStringLiteral("1=a2.hex 2=b.hex"));
    c.Delete(0);
    EXPECT_EQ(reread(), QStringLiteral("2=b.hex"));
}

TEST_F(Catalog, AChangeThatCannotBeWrittenIsTakenBack)
{
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    c.Append(QStringLiteral("a.hex"));
    const QByteArray before = OnDisk();
    {
        TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsWrite; });
        EXPECT_THROW(c.Append(QStringLiteral("b.hex")), EFileError);
        EXPECT_THROW(c.Delete(0), EFileError);
        EXPECT_THROW(c.SetFile(0, QStringLiteral("z.hex")), EFileError);
    }
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Row(0).RecvFile, QStringLiteral("a.hex"));
    EXPECT_EQ(OnDisk(), before);
    // the number of a row that never reached the disk is given again
    EXPECT_EQ(c.Append(QStringLiteral("b.hex")), 2);
}

TEST_F(Catalog, ModelShowsIdAndFileAndWritesEdits)
{
    ReportTexts = TReportTexts();
    TReportCatalog c(QStringLiteral("XRPT"), Path());
    c.Open();
    c.Append(QStringLiteral("a.hex"));
    c.Append(QStringLiteral("b.hex"));
    TCatalogModel model(c);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 2);
    const int file = TCatalogModel::ColRecvFile;
    EXPECT_EQ(model.columnCount(), int(TCatalogModel::ColumnCount));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Report ID"));
    EXPECT_EQ(model.headerData(file, Qt::Horizontal).toString(), QStringLiteral("File name"));
    ReportTexts.sRECV_ID = QStringLiteral("Nr");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr"));
    ReportTexts = TReportTexts();
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 2);
    EXPECT_EQ(model.data(model.index(1, file)).toString(), QStringLiteral("b.hex"));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, file)).testFlag(Qt::ItemIsEditable));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, file), QStringLiteral("c.hex")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(OnDisk(), Header + "1\t1\tc.hex\t\t\t\r\n2\t1\tb.hex\t\t\t\r\n");

    QSignalSpy failed(&model, &TCatalogModel::SaveFailed);
    EXPECT_FALSE(model.setData(model.index(0, file), QStringLiteral("tab\there.hex")));
    {
        TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsSync; });
        EXPECT_FALSE(model.setData(model.index(0, file), QStringLiteral("d.hex")));
    }
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(model.data(model.index(0, file)).toString(), QStringLiteral("c.hex"));

    model.DeleteRow(0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(OnDisk(), Header + "2\t1\tb.hex\t\t\t\r\n");
}

// RECV_FILE that the code page cannot hold: stored relative to the program
// folder and read back as the full path; outside the program folder it is
// refused (no row, the file as it was). Absolute paths it holds stay as
// they are.
TEST_F(Catalog, PathsOutsideTheCodePageReadBack)
{
    const QString folder = Dir.File(QStringLiteral("pd\u65E5\u672C")) + QLatin1Char('/');
    const QString path = folder + QStringLiteral("Data/XRpt.txt");
    const QString report = QDir::toNativeSeparators(folder + QStringLiteral("duFile/20261213/upXRpt_261213_103821.hex"));
    const QString plain = Dir.File(QStringLiteral("upXRpt_261213_103822.hex"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Data")));
    {
        TReportCatalog c(QStringLiteral("XRPT"), path, folder);
        c.Open();
        EXPECT_EQ(c.Append(report), 1);
        EXPECT_EQ(c.Append(plain), 2);
        EXPECT_THROW(c.Append(Dir.File(QStringLiteral("\u65E5.hex"))), EFileError);
        EXPECT_EQ(c.Count(), 2);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Header + "1\t1\t" + QDir::toNativeSeparators(QStringLiteral("duFile/20261213/upXRpt_261213_103821.hex")).toLatin1()
                                  + "\t\t\t\r\n2\t1\t" + plain.toLatin1() + "\t\t\t\r\n");
    TReportCatalog again(QStringLiteral("XRPT"), path, folder);
    again.Open();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Row(0).RecvFile, report);
    EXPECT_EQ(again.Row(1).RecvFile, plain);
}

}  // namespace
