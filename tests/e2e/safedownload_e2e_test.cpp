// qv27k diff, the download's backup set and --verify over a pseudo-terminal
// against qv27k-sim: the preview lists exactly the PLUs the following
// download writes (as the simulator's journal records them), the backup set
// equals what an upload read from the register before, and --verify passes
// after a good download and fails on a record the register stored wrongly.

#include "link_simprocess.h"
#include "qv27krun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

class SafeDownloadE2E : public ::testing::Test {
protected:
    TQv27kRun Qv27k(const QString &device, const QStringList &args) const
    {
        return RunQv27k(BinDir, QStringList({"--program-dir", Dir.path(), "--port", device}) + args, 120000);
    }
    QString File(const QString &name) const { return Dir.filePath(name); }
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each PLU n in 1..count, priced n.00 or as prices says.
    static QByteArray Shop(int count, const QMap<int, QByteArray> &prices = {})
    {
        QByteArray bytes;
        for (int n = 1; n <= count; ++n)
            bytes += "ITEM " + QByteArray::number(n) + "\t1\t" + prices.value(n, QByteArray::number(n) + ".00")
                     + "\t0\t0\t0.000\t0.000\t0.00\r\n";
        return bytes;
    }
    // The PLU numbers of "PLU n" lines in a listing.
    static QSet<int> Listed(const QString &text)
    {
        QSet<int> nos;
        static const QRegularExpression line(QStringLiteral("^PLU (\\d+) "), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(text); it.hasNext();)
            nos << it.next().captured(1).toInt();
        return nos;
    }
    // The PLU numbers the journal shows written since byte offset from.
    QSet<int> Journaled(qsizetype from) const
    {
        QSet<int> nos;
        static const QRegularExpression write(QStringLiteral("PLU ([\\d,]+) written"));
        const QString text = QString::fromLatin1(Read(File("line.log")).mid(from));
        for (auto it = write.globalMatch(text); it.hasNext();)
            for (const QString &n : it.next().captured(1).split(QLatin1Char(',')))
                nos << n.toInt();
        return nos;
    }
    static QString LastLine(const QString &out) { return out.trimmed().split(QLatin1Char('\n')).last(); }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(SafeDownloadE2E, DiffListsWhatTheDownloadWritesAndTheBackupHoldsWhatWasThere)
{
    TSimProcess sim(BinDir, {"--state", File("ecr.json"), "--journal", File("line.log")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    Write("shop.PLU", Shop(30));
    TQv27kRun run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-30"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();

    // what the register holds now, read by an upload
    run = Qv27k(sim.Device(), {"upload", File("before.PLU"), "--plu", "1-30"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();

    Write("shop.PLU", Shop(30, {{3, "3.33"}, {17, "0.99"}, {30, "1.50"}}));
    run = Qv27k(sim.Device(), {"diff", File("shop.PLU"), "--plu", "1-30"});
    ASSERT_EQ(run.Status, 3) << run.Err.toStdString();
    EXPECT_EQ(Listed(run.Out), QSet<int>({3, 17, 30})) << run.Out.toStdString();
    EXPECT_THAT(run.Out, ContainsText(QRegularExpression("PLU 17 +Unit price +17\\.00 +0\\.99\n")));
    EXPECT_EQ(LastLine(run.Out), "PLU 1-30: 3 PLUs to change (3 fields), 27 unchanged");

    const qsizetype journalBefore = Read(File("line.log")).size();
    run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-30"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(Journaled(journalBefore), QSet<int>({3, 17, 30}));

    // the last line names the backup set: the register's PLUs before
    const QString backup = LastLine(run.Out);
    EXPECT_TRUE(backup.startsWith(File("Backup/"))) << run.Out.toStdString();
    EXPECT_TRUE(backup.endsWith(".PLU")) << backup.toStdString();
    EXPECT_EQ(Read(backup), Read(File("before.PLU")));

    run = Qv27k(sim.Device(), {"diff", File("shop.PLU"), "--plu", "1-30"});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "PLU 1-30: 0 PLUs to change, 30 unchanged\n");

    // restoring is a download of the backup set
    run = Qv27k(sim.Device(), {"download", backup, "--plu", "1-30"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    run = Qv27k(sim.Device(), {"diff", File("before.PLU"), "--plu", "1-30"});
    EXPECT_EQ(run.Status, 0) << run.Out.toStdString();
}

TEST_F(SafeDownloadE2E, ADepartmentDownloadBacksUpItsDepartmentsAloneAndTheBackupRestores)
{
    TSimProcess sim(BinDir, {"--state", File("ecr.json")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    const QByteArray before = "DAIRY\t0\t1\t0\t0.00\t0.000\t0.00\r\nBREAD\t0\t1\t0\t0.00\t0.000\t0.00\r\n";
    Write("shop.PLU", Shop(1));
    Write("shop.DEP", before);
    TQv27kRun run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--dept"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();

    Write("shop.DEP", "MEAT\t0\t1\t0\t0.00\t0.000\t0.00\r\n");
    run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--dept"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // the line names the file that holds the departments; nothing else is written
    const QString backup = LastLine(run.Out);
    EXPECT_TRUE(backup.startsWith(File("Backup/"))) << run.Out.toStdString();
    ASSERT_TRUE(backup.endsWith(".DEP")) << backup.toStdString();
    EXPECT_TRUE(Read(backup).startsWith("DAIRY\t0\t1\t")) << Read(backup).toStdString();
    EXPECT_EQ(QDir(File("Backup")).entryList({"*.PLU", "*.RCY"}, QDir::Files), QStringList());

    // restoring is a download of that file alone
    run = Qv27k(sim.Device(), {"download", backup, "--dept"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    run = Qv27k(sim.Device(), {"upload", File("now.PLU"), "--dept"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(Read(File("now.DEP")).startsWith(before)) << Read(File("now.DEP")).toStdString();
}

TEST_F(SafeDownloadE2E, VerifyPassesAfterAGoodDownloadAndFailsOnACorruptedRecord)
{
    Write("shop.PLU", Shop(10));
    {
        TSimProcess sim(BinDir, {"--state", File("good.json")});
        ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
        const TQv27kRun run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-10", "--verify"});
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_THAT(run.Out, ContainsText("Verified: 0 PLUs different from what was sent, 10 as sent."));
        EXPECT_THAT(run.Err, ContainsText("Verify PLU...\n"));
    }
    {
        TSimProcess sim(BinDir, {"--state", File("bad.json"), "--corrupt-write", "4"});
        ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
        const TQv27kRun run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-10", "--verify"});
        EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
        EXPECT_THAT(run.Out, ContainsText(QRegularExpression("\nPLU 4 +Flag +1 +0\n")));
        EXPECT_THAT(run.Out, ContainsText("1 PLU different from what was sent (1 field), 9 as sent"));
        EXPECT_THAT(run.Err, ContainsText("Verify PLU 1-10: the register does not hold what was sent"));
        EXPECT_TRUE(LastLine(run.Out).endsWith(".PLU")) << run.Out.toStdString();
    }
}

TEST_F(SafeDownloadE2E, BackupSwitchedOffAndUsageErrors)
{
    Write("SYSTEM.CFG", "[Download]\r\nBackup=0\r\n");
    Write("shop.PLU", Shop(5));
    TSimProcess sim(BinDir, {"--state", File("ecr.json")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    TQv27kRun run = Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-5"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Download PLU 1-5: written to the register.\n");
    EXPECT_FALSE(QFile::exists(File("Backup")));

    struct Case {
        QStringList args;
        const char *err;
    };
    const QList<Case> usage = {
        {{"diff", File("shop.PLU")}, "diff: choose one table"},
        {{"diff", File("shop.PLU"), "--plu", "9-1"}, "Invalid PLU range \"9-1\""},
        {{"diff", File("none.PLU"), "--dept"}, "diff: no item file"},
    };
    for (const Case &c : usage) {
        run = Qv27k(sim.Device(), c.args);
        EXPECT_EQ(run.Status, 2) << c.args.join(' ').toStdString();
        EXPECT_THAT(run.Err, ContainsText(c.err));
    }
}

// Random bytes in an item file (a broken disk, the wrong file renamed): every
// cell the register's record cannot take is named by file, line and column,
// the command exits 2, and not a byte goes to the register.
TEST_F(SafeDownloadE2E, RandomBytesInAnItemFileAreNamedCellByCellAndNothingIsSent)
{
    TSimProcess sim(BinDir, {"--state", File("ecr.json"), "--journal", File("line.log")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    struct Case {
        const char *file;
        QStringList choice;
    };
    const QList<Case> cases = {
        {"R.PLU", {"--plu", "1-3000"}}, {"R.DEP", {"--dept"}}, {"R.RCY", {"--recy"}}};
    QRandomGenerator random(23);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        for (const char *name : {"R.PLU", "R.DEP", "R.RCY"})
            QFile::remove(File(name));
        Write("R.PLU", QByteArray());
        // 3000 random bytes, a TAB now and then so that recycling lines count
        QByteArray bytes(3000, '\0');
        for (char &b : bytes)
            b = char(random.bounded(256));
        for (qsizetype i = 17; i < bytes.size(); i += 23)
            bytes[i] = '\t';
        Write(c.file, bytes);
        for (const QString &command : {QStringLiteral("download"), QStringLiteral("diff")}) {
            const TQv27kRun run = Qv27k(sim.Device(), QStringList{command, File("R.PLU")} + c.choice);
            EXPECT_EQ(run.Status, 2) << run.Out.toStdString() << run.Err.toStdString();
            EXPECT_THAT(run.Err, ContainsText("Nothing was sent"));
            EXPECT_THAT(run.Err, ContainsText(QRegularExpression(QStringLiteral("%1, line \\d+, column \\d \\(")
                                                                 .arg(QString::fromLatin1(c.file)))));
            EXPECT_LE(run.Err.count(QStringLiteral(", line ")), 20) << run.Err.toStdString();
            EXPECT_EQ(run.Out, QString());
        }
    }
    // not even a hello reached the register: the journal has its start line only
    const QByteArray journal = Read(File("line.log"));
    EXPECT_THAT(journal, ContainsText("simulator serving"));
    EXPECT_THAT(journal, Not(ContainsText("host>ECR")));
}

// A kill at each rename of a set's save (the strace fault injection): the
// next open finds the set all old or all new and no temporary file beside it.
TEST_F(SafeDownloadE2E, AKillAtEachRenameOfASetSaveLeavesItAllOldOrAllNew)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    TSimProcess sim(BinDir, {"--state", File("ecr.json")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    // the register holds two PLUs; the set on disk holds other tables
    Write("shop.PLU", Shop(2));
    ASSERT_EQ(Qv27k(sim.Device(), {"download", File("shop.PLU"), "--plu", "1-2"}).Status, 0);

    ASSERT_TRUE(QDir(Dir.path()).mkpath("set"));
    const QStringList names = {"A.DEP", "A.PLU", "A.RCY"};
    const QList<QByteArray> old = {"OLD DEP\t0\t1\t0\t0.00\t0.000\t0.00\r\n", Shop(3) + "OLD\t1\t0.10\t0\t0\t0\t0\t0\r\n",
                                   "7\t0.50\t123\r\n"};
    const auto setFiles = [&] {
        QList<QByteArray> files;
        for (const QString &name : names)
            files << Read(File("set/" + name));
        return files;
    };
    const auto writeOld = [&] {
        for (int i = 0; i < names.size(); ++i)
            Write("set/" + names[i], old[i]);
    };
    const QStringList upload = {"--program-dir", Dir.path(), "--port", sim.Device(), "upload",
                                File("set/A.PLU"), "--plu", "1-20", "--dept", "--recy"};
    writeOld();
    TQv27kRun run = RunQv27k(BinDir, upload, 120000);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QList<QByteArray> fresh = setFiles();
    for (int i = 0; i < names.size(); ++i)
        ASSERT_NE(fresh[i], old[i]) << names[i].toStdString();

    int kills = 0;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE("killed at rename " + std::to_string(n));
        writeOld();
        QProcess p;
        p.start(strace, QStringList{"-f", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                    QStringLiteral("inject=rename:signal=SIGKILL:when=%1").arg(n),
                                    BinDir + "/qv27k"} + upload);
        ASSERT_TRUE(p.waitForFinished(120000));
        const bool killed = p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
        // the next open of the set: an export reads it
        run = RunQv27k(BinDir, {"--program-dir", Dir.path(), "export", File("set/A.PLU"), "--dept", File("out.csv")});
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        const QList<QByteArray> now = setFiles();
        EXPECT_TRUE(now == old || now == fresh) << now[0].toStdString() << now[1].toStdString();
        EXPECT_EQ(QDir(File("set")).entryList(QDir::Files | QDir::Hidden), names);
        if (!killed)
            break;  // every rename of the run was tried
        ++kills;
    }
    // the commit and the three files at least
    EXPECT_GE(kills, 4);
}
