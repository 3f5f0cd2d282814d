// qv27k download over a pseudo-terminal against qv27k-sim, as a technician
// runs it: a whole PLU table written, found in the register's memory and
// read back equal; the input errors that stop it before the line and the
// refusals of the register.

#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "link_simprocess.h"
#include "qv27krun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

class DownloadE2E : public ::testing::Test {
protected:
    TQv27kRun Qv27k(const QStringList &args) const
    {
        return RunQv27k(BinDir, QStringList({"--program-dir", Dir.path()}) + args, 120000);
    }
    QString File(const QString &name) const { return Dir.filePath(name); }
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString &name) const
    {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
};

// 3000 named PLUs, as the manager writes an item file.
QByteArray ShopPLU()
{
    QByteArray bytes;
    for (int n = 1; n <= 3000; ++n)
        bytes += QStringLiteral("ITEM %1\t%2\t%3.%4\t%5\t%6\t0.000\t0.000\t0.00\r\n")
                     .arg(n)
                     .arg(n % 8 + 1)
                     .arg(n % 100)
                     .arg(n % 97, 2, 10, QLatin1Char('0'))
                     .arg(n % 5 == 0 ? QStringLiteral("0") : QString::number(5900000000000LL + n))
                     .arg(n % 3)
                     .toLatin1();
    return bytes;
}

}  // namespace

TEST_F(DownloadE2E, WholePLUTableWrittenToTheRegister)
{
    Write("shop.PLU", ShopPLU());
    {
        TSimProcess sim(BinDir, {"--state", File("ecr.json")});
        ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

        TQv27kRun run = Qv27k({"--port", sim.Device(), "download", File("shop.PLU"), "--plu", "1-3000"});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Err,
                  "Connect...\nCheck ecr status...\nDownload PLU...\nUpload PLU...\nDownload PLU...\nDisconnect...\n");
        EXPECT_TRUE(run.Out.startsWith("Download PLU 1-3000: written to the register.\n")) << run.Out.toStdString();
        // the last line names the backup set of what the register held
        EXPECT_TRUE(run.Out.endsWith(".PLU\n")) << run.Out.toStdString();
        EXPECT_THAT(run.Out, ContainsText(Dir.path() + "/Backup/"));

        // a second download finds nothing changed
        run = Qv27k({"--port", sim.Device(), "download", File("shop.PLU"), "--plu", "1-3000"});
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_THAT(run.Out, ContainsText("nothing written"));

        // read back, the set equals the one written (the register's counters are 0)
        run = Qv27k({"--port", sim.Device(), "upload", File("copy.PLU"), "--plu", "1-3000"});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(Read("copy.PLU"), Read("shop.PLU"));
    }  // the simulator saves its memory as it ends

    const QJsonObject state = QJsonDocument::fromJson(Read("ecr.json")).object();
    const QJsonArray plus = state.value("plu").toArray();
    ASSERT_EQ(plus.size(), 3000);
    const QList<QByteArray> lines = ShopPLU().split('\n');
    for (int n = 1; n <= 3000; ++n) {
        const QJsonObject plu = plus[n - 1].toObject();
        const QList<QByteArray> cells = lines[n - 1].trimmed().split('\t');
        ASSERT_EQ(plu.value("no").toInt(), n);
        EXPECT_EQ(plu.value("name").toString().toLatin1(), cells[0]) << n;
        EXPECT_EQ(plu.value("department").toInt(), cells[1].toInt()) << n;
        EXPECT_EQ(QString::number(plu.value("price").toDouble(), 'f', 2).toLatin1(), cells[2]) << n;
        EXPECT_EQ(plu.value("barcode").toInteger(), cells[3].toLongLong()) << n;
        EXPECT_EQ(plu.value("flag").toInt(), cells[4].toInt()) << n;
    }
    EXPECT_EQ(state.value("changes").toArray().size(), 3000);
}

TEST_F(DownloadE2E, InputErrorsAndRefusals)
{
    Write("clash.PLU", "MILK\t1\t2.49\t0\t0\r\nBREAD\t1\t1.00\t0\t0\r\nMILK\t1\t2.59\t0\t0\r\n");
    struct Case {
        QStringList args;
        int status;
        const char *err;
    };
    // No register is needed: these stop before the port is opened.
    const QList<Case> usage = {
        {{"download", File("clash.PLU"), "--plu", "1-3"}, 2, "PLU name repeat: No. 1 and No. 3\n"},
        {{"download", File("clash.PLU"), "--plu", "3001"}, 2, "Invalid PLU range \"3001\""},
        {{"download", File("clash.PLU"), "--dept", "--recy"}, 2, "choose one table"},
        {{"download", File("none.PLU"), "--recy"}, 2, "no item file"},
    };
    for (const Case &c : usage) {
        const TQv27kRun run = Qv27k(QStringList({"--port", File("no-tty")}) + c.args);
        EXPECT_EQ(run.Status, c.status) << c.args.join(' ').toStdString();
        EXPECT_THAT(run.Err, ContainsText(c.err));
    }
    // the names outside the range do not matter
    TSimProcess sim(BinDir, {"--changes-pending"});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    TQv27kRun run = Qv27k({"--port", sim.Device(), "download", File("clash.PLU"), "--plu", "1-2"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Connect...\nCheck ecr status...\nPlease print changes report!\n");
    EXPECT_TRUE(run.Out.isEmpty());
}

// A newcomer's first steps in the demo: Ctrl+Alt+F3's sample data, then
// Download data of each table to the demo register, with no refusal.
TEST_F(DownloadE2E, TheDemosSampleDataDownloadsToTheDemoRegister)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"), File("ecr.json")));
    QFile::setPermissions(File("ecr.json"), QFile::ReadOwner | QFile::WriteOwner);
    TItemTableModel plu(igPLU), dept(igDepartment);
    FillSampleData(plu, dept);
    SaveTables(plu, dept, File("sample.PLU"));

    TSimProcess sim(BinDir, {"--state", File("ecr.json")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    for (const QStringList &table : {QStringList{"--dept"}, QStringList{"--recy"}, QStringList{"--plu", "1-3000"}}) {
        const TQv27kRun run = Qv27k(QStringList({"--port", sim.Device(), "download", File("sample.PLU")}) + table);
        EXPECT_EQ(run.Status, 0) << table.join(' ').toStdString() << ": " << run.Err.toStdString();
        EXPECT_THAT(run.Out, ContainsText("written to the register"));
    }
}
