// The preview, the backup and the verification of a download against the
// simulated register on an in-process line: the preview names exactly the
// records the download then writes and writes nothing itself; the backup
// set holds what an upload read before the download, and a backup that
// cannot be written stops the download before its first write; the
// verification finds a record the register stored wrongly.

#include "base/safefile.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/download.h"
#include "transfer/downloadbackup.h"
#include "transfer/upload.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Reads bytes 1 and 2 as a little-endian 16-bit value. For example, bytes 05 00 give 5.
int Address(const TLinkPayload &p) { return p[1] | p[2] << 8; }

// Each test starts from PLUs 1..20, each named ITEM n with price n.00, plus three departments and
// one recycling row. The decimal separator is fixed to '.' so that prices such as 4.00 compare as
// text, and TearDown restores it.
class DownloadSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        PortNumber = 2;
        BaudRateIndex = 0;
        SetDecimalSeparator(QLatin1Char('.'));
        ResetTable(PLU);
        ResetTable(Dept);
        for (int no = 1; no <= 20; ++no)
            PLU.SetRow(no, {QStringLiteral("ITEM %1").arg(no), "1", QStringLiteral("%1.00").arg(no), "0", "0"});
        for (int d = 1; d <= 3; ++d)
            Dept.SetRow(d, {QStringLiteral("DEPT %1").arg(d), "0", "", "0", "0.00"});
        Recy[0] = {"3", "0.50", "123", 0, 0, 0, 0};
    }
    void TearDown() override { ResetDecimalSeparator(); }

    // Runs one download of a single kind over from..to, then copies its change list, its verify
    // differences, its verified flag and its backup path into the fields. The sent frames and the
    // sink lines are cleared first, so Writes() and the later checks see only this run.
    TExchangeResult Run(TItemKind kind, const TDownloadOptions &options, qint32 from = 1, qint32 to = 20)
    {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        TItemKinds kinds;
        kinds.Include(kind);
        TDownload download(kinds, from, to, {PLU, Dept, Recy}, Sim.Prompter, options);
        const TExchangeResult result = download.Run(*Sim.Link, Sink);
        Changes = download.Changes();
        Differences = download.Differences();
        Verified = download.Verified();
        BackupPath = download.BackupPath();
        return result;
    }
    static TDownloadOptions Preview()
    {
        TDownloadOptions o;
        o.Preview = true;
        return o;
    }
    // The PLU numbers the host wrote in change blocks (14, 5).
    QSet<int> WrittenPLUs() const
    {
        QSet<int> nos;
        for (const TLinkPayload &p : Sim.Filter.Frames(14, 5))
            for (int k = 0; k < p[3]; ++k)
                nos << (p[4 + 125 * k] | p[5 + 125 * k] << 8) + 1;
        return nos;
    }
    // Counts frames whose byte 0 is 4, or whose byte 0 is 14 with address 5, 7 or 8. A preview
    // must leave this count at 0.
    int Writes() const
    {
        int n = 0;
        for (const TLinkPayload &p : Sim.Filter.Sent)
            if (p[0] == 4 || (p[0] == 14 && (Address(p) == 5 || Address(p) == 7 || Address(p) == 8)))
                ++n;
        return n;
    }
    // Collects the item number of each change into a set, so several fields of one item count
    // once.
    static QSet<int> Items(const TChangeList &list)
    {
        QSet<int> nos;
        for (const TFieldChange &c : list.Changes)
            nos << c.No;
        return nos;
    }

    TTempProgramDir Dir;
    TSimLink Sim;
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
    TRecyTable Recy{};
    TChangeList Changes, Differences;
    bool Verified = false;
    QString BackupPath;
};

} // namespace

TEST_F(DownloadSafety, PreviewNamesExactlyWhatTheDownloadWrites)
{
    // The first full download makes the register hold the same 20 PLUs as the table.
    ASSERT_EQ(Run(ikPLU, {}), erDone);  // the register holds PLUs 1..20
    PLU.SetCell(3, 4, "4.50");
    PLU.SetCell(1, 9, "NINE");
    PLU.SetCell(5, 17, "1");

    ASSERT_EQ(Run(ikPLU, Preview()), erDone);
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Upload PLU...", "Disconnect..."}));
    // Each change gives the register's value first and the table's value second. For example, PLU
    // 4's unit price goes from 4.00 to 4.50.
    EXPECT_EQ(Changes.Changes, QList<TFieldChange>({{ikPLU, 4, "Unit price", "4.00", "4.50"},
                                                    {ikPLU, 9, "Name", "ITEM 9", "NINE"},
                                                    {ikPLU, 17, "Flag", "0", "1"}}));
    // Three of the 20 PLUs changed, so 17 are unchanged.
    EXPECT_EQ(Changes.UnchangedItems, 17);
    const TChangeList preview = Changes;

    ASSERT_EQ(Run(ikPLU, {}), erDone);
    // The PLU numbers written in change blocks are exactly the items the preview named.
    EXPECT_EQ(WrittenPLUs(), Items(preview));
    EXPECT_EQ(Changes.Changes, preview.Changes);  // the download's own list
    ASSERT_EQ(Run(ikPLU, Preview()), erDone);
    EXPECT_TRUE(Changes.IsEmpty());
    // After the download, a fresh preview finds nothing to change, and all 20 PLUs count as
    // unchanged.
    EXPECT_EQ(Changes.UnchangedItems, 20);
}

TEST_F(DownloadSafety, PreviewOfEachTableThenNothingLeft)
{
    for (TItemKind kind : {ikDepartment, ikRecycling}) {
        ASSERT_EQ(Run(kind, Preview()), erDone) << kind;
        EXPECT_EQ(Writes(), 0) << kind;
        EXPECT_FALSE(Changes.IsEmpty()) << kind;
        ASSERT_EQ(Run(kind, {}), erDone) << kind;
        ASSERT_EQ(Run(kind, Preview()), erDone) << kind;
        EXPECT_TRUE(Changes.IsEmpty()) << kind << Changes.Table().toStdString();
    }
    // Changes here is from the last preview, of the recycling table.
    EXPECT_EQ(Items(Changes), QSet<int>());
}

TEST_F(DownloadSafety, BackupHoldsWhatTheRegisterHadBefore)
{
    ASSERT_EQ(Run(ikPLU, {}, 1, 20), erDone);
    // what an upload reads before the next download
    TItemTableModel before(igPLU);
    ResetTable(before);
    TItemTableModel dept(igDepartment);
    TRecyTable recy{};
    TExchange upload(*Sim.Link, Sink, UploadPlan);
    TItemKinds pluOnly;
    pluOnly.Include(ikPLU);
    // Uploads only PLUs 5..12 into a separate table, giving what the register held before the next
    // download.
    AddUploadSteps(upload, pluOnly, 5, 12, {before, dept, recy});
    ASSERT_EQ(upload.Run(), erDone);

    for (int no = 5; no <= 12; ++no)
        PLU.SetCell(3, no, "9.99");
    TDownloadOptions options;
    options.Backup = true;
    // A fixed BackupTime makes the backup file name predictable.
    options.BackupTime = QDateTime(QDate(2026, 12, 12), QTime(18, 30, 0));
    ASSERT_EQ(Run(ikPLU, options, 5, 12), erDone);
    EXPECT_EQ(BackupPath, Dir.File("Backup/20261212_183000.PLU"));

    TItemTableModel backup(igPLU), backupDept(igDepartment);
    // The global RecyTable is saved before LoadTables and restored afterwards, so whatever the
    // load puts there does not carry over to later code.
    const auto savedRecy = RecyTable;
    LoadTables(backup, backupDept, BackupPath);
    for (int no = 5; no <= 12; ++no)
        EXPECT_EQ(backup.Row(no).mid(0, 5), before.Row(no).mid(0, 5)) << no;  // line k is PLU k
    // The backup holds the register's old price for PLU 5, 5.00, not the new 9.99 from the table.
    EXPECT_EQ(backup.Cell(3, 5), "5.00");
    // Only PLUs were downloaded, so the department and recycling files of the set hold no text.
    EXPECT_EQ(Dir.Read("Backup/20261212_183000.DEP"), "");
    EXPECT_EQ(Dir.Read("Backup/20261212_183000.RCY"), "");
    RecyTable = savedRecy;

    // the same second again: a new name, the first set stays
    ASSERT_EQ(Run(ikPLU, options, 5, 12), erDone);
    // The second run falls in the same second, so it gets the suffix _2. The first file keeps
    // 5.00, while the second holds 9.99, which the first download had written.
    EXPECT_EQ(BackupPath, Dir.File("Backup/20261212_183000_2.PLU"));
    EXPECT_TRUE(Dir.Read("Backup/20261212_183000.PLU").contains("5.00"));
    EXPECT_TRUE(Dir.Read("Backup/20261212_183000_2.PLU").contains("9.99"));
}

TEST_F(DownloadSafety, BackupOfDepartmentsAndRecyclingKeepsTheirLines)
{
    TDownloadOptions options;
    options.Backup = true;
    ASSERT_EQ(Run(ikDepartment, {}), erDone);
    Dept.SetCell(1, 2, "BAKERY");
    ASSERT_EQ(Run(ikDepartment, options), erDone);
    const QList<QByteArray> lines = Dir.Read("Backup/" + QFileInfo(BackupPath).completeBaseName() + ".DEP").split('\n');
    // Eight lines, each ending in '\n', split into 9 parts; the last part is empty.
    ASSERT_EQ(lines.size(), 9);  // 8 lines, each ended
    EXPECT_TRUE(lines[1].startsWith("DEPT 2\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[7].startsWith("\t")) << lines[7].toStdString();

    ASSERT_EQ(Run(ikRecycling, {}), erDone);
    Recy[0].PkgPrice = "0.75";
    ASSERT_EQ(Run(ikRecycling, options), erDone);
    const QList<QByteArray> recy = Dir.Read("Backup/" + QFileInfo(BackupPath).completeBaseName() + ".RCY").split('\n');
    // 50 recycling lines, each ended, give 51 parts.
    ASSERT_EQ(recy.size(), 51);
    // The recycling backup shows the old values; the price is 0.50, not the 0.75 being downloaded.
    EXPECT_TRUE(recy[2].startsWith("3\t0.50\t123\t")) << recy[2].toStdString();
}

TEST_F(DownloadSafety, UnwritableBackupStopsBeforeTheFirstWrite)
{
    TDownloadOptions options;
    options.Backup = true;
    // Every file write in this scope fails at the write step, so no backup can be saved.
    const TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsWrite; });
    for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling}) {
        // For each kind, the failed backup ends the download with erFailed, before any write frame
        // and with an empty backup path. Exactly one error is reported, and it begins with
        // BackupFailedText.
        EXPECT_EQ(Run(kind, options), erFailed) << kind;
        EXPECT_EQ(Writes(), 0) << kind;
        EXPECT_EQ(BackupPath, "") << kind;
        ASSERT_EQ(Sink.Errors().size(), 1) << kind;
        EXPECT_TRUE(Sink.Errors()[0].startsWith(BackupFailedText)) << Sink.Errors()[0].toStdString();
        EXPECT_TRUE(Sink.Errors()[0].contains("Backup")) << Sink.Errors()[0].toStdString();
    }
    // The first 6 bytes of PLU 1 are still zero, since no PLU record was ever downloaded.
    EXPECT_EQ(Sim.Reg.PLU(1).left(6), QByteArray(6, '\0'));  // nothing reached the register
}

TEST_F(DownloadSafety, BackupSwitchInSettings)
{
    EXPECT_TRUE(BackupEnabled());
    // The setting defaults to on; Backup=0 in the Download section turns it off.
    Dir.Write("SYSTEM.CFG", "[Download]\r\nBackup=0\r\n");
    EXPECT_FALSE(BackupEnabled());
}

TEST_F(DownloadSafety, VerifyFindsTheRecordTheRegisterStoredWrongly)
{
    TDownloadOptions options;
    options.Verify = true;
    ASSERT_EQ(Run(ikPLU, options), erDone);
    EXPECT_TRUE(Verified);
    EXPECT_TRUE(Differences.IsEmpty());
    // With a clean verify, all 20 PLUs read back match, so all 20 count as unchanged.
    EXPECT_EQ(Differences.UnchangedItems, 20);
    EXPECT_EQ(Sink.Lines.mid(Sink.Lines.size() - 2), QStringList({"Verify PLU...", "Disconnect..."}));

    for (int no = 1; no <= 20; ++no)
        PLU.SetCell(3, no, "0.10");
    Sim.Line.Faults.CorruptWrite = 22;  // the second record of this download
    ASSERT_EQ(Run(ikPLU, options), erDone);
    EXPECT_TRUE(Verified);
    // The corrupted write shows up as one difference on PLU 2. The register read back Flag 1,
    // while the table holds 0.
    EXPECT_EQ(Differences.Changes, QList<TFieldChange>({{ikPLU, 2, "Flag", "1", "0"}}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));  // the records were written

    // Departments and recycling verify cleanly with no fault injected.
    for (TItemKind kind : {ikDepartment, ikRecycling}) {
        ASSERT_EQ(Run(kind, options), erDone) << kind;
        EXPECT_TRUE(Verified) << kind;
        EXPECT_TRUE(Differences.IsEmpty()) << kind << Differences.Table().toStdString();
    }
}
