// The collection log: a run's lines read back as the last run, whatever
// came before, and told in a line a register and one for the status bar.

#include "common/testsupport.h"
#include "reports/collectlog.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a run of two registers that both asked for "daily" and "plu". Till1 gets both in 40 s.
// Till2 ends at 75 s, and with tillTwoFails it gets only "daily" after 3 tries, with a failure
// text.
TCollectRun TwoTills(const QDateTime &start, bool tillTwoFails)
{
    const QStringList kinds{QStringLiteral("daily"), QStringLiteral("plu")};
    TCollectRun run;
    run.Start = start;
    // The run ends with Till2, so its length of 75 s is told as "1 min 15 s".
    run.End = start.addSecs(75);
    run.Registers << TCollectEntry{QStringLiteral("Till1"), start, start.addSecs(40), kinds, kinds,
                                   QStringLiteral("ok"), 1, QString(), 102870, {QStringLiteral("a.hex"), QStringLiteral("b.hex")}};
    run.Registers << TCollectEntry{QStringLiteral("Till2"), start, start.addSecs(75), kinds,
                                   tillTwoFails ? QStringList{QStringLiteral("daily")} : kinds,
                                   tillTwoFails ? QStringLiteral("failed") : QStringLiteral("ok"), tillTwoFails ? 3 : 1,
                                   tillTwoFails ? QStringLiteral("Connect...Error!") : QString(), 512, {}};
    return run;
}

TEST(CollectLog, TheLastRunReadsBackAndIsToldForAPerson)
{
    TTempProgramDir dir;
    const QString path = CollectLogPath(dir.Path());
    // With no log written yet there is no last run.
    EXPECT_FALSE(LastCollectRun(path).has_value());
    const QDateTime night(QDate(2026, 12, 12), QTime(23, 30, 0));
    AppendCollectLog(path, TwoTills(night.addDays(-1), false));
    AppendCollectLog(path, TwoTills(night, true));
    // a line cut off by a power cut and a line of something else are passed over
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A cut-off JSON line with no line end; the reader must pass over it and still return the run
    // appended before it.
    file.write("{\"run\":\"2026-12-13T23:3");
    file.close();

    const std::optional<TCollectRun> last = LastCollectRun(path);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Start, night);
    EXPECT_EQ(last->End, night.addSecs(75));
    ASSERT_EQ(last->Registers.size(), 2);
    EXPECT_EQ(last->Registers[1].Failure, QStringLiteral("Connect...Error!"));
    EXPECT_EQ(last->Registers[1].Tries, 3);
    EXPECT_EQ(last->Registers[0].Bytes, 102870);
    // Only Till1 got every kind it asked for, so one register is complete.
    EXPECT_EQ(last->CompleteCount(), 1);
    EXPECT_EQ(CollectSummaryLines(*last),
              (QStringList{QStringLiteral("Till1:  2 of 2 reports, 40 s"),
                           QStringLiteral("Till2:  1 of 2 reports, 1 min 15 s, 3 tries, failed: Connect...Error!")}));
    // The run ended at 23:31:15, and one hour after 23:30 is past midnight, so it is told as
    // "yesterday".
    EXPECT_EQ(CollectStatusLine(*last, night.addSecs(3600)),
              QStringLiteral("Last collection: yesterday 23:31, 1 of 2 registers, not all reports from Till2"));
    TCollectRun good = TwoTills(night, false);
    good.Findings << QStringLiteral("Till1: daily report number 12 is missing");
    // Two minutes after the start is the same day, so "today"; the one finding is counted as an
    // archive check.
    EXPECT_EQ(CollectStatusLine(good, night.addSecs(120)),
              QStringLiteral("Last collection: today 23:31, 2 of 2 registers, all reports; archive check: 1 finding"));
}

}  // namespace
