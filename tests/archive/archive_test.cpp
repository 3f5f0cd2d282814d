// The report archive on SQLite and on a real PostgreSQL server: reports made
// by the simulated register go in decoded, once, and come back as sums.

#include "archive/archive.h"
#include "archive/archivesql.h"
#include "common/pgserver.h"
#include "common/testsupport.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TSimRegister SampleRegister()
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    return reg;
}

struct TEngine {
    const char *Name;
    bool Postgres;
};

class ArchiveEngines : public ::testing::TestWithParam<TEngine> {
protected:
    TArchiveLocation Where()
    {
        if (GetParam().Postgres)
            return ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()), Dir.Path());
        return DefaultArchiveLocation(Dir.Path());
    }
    TTempProgramDir Dir;
};

TEST_P(ArchiveEngines, DailyReportGoesInOnceWithItsFigures)
{
    TSimRegister reg = SampleRegister();
    sim::Sell(reg, 20, 7);
    const QByteArray daily = SimReportBytes(reg, TSimReport::Daily);
    const QByteArray plu = SimReportBytes(reg, TSimReport::PLU);
    TArchive archive(Where());
    EXPECT_EQ(archive.SchemaVersion(), TArchive::LatestSchemaVersion());
    const QString name = QStringLiteral("Shop 'A'; DROP TABLE reports; --");
    EXPECT_TRUE(archive.Add({name, rpDaily, QStringLiteral("d.hex"), daily, {}}, TTextCodec()));
    EXPECT_FALSE(archive.Add({name, rpDaily, QStringLiteral("d.hex"), daily, {}}, TTextCodec()));
    EXPECT_TRUE(archive.Add({name, rpPLU, QStringLiteral("p.hex"), plu, {}}, TTextCodec()));
    EXPECT_EQ(archive.ReportCount(), 2);
    EXPECT_TRUE(archive.Contains(name, ReportHash(daily)));

    const TXZRptRec rec = DecodeXZReport(TReportBuffer{daily, QString()}, 0);
    const QDate date = QDate::fromString(rec.Status.ReportDate, QStringLiteral("dd-MM-yyyy"));
    const QList<TDailySums> sums = archive.SumDaily(date, date, TArchiveGrouping::Register);
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].Period, name);
    EXPECT_EQ(sums[0].NetSales, std::llround(rec.NetSales * ArchiveMoneyScale));
    EXPECT_EQ(sums[0].FiscalReceipts, rec.FiscalReceipts);
    const QList<TPLUTotal> top = archive.TopPLUs(date, date, true, 5);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_FALSE(top[0].Name.isEmpty());
    EXPECT_GT(top[0].Total, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveEngines,
                         ::testing::Values(TEngine{"SQLite", false}, TEngine{"PostgreSQL", true}),
                         [](const auto &param) { return std::string(param.param.Name); });

}  // namespace
