// qv27k when files cannot be written, over a pseudo-terminal against
// qv27k-sim: a result file that is not saved fails the command and no path
// is printed as saved; a DEBUG.LOG that cannot be written is only a warning
// after the command's own result.

#include "common/testsupport.h"
#include "link_simprocess.h"
#include "qv27krun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class SaveFailureE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Sim.Device().isEmpty()) << Sim.Error().toStdString(); }
    // qv27k with the program folder programDir (which may not exist).
    TQv27kRun Qv27k(const QString &programDir, const QStringList &args) const
    {
        return RunQv27k(QStringLiteral(QV27K_BIN_DIR),
                        QStringList{QStringLiteral("--program-dir"), programDir} + args);
    }
    // A program folder that does not exist: nothing can be written there.
    QString Missing() const { return Dir.File(QStringLiteral("missing")); }

    TTempProgramDir Dir;
    TSimProcess Sim{QStringLiteral(QV27K_BIN_DIR)};
};

}  // namespace

TEST_F(SaveFailureE2E, AnUnwritableDebugLogIsAWarningAfterTheResult)
{
    const QString set = Dir.File(QStringLiteral("shop.PLU"));
    const QString log = QStringLiteral("Cannot write file \"%1/DEBUG.LOG\"").arg(Missing());
    const QList<QStringList> commands = {
        {"--port", Sim.Device(), "test"},
        {"--port", Sim.Device(), "upload", set, "--plu", "1-2", "--recy"},  // reads and saves the set
    };
    for (const QStringList &command : commands) {
        const TQv27kRun run = Qv27k(Missing(), command);
        SCOPED_TRACE(command.join(' ').toStdString() + "\n" + run.Err.toStdString());
        EXPECT_EQ(run.Status, 0);
        EXPECT_FALSE(run.Out.isEmpty());  // the command's own result
        const QString last = run.Err.trimmed().section(QLatin1Char('\n'), -1);
        EXPECT_TRUE(last.startsWith(QStringLiteral("qv27k: warning: The debug log was not saved. ") + log))
            << last.toStdString();
    }
    EXPECT_TRUE(QFile::exists(set));
    EXPECT_TRUE(QFile::exists(Dir.File(QStringLiteral("shop.RCY"))));
}

TEST_F(SaveFailureE2E, AFailedSaveFailsTheCommandAndPrintsNoPath)
{
    struct Case {
        QString programDir;
        QStringList args;
        QString file;  // the file that could not be written
    };
    const QString nowhere = Dir.File(QStringLiteral("no-such-folder/shop.PLU"));
    const QList<Case> cases = {
        {Dir.Path(), {"--port", Sim.Device(), "upload", nowhere, "--dept"}, nowhere},
        {Missing(), {"--port", Sim.Device(), "dump", "--count", "1", "--ram"}, Missing() + "/TEMP.BIN"},
        {Missing(), {"--com", "1=" + Sim.Device(), "detect", "--apply"}, Missing() + "/SYSTEM.CFG"},
    };
    for (const Case &c : cases) {
        const TQv27kRun run = Qv27k(c.programDir, c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString() + "\n" + run.Err.toStdString());
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, QString());
        EXPECT_THAT(run.Err, ContainsText(QStringLiteral("qv27k: Cannot write file \"%1\"").arg(c.file)));
        EXPECT_THAT(run.Err, Not(ContainsText(QLatin1String("Stored"))));
    }
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(SaveFailureE2E, ADownloadWhoseBackupCannotBeSavedWritesNothing)
{
    const QString set = Dir.File(QStringLiteral("shop.PLU"));
    Dir.Write(QStringLiteral("shop.PLU"), "BREAD\t1\t1.00\t0\t0\r\n");
    const TQv27kRun run = Qv27k(Missing(), {"--port", Sim.Device(), "download", set, "--plu", "1-1"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, QString());
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Backup not written, nothing sent: Cannot write file \"%1/Backup\"")
                                     .arg(Missing())));
    // the register still has no PLU 1
    const TQv27kRun diff = Qv27k(Dir.Path(), {"--port", Sim.Device(), "diff", set, "--plu", "1-1"});
    EXPECT_EQ(diff.Status, 3) << diff.Err.toStdString();
}
