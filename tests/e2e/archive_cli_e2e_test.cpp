// The report archive through the real qv27k and qv27k-sim programs, on
// SQLite and on a real PostgreSQL server: fetched reports go in with the
// figures qv27k show gives and only once, imports and pushes add nothing
// twice (a push killed mid-way resumes; two at once share a register), the
// check finds a gap and a repeated number, and bad input is refused.

#include "archivee2e.h"
#include "base/protocol.h"
#include "link_simprocess.h"
#include "shopprocess.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace archivee2e;

struct TEngine {
    const char *Name;
    bool Postgres;
};

// n days of trade on the sample register: each day's daily and PLU report
// as a fetch stores them.
struct TDay {
    QByteArray Daily, PLU;
};
QList<TDay> Days(int n, int receipts = 4)
{
    TSimRegister reg;
    reg.Load(SampleState);
    QList<TDay> days;
    for (int d = 0; d < n; ++d) {
        sim::Sell(reg, receipts, quint32(d + 1));
        days << TDay{SimReportBytes(reg, TSimReport::Daily), SimReportBytes(reg, TSimReport::PLU)};
        sim::CloseDay(reg);
    }
    return days;
}

int Count(const TArchive &archive, const QString &sql, const QVariantList &values = {})
{
    return Column(archive, sql, values).value(0).toInt();
}

class ArchiveCli : public ::testing::TestWithParam<TEngine> {
protected:
    bool Postgres() const { return GetParam().Postgres; }
    // A target archive of the engine, not in any program folder.
    QString TargetUrl()
    {
        return Postgres() ? SharedPgServer().Url(SharedPgServer().UniqueDatabase())
                          : QStringLiteral("sqlite:") + FTargets.filePath(QStringLiteral("central%1.sqlite").arg(++FTargetCount));
    }

private:
    QTemporaryDir FTargets;
    int FTargetCount = 0;
};

TEST_P(ArchiveCli, FetchedReportsGoInOnceWithTheFiguresShowGives)
{
    const TArchiveFolder folder(Postgres());
    QTemporaryDir simDir;
    const QString state = simDir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(QFile::copy(SampleState, state));
    ASSERT_EQ(RunSim({"--state", state, "--sell", "12"}), 0);
    TSimProcess sim(BinDir, {QStringLiteral("--state"), state, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    // a name with quotes and semicolons is a value, never SQL
    const QString name = QStringLiteral("O'Brien; DROP TABLE reports;--");
    const QStringList line{"--port", sim.Device(), "--register", name};

    for (const char *kind : {"daily", "plu"}) {
        const TQv27kRun fetch = folder.Run(line + QStringList{"report", QLatin1String(kind)});
        ASSERT_EQ(fetch.Status, 0) << fetch.Err.toStdString();
        EXPECT_EQ(fetch.Out.count(QLatin1Char('\n')), 1) << fetch.Out.toStdString();
        EXPECT_THAT(fetch.Err, Not(ContainsText(QStringLiteral("not archived"))));
    }
    const QJsonObject daily = JsonOf(folder.Run({"show", "daily:1", "--json"}));
    const QJsonObject plu = JsonOf(folder.Run({"show", "plu:1", "--json"}));
    ASSERT_FALSE(daily.isEmpty());
    ASSERT_FALSE(plu.isEmpty());

    const std::unique_ptr<TArchive> archive = OpenArchive(folder.Url());
    EXPECT_EQ(Column(*archive, QStringLiteral("SELECT name FROM registers")), QStringList(name));
    EXPECT_EQ(archive->ReportCount(), 2);
    EXPECT_EQ(Cents(Column(*archive, QStringLiteral("SELECT net_sales FROM daily_totals")).value(0).toDouble()),
              Cents(daily.value(QStringLiteral("NetSales")).toDouble()));
    EXPECT_EQ(Count(*archive, QStringLiteral("SELECT fiscal_receipts FROM daily_totals")),
              daily.value(QStringLiteral("FiscalReceipts")).toInt());
    int groups = 0;
    for (int g = 0; g < VatGroupCount; ++g) {
        const double gross = daily.value(QStringLiteral("GroupTotal")).toArray().at(g).toDouble();
        if (gross == 0)
            continue;
        ++groups;
        const QString letter = g == 0 ? QStringLiteral("I") : QString(QChar(ushort('A' + g - 1)));
        for (const auto &[column, field] : {std::pair{"gross", "GroupTotal"}, std::pair{"net", "GroupNet"},
                                            std::pair{"tax", "GroupTax"}}) {
            const QString stored = Column(*archive, QStringLiteral("SELECT %1 FROM vat_groups WHERE letter = ?")
                                                        .arg(QLatin1String(column)),
                                          {letter})
                                       .value(0);
            EXPECT_EQ(Cents(stored.toDouble()),
                      Cents(daily.value(QLatin1String(field)).toArray().at(g).toDouble()))
                << "VAT " << letter.toStdString() << ' ' << column;
        }
    }
    EXPECT_GT(groups, 0);
    int sold = 0;
    for (const QJsonValue &v : plu.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("Quantity")).toDouble() == 0 && item.value(QStringLiteral("Total")).toDouble() == 0)
            continue;
        ++sold;
        const QVariantList no{item.value(QStringLiteral("No")).toInt()};
        EXPECT_EQ(std::llround(Column(*archive, QStringLiteral("SELECT quantity FROM plu_lines WHERE plu_no = ?"), no)
                                   .value(0)
                                   .toDouble() * 1000),
                  std::llround(item.value(QStringLiteral("Quantity")).toDouble() * 1000));
        EXPECT_EQ(Cents(Column(*archive, QStringLiteral("SELECT total FROM plu_lines WHERE plu_no = ?"), no).value(0).toDouble()),
                  Cents(item.value(QStringLiteral("Total")).toDouble()));
    }
    EXPECT_GT(sold, 0);
    EXPECT_EQ(Count(*archive, QStringLiteral("SELECT COUNT(*) FROM plu_lines")), sold);

    // the same report fetched again, and the catalogues imported twice, add nothing
    const TQv27kRun again = folder.Run(line + QStringList{"report", "daily"});
    ASSERT_EQ(again.Status, 0) << again.Err.toStdString();
    EXPECT_EQ(archive->ReportCount(), 2);
    for (int round = 0; round < 2; ++round) {
        const TQv27kRun import = folder.Run({"--register", name, "archive", "import"});
        ASSERT_EQ(import.Status, 0) << import.Err.toStdString();
        EXPECT_EQ(import.Out, QStringLiteral("0 reports added, 3 already archived, 0 skipped\n"));
    }
    EXPECT_EQ(archive->ReportCount(), 2);
    EXPECT_EQ(Column(*archive, QStringLiteral("SELECT name FROM registers")), QStringList(name));
}

TEST_P(ArchiveCli, PushKilledMidWayThenRunAgainEndsWithEveryReportOnce)
{
    const TArchiveFolder shop(false);
    const QList<TDay> days = Days(40);
    for (int d = 0; d < days.size(); ++d) {
        shop.AddReport(rpDaily, QStringLiteral("upXRpt_%1.hex").arg(d), days[d].Daily);
        shop.AddReport(rpPLU, QStringLiteral("upXPLU_%1.hex").arg(d), days[d].PLU);
    }
    // a row whose file is gone and one whose file is short are skipped, named
    shop.AddReport(rpDaily, QStringLiteral("short.hex"), days[0].Daily.left(100));
    shop.AddReport(rpPLU, QStringLiteral("gone.hex"), QByteArray());
    QFile::remove(shop.File(QStringLiteral("duFile/gone.hex")));
    const TQv27kRun import = shop.Run({"--register", "shop", "archive", "import"});
    ASSERT_EQ(import.Status, 0) << import.Err.toStdString();
    ASSERT_EQ(import.Out, QStringLiteral("80 reports added, 0 already archived, 2 skipped\n"));
    EXPECT_THAT(import.Err, ContainsText(QStringLiteral("skipped daily report ID 41: report file")));
    EXPECT_THAT(import.Err, ContainsText(QStringLiteral("short.hex\" is short")));
    EXPECT_THAT(import.Err, ContainsText(QStringLiteral("skipped plu report ID 41: its file")));
    EXPECT_THAT(import.Err, ContainsText(QStringLiteral("gone.hex\" does not exist")));

    // Killed (SIGKILL) once some reports are in the target: a fast push may
    // be over before the count is seen between, so a fresh target is tried
    // a few times.
    QString url;
    int cut = 0;
    for (int attempt = 0; attempt < 5 && (cut == 0 || cut == 80); ++attempt) {
        url = TargetUrl();
        const std::unique_ptr<TArchive> target = OpenArchive(url);  // its tables made before the push starts
        QProcess push;
        push.start(BinDir + QStringLiteral("/qv27k"), {"--program-dir", shop.Path(), "archive", "push", url});
        ASSERT_TRUE(push.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (push.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            const int in = target->ReportCount();
            if (in > 0 && in < 80)
                ::kill(pid_t(push.processId()), SIGKILL);
            if (in > 0)
                break;  // killed, or over already
            QThread::usleep(500);
        }
        push.waitForFinished(10000);
        cut = target->ReportCount();
    }
    ASSERT_GT(cut, 0);
    ASSERT_LT(cut, 80) << "every push was over before it could be killed";

    const TQv27kRun resumed = shop.Run({"archive", "push", url});
    ASSERT_EQ(resumed.Status, 0) << resumed.Err.toStdString();
    EXPECT_EQ(resumed.Out, QStringLiteral("%1 reports copied, %2 already there\n").arg(80 - cut).arg(cut));
    const std::unique_ptr<TArchive> target = OpenArchive(url);
    EXPECT_EQ(target->ReportCount(), 80);
    EXPECT_EQ(Count(*target, QStringLiteral("SELECT COUNT(DISTINCT sha256) FROM reports")), 80);
    // each report whole: its lines came in its own transaction
    EXPECT_EQ(Count(*target, QStringLiteral("SELECT COUNT(*) FROM daily_totals")), 40);
    EXPECT_EQ(Count(*target, QStringLiteral("SELECT COUNT(*) FROM reports r WHERE kind = 'plu' AND NOT EXISTS "
                                            "(SELECT 1 FROM plu_lines p WHERE p.report_id = r.id)")),
              0);
    const TQv27kRun nothing = shop.Run({"archive", "push", url});
    EXPECT_EQ(nothing.Out, QStringLiteral("0 reports copied, 80 already there\n"));
}

TEST_P(ArchiveCli, TwoPushesAtOnceGiveEachReportOnce)
{
    const QList<TDay> days = Days(30, 2);
    const TArchiveFolder a(false), b(false);
    {
        TArchive first(DefaultArchiveLocation(a.Path())), second(DefaultArchiveLocation(b.Path()));
        for (int d = 0; d < 10; ++d) {
            first.Add({QStringLiteral("shop A"), rpDaily, QStringLiteral("a.hex"), days[d].Daily, {}}, TTextCodec());
            second.Add({QStringLiteral("shop B"), rpDaily, QStringLiteral("b.hex"), days[20 + d].Daily, {}}, TTextCodec());
            // one register's reports in both (a till moved between two PCs)
            for (TArchive *both : {&first, &second})
                both->Add({QStringLiteral("shared"), rpDaily, QStringLiteral("s.hex"), days[10 + d].Daily, {}}, TTextCodec());
        }
    }
    const QString url = TargetUrl();
    OpenArchive(url);  // the tables, made once
    QProcess pushA, pushB;
    pushA.start(BinDir + QStringLiteral("/qv27k"), {"--program-dir", a.Path(), "archive", "push", url});
    pushB.start(BinDir + QStringLiteral("/qv27k"), {"--program-dir", b.Path(), "archive", "push", url});
    ASSERT_TRUE(pushA.waitForFinished(60000));
    ASSERT_TRUE(pushB.waitForFinished(60000));
    ASSERT_EQ(pushA.exitCode(), 0) << pushA.readAllStandardError().toStdString();
    ASSERT_EQ(pushB.exitCode(), 0) << pushB.readAllStandardError().toStdString();
    // "N reports copied, M already there": 30 copied in all, the shared ten once
    int copied = 0, there = 0;
    for (QProcess *p : {&pushA, &pushB}) {
        const QStringList words = QString::fromLocal8Bit(p->readAllStandardOutput()).split(QLatin1Char(' '));
        ASSERT_GE(words.size(), 4);
        copied += words[0].toInt();
        there += words[3].toInt();
    }
    EXPECT_EQ(copied, 30);
    EXPECT_EQ(there, 10);
    const std::unique_ptr<TArchive> target = OpenArchive(url);
    EXPECT_EQ(target->ReportCount(), 30);
    EXPECT_EQ(Column(*target, QStringLiteral("SELECT g.name FROM registers g ORDER BY g.name")),
              (QStringList{"shared", "shop A", "shop B"}));
    EXPECT_EQ(Column(*target, QStringLiteral("SELECT COUNT(*) FROM reports GROUP BY register_id ORDER BY register_id")),
              (QStringList{"10", "10", "10"}));
}

TEST_P(ArchiveCli, CheckFindsAMissingAndARepeatedNumber)
{
    const QList<TDay> days = Days(5, 1);
    const TArchiveFolder clean(Postgres()), faulty(Postgres());
    for (int d = 0; d < 5; ++d) {
        clean.AddReport(rpDaily, QStringLiteral("d%1.hex").arg(d), days[d].Daily);
        if (d != 2)  // the third day's report is gone
            faulty.AddReport(rpDaily, QStringLiteral("d%1.hex").arg(d), days[d].Daily);
    }
    // the fourth day's number once more, with the fifth day's date
    QByteArray doubled = days[3].Daily;
    doubled.replace(StatusReportDate, 3, days[4].Daily.mid(StatusReportDate, 3));
    faulty.AddReport(rpDaily, QStringLiteral("doubled.hex"), doubled);
    const TEcrStatus fourth = DecodeEcrStatus(TReportBuffer{days[3].Daily, QString()}, 0);
    const TEcrStatus fifth = DecodeEcrStatus(TReportBuffer{days[4].Daily, QString()}, 0);
    const TEcrStatus third = DecodeEcrStatus(TReportBuffer{days[2].Daily, QString()}, 0);
    const auto iso = [](const TEcrStatus &s) {
        return QDate::fromString(s.ReportDate, QStringLiteral("dd-MM-yyyy")).toString(Qt::ISODate);
    };

    for (const TArchiveFolder *folder : {&clean, &faulty})
        ASSERT_EQ(folder->Run({"--register", "shop", "archive", "import"}).Status, 0);
    const TQv27kRun ok = clean.Run({"archive", "check"});
    EXPECT_EQ(ok.Status, 0) << ok.Err.toStdString();
    EXPECT_EQ(ok.Out, QStringLiteral("no findings\n"));

    const TQv27kRun found = faulty.Run({"archive", "check"});
    EXPECT_EQ(found.Status, 3) << found.Err.toStdString();
    const QStringList lines = found.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_THAT(lines, ::testing::Contains(QStringLiteral("shop: daily report number %1 is missing").arg(third.ReportNo)));
    EXPECT_THAT(lines, ::testing::Contains(QStringLiteral("shop: daily report number %1 is repeated on %2, %3")
                                               .arg(fourth.ReportNo)
                                               .arg(iso(fourth), iso(fifth))));
    EXPECT_THAT(lines, ::testing::Contains(QStringLiteral("shop: no daily report of %1").arg(iso(third))));
    EXPECT_EQ(lines.size(), 3) << found.Out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveCli, ::testing::Values(TEngine{"SQLite", false}, TEngine{"PostgreSQL", true}),
                         [](const auto &param) { return std::string(param.param.Name); });

// A password in an archive URL is refused wherever the URL comes from, and
// never repeated; a fetched report that cannot be archived is kept, with a
// warning.
TEST(ArchiveCliInput, PasswordRefusedUsageErrorsAndAFailedArchiveIsAWarning)
{
    const TArchiveFolder folder(false);
    const QString secret = QStringLiteral("postgresql://shop:s3cret@127.0.0.1:5432/shops");
    const QStringList range{"--from", "2026-11-01", "--to", "2026-11-30"};
    const struct {
        QStringList Args;
        QString Says;
    } errors[] = {
        {{"archive", "check", "--archive", secret}, QStringLiteral("PGPASSWORD")},
        {{"archive", "push", secret}, QStringLiteral("PGPASSWORD")},
        {QStringList{"sum", "daily", "--archive", secret} + range, QStringLiteral("PGPASSWORD")},
        {QStringList{"top", "plu", "--archive", secret} + range, QStringLiteral("PGPASSWORD")},
        {{"archive", "push"}, QStringLiteral("[Archive] PushUrl")},
        {{"archive", "push", "sqlite:Data/archive.sqlite"}, QStringLiteral("is the archive the reports come from")},
        {{"archive", "sweep"}, QStringLiteral("unknown action \"sweep\"")},
        {{"archive", "check", "extra"}, QStringLiteral("unexpected argument \"extra\"")},
        {{"sum", "daily", "--from", "2026-11-01"}, QStringLiteral("give both --from and --to")},
        {{"sum", "daily", "--from", "2026-11-31", "--to", "2026-12-01"}, QStringLiteral("not \"2026-11-31\"")},
        {{"sum", "daily", "--from", "2026-12-02", "--to", "2026-12-01"}, QStringLiteral("is after --to")},
        {QStringList{"sum", "daily", "--by", "year"} + range, QStringLiteral("--by expects day, week, month or register")},
        {{"sum", "daily", "--by", "month"}, QStringLiteral("give both --from and --to")},
        {QStringList{"sum", "plu"} + range, QStringLiteral("daily reports only")},
        {QStringList{"sum", "daily", "3"} + range, QStringLiteral("report IDs do not go with")},
        {QStringList{"top", "dept"} + range, QStringLiteral("top plu")},
        {QStringList{"top", "plu", "-n", "0"} + range, QStringLiteral("-n expects a number")},
        {QStringList{"top", "plu", "--by", "price"} + range, QStringLiteral("quantity or revenue")},
        {{"--register", " ", "archive", "check"}, QStringLiteral("--register expects")},
    };
    for (const auto &e : errors) {
        const TQv27kRun run = folder.Run(e.Args);
        EXPECT_EQ(run.Status, 2) << e.Args.join(QLatin1Char(' ')).toStdString();
        EXPECT_THAT(run.Err, ContainsText(e.Says)) << e.Args.join(QLatin1Char(' ')).toStdString();
        if (e.Says == QLatin1String("PGPASSWORD")) {
            EXPECT_THAT(run.Err, ContainsText(QStringLiteral("~/.pgpass")));
        }
        EXPECT_THAT(run.Err, Not(ContainsText(QStringLiteral("s3cret"))));
        EXPECT_EQ(run.Out, QString());
    }

    // the same URL in SYSTEM.CFG: a fetched report is stored, not archived
    folder.Settings(QStringLiteral("[Archive]\r\nUrl=%1\r\n").arg(secret));
    TSimProcess sim(BinDir, {QStringLiteral("--state"), SampleState, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    const TQv27kRun fetch = folder.Run({"--port", sim.Device(), "report", "daily"});
    EXPECT_EQ(fetch.Status, 0) << fetch.Err.toStdString();
    EXPECT_TRUE(QFileInfo(fetch.Out.trimmed()).isFile()) << fetch.Out.toStdString();
    EXPECT_THAT(fetch.Err, ContainsText(QStringLiteral("qv27k: daily report stored, not archived: ")));
    EXPECT_THAT(fetch.Err, ContainsText(QStringLiteral("PGPASSWORD")));
    EXPECT_THAT(fetch.Err, Not(ContainsText(QStringLiteral("s3cret"))));
    EXPECT_EQ(folder.Run({"reports", "daily"}).Out.count(QLatin1Char('\n')), 1);
    const TQv27kRun check = folder.Run({"archive", "check"});
    EXPECT_EQ(check.Status, 2);
    EXPECT_THAT(check.Err, Not(ContainsText(QStringLiteral("s3cret"))));
}

// A fleet run archives each register's report under its section's name,
// and a --register of the fleet's own is refused.
TEST(ArchiveCliInput, FleetArchivesEachRegisterUnderItsSectionName)
{
    QTemporaryDir dir;
    const QString fleet = dir.filePath(QStringLiteral("shop.ini"));
    TShopProcess shop(2, fleet, {QStringLiteral("--state"), SampleState, QStringLiteral("--no-save")});
    ASSERT_EQ(shop.Devices().size(), 2);
    const TQv27kRun run = RunQv27k(BinDir, {"--fleet", fleet, "report", "daily"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString() << run.Out.toStdString();
    EXPECT_THAT(run.Err, Not(ContainsText(QStringLiteral("not archived"))));
    for (const char *name : {"Register1", "Register2"}) {
        const std::unique_ptr<TArchive> archive =
            OpenArchive(QStringLiteral("sqlite:%1/%2/Data/archive.sqlite").arg(dir.path(), QLatin1String(name)));
        EXPECT_EQ(Column(*archive, QStringLiteral("SELECT g.name FROM reports r JOIN registers g ON g.id = r.register_id")),
                  QStringList(QLatin1String(name)));
    }
    const TQv27kRun named = RunQv27k(BinDir, {"--fleet", fleet, "--register", "shop", "report", "daily"});
    EXPECT_EQ(named.Status, 2);
    EXPECT_THAT(named.Err, ContainsText(QStringLiteral("--register does not go with it")));
}

}  // namespace
