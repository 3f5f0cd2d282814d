// qv27k upload over a pseudo-terminal against qv27k-sim seeded with a known
// register: the item file set it writes, byte for byte.

#include "common/testsupport.h"
#include "link_simprocess.h"
#include "qv27krun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// The register: 2 price decimals, no stock mode; PLUs 1, 2 and 3000,
// departments 1 and 2, recycling entries 1 and 50 (records as the register
// keeps them: PLUs with their stock field).
const char *const RegisterState = R"({
  "format": "qv27k-sim state 1",
  "listenRate": 9600,
  "status": {"decimals": 2, "reportState": 1},
  "plu": [
    {"no": 1, "image": "4D494C4B20314C2020202020 01 00000249 05901234123457 00 00000000 00012500 0000003113"},
    {"no": 2, "image": "AF5552454B20202020202020 02 00000399 00000000000000 01 00000000 00000000 0000000000"},
    {"no": 3000, "image": "4C415354204F4E4520202020 08 00123456 00000000000007 02 00000000 00000001 0000000001"}
  ],
  "departments": [
    {"no": 1, "image": "444149525920202020202020 00 01 00 00000000 00001000 0000001234"},
    {"no": 2, "image": "42414B455259202020202020 03 0A 01 00000500 00000000 0000000000"}
  ],
  "recycling": [
    {"no": 1, "image": "000000000000000000000000 00000000000123 00000050 0012 0003 0000000000"},
    {"no": 50, "image": "000000000000000000000000 00000000009999 00000150 0100 0000 0000000000"}
  ]
})";

// What the set must hold afterwards: 8-bit text (Ż is 0xAF in windows-1250),
// TABs, CR LF, named rows only for the PLUs and departments, 50 recycling
// lines.
QByteArray ExpectedPLU()
{
    return "MILK 1L\t1\t2.49\t5901234123457\t0\t0.000\t12.500\t31.13\r\n"
           "\xAFUREK\t2\t3.99\t0\t1\t0.000\t0.000\t0.00\r\n"
           "LAST ONE\t8\t1234.56\t7\t2\t0.000\t0.001\t0.01\r\n";
}

QByteArray ExpectedDEP()
{
    return "DAIRY\t0\t1\t0\t0.00\t1.000\t12.34\r\n"
           "BAKERY\t3\t\t1\t5.00\t0.000\t0.00\r\n";
}

QByteArray ExpectedRCY()
{
    QByteArray bytes = "1\t0.50\t123\t12\t6.00\t3\t1.50\r\n";
    for (int n = 2; n <= 49; ++n)
        bytes += QByteArray::number(n) + "\t0.00\t0\t0\t0.00\t0\t0.00\r\n";
    bytes += "50\t1.50\t9999\t100\t150.00\t0\t0.00\r\n";
    return bytes;
}

// qv27k in the C locale: '.' as the decimal separator of the files.
TQv27kRun Qv27k(const QStringList &args)
{
    qputenv("LC_ALL", "C");
    return RunQv27k(BinDir, args, 120000);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(UploadE2E, WholeRegisterIntoAnExistingSet)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("register.json"));
    WriteFile(state, RegisterState);
    // an older set: every row of it is replaced by the register's
    const QString set = dir.filePath(QStringLiteral("shop.PLU"));
    WriteFile(set, "OLD 1\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\nOLD 2\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\n");
    WriteFile(dir.filePath(QStringLiteral("shop.DEP")), "OLD DEPT\t0\t1\t0\t0.00\t0.000\t0.00\r\n");

    TSimProcess sim(BinDir, {QStringLiteral("--state"), state, QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

    const TQv27kRun run = Qv27k({"--program-dir", dir.path(), "--port", sim.Device(), "upload", set,
                            "--plu", "1-3000", "--dept", "--recy"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(HexBytes(ReadFile(set)), HexBytes(ExpectedPLU()));
    EXPECT_EQ(HexBytes(ReadFile(dir.filePath(QStringLiteral("shop.DEP")))), HexBytes(ExpectedDEP()));
    EXPECT_EQ(HexBytes(ReadFile(dir.filePath(QStringLiteral("shop.RCY")))), HexBytes(ExpectedRCY()));
    EXPECT_THAT(run.Out, ContainsText(QStringLiteral("shop.PLU")));
    // PLU 3000 follows unnamed PLUs: the user is told it moves up on reopening
    EXPECT_THAT(run.Err, ContainsText(QStringLiteral("Warning")));
    // the link's log of the exchange
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DEBUG.LOG"))));
}

TEST(UploadE2E, RefusedOrFailedRunLeavesTheSetAlone)
{
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("shop.PLU"));
    const QByteArray before = "OLD 1\t1\t1.00\t0\t0\t0.000\t0.000\t0.00\r\n";
    WriteFile(set, before);

    const TQv27kRun reversed = Qv27k({"--program-dir", dir.path(), "--port", "/dev/null/none", "upload", set,
                                 "--plu", "10-1"});
    EXPECT_EQ(reversed.Status, 2);
    EXPECT_THAT(reversed.Err, ContainsText(QStringLiteral("Invalid PLU range")));

    const TQv27kRun noPort = Qv27k({"--program-dir", dir.path(), "--port", dir.filePath("no-such-tty"),
                               "upload", set, "--dept"});
    EXPECT_EQ(noPort.Status, 1) << noPort.Err.toStdString();
    EXPECT_THAT(noPort.Err, ContainsText(QStringLiteral("Nothing was saved")));

    EXPECT_EQ(ReadFile(set), before);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("shop.DEP"))));
}
