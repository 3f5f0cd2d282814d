// qv27k test and qv27k detect in real time over pseudo-terminals against
// qv27k-sim, as a technician runs them.

#include "common/testsupport.h"
#include "qv27krun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QV27K_BIN_DIR is fixed when the tests are built, so both qv27k and qv27k-sim are started from
// the same build folder.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// qv27k-sim --pty with the given options; Device() is its pseudo-terminal.
class TSimProcess {
public:
    // Waits up to 5 s for the start, then in 5 s slices until a whole line can be read, and takes
    // that first line, trimmed, as the device path; if the start or the read fails, Device() stays
    // empty, which each test checks before using it.
    explicit TSimProcess(const QStringList &options = {})
    {
        FProcess.setProgram(BinDir + QStringLiteral("/qv27k-sim"));
        FProcess.setArguments(QStringList(QStringLiteral("--pty")) + options);
        FProcess.start();
        if (FProcess.waitForStarted(5000)) {
            // The loop ends as soon as a line is available or when a 5 s wait brings no data.
            while (!FProcess.canReadLine() && FProcess.waitForReadyRead(5000)) {
            }
            FDevice = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        }
    }
    // Asks the simulator to end first and kills it only after 5 s without an exit, then waits up
    // to 2 s more so it has stopped before the fixture's folder is removed.
    ~TSimProcess()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    const QString &Device() const { return FDevice; }

private:
    // Declared before FDevice but only read in the constructor; the process lives as long as the
    // object, so the device stays open for the whole test.
    QProcess FProcess;
    QString FDevice;
};

// Every test run gets 60 s unless it passes more; the silent-register test passes 120 s.
TQv27kRun Qv27k(const QStringList &args, int timeoutMs = 60000) { return RunQv27k(BinDir, args, timeoutMs); }

class CliE2E : public ::testing::Test {
protected:
    // --program-dir goes first so qv27k reads its settings and writes its log in Dir and not in a
    // shared folder.
    QStringList Args(const QStringList &rest) const
    {
        return QStringList({QStringLiteral("--program-dir"), Dir.path()}) + rest;
    }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(CliE2E, TestAgainstTheSimulator)
{
    TSimProcess sim;
    // An empty or odd path means the simulator did not start; stopping here avoids a run of qv27k
    // against no device.
    ASSERT_TRUE(sim.Device().startsWith(QLatin1String("/dev/"))) << sim.Device().toStdString();
    const TQv27kRun run = Qv27k(Args({"--port", sim.Device(), "test"}));
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    // Not a terminal: one plain line a step.
    EXPECT_EQ(run.Err, QStringLiteral("Connect...\nDisconnect...\n"));
    // stdout names the device the test ran on.
    EXPECT_THAT(run.Out, ContainsText(sim.Device()));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("DEBUG.LOG"))));
    // The settings file is only read.
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("SYSTEM.CFG"))));
}

TEST_F(CliE2E, TestAgainstASilentRegister)
{
    TSimProcess sim({QStringLiteral("--silent")});
    ASSERT_FALSE(sim.Device().isEmpty());
    // Six hellos of 50 ms (one at each rate) instead of the 21 of 800 ms a
    // register gets by default, which would take about 20 s.
    QFile cfg(Dir.filePath(QStringLiteral("SYSTEM.CFG")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[Comm]\nHelloAttempts=6\nHelloTimeout=50\n");
    cfg.close();
    // The six 50 ms hellos are fast, but the run gets 120 s of room.
    const TQv27kRun run = Qv27k(Args({"--port", sim.Device(), "test"}), 120000);
    EXPECT_EQ(run.Status, 1);
    // The system's text, then what was tried and what to do.
    const QStringList lines = run.Err.split(QLatin1Char('\n'));
    // Four lines each ending in a newline split into five parts, the last one empty.
    ASSERT_EQ(lines.size(), 5) << run.Err.toStdString();
    EXPECT_EQ(lines[0], "Connect...");
    EXPECT_EQ(lines[1], "Connect...Error!");
    EXPECT_TRUE(lines[2].startsWith("  No answer from the register on ")) << lines[2].toStdString();
    EXPECT_THAT(lines[2], ContainsText(sim.Device()));
    // Six attempts over the five listed rates.
    EXPECT_TRUE(lines[2].endsWith(": 6 attempts at 9600, 19200, 38400, 57600, 115200 bit/s."))
        << lines[2].toStdString();
    EXPECT_THAT(lines[3], AllOf(ContainsText("PC mode"), ContainsText("Communication > Detect port")));
    EXPECT_TRUE(run.Out.isEmpty());
}

// COM1 and COM2 point to a path that does not exist and COM3 to the simulator; detect stops at the
// register it finds, so COM4 is never named.
TEST_F(CliE2E, DetectFindsTheRegisterOnCom3AndStoresThePort)
{
    TSimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    QFile cfg(Dir.filePath(QStringLiteral("SYSTEM.CFG")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[Comm]\nPort=2\nBaudRate=3\n");
    cfg.close();
    const QString missing = Dir.filePath(QStringLiteral("no-such-tty"));
    const QStringList args = Args({"--com", "1=" + missing, "--com", "2=" + missing, "--com",
                                   "3=" + sim.Device(), "detect"});

    TQv27kRun run = Qv27k(args);
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    const QString com1 = QStringLiteral("COM1 (%1): ").arg(missing);
    const QString com3 = QStringLiteral("COM3 (%1): ").arg(sim.Device());
    EXPECT_THAT(run.Err, ContainsText(com1 + "No vorn found."));
    // chopped(2) drops the trailing ": ", so the text matched is "cannot open COM1 (path)".
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("cannot open ") + com1.chopped(2)));
    EXPECT_THAT(run.Err, ContainsText(com3 + "Vorn found!"));
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Port found! Do you want to apply it? no")));
    EXPECT_THAT(run.Err, Not(ContainsText(QStringLiteral("COM4"))));
    EXPECT_THAT(run.Out, ContainsText(QStringLiteral("Register found on COM3")));
    // Without --apply the answer is "no" and SYSTEM.CFG must stay byte for byte as written.
    cfg.open(QIODevice::ReadOnly);
    EXPECT_EQ(cfg.readAll(), QByteArray("[Comm]\nPort=2\nBaudRate=3\n"));
    cfg.close();

    // Same arguments plus --apply: Port changes from 2 to 3 and BaudRate stays 3.
    run = Qv27k(args + QStringList(QStringLiteral("--apply")));
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Port found! Do you want to apply it? yes")));
    cfg.open(QIODevice::ReadOnly);
    EXPECT_EQ(cfg.readAll(), QByteArray("[Comm]\nPort=3\nBaudRate=3\n"));
}

// Every case fails on its arguments before any port is opened, so no simulator is needed and each
// exits with 2.
TEST_F(CliE2E, UsageErrorsAndHelp)
{
    struct Case {
        QStringList args;
        int status;
        const char *err;  // part of stderr
    };
    const QList<Case> cases = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"--baud", "5", "test"}, 2, "--baud expects 0 to 4"},
        {{"--com", "x=/dev/null", "test"}, 2, "--com expects N=DEVICE"},
        {{"test", "--bogus"}, 2, "Unknown option 'bogus'"},
        {{"--port", "/dev/ttyS0", "detect"}, 2, "detect tries COM1 to COM4"},
    };
    for (const Case &c : cases) {
        const TQv27kRun run = Qv27k(Args(c.args));
        EXPECT_EQ(run.Status, c.status) << c.args.join(' ').toStdString();
        EXPECT_THAT(run.Err, ContainsText(QLatin1String(c.err)));
    }

    // --help needs no program folder and exits with 0, printing the usage text on stdout.
    TQv27kRun run = Qv27k({"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.startsWith(QLatin1String("Usage: qv27k [options] COMMAND"))) << run.Out.toStdString();
    for (const char *text : {"--program-dir <DIR>", "--port <DEVICE>", "--com <N=DEVICE>", "--baud <0-4>",
                             "test", "detect [--apply]", "Exit status"})
        EXPECT_THAT(run.Out, ContainsText(QLatin1String(text))) << text;
    // Help of a single command starts with its own usage line.
    run = Qv27k({"detect", "--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.startsWith(QLatin1String("Usage: qv27k detect"))) << run.Out.toStdString();
    EXPECT_THAT(run.Out, ContainsText(QLatin1String("--apply")));
}

// A port that cannot be opened is a failure of the run (status 1), not a usage error (status 2).
TEST_F(CliE2E, PortThatDoesNotOpenNamesTheDevice)
{
    const QString missing = Dir.filePath(QStringLiteral("no-such-tty"));
    const TQv27kRun run = Qv27k(Args({"--com", "2=" + missing, "test"}));
    EXPECT_EQ(run.Status, 1);
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("cannot open COM2 (%1)").arg(missing)));
}
