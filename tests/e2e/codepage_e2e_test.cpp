// qv27k download and upload warn on stderr about cells whose characters the
// code page lacks (they reach the register or the files as '?'). A byte the
// code page leaves undefined (0xFF in windows-1253) is read as U+FFFD, which
// it cannot write back.

#include "link_simprocess.h"
#include "qv27krun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CodePageE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("LC_ALL", "C");
        WriteFile(dir.filePath("SYSTEM.CFG"), "[Platform]\r\nCodePage=windows-1253\r\n");
        WriteFile(set, "MILK\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\n"
                       "CAF\xFF\t2\t2.00\t0\t0\t0.000\t0.000\t0.00\r\n");
        WriteFile(dir.filePath("shop.DEP"), "DAIRY\t0\t1\t0\t0.00\t0.000\t0.00\r\n");
    }
    TQv27kRun Qv27k(const QStringList &args)
    {
        return RunQv27k(BinDir, QStringList({"--program-dir", dir.path()}) + args, 120000);
    }

    QTemporaryDir dir;
    const QString set = dir.filePath("shop.PLU");
};

TEST_F(CodePageE2E, DownloadWarnsAboutTheChosenTableOnly)
{
    // the warning comes before the connection (which fails here)
    const QString noPort = dir.filePath("no-such-tty");
    const TQv27kRun plu = Qv27k({"--port", noPort, "download", set, "--plu", "1-2"});
    EXPECT_EQ(plu.Status, 1) << plu.Err.toStdString();
    EXPECT_THAT(plu.Err, ContainsText("Warning: The code page windows-1253 cannot hold"));
    EXPECT_THAT(plu.Err, ContainsText("PLU 2, Name: "));
    EXPECT_THAT(plu.Err, ContainsText("(U+FFFD)"));

    for (const QStringList &args : {QStringList{"--plu", "1-1"}, QStringList{"--dept"}}) {
        const TQv27kRun other = Qv27k(QStringList({"--port", noPort, "download", set}) + args);
        EXPECT_THAT(other.Err, Not(ContainsText("Warning")));
    }
}

TEST_F(CodePageE2E, UploadWarnsAboutTheSetItSaves)
{
    TSimProcess sim(BinDir, {QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    // the departments come from the register; PLU 2 stays as the set had it
    const TQv27kRun run = Qv27k({"--port", sim.Device(), "upload", set, "--dept"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_THAT(run.Err, ContainsText("Warning: The code page windows-1253 cannot hold"));
    EXPECT_THAT(run.Err, ContainsText("PLU 2, Name: "));
    QFile f(set);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_THAT(f.readAll(), ContainsText("CAF?\t2")) ;
}

} // namespace
