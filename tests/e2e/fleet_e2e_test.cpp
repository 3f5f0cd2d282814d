// A whole shop at once: qv27k --fleet against qv27k-sim --count serving
// several registers on pseudo-terminals, and the fleet runner's handling of
// children that fail, cannot start or are cancelled.

#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "qv27krun.h"
#include "shopprocess.h"
#include "transfer/fleetrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Build-time folder holding the qv27k and qv27k-sim binaries; every test here starts its programs
// from this folder.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// One parsed row of the summary table; Seconds is set by each row Summary parses, so -1 is only
// the default of a row made without parsing.
struct TSummaryRow {
    QString Result;
    double Seconds = -1;
    QString File;
};

// The summary table on stdout, by register name.
QMap<QString, TSummaryRow> Summary(const QString &out)
{
    // A row is a name with no spaces, two or more spaces, the result taken as short as it can be,
    // two or more spaces, seconds with one decimal then " s", and optionally two spaces and a
    // file; e.g. "Register1  OK  2.1 s  /x/Register1/Backup/a.PLU" gives Register1, OK, 2.1 and
    // the path.
    static const QRegularExpression row(QStringLiteral("^(\\S+)  +(.*?)  +(\\d+\\.\\d) s(?:  (.*))?$"));
    QMap<QString, TSummaryRow> rows;
    // Empty lines are dropped before the first line (the header) is skipped, and lines that do not
    // match the pattern are ignored.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            rows.insert(m.captured(1), {m.captured(2), m.captured(3).toDouble(), m.captured(4).trimmed()});
    }
    // Keyed by register name, so if two rows share a name the later one is kept.
    return rows;
}

// An item file set whose PLUs 1..count all differ from an empty register.
void WritePriceList(const QString &path, int count)
{
    TItemTableModel plu(igPLU), dept(igDepartment);
    // Starts both tables afresh, so only the PLU rows set below are filled.
    NewTables(plu, dept);
    // For each n the second column is n % 8 + 1 and the third n * 7; e.g. PLU 3 gets 4 and 21, PLU
    // 8 gets 1 and 56.
    for (int n = 1; n <= count; ++n)
        plu.SetRow(n, {QStringLiteral("ITEM %1").arg(n), QString::number(n % 8 + 1), QString::number(n * 7),
                       QStringLiteral("5901234123457"), QStringLiteral("0")});
    // Both tables are written as one item file set at path.
    SaveTables(plu, dept, path);
}

TEST(FleetE2E, FourRegistersAtOnceOneSilent)
{
    QTemporaryDir dir;
    const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
    const QString prices = dir.filePath(QStringLiteral("prices.PLU"));
    // A download of 100 PLUs takes about 2 s on the emulated wire, long
    // enough to tell registers that run at once from registers that run one
    // after another; the silent register's program folder asks for six
    // short hellos (about a second) instead of the 21 of 800 ms (about 20 s).
    WritePriceList(prices, 100);
    // Four simulated registers on pseudo-terminals, with the fleet file written at fleet; register
    // 3 never answers, and every register emulates the wire's timing.
    TShopProcess shop(4, fleet, {QStringLiteral("--silent-register"), QStringLiteral("3"),
                                 QStringLiteral("--line-time"), QStringLiteral("115200")});
    ASSERT_EQ(shop.Devices().size(), 4);
    ASSERT_TRUE(QFile::exists(fleet));
    // The fleet file names each register's ProgramDir relative to itself (see the next test), so
    // Register3's folder beside shop.ini must exist and hold SYSTEM.CFG before qv27k runs.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Register3")));
    QFile cfg(dir.filePath(QStringLiteral("Register3/SYSTEM.CFG")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[Comm]\nHelloAttempts=6\nHelloTimeout=50\n");
    cfg.close();

    QElapsedTimer clock;
    clock.start();
    // The whole fleet run is allowed 240 s before RunQv27k gives up.
    const TQv27kRun run = RunQv27k(
        BinDir, {QStringLiteral("--fleet"), fleet, QStringLiteral("--baud"), QStringLiteral("4"),
                 QStringLiteral("download"), prices, QStringLiteral("--plu"), QStringLiteral("1-100")},
        240000);
    const double wholeSeconds = clock.elapsed() / 1000.0;
    // Status 1 because one register failed; the other tests expect 0 when all succeed and 2 for
    // usage errors.
    EXPECT_EQ(run.Status, 1) << run.Err.toStdString();

    const QMap<QString, TSummaryRow> rows = Summary(run.Out);
    ASSERT_EQ(rows.size(), 4) << run.Out.toStdString();
    double sum = 0;
    for (int k = 1; k <= 4; ++k) {
        const QString name = QStringLiteral("Register%1").arg(k);
        SCOPED_TRACE(name.toStdString());
        // Asserted first, so a register missing from the table stops its checks instead of reading
        // a default row with Seconds -1.
        ASSERT_THAT(rows, ContainsText(name)) << run.Out.toStdString();
        const TSummaryRow &r = rows[name];
        // Summed to compare with the wall time of the whole run below.
        sum += r.Seconds;
        if (k == 3) {
            // The failed step, as the download's progress shows it.
            EXPECT_EQ(r.Result.toStdString(), "Connect...Error!");
            // The failed register made no backup, so its row has no file column.
            EXPECT_EQ(r.File.toStdString(), "");
        } else {
            EXPECT_EQ(r.Result.toStdString(), "OK");
            // The download's last output line: the backup set of what the
            // register held, in the register's own program folder.
            EXPECT_TRUE(r.File.startsWith(dir.filePath(name + QStringLiteral("/Backup/")))) << r.File.toStdString();
            EXPECT_TRUE(r.File.endsWith(QStringLiteral(".PLU"))) << r.File.toStdString();
            EXPECT_TRUE(QFile::exists(r.File)) << r.File.toStdString();
        }
        // Each register's own program folder, beside the fleet file.
        EXPECT_TRUE(QFile::exists(dir.filePath(name + QStringLiteral("/DEBUG.LOG"))));
    }
    // The registers ran at once: the whole run took about as long as the
    // slowest of them, far less than their times one after another.
    EXPECT_LT(wholeSeconds, 0.7 * sum) << "whole " << wholeSeconds << " s, registers " << sum << " s";
    // Not a terminal: each progress line names its register.
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Register3: Connect...Error!")));
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Register1: Download PLU...")));
}

TEST(FleetE2E, SimulatedShopHasAFleetFileAndAStateFileARegister)
{
    QTemporaryDir dir;
    const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
    const QString prices = dir.filePath(QStringLiteral("prices.PLU"));
    WritePriceList(prices, 3);
    QStringList devices;
    {
        // Scoped so the shop ends here and its registers save their state files before those files
        // are checked below.
        TShopProcess shop(2, fleet, {QStringLiteral("--state"), dir.filePath(QStringLiteral("shop.json"))});
        devices = shop.Devices();
        ASSERT_EQ(devices.size(), 2);
        QFile file(fleet);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // One section per register, in device order, each followed by a blank line; ProgramDir is
        // a bare name relative to the fleet file.
        EXPECT_EQ(QString::fromLocal8Bit(file.readAll()),
                  QStringLiteral("[Register1]\nPort=%1\nProgramDir=Register1\n\n"
                                 "[Register2]\nPort=%2\nProgramDir=Register2\n\n")
                      .arg(devices[0], devices[1]));
        const TQv27kRun run = RunQv27k(BinDir, {QStringLiteral("--fleet"), fleet, QStringLiteral("download"), prices,
                                                QStringLiteral("--plu"), QStringLiteral("1-3")});
        // Status 0: every register took the download.
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString() << run.Out.toStdString();
    }
    // Each register saved its own memory on exit, with what it was sent.
    for (const char *state : {"shop-1.json", "shop-2.json"}) {
        SCOPED_TRACE(state);
        QFile file(dir.filePath(QString::fromLatin1(state)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // ITEM 3 is the last of the three PLUs sent, so finding it shows the whole range 1-3
        // arrived.
        EXPECT_THAT(file.readAll(), ContainsText("\"ITEM 3\""));
    }
    // The --state path is only a base name: each register writes a numbered file beside it, never
    // the base file itself.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("shop.json"))));
}

TEST(FleetE2E, SigtermEndsEveryRegister)
{
    QTemporaryDir dir;
    const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
    // --silent: neither register answers, so qv27k keeps saying hello to both until it is ended.
    TShopProcess shop(2, fleet, {QStringLiteral("--silent")});
    ASSERT_EQ(shop.Devices().size(), 2);
    QProcess run;
    run.start(BinDir + QStringLiteral("/qv27k"), {QStringLiteral("--fleet"), fleet, QStringLiteral("test")});
    ASSERT_TRUE(run.waitForStarted(5000));
    // Both registers are saying hello (21 hellos would take 20 s).
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    run.setReadChannel(QProcess::StandardError);
    // Reads stderr until both registers' first step has appeared or 10 s have passed; each wait is
    // capped at 500 ms so the deadline is checked often.
    while (!(err.contains("Register1: Connect...") && err.contains("Register2: Connect...")) && clock.elapsed() < 10000) {
        run.waitForReadyRead(500);
        err += run.readAllStandardError();
    }
    // Had the loop ended by the deadline without this line, the signal below would not be sent
    // mid-hello.
    ASSERT_THAT(err, ContainsText("Register2: Connect..."));
    // QProcess::terminate sends SIGTERM on Unix.
    run.terminate();
    ASSERT_TRUE(run.waitForFinished(10000));
    // The clock includes the wait for the hellos, so 12 s leaves room for up to 10 s of it and
    // still lies far below the 20 s the hellos would take.
    EXPECT_LT(clock.elapsed(), 12000);
    // Cancelled registers count as failures, hence status 1.
    EXPECT_EQ(run.exitCode(), 1);
    // The summary table is still printed on stdout after SIGTERM, one "cancelled" row per
    // register.
    const QMap<QString, TSummaryRow> rows = Summary(QString::fromLocal8Bit(run.readAllStandardOutput()));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[QStringLiteral("Register1")].Result, QStringLiteral("cancelled"));
    EXPECT_EQ(rows[QStringLiteral("Register2")].Result, QStringLiteral("cancelled"));
}

TEST(FleetE2E, BadFleetFileOrOptionsAreUsageErrors)
{
    QTemporaryDir dir;
    const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
    QFile file(fleet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A section with a Port but no ProgramDir.
    file.write("[Till1]\nPort=/dev/null\n");
    file.close();
    struct TCase {
        QStringList Args;
        const char *Message;
    };
    // Each case pairs arguments with a piece of the expected error text: a register without
    // ProgramDir, a fleet file that does not exist (the message names it), --port used with
    // --fleet, and an unknown command.
    const TCase cases[] = {
        {{QStringLiteral("--fleet"), fleet, QStringLiteral("test")}, "register \"Till1\" has no ProgramDir"},
        {{QStringLiteral("--fleet"), dir.filePath(QStringLiteral("none.ini")), QStringLiteral("test")},
         "none.ini"},
        {{QStringLiteral("--fleet"), fleet, QStringLiteral("--port"), QStringLiteral("/dev/null"),
          QStringLiteral("test")},
         "--port and --program-dir do not go with it"},
        {{QStringLiteral("--fleet"), fleet, QStringLiteral("nosuchcommand")}, "unknown command"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        const TQv27kRun run = RunQv27k(BinDir, c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_THAT(run.Err, ContainsText(QString::fromUtf8(c.Message)));
        // Nothing ran, so no summary table reaches stdout.
        EXPECT_EQ(run.Out, QString());
    }
}

// The runner on its own: results, files and failures of its children.
class FleetRunner : public ::testing::Test {
protected:
    // The device fills both the second and third fields; the folder is made absolute under the
    // fixture's temporary folder.
    TFleetRegister Register(const QString &name, const QString &device, const QString &folder) const
    {
        return {name, device, device, QDir(Dir.path()).filePath(folder)};
    }
    // Removed with its contents when each test ends.
    QTemporaryDir Dir;
};

TEST_F(FleetRunner, EachRegisterHasItsOwnOutcome)
{
    // A file where a program folder should be.
    QFile blocker(Dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Register B's folder cannot be created because "blocked" is a plain file, so B fails before
    // any child starts while A runs normally.
    TFleetRunner runner({Register(QStringLiteral("A"), QStringLiteral("/dev/null"), QStringLiteral("a")),
                         Register(QStringLiteral("B"), QStringLiteral("/dev/null"), QStringLiteral("blocked/b"))},
                        BinDir + QStringLiteral("/qv27k"), {}, {QStringLiteral("reports"), QStringLiteral("daily")});
    QList<int> ended;
    // RegisterEnded carries the register's index; the list records every end, including that of a
    // register that never started.
    QObject::connect(&runner, &TFleetRunner::RegisterEnded, [&ended](int i) { ended << i; });
    // Run is false because one register failed; 60000 is its deadline in milliseconds.
    EXPECT_FALSE(runner.Run(60000));
    const QList<TFleetOutcome> &o = runner.Outcomes();
    ASSERT_EQ(o.size(), 2);
    // An empty catalogue lists nothing and succeeds.
    EXPECT_TRUE(o[0].Ok);
    EXPECT_EQ(o[0].Result, QStringLiteral("OK"));
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("a"))).exists());
    EXPECT_FALSE(o[1].Ok);
    // The result is the runner's own message, since no child ran for B.
    EXPECT_TRUE(o[1].Result.startsWith(QStringLiteral("cannot create the program folder"))) << o[1].Result.toStdString();
    EXPECT_EQ(ended.size(), 2);
    // Child arguments run in a fixed order: --program-dir, --port, --register, then the shared
    // options (none here), then the command.
    EXPECT_EQ(runner.ChildArguments(0),
              (QStringList{QStringLiteral("--program-dir"), runner.Registers()[0].ProgramDir, QStringLiteral("--port"),
                           QStringLiteral("/dev/null"), QStringLiteral("--register"), QStringLiteral("A"),
                           QStringLiteral("reports"), QStringLiteral("daily")}));
}

TEST_F(FleetRunner, EachRegistersNameInTheCommandGivesItsOwnFile)
{
    // ChildArguments is usable on a runner that has not run, built from its registers and
    // arguments alone.
    const TFleetRunner runner(
        {Register(QStringLiteral("Till1"), QStringLiteral("/dev/ttyS0"), QStringLiteral("a")),
         Register(QStringLiteral("Till2"), QStringLiteral("/dev/ttyS1"), QStringLiteral("b"))},
        BinDir + QStringLiteral("/qv27k"), {QStringLiteral("--baud"), QStringLiteral("4")},
        {QStringLiteral("upload"), QStringLiteral("out/{name}.PLU"), QStringLiteral("--plu"), QStringLiteral("1-9")});
    // The shared options come after --register and before the command, and {name} in the command
    // becomes the register's name.
    EXPECT_EQ(runner.ChildArguments(1),
              (QStringList{QStringLiteral("--program-dir"), runner.Registers()[1].ProgramDir, QStringLiteral("--port"),
                           QStringLiteral("/dev/ttyS1"), QStringLiteral("--register"), QStringLiteral("Till2"),
                           QStringLiteral("--baud"), QStringLiteral("4"),
                           QStringLiteral("upload"), QStringLiteral("out/Till2.PLU"), QStringLiteral("--plu"),
                           QStringLiteral("1-9")}));
}

TEST_F(FleetRunner, AtMostJobsChildrenRunAtATime)
{
    // A stand-in for qv27k that notes how many of its kind run beside it.
    const QString program = Dir.filePath(QStringLiteral("count.sh"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each child marks itself running, appends how many are marked at that moment (itself
    // included) to "counts", sleeps 0.1 s and unmarks; so every line of "counts" is a count of
    // children running at once.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "d='%1'\n"
                                "touch \"$d/running.$$\"\n"
                                "ls \"$d\" | grep -c '^running\\.' >> \"$d/counts\"\n"
                                "sleep 0.1\n"
                                "rm \"$d/running.$$\"\n")
                     .arg(Dir.path())
                     .toUtf8());
    script.close();
    // The script must be executable to be started as a program.
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    QList<TFleetRegister> registers;
    for (int i = 0; i < 10; ++i)
        registers << Register(QStringLiteral("R%1").arg(i), QStringLiteral("/dev/null"), QStringLiteral("r%1").arg(i));
    TFleetRunner runner(registers, program, {}, {QStringLiteral("test")});
    // Before SetJobs the runner uses DefaultFleetJobs.
    EXPECT_EQ(runner.Jobs(), DefaultFleetJobs);
    runner.SetJobs(3);
    EXPECT_TRUE(runner.Run(60000));
    // Ten children and three slots: the limit is reached, and never passed.
    EXPECT_EQ(runner.PeakRunning(), 3);
    QFile counts(Dir.filePath(QStringLiteral("counts")));
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    const QList<QByteArray> seen = counts.readAll().trimmed().split('\n');
    // One line per child, so all ten ran.
    EXPECT_EQ(seen.size(), 10);
    for (const QByteArray &n : seen)
        EXPECT_LE(n.toInt(), 3) << n.toStdString();

    // a cancel starts none of those still waiting
    TFleetRunner cancelled(registers, program, {}, {QStringLiteral("test")});
    cancelled.SetJobs(2);
    // The runner itself is the receiver, so the cancel runs in its thread as soon as the first
    // child ends.
    QObject::connect(&cancelled, &TFleetRunner::RegisterEnded, &cancelled, [&cancelled] { cancelled.Cancel(); });
    EXPECT_FALSE(cancelled.Run(60000));
    // Two children started together before either ended.
    EXPECT_EQ(cancelled.PeakRunning(), 2);
    int started = 0;
    for (const TFleetOutcome &o : cancelled.Outcomes()) {
        EXPECT_TRUE(o.Ended);
        // A register counts as started if it succeeded or has run time; the bool adds 0 or 1.
        started += o.Ok || o.Milliseconds > 0;
    }
    // At most the first two ran; those still waiting ended without starting.
    EXPECT_LE(started, 2);
}

TEST(FleetE2E, RegisterNamesThatAreNoNamesAreRefused)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("shop"));
    const QString fleet = dir.filePath(QStringLiteral("shop/shop.ini"));
    QFile file(fleet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second section's name holds ".." and slashes, which {name} would turn into a path
    // outside the shop folder.
    file.write("[Till1]\nPort=/dev/null\nProgramDir=t1\n[../victim/pwn]\nPort=/dev/zero\nProgramDir=t2\n");
    file.close();
    const TQv27kRun run = RunQv27k(BinDir, {QStringLiteral("--fleet"), fleet, QStringLiteral("upload"),
                                            QStringLiteral("{name}.PLU"), QStringLiteral("--plu"),
                                            QStringLiteral("1-3")});
    // The run is refused as a usage error before any register starts.
    EXPECT_EQ(run.Status, 2);
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("[../victim/pwn]")));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("victim"))).exists());
    // Not even the valid register's folder was made, so names are checked before any folder is
    // created.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("shop/t1"))).exists());
    // --jobs wants a number and goes with --fleet only
    EXPECT_EQ(RunQv27k(BinDir, {QStringLiteral("--fleet"), fleet, QStringLiteral("--jobs"), QStringLiteral("0"),
                                QStringLiteral("test")})
                  .Status,
              2);
    // --jobs without --fleet is refused.
    EXPECT_EQ(RunQv27k(BinDir, {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("test")}).Status, 2);
}

TEST_F(FleetRunner, FailureTextIsTheChildsLastErrorLine)
{
    TFleetRunner runner({Register(QStringLiteral("A"), QStringLiteral("/dev/null"), QStringLiteral("a"))},
                        BinDir + QStringLiteral("/qv27k"), {}, {QStringLiteral("reports"), QStringLiteral("weekly")});
    EXPECT_FALSE(runner.Run(60000));
    // The failed child's last stderr line becomes the register's result.
    EXPECT_TRUE(runner.Outcomes()[0].Result.startsWith(QStringLiteral("reports: unknown report kind \"weekly\"")))
        << runner.Outcomes()[0].Result.toStdString();

    // A program path that does not exist.
    TFleetRunner missing({Register(QStringLiteral("A"), QStringLiteral("/dev/null"), QStringLiteral("a"))},
                         Dir.filePath(QStringLiteral("no-such-program")), {}, {QStringLiteral("test")});
    EXPECT_FALSE(missing.Run(60000));
    // Failing to start the child gives a result of its own.
    EXPECT_TRUE(missing.Outcomes()[0].Result.startsWith(QStringLiteral("cannot start"))) << missing.Outcomes()[0].Result.toStdString();
}

TEST_F(FleetRunner, CancelEndsEveryChildAndDeadlineEndsALateOne)
{
    // Both registers are silent, so each child keeps saying hello until it is ended.
    TShopProcess shop(2, Dir.filePath(QStringLiteral("shop.ini")), {QStringLiteral("--silent")});
    ASSERT_EQ(shop.Devices().size(), 2);
    const QList<TFleetRegister> registers{Register(QStringLiteral("A"), shop.Devices()[0], QStringLiteral("a")),
                                          Register(QStringLiteral("B"), shop.Devices()[1], QStringLiteral("b"))};
    {
        TFleetRunner runner(registers, BinDir + QStringLiteral("/qv27k"), {}, {QStringLiteral("test")});
        // Cancelled once both are saying hello (21 hellos would take 20 s).
        int steps = 0;
        // StepShown fires once per progress line of any register, so the count runs across both.
        QObject::connect(&runner, &TFleetRunner::StepShown, [&](int, const QString &) {
            if (++steps == 2)
                runner.Cancel();
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(runner.Run(60000));
        // Well under the 20 s the hellos alone would take.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(runner.Cancelled());
        for (const TFleetOutcome &o : runner.Outcomes())
            EXPECT_EQ(o.Result, QStringLiteral("cancelled"));
    }
    {
        // One silent register with a 1000 ms deadline: the runner ends the child itself and states
        // the deadline in whole seconds.
        TFleetRunner runner(registers.mid(0, 1), BinDir + QStringLiteral("/qv27k"), {}, {QStringLiteral("test")});
        EXPECT_FALSE(runner.Run(1000));
        EXPECT_EQ(runner.Outcomes()[0].Result, QStringLiteral("no end within 1 s"));
    }
}

}  // namespace
