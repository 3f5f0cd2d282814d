// qv27k collect against a simulated shop on pseudo-terminals: every report of
// every register with a late register tried again, the lock against a second
// run, SIGTERM and SIGKILL in the middle, and the run's record.

#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "qv27krun.h"
#include "reports/collectlog.h"
#include "shopprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// A shop of count registers whose program folders ask for two hellos of
// 50 ms: a register that does not answer fails its try in a moment.
struct TShop {
    // Holds the run's program folder and one subfolder per register; all of it goes when the shop
    // is destroyed.
    QTemporaryDir Dir;
    // Built from Dir, so Dir must stay declared before it: members are initialised in declaration
    // order.
    QString Fleet = Dir.filePath(QStringLiteral("shop.ini"));
    // Created last in the constructor, after every register folder and its SYSTEM.CFG exist.
    std::unique_ptr<TShopProcess> Sim;

    TShop(int count, const QStringList &simOptions)
    {
        // Registers are numbered from 1, giving folders Register1 to RegisterN.
        for (int k = 1; k <= count; ++k) {
            QDir(Dir.path()).mkpath(RegisterName(k));
            QFile cfg(RegisterDir(k) + QStringLiteral("/SYSTEM.CFG"));
            if (cfg.open(QIODevice::WriteOnly))
                cfg.write("[Comm]\nHelloAttempts=2\nHelloTimeout=50\n");
        }
        Sim = std::make_unique<TShopProcess>(count, Fleet, simOptions);
    }
    static QString RegisterName(int k) { return QStringLiteral("Register%1").arg(k); }
    QString RegisterDir(int k) const { return Dir.filePath(RegisterName(k)); }
    // The run's own program folder.
    QString RunDir() const { return Dir.path(); }
    QStringList Collect(const QStringList &options) const
    {
        return QStringList{QStringLiteral("--program-dir"), RunDir(), QStringLiteral("collect"),
                           QStringLiteral("--fleet"), Fleet}
               + options;
    }
    // With no record a default TCollectRun comes back, so the tests' size checks fail instead of
    // reading an empty optional.
    TCollectRun LastRun() const
    {
        const std::optional<TCollectRun> run = LastCollectRun(CollectLogPath(RunDir()));
        return run ? *run : TCollectRun();
    }
};

// The size of a whole report file: its status block and the blocks read.
qint64 ReportSize(const QString &kind)
{
    // recy: 256 + 1792 = 2048 bytes; plu: 256 + 102102 = 102358; every other kind 512.
    if (kind == QLatin1String("recy"))
        return 256 + 7 * 256;
    if (kind == QLatin1String("plu"))
        return 256 + 429 * 7 * 34;
    return 256 + 256;
}

// Every row of the kind's catalogue names a whole report file; returns the
// number of rows.
int CheckCatalogue(const QString &programDir, const QString &kind)
{
    // Runs qv27k reports KIND in the given folder; section(tab, 1) takes everything from the
    // second field on as the file path.
    const TQv27kRun run = RunQv27k(BinDir, {QStringLiteral("--program-dir"), programDir, QStringLiteral("reports"), kind});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    int rows = 0;
    for (const QString &line : run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char('\t'), 1);
        EXPECT_EQ(QFileInfo(path).size(), ReportSize(kind)) << kind.toStdString() << " row " << line.toStdString();
        ++rows;
    }
    return rows;
}

// The order matters: the tests compare Kinds and Fetched with this list and index Files by it.
const QStringList AllKinds{QStringLiteral("plu"),   QStringLiteral("dept"),    QStringLiteral("recy"),
                           QStringLiteral("daily"), QStringLiteral("cashier"), QStringLiteral("cash")};

TEST(CollectE2E, FourRegistersOneLateEveryReportOnceAndTheRecord)
{
    // Register 3 leaves its first four hellos unanswered: two tries of two
    // hellos each fail, the third gets through.
    TShop shop(4, {QStringLiteral("--ignore-hellos"), QStringLiteral("4"), QStringLiteral("--ignore-hellos-register"),
                   QStringLiteral("3")});
    ASSERT_EQ(shop.Sim->Devices().size(), 4);
    // With three tries one second apart, Register3 fails tries 1 and 2, two ignored hellos each,
    // and gets through on the third.
    const TQv27kRun run = RunQv27k(
        BinDir, shop.Collect({QStringLiteral("--retries"), QStringLiteral("3"), QStringLiteral("--retry-after"),
                              QStringLiteral("1")}),
        180000);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString() << run.Out.toStdString();
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Register3: qv27k: collect: plu, dept, recy, daily, cashier, "
                                                     "cash not fetched (plu report: Connect...Error!); try 2 of 3 in 1 s")));
    EXPECT_THAT(run.Out, ContainsText(QStringLiteral("Register3:  6 of 6 reports, ")));
    EXPECT_THAT(run.Out, ContainsText(QStringLiteral(", 3 tries\n")));

    const TCollectRun last = shop.LastRun();
    ASSERT_EQ(last.Registers.size(), 4);
    EXPECT_EQ(last.CompleteCount(), 4);
    EXPECT_TRUE(last.Findings.isEmpty()) << last.Findings.join(QLatin1Char('\n')).toStdString();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const TCollectEntry &e = last.Registers.at(k - 1);
        EXPECT_EQ(e.Register, TShop::RegisterName(k));
        EXPECT_EQ(e.Outcome, QStringLiteral("ok"));
        // Only Register3 needed more than one try.
        EXPECT_EQ(e.Tries, k == 3 ? 3 : 1);
        EXPECT_EQ(e.Kinds, AllKinds);
        EXPECT_EQ(e.Fetched, AllKinds);
        ASSERT_EQ(e.Files.size(), 6);
        qint64 bytes = 0;
        // Files come in AllKinds order; the sum is 102358 + 512 + 2048 + 512 + 512 + 512 = 106454
        // bytes.
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(e.Files.at(i).startsWith(shop.RegisterDir(k))) << e.Files.at(i).toStdString();
            EXPECT_EQ(QFileInfo(e.Files.at(i)).size(), ReportSize(AllKinds.at(i)));
            bytes += ReportSize(AllKinds.at(i));
        }
        EXPECT_EQ(e.Bytes, bytes);
        // Each kind has exactly one catalogue row whose file has the whole size.
        for (const QString &kind : AllKinds)
            EXPECT_EQ(CheckCatalogue(shop.RegisterDir(k), kind), 1) << kind.toStdString();
        // each report went into the register's archive once; the daily,
        // cashier and cash reports are one read of the register, one report
        const TArchive archive(DefaultArchiveLocation(shop.RegisterDir(k)));
        EXPECT_EQ(archive.ReportCount(), 4);
        for (const char *kind : {"plu", "dept", "recy", "daily"})
            EXPECT_EQ(archive.ReportCount(QString::fromLatin1(kind)), 1) << kind;
    }
    // A run that ends normally removes its lock.
    EXPECT_FALSE(QFile::exists(shop.Dir.filePath(QStringLiteral("Data/collect.lock"))));

    // the morning's look at the run
    const TQv27kRun morning =
        RunQv27k(BinDir, {QStringLiteral("--program-dir"), shop.RunDir(), QStringLiteral("collect"), QStringLiteral("--last")});
    EXPECT_EQ(morning.Status, 0) << morning.Err.toStdString();
    const QStringList lines = morning.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and one line per register.
    ASSERT_EQ(lines.size(), 5) << morning.Out.toStdString();
    EXPECT_THAT(lines.at(0), ContainsText(QStringLiteral("4 of 4 registers complete")));
    EXPECT_THAT(lines.at(0), ContainsText(last.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    EXPECT_EQ(lines.mid(1), CollectSummaryLines(last));
}

// Waits until err (read from p as it comes) holds every one of the texts.
bool WaitForAll(QProcess &p, QByteArray &err, const QList<QByteArray> &texts, int ms = 30000)
{
    // Appends stderr in slices of up to 200 ms to the caller's err, so text already seen is kept,
    // until every text is present, ms runs out or the process stops; the final check lets a
    // process that ended after printing everything count as a success.
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead waits on the current read channel, so stderr must be chosen for the loop to
    // wake on its output.
    p.setReadChannel(QProcess::StandardError);
    const auto all = [&] {
        return std::all_of(texts.cbegin(), texts.cend(), [&](const QByteArray &t) { return err.contains(t); });
    };
    while (!all() && clock.elapsed() < ms && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        err += p.readAllStandardError();
    }
    return all();
}

// dept is first and recy second in the list, which StartSlowRun relies on to catch both registers
// in the middle of recy.
const QStringList SlowKinds{QStringLiteral("--kinds"), QStringLiteral("dept,recy,daily,cashier")};

// Starts a run of SlowKinds on a shop of two registers whose wire runs at
// 9600 bit/s, and returns while both are reading their recycling report
// (it takes seconds), their department report stored.
void StartSlowRun(const TShop &shop, QProcess &run)
{
    ASSERT_EQ(shop.Sim->Devices().size(), 2);
    run.start(BinDir + QStringLiteral("/qv27k"), shop.Collect(SlowKinds));
    ASSERT_TRUE(run.waitForStarted(5000));
    QByteArray err;
    // An ASSERT in a void helper only leaves the helper, so the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WaitForAll(run, err, {"Register1: Upload recycling report", "Register2: Upload recycling report"}))
        << err.toStdString();
}

// One silent register run directly with --port: the first try fails quickly and the run then waits
// 600 s; SIGTERM must end that wait within 3 s, with exit 1, one try and the outcome cancelled.
TEST(CollectE2E, SigtermEndsTheWaitBeforeTheNextTry)
{
    TShop shop(1, {QStringLiteral("--silent")});
    ASSERT_EQ(shop.Sim->Devices().size(), 1);
    QProcess run;
    run.start(BinDir + QStringLiteral("/qv27k"),
              {QStringLiteral("--program-dir"), shop.RegisterDir(1), QStringLiteral("--port"), shop.Sim->Devices().at(0),
               QStringLiteral("collect"), QStringLiteral("--kinds"), QStringLiteral("daily"),
               QStringLiteral("--retry-after"), QStringLiteral("600")});
    ASSERT_TRUE(run.waitForStarted(5000));
    QByteArray err;
    // The text shows the first try has failed and the wait has begun.
    ASSERT_TRUE(WaitForAll(run, err, {"try 2 of 3 in 600 s"})) << err.toStdString();
    QElapsedTimer clock;
    clock.start();
    run.terminate();
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(run.exitCode(), 1);
    const std::optional<TCollectRun> last = LastCollectRun(CollectLogPath(shop.RegisterDir(1)));
    ASSERT_TRUE(last);
    ASSERT_EQ(last->Registers.size(), 1);
    EXPECT_EQ(last->Registers.at(0).Outcome, QStringLiteral("cancelled"));
    EXPECT_EQ(last->Registers.at(0).Tries, 1);
    EXPECT_THAT(QString::fromLocal8Bit(run.readAllStandardOutput()), ContainsText(QStringLiteral("cancelled")));
}

TEST(CollectE2E, SecondRunIsRefusedAndSigtermKeepsWhatWasFetched)
{
    TShop shop(2, {QStringLiteral("--line-time"), QStringLiteral("9600")});
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(StartSlowRun(shop, first));

    // a second run on the same folder names the holder
    const TQv27kRun second = RunQv27k(BinDir, shop.Collect(SlowKinds));
    // Refused while the lock is held: status 4, the holder's pid and user on stderr, nothing on
    // stdout.
    EXPECT_EQ(second.Status, 4);
    EXPECT_THAT(second.Err, ContainsText(QStringLiteral("qv27k: collect: another collection is running (pid %1, user ")
                                             .arg(first.processId())));
    EXPECT_TRUE(second.Out.isEmpty()) << second.Out.toStdString();

    // Stopped in the middle of recy: dept is kept, recy leaves no catalogue row and the lock is
    // removed.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 1);
    TCollectRun run = shop.LastRun();
    ASSERT_EQ(run.Registers.size(), 2);
    for (const TCollectEntry &e : std::as_const(run.Registers)) {
        SCOPED_TRACE(e.Register.toStdString());
        EXPECT_EQ(e.Outcome, QStringLiteral("cancelled"));
        EXPECT_EQ(e.Fetched, QStringList{QStringLiteral("dept")});
    }
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(CheckCatalogue(shop.RegisterDir(k), QStringLiteral("dept")), 1);
        EXPECT_EQ(CheckCatalogue(shop.RegisterDir(k), QStringLiteral("recy")), 0);
    }
    EXPECT_FALSE(QFile::exists(shop.Dir.filePath(QStringLiteral("Data/collect.lock"))));

    // the next run fetches the rest
    const TQv27kRun again = RunQv27k(BinDir, shop.Collect(SlowKinds), 120000);
    EXPECT_EQ(again.Status, 0) << again.Err.toStdString();
    run = shop.LastRun();
    ASSERT_EQ(run.CompleteCount(), 2);
    for (int k = 1; k <= 2; ++k)
        for (const char *kind : {"dept", "recy", "daily", "cashier"})
            EXPECT_EQ(CheckCatalogue(shop.RegisterDir(k), QString::fromLatin1(kind)), kind == std::string("dept") ? 2 : 1)
                << kind;
}

// The children of a process (Linux).
QList<qint64> Children(qint64 pid)
{
    // Reads the children of the main thread from /proc; the list is space-separated, and an
    // unreadable file gives an empty list.
    QList<qint64> children;
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &word : file.readAll().simplified().split(' '))
            if (!word.isEmpty())
                children << word.toLongLong();
    return children;
}

TEST(CollectE2E, KilledMidRunLeavesNoHalfReportAndItsLockIsTakenOver)
{
    TShop shop(2, {QStringLiteral("--line-time"), QStringLiteral("9600")});
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(StartSlowRun(shop, first));
    // a power cut: every process of the run ends at once, mid-report
    const qint64 pid = first.processId();
    const QList<qint64> children = Children(pid);
    // The test expects two children for the two registers.
    ASSERT_EQ(children.size(), 2);
    // SIGKILL cannot be caught, so nothing of the run cleans up and the lock file must remain.
    for (qint64 child : children)
        ::kill(pid_t(child), SIGKILL);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(shop.Dir.filePath(QStringLiteral("Data/collect.lock"))));
    // Only the size check inside CheckCatalogue matters here: any row must name a whole file; the
    // row counts are not checked.
    for (int k = 1; k <= 2; ++k)
        for (const char *kind : {"dept", "recy", "daily", "cashier"})
            CheckCatalogue(shop.RegisterDir(k), QString::fromLatin1(kind));

    // The next run finds the lock of a pid that no longer runs, names it on stderr and goes on,
    // leaving each kind with at least one row.
    const TQv27kRun again = RunQv27k(BinDir, shop.Collect(SlowKinds), 120000);
    EXPECT_EQ(again.Status, 0) << again.Err.toStdString();
    EXPECT_THAT(again.Err, ContainsText(QStringLiteral("qv27k: collect: %1 of a collection that no longer runs (pid %2, ")
                                            .arg(QDir::toNativeSeparators(shop.Dir.filePath(QStringLiteral("Data/collect.lock"))))
                                            .arg(pid)));
    for (int k = 1; k <= 2; ++k)
        for (const char *kind : {"dept", "recy", "daily", "cashier"})
            EXPECT_GE(CheckCatalogue(shop.RegisterDir(k), QString::fromLatin1(kind)), 1) << kind;
}

}  // namespace
