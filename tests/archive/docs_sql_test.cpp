// Every example query of docs/archive.md runs on both engines against an
// archive with reports in it, and the VAT example gives the program's sums.

#include "archive/archive.h"
#include "archive/archivesql.h"
#include "common/pgserver.h"
#include "common/testsupport.h"
#include "sim/simregister.h"
#include "sim/simreports.h"
#include "sim/simtrading.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Collects the body of every ```sql fenced block in the doc. The lazy .*? stops each match at its
// own closing fence, and the opening fence must be followed directly by "\n". A missing file gives
// an empty list, which the ASSERT_GE below turns into a failure.
QStringList DocQueries()
{
    QFile file(QStringLiteral(QV27K_SOURCE_DIR "/docs/archive.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList queries;
    static const QRegularExpression block(QStringLiteral("```sql\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(text); it.hasNext();)
        queries << it.next().captured(1).trimmed();
    return queries;
}

class DocsSql : public ::testing::TestWithParam<bool> {};

TEST_P(DocsSql, ExampleQueriesRunAndAgreeWithTheProgram)
{
    TTempProgramDir dir;
    // The parameter true means a fresh PostgreSQL database; false means the default archive
    // location in the temporary folder.
    const TArchiveLocation where = GetParam()
                                       ? ParseArchiveUrl(SharedPgServer().Url(SharedPgServer().UniqueDatabase()),
                                                         dir.Path())
                                       : DefaultArchiveLocation(dir.Path());
    TArchive archive(where);
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    reg.Status.ReportDate = QDate(2026, 11, 2);
    // Three days from 2 November are sold, with 15 receipts each. Every day archives a daily and a
    // PLU report with no fetch time.
    for (int day = 0; day < 3; ++day) {
        sim::Sell(reg, 15, quint32(day + 1));
        // the first day's report is fetched twice, growing in between
        if (day == 0) {
            ASSERT_TRUE(archive.Add({QStringLiteral("Till 1"), rpDaily, QStringLiteral("a"),
                                     SimReportBytes(reg, TSimReport::Daily), {}}, TTextCodec()));
            sim::Sell(reg, 5, 99);
        }
        ASSERT_TRUE(archive.Add({QStringLiteral("Till 1"), rpDaily, QStringLiteral("d"),
                                 SimReportBytes(reg, TSimReport::Daily), {}}, TTextCodec()));
        ASSERT_TRUE(archive.Add({QStringLiteral("Till 1"), rpPLU, QStringLiteral("p"),
                                 SimReportBytes(reg, TSimReport::PLU), {}}, TTextCodec()));
        sim::CloseDay(reg);
    }

    const QStringList queries = DocQueries();
    ASSERT_GE(queries.size(), 5) << "docs/archive.md lost its examples";
    // Every example must execute; a failure prints the query and the driver's error.
    for (const QString &sql : queries) {
        QSqlQuery q(archive.Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
    }

    // the VAT example over November gives what SumDaily gives
    const auto vat = std::find_if(queries.cbegin(), queries.cend(),
                                  [](const QString &sql) { return sql.contains(QLatin1String("vat_groups")); });
    ASSERT_NE(vat, queries.cend());
    const QString vatSql = *vat;
    QSqlQuery q(archive.Database());
    ASSERT_TRUE(q.exec(vatSql));
    const QList<TDailySums> sums =
        archive.SumDaily(QDate(2026, 11, 1), QDate(2026, 11, 30), TArchiveGrouping::Month);
    // November grouped by month must give exactly one row to compare against.
    ASSERT_EQ(sums.size(), 1);
    QMap<QChar, qint64> gross;
    // Column 0's first character is taken as the VAT letter and column 4 as the gross. ToUnits
    // converts the gross to archive units, and rows are summed per letter.
    while (q.next())
        gross[q.value(0).toString().at(0)] += ToUnits(q.value(4), ArchiveMoneyScale);
    ASSERT_FALSE(gross.isEmpty());
    for (const TVatSum &v : sums[0].Vat)
        EXPECT_EQ(gross.value(v.Letter), v.Gross) << "letter " << v.Letter.toLatin1();
}

INSTANTIATE_TEST_SUITE_P(Engines, DocsSql, ::testing::Values(false, true),
                         [](const auto &param) { return std::string(param.param ? "PostgreSQL" : "SQLite"); });

}  // namespace
