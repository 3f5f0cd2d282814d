// Thirty days of trade on qv27k-sim, each day's daily and PLU report fetched
// over a pseudo-terminal by qv27k into the report archive: the month sums
// and the top PLUs of the archive equal what the thirty reports say, on
// SQLite and, pushed there, on PostgreSQL.

#include "archivee2e.h"
#include "base/protocol.h"
#include "link_simprocess.h"

#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using namespace archivee2e;

QString Letter(int group) { return group == 0 ? QStringLiteral("I") : QString(QChar(ushort('A' + group - 1))); }

TEST(ArchiveDaysE2E, ThirtyFetchedDaysAddUpInTheArchive)
{
    const TArchiveFolder shop(false);
    QTemporaryDir simDir;
    const QString state = simDir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(QFile::copy(SampleState, state));
    QFile::setPermissions(state, QFile::ReadOwner | QFile::WriteOwner);

    // One register trades thirty days: the day's receipts and its close are
    // typed on the simulator's input, and every day's daily report is
    // fetched over the line; the PLU report on every third day (it takes a
    // second of the line's time, and a third of the days rank the PLUs as
    // well as all of them).
    QList<QJsonObject> dailies, plus;
    TSimProcess sim(BinDir, {QStringLiteral("--state"), state, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    for (int day = 0; day < 30; ++day) {
        const QString sold = sim.Type(QStringLiteral("sell %1").arg(3 + day % 4));
        ASSERT_TRUE(sold.contains(QStringLiteral("rung up"))) << "day " << day << ": " << sold.toStdString();
        QStringList kinds{QStringLiteral("daily")};
        if (day % 3 == 0)
            kinds << QStringLiteral("plu");
        for (const QString &kind : kinds) {
            const TQv27kRun fetch = shop.Run({"--port", sim.Device(), "--register", "shop", "report", kind});
            ASSERT_EQ(fetch.Status, 0) << "day " << day << ": " << fetch.Err.toStdString();
            const TQv27kRun show = shop.Run({"show", fetch.Out.trimmed(), "--json"});
            ASSERT_EQ(show.Status, 0) << show.Err.toStdString();
            (kind == QLatin1String("daily") ? dailies : plus) << JsonOf(show);
        }
        const QString closed = sim.Type(QStringLiteral("close-day"));
        ASSERT_FALSE(closed.isEmpty()) << "day " << day;
        ASSERT_FALSE(closed.contains(QStringLiteral("cannot"))) << closed.toStdString();
    }
    ASSERT_EQ(plus.size(), 10);
    // what the thirty reports say, in cents
    QMap<QString, qint64> expected;
    for (const QJsonObject &d : dailies) {
        expected[QStringLiteral("net_sales")] += Cents(d.value(QStringLiteral("NetSales")).toDouble());
        expected[QStringLiteral("net_total")] += Cents(d.value(QStringLiteral("NetTotal")).toDouble());
        expected[QStringLiteral("tax_total")] += Cents(d.value(QStringLiteral("TaxTotal")).toDouble());
        expected[QStringLiteral("cash_in_drawer")] += Cents(d.value(QStringLiteral("CashInDrawer")).toDouble());
        expected[QStringLiteral("fiscal_receipts")] += d.value(QStringLiteral("FiscalReceipts")).toInt();
        for (int g = 0; g < VatGroupCount; ++g)
            for (const auto &[key, field] : {std::pair{"gross", "GroupTotal"}, std::pair{"net", "GroupNet"},
                                             std::pair{"tax", "GroupTax"}})
                expected[Letter(g) + QLatin1Char(' ') + QLatin1String(key)] +=
                    Cents(d.value(QLatin1String(field)).toArray().at(g).toDouble());
    }
    const auto dateOf = [](const QJsonObject &report) {
        return QDate::fromString(report.value(QStringLiteral("status")).toObject().value(QStringLiteral("ReportDate")).toString(),
                                 QStringLiteral("dd-MM-yyyy"))
            .toString(Qt::ISODate);
    };
    const QString from = dateOf(dailies.first()), to = dateOf(dailies.last());
    ASSERT_FALSE(from.isEmpty());
    ASSERT_LT(from, to);

    const QStringList sumArgs{"sum", "daily", "--from", from, "--to", to, "--by", "month", "--json"};
    const TQv27kRun sum = shop.Run(sumArgs);
    ASSERT_EQ(sum.Status, 0) << sum.Err.toStdString();
    const QJsonObject result = JsonOf(sum);
    const QJsonObject sums = result.value(QStringLiteral("sums")).toObject();
    EXPECT_EQ(sums.value(QStringLiteral("reports")).toInt(), 30);
    EXPECT_EQ(sums.value(QStringLiteral("registers")).toArray(), QJsonArray{QStringLiteral("shop")});
    EXPECT_EQ(result.value(QStringLiteral("periods")).toArray().size(), from.left(7) == to.left(7) ? 1 : 2);
    for (const char *key : {"net_sales", "net_total", "tax_total", "cash_in_drawer"})
        EXPECT_EQ(Cents(sums.value(QLatin1String(key)).toDouble()), expected.value(QLatin1String(key))) << key;
    EXPECT_EQ(sums.value(QStringLiteral("fiscal_receipts")).toInt(), expected.value(QStringLiteral("fiscal_receipts")));
    QMap<QString, qint64> vat;
    for (const QJsonValue &v : sums.value(QStringLiteral("vat")).toArray())
        for (const char *key : {"gross", "net", "tax"})
            vat[v.toObject().value(QStringLiteral("letter")).toString() + QLatin1Char(' ') + QLatin1String(key)] =
                Cents(v.toObject().value(QLatin1String(key)).toDouble());
    EXPECT_FALSE(vat.isEmpty());
    for (int g = 0; g < VatGroupCount; ++g)
        for (const char *key : {"gross", "net", "tax"}) {
            const QString name = Letter(g) + QLatin1Char(' ') + QLatin1String(key);
            EXPECT_EQ(vat.value(name), expected.value(name)) << name.toStdString();
        }

    // the line of sums as CSV: amounts with 2 decimals
    const TQv27kRun csv = shop.Run({"sum", "daily", "--from", from, "--to", to, "--by", "week", "--csv"});
    ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
    const QStringList csvLines = csv.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(csvLines.size(), 3);
    EXPECT_TRUE(csvLines.first().startsWith(QStringLiteral("Period,Reports,Registers,Gross total,Net total,Tax total,Net sales,")))
        << csvLines.first().toStdString();
    const auto money = [](qint64 cents) {
        return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    };
    const QStringList sumLine = csvLines.last().split(QLatin1Char(','));
    ASSERT_GE(sumLine.size(), 7) << csvLines.last().toStdString();
    EXPECT_EQ(sumLine.mid(0, 3), (QStringList{"Sum", "30", "shop"}));
    EXPECT_EQ(sumLine[4], money(expected.value(QStringLiteral("net_total"))));
    EXPECT_EQ(sumLine[5], money(expected.value(QStringLiteral("tax_total"))));
    EXPECT_EQ(sumLine[6], money(expected.value(QStringLiteral("net_sales"))));

    // the PLUs by revenue, from the thirty PLU reports
    QMap<int, qint64> revenue;
    for (const QJsonObject &p : plus)
        for (const QJsonValue &v : p.value(QStringLiteral("items")).toArray())
            revenue[v.toObject().value(QStringLiteral("No")).toInt()] += Cents(v.toObject().value(QStringLiteral("Total")).toDouble());
    QList<std::pair<qint64, int>> ranked;
    for (auto it = revenue.cbegin(); it != revenue.cend(); ++it)
        if (it.value() != 0)
            ranked << std::pair{-it.value(), it.key()};
    std::sort(ranked.begin(), ranked.end());
    const TQv27kRun top = shop.Run({"top", "plu", "--from", from, "--to", to, "--by", "revenue", "-n", "5", "--json"});
    ASSERT_EQ(top.Status, 0) << top.Err.toStdString();
    const QJsonArray list = JsonOf(top).value(QStringLiteral("items")).toArray();
    ASSERT_EQ(list.size(), std::min<qsizetype>(5, ranked.size()));
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].toObject().value(QStringLiteral("no")).toInt(), ranked[i].second) << "rank " << i + 1;
        EXPECT_EQ(Cents(list[i].toObject().value(QStringLiteral("total")).toDouble()), -ranked[i].first) << "rank " << i + 1;
    }

    // the month's charts, drawn without a display into the three formats
    const struct {
        const char *Chart, *File, *Title;
        QStringList More;
    } charts[] = {
        {"daily", "daily.pdf", "Net sales per day", {}},
        {"vat", "vat.svg", "VAT per month", {"--register", "shop"}},
        {"top-plu", "top.png", "Top 20 PLUs by revenue", {"--by", "revenue"}},
    };
    for (const auto &c : charts) {
        const QString out = shop.File(QLatin1String(c.File));
        const TQv27kRun chart =
            shop.Run(QStringList{"chart", QLatin1String(c.Chart), "--from", from, "--to", to, out} + c.More);
        ASSERT_EQ(chart.Status, 0) << c.Chart << ": " << chart.Err.toStdString();
        EXPECT_EQ(chart.Out.trimmed(), out);
        EXPECT_TRUE(chart.Err.isEmpty()) << chart.Err.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.File;
        const QByteArray bytes = file.readAll();
        QString title = QStringLiteral("%1, %2 to %3").arg(QLatin1String(c.Title), from, to);
        if (!c.More.isEmpty() && c.More.first() == QLatin1String("--register"))
            title += QStringLiteral(", register shop");
        if (out.endsWith(QLatin1String("png"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        } else if (out.endsWith(QLatin1String("svg"))) {
            QXmlStreamReader xml(bytes);
            QStringList texts;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::Characters)
                    texts << xml.text().toString().trimmed();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            EXPECT_TRUE(texts.contains(title)) << texts.join(QLatin1Char('|')).left(400).toStdString();
        } else {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
            ASSERT_TRUE(pdftotext.waitForFinished(20000));
            EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().contains(title)) << c.File;
        }
    }
    // no department report was fetched: the chart says so, and so does
    // stderr; an unknown format is a usage error
    const TQv27kRun empty = shop.Run({"chart", "departments", "--from", from, "--to", to,
                                      shop.File(QStringLiteral("empty.svg"))});
    EXPECT_EQ(empty.Status, 0) << empty.Err.toStdString();
    EXPECT_TRUE(empty.Err.contains(QLatin1String("no reports in the archive"))) << empty.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shop.File(QStringLiteral("empty.svg"))));
    const TQv27kRun jpeg = shop.Run({"chart", "daily", "--from", from, "--to", to, shop.File(QStringLiteral("x.jpg"))});
    EXPECT_EQ(jpeg.Status, 2);
    EXPECT_FALSE(QFileInfo::exists(shop.File(QStringLiteral("x.jpg"))));

    // pushed to PostgreSQL, the same answers
    const QString central = SharedPgServer().Url(SharedPgServer().UniqueDatabase());
    const TQv27kRun push = shop.Run({"archive", "push", central});
    ASSERT_EQ(push.Status, 0) << push.Err.toStdString();
    EXPECT_EQ(push.Out, QStringLiteral("40 reports copied, 0 already there\n"));
    const TQv27kRun there = shop.Run(sumArgs + QStringList{"--archive", central});
    ASSERT_EQ(there.Status, 0) << there.Err.toStdString();
    EXPECT_EQ(JsonOf(there), result);
}

}  // namespace
