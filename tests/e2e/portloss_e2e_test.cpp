// qv27k when the line goes away or the user stops it in the middle of an
// upload, over a pseudo-terminal against qv27k-sim: it ends at once, says
// which device failed, writes DEBUG.LOG and leaves the item file set as it
// was.

#include "common/testsupport.h"
#include "link_simprocess.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QByteArray OldPLU = "OLD 1\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\n";
const QByteArray OldDEP = "OLD DEPT\t0\t1\t0\t0.00\t0.000\t0.00\r\n";

// qv27k upload of the whole PLU table, slow enough at the emulated 9600
// bit/s to be stopped in the middle: started, and run until its progress
// shows the PLU step.
class PortLossE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir.Write(QStringLiteral("shop.PLU"), OldPLU);
        Dir.Write(QStringLiteral("shop.DEP"), OldDEP);
    }
    // Starts the upload; false when it did not reach the PLU step in time.
    bool StartUpload(const QString &device)
    {
        Upload.start(QStringLiteral(QV27K_BIN_DIR) + QStringLiteral("/qv27k"),
                     {QStringLiteral("--program-dir"), Dir.Path(), QStringLiteral("--port"), device,
                      QStringLiteral("upload"), Dir.File(QStringLiteral("shop.PLU")), QStringLiteral("--plu"),
                      QStringLiteral("1-3000"), QStringLiteral("--dept")});
        QElapsedTimer clock;
        clock.start();
        while (!Err.contains("Upload PLU...") && clock.elapsed() < 20000 && Upload.state() != QProcess::NotRunning) {
            Upload.waitForReadyRead(100);
            Err += Upload.readAllStandardError();
        }
        return Err.contains("Upload PLU...");
    }
    // How long qv27k took to end from now, in ms (-1: not within 5 s).
    qint64 MsToEnd()
    {
        QElapsedTimer clock;
        clock.start();
        if (!Upload.waitForFinished(5000))
            return -1;
        Err += Upload.readAllStandardError();
        return clock.elapsed();
    }
    void ExpectSetUntouched()
    {
        EXPECT_EQ(Dir.Read(QStringLiteral("shop.PLU")), OldPLU);
        EXPECT_EQ(Dir.Read(QStringLiteral("shop.DEP")), OldDEP);
        EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("shop.RCY"))));
        EXPECT_TRUE(Upload.readAllStandardOutput().isEmpty());
    }

    TTempProgramDir Dir;
    QProcess Upload;
    QByteArray Err;
};

}  // namespace

TEST_F(PortLossE2E, SimulatorKilledMidUpload)
{
    TSimProcess sim(QStringLiteral(QV27K_BIN_DIR), {QStringLiteral("--line-time"), QStringLiteral("9600")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    ASSERT_TRUE(StartUpload(sim.Device())) << Err.toStdString();

    sim.Kill();
    const qint64 ms = MsToEnd();
    ASSERT_GE(ms, 0) << "qv27k did not end";
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(Upload.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Upload.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(Err);
    EXPECT_THAT(err, ContainsText(QStringLiteral("Upload PLU...Error!")));
    // The device is named (a pseudo-terminal whose far end is gone fails
    // its next read; a USB adapter pulled out is "disconnected").
    EXPECT_THAT(err, ContainsText(QStringLiteral("Upload PLU...Error!\nThe port %1 ").arg(sim.Device())));
    EXPECT_THAT(err, ContainsText(QLatin1String("Nothing was saved")));
    ExpectSetUntouched();
    EXPECT_THAT(Dir.Read(QStringLiteral("DEBUG.LOG")), ContainsText(("the port " + sim.Device()).toLatin1()));
}

TEST_F(PortLossE2E, InterruptOrTerminateEndsWithinASecondAfterAGoodbye)
{
    for (const int signo : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signo);
        Err.clear();
        QFile::remove(Dir.File(QStringLiteral("DEBUG.LOG")));
        const QString journal = Dir.File(QStringLiteral("line.log"));
        QFile::remove(journal);
        TSimProcess sim(QStringLiteral(QV27K_BIN_DIR),
                        {QStringLiteral("--line-time"), QStringLiteral("9600"), QStringLiteral("--journal"), journal});
        ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
        ASSERT_TRUE(StartUpload(sim.Device())) << Err.toStdString();

        ::kill(pid_t(Upload.processId()), signo);
        const qint64 ms = MsToEnd();
        ASSERT_GE(ms, 0) << "qv27k did not end";
        EXPECT_LT(ms, 1000);
        EXPECT_EQ(Upload.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Upload.exitCode(), 1);
        EXPECT_THAT(Err, ContainsText("cancelled"));
        ExpectSetUntouched();
        // The register was told goodbye (code 1), and the log went to disk.
        EXPECT_THAT(Dir.Read(QStringLiteral("DEBUG.LOG")), ContainsText(">>>>>>Send data<<<<<<<<"));
        EXPECT_THAT(Dir.Read(QStringLiteral("line.log")), ContainsText("goodbye"));
    }
}
