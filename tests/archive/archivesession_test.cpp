// The run's archive session: fetched reports are archived under the
// register's name; an archive that cannot be opened is not tried again for
// every report of a run.

#include "archive/archivesession.h"
#include "common/testsupport.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <gtest/gtest.h>

namespace {

QByteArray DailyBytes(int receipts)
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    sim::Sell(reg, receipts, 5);
    return SimReportBytes(reg, TSimReport::Daily);
}

TEST(ArchiveSession, NamesTheRegisterAndRemembersAnArchiveThatDidNotOpen)
{
    TTempProgramDir dir;
    TArchiveSession session(dir.Context);
    session.RegisterOverride = QStringLiteral("Till 7");
    EXPECT_EQ(session.RegisterName(), QStringLiteral("Till 7"));
    const TStoredNote first = session.Store(rpDaily, dir.File(QStringLiteral("a.hex")), DailyBytes(3));
    EXPECT_TRUE(first.Ok) << first.Text.toStdString();
    EXPECT_EQ(first.Text, QStringLiteral("archived"));
    EXPECT_TRUE(session.Archive().Contains(QStringLiteral("Till 7"), ReportHash(DailyBytes(3))));
    EXPECT_EQ(session.Store(rpDaily, dir.File(QStringLiteral("a.hex")), DailyBytes(3)).Text,
              QStringLiteral("already archived"));

    // a server nobody listens on: the reason, then the same reason at once
    // for the next report, even after the setting was mended
    TTempProgramDir other;
    other.Write(QStringLiteral("SYSTEM.CFG"), "[Archive]\r\nUrl=postgresql://shop@127.0.0.1:1/shops\r\n");
    TArchiveSession down(other.Context);
    const TStoredNote failed = down.Store(rpDaily, other.File(QStringLiteral("b.hex")), DailyBytes(4));
    EXPECT_FALSE(failed.Ok);
    EXPECT_THAT(failed.Text, ContainsText("not archived: cannot open the archive postgresql://shop@127.0.0.1:1/shops"));
    other.Write(QStringLiteral("SYSTEM.CFG"), "[Archive]\r\nUrl=\r\n");
    const TStoredNote again = down.Store(rpDaily, other.File(QStringLiteral("c.hex")), DailyBytes(5));
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(again.Text, failed.Text);
    // the archive itself, asked for by a person, is opened again
    EXPECT_EQ(down.Archive().ReportCount(), 0);
}

}  // namespace
