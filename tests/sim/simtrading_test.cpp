// A trading day on the simulated register: receipts rung up with "sell",
// the end of day with "close-day". The expected figures are summed here
// from the record bytes as the report files carry them, not taken from the
// simulator's own bookkeeping.

#include "base/errors.h"
#include "common/testsupport.h"
#include "sim/simregister.h"
#include "sim/simtrading.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Packed BCD, high digits first, of n bytes at the offset.
qint64 Bcd(const QByteArray &b, int at, int n)
{
    qint64 v = 0;
    for (int k = 0; k < n; ++k) {
        const auto byte = quint8(b[at + k]);
        v = v * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    }
    return v;
}

qint64 Word(const QByteArray &b, int at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); }

// The register's 38-byte PLU record: quantity at 29 (4 bytes), total at 33
// (5 bytes), stock at 25 (4 bytes, sign in bit 7).
qint64 PLUQuantity(const QByteArray &r) { return Bcd(r, 29, 4); }
qint64 PLUTotal(const QByteArray &r) { return Bcd(r, 33, 5); }
qint64 PLUStock(const QByteArray &r)
{
    QByteArray m = r.mid(25, 4);
    m[0] = char(quint8(m[0]) & 0x7F);
    return (quint8(r[25]) & 0x80) ? -Bcd(m, 0, 4) : Bcd(m, 0, 4);
}
// Department record: tax at 13, quantity at 19 (4 bytes), total at 23 (5).
// Recycling entry: price at 19 (4), sold at 23 (2), returned at 25 (2).

// The daily block's fields, by their offsets in RAM page 25.
struct TDay {
    qint64 NetSales, DayAmount1, DayCount, CashInDrawer, FiscalReceipts;
    qint64 ClerkCount[4], ClerkAmount[4], Group[9];
};

TDay DayOf(const QByteArray &d)
{
    TDay day{};
    day.DayAmount1 = Bcd(d, 0, 5);
    day.NetSales = Bcd(d, 24, 5);
    day.DayCount = Bcd(d, 64, 2);
    day.CashInDrawer = Bcd(d, 66, 5);
    for (int c = 0; c < 4; ++c) {
        day.ClerkCount[c] = Word(d, 153 + 7 * c);
        day.ClerkAmount[c] = Bcd(d, 155 + 7 * c, 5);
    }
    for (int g = 0; g < 9; ++g)
        day.Group[g] = Bcd(d, 181 + 5 * g, 5);
    day.FiscalReceipts = Bcd(d, 226, 2);
    return day;
}

// A small shop: VAT A 23 %, B 8 %, C 5 %, D not in use, I tax-free.
// PLUs 1-5 can be sold (5 by weight, flag 1); 6 has no name, 7 no price,
// 8 a department without VAT index, 9 a department on VAT D (not in use),
// 10 a department that does not exist.
const char *const kShop = R"({
  "status": {"decimals": 2, "vatRates": [23, 8, 5, 99.99, 99.99, 99.99, 99.99, 99.99], "taxFreeIndex": 9,
             "reportDate": "2026-12-31", "reportTime": "20:00:00", "reportNo": 41},
  "departments": [
    {"no": 1, "name": "BAKERY", "tax": 3}, {"no": 2, "name": "DRINKS", "tax": 1, "quantity": 3, "total": 14.97},
    {"no": 3, "name": "BOOKS", "tax": 2}, {"no": 4, "name": "STAMPS", "tax": 9},
    {"no": 5, "name": "NONE", "tax": 10}, {"no": 6, "name": "OLD", "tax": 4}],
  "plu": [
    {"no": 1, "name": "BREAD", "department": 1, "price": 3.49, "stock": 500},
    {"no": 2, "name": "COLA", "department": 2, "price": 4.99, "stock": 20, "quantity": 3, "total": 14.97},
    {"no": 3, "name": "NOVEL", "department": 3, "price": 39.90},
    {"no": 4, "name": "STAMP", "department": 4, "price": 3.10},
    {"no": 5, "name": "CHEESE KG", "department": 1, "price": 42.99, "flag": 1},
    {"no": 6, "department": 1, "price": 1.00},
    {"no": 7, "name": "FREE", "department": 1, "price": 0},
    {"no": 8, "name": "NO VAT", "department": 5, "price": 1.00},
    {"no": 9, "name": "OLD VAT", "department": 6, "price": 1.00},
    {"no": 2999, "name": "NO DEPT", "department": 9, "price": 1.00}],
  "recycling": [{"no": 1, "barcode": 5900000000101, "price": 0.50}, {"no": 7, "barcode": 5900000000200, "price": 10.00}],
  "daily": {"netSales": 14.97, "dayAmount1": 14.97, "groupTotal1": 14.97, "clerkBCount": 1, "clerkBAmount": 14.97,
            "cashInDrawer": 14.97, "dayCount": 1, "fiscalReceipts": 1}
})";

TSimRegister Shop(bool stock = false)
{
    TSimRegister reg;
    reg.FromJson(QJsonDocument::fromJson(kShop).object());
    reg.Status.StockMode = stock;
    return reg;
}

// Everything a receipt may change, for comparing two registers.
QByteArray Counters(const TSimRegister &reg)
{
    QByteArray all = reg.Daily();
    for (int no = 1; no <= TSimRegister::PLUCount; ++no)
        all += reg.PLU(no);
    for (int no = 1; no <= TSimRegister::DeptCount; ++no)
        all += reg.Department(no);
    for (int no = 1; no <= TSimRegister::RecyCount; ++no)
        all += reg.Recycling(no);
    return all;
}

// The day's figures add up from the bottom: PLU counters into their
// departments, departments into the VAT groups of their VAT index (A..H
// groups 1..8, I group 0), the groups into the net sales, which the
// cashiers share; the drawer holds the net sales and the deposits sold,
// less those paid back.
void ExpectDayAddsUp(const TSimRegister &reg)
{
    QMap<int, qint64> deptQty, deptTotal;
    qint64 all = 0;
    for (int no = 1; no <= TSimRegister::PLUCount; ++no) {
        const QByteArray p = reg.PLU(no);
        deptQty[quint8(p[12])] += PLUQuantity(p);
        deptTotal[quint8(p[12])] += PLUTotal(p);
        all += PLUTotal(p);
    }
    qint64 groups[9] = {};
    for (int d = 1; d <= TSimRegister::DeptCount; ++d) {
        const QByteArray dept = reg.Department(d);
        EXPECT_EQ(Bcd(dept, 19, 4), deptQty.value(d)) << "department " << d;
        EXPECT_EQ(Bcd(dept, 23, 5), deptTotal.value(d)) << "department " << d;
        const int tax = quint8(dept[13]);
        if (tax >= 1 && tax <= 9)
            groups[tax == 9 ? 0 : tax] += Bcd(dept, 23, 5);
    }
    const TDay day = DayOf(reg.Daily());
    EXPECT_EQ(day.NetSales, all);
    EXPECT_EQ(day.DayAmount1, all);
    for (int g = 0; g < 9; ++g)
        EXPECT_EQ(day.Group[g], groups[g]) << "VAT group " << g;
    qint64 clerkCount = 0, clerkAmount = 0;
    for (int c = 0; c < 4; ++c) {
        clerkCount += day.ClerkCount[c];
        clerkAmount += day.ClerkAmount[c];
    }
    EXPECT_EQ(clerkCount, day.FiscalReceipts);
    EXPECT_EQ(day.DayCount, day.FiscalReceipts);
    EXPECT_EQ(clerkAmount, all);
    qint64 deposits = 0;
    for (int no = 1; no <= TSimRegister::RecyCount; ++no) {
        const QByteArray e = reg.Recycling(no);
        deposits += (Bcd(e, 23, 2) - Bcd(e, 25, 2)) * Bcd(e, 19, 4);
    }
    EXPECT_EQ(day.CashInDrawer, all + deposits);
}

TEST(TSimTradingTest, SalesAddUpInEveryReport)
{
    for (const bool stock : {false, true}) {
        SCOPED_TRACE(stock ? "stock mode" : "without stock");
        TSimRegister reg = Shop(stock);
        const TSimRegister before = reg;
        ExpectDayAddsUp(before);
        const QString said = sim::Sell(reg, 300, 5);
        EXPECT_TRUE(said.startsWith("300 receipts rung up")) << qPrintable(said);
        ExpectDayAddsUp(reg);

        for (int no = 1; no <= TSimRegister::PLUCount; ++no) {
            const QByteArray p = reg.PLU(no), old = before.PLU(no);
            const qint64 sold = PLUQuantity(p) - PLUQuantity(old);
            if (no > 5) {
                EXPECT_EQ(p, old) << "PLU " << no << " cannot be sold";
                continue;
            }
            EXPECT_GT(sold, 0) << "PLU " << no;
            if (no != 5) {
                EXPECT_EQ(sold % 1000, 0) << "PLU " << no << " is sold by the piece";
            }
            // Every line rounds on its own: at most half a cent each.
            const qint64 price = Bcd(p, 13, 4);
            const qint64 gained = PLUTotal(p) - PLUTotal(old);
            EXPECT_NEAR(double(gained), double(price * sold) / 1000, double(sold) / 100) << "PLU " << no;
            EXPECT_EQ(PLUStock(p), stock ? PLUStock(old) - sold : PLUStock(old)) << "PLU " << no;
            EXPECT_EQ(p.left(25), old.left(25)) << "PLU " << no << " keeps name, price and barcode";
        }
        const TDay day = DayOf(reg.Daily());
        EXPECT_GT(day.Group[0], 0);   // the tax-free stamps
        EXPECT_EQ(day.FiscalReceipts, 301);
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(day.ClerkCount[c], 0) << "cashier " << c;
        for (int no = 1; no <= TSimRegister::RecyCount; ++no) {
            const QByteArray e = reg.Recycling(no);
            if (no != 1 && no != 7) {
                EXPECT_EQ(e, before.Recycling(no));
                continue;
            }
            EXPECT_GT(Bcd(e, 23, 2), 0) << "entry " << no << " sold";
            EXPECT_GT(Bcd(e, 25, 2), 0) << "entry " << no << " returned";
        }
    }
}

// The demo's register: a day that adds up, and still does after more sales.
TEST(TSimTradingTest, SampleDayAddsUpBeforeAndAfterSales)
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    ExpectDayAddsUp(reg);
    const qint64 receipts = DayOf(reg.Daily()).FiscalReceipts;
    sim::Sell(reg, 40, 1);
    ExpectDayAddsUp(reg);
    EXPECT_EQ(DayOf(reg.Daily()).FiscalReceipts, receipts + 40);
}

TEST(TSimTradingTest, TheSameSeedGivesTheSameDay)
{
    TSimRegister a = Shop(), b = Shop(), c = Shop(), next = Shop();
    sim::Sell(a, 40, 7);
    sim::Sell(b, 15, 7);
    sim::Sell(b, 25, 7);
    sim::Sell(c, 40, 8);
    EXPECT_EQ(HexBytes(Counters(a)), HexBytes(Counters(b)));
    EXPECT_NE(Counters(a), Counters(c));
    // The next day with the same seed is another day.
    sim::CloseDay(next);
    sim::Sell(next, 40, 7);
    EXPECT_NE(DayOf(next.Daily()).NetSales, DayOf(a.Daily()).NetSales - DayOf(Shop().Daily()).NetSales);
}

TEST(TSimTradingTest, CloseDayStartsTheNextReport)
{
    TSimRegister reg = Shop(true);
    reg.Status.ReportState = 1;
    sim::Sell(reg, 50, 1);
    const TSimRegister sold = reg;
    const QString said = sim::CloseDay(reg);
    EXPECT_THAT(said, ContainsText("report 41 of 2026-12-31"));
    EXPECT_EQ(reg.Status.ReportNo, 42);
    EXPECT_EQ(reg.Status.ReportDate, QDate(2027, 1, 1));
    EXPECT_EQ(reg.Status.ReportTime, sold.Status.ReportTime);
    EXPECT_EQ(reg.Status.ReportState, 0);
    EXPECT_EQ(reg.Daily(), QByteArray(256, '\0'));
    for (int no = 1; no <= TSimRegister::PLUCount; ++no) {
        EXPECT_EQ(HexBytes(reg.PLU(no)), HexBytes(sold.PLU(no).left(29) + QByteArray(9, '\0'))) << "PLU " << no;
    }
    for (int no = 1; no <= TSimRegister::DeptCount; ++no)
        EXPECT_EQ(HexBytes(reg.Department(no)), HexBytes(sold.Department(no).left(19) + QByteArray(9, '\0')));
    for (int no = 1; no <= TSimRegister::RecyCount; ++no)
        EXPECT_EQ(HexBytes(reg.Recycling(no)), HexBytes(sold.Recycling(no).left(23) + QByteArray(4, '\0') + sold.Recycling(no).mid(27)));

    // A register without a date takes today's; the last report number and
    // the last date the status block holds end the series.
    TSimRegister undated;
    sim::CloseDay(undated);
    EXPECT_EQ(undated.Status.ReportDate, QDate::currentDate());
    EXPECT_EQ(undated.Status.ReportNo, 1);
    TSimRegister last = Shop();
    last.Status.ReportNo = 999999;
    EXPECT_THROW(sim::CloseDay(last), EAppError);
    last.Status.ReportNo = 5;
    last.Status.ReportDate = QDate(2099, 12, 31);
    EXPECT_THROW(sim::CloseDay(last), EAppError);
    EXPECT_EQ(HexBytes(Counters(last)), HexBytes(Counters(Shop())));
}

TEST(TSimTradingTest, NothingToSellOrAFullCounter)
{
    TSimRegister empty;
    EXPECT_THROW(sim::Sell(empty, 1, 1), EAppError);
    EXPECT_EQ(Counters(empty), Counters(TSimRegister()));

    // The fiscal receipt count has four digits: two more fit, then it stops
    // with the receipts rung up so far kept.
    TSimRegister reg = Shop();
    QByteArray daily = reg.Daily();
    daily.replace(226, 2, FromHex("99 97"));
    daily.replace(64, 2, FromHex("00 00"));
    reg.SetDaily(daily);
    try {
        sim::Sell(reg, 5, 1);
        ADD_FAILURE() << "sold past the receipt counter";
    } catch (const EAppError &e) {
        EXPECT_TRUE(e.Message().startsWith("2 of 5 receipts rung up")) << qPrintable(e.Message());
        EXPECT_THAT(e.Message(), ContainsText("fiscalReceipts"));
    }
    const TDay day = DayOf(reg.Daily());
    EXPECT_EQ(day.FiscalReceipts, 9999);
    EXPECT_EQ(day.DayCount, 2);
}

TEST(TSimTradingTest, LinesAndOptions)
{
    using K = sim::TTradingCommand;
    struct Case {
        const char *line;
        bool trading;
        K::TKind kind;
        int count;
    } lines[] = {
        {"sell 5", true, K::Sell, 5},
        {"  sell \t 9999 ", true, K::Sell, 9999},
        {"close-day", true, K::CloseDay, 0},
        {"save", false, K::Sell, 0},
        {"", false, K::Sell, 0},
        {"close-day now", false, K::Sell, 0},
    };
    for (const Case &c : lines) {
        const auto command = sim::ParseTradingLine(QString::fromLatin1(c.line));
        ASSERT_EQ(command.has_value(), c.trading) << c.line;
        if (command) {
            EXPECT_EQ(command->Kind, c.kind) << c.line;
            EXPECT_EQ(command->Count, c.count) << c.line;
        }
    }
    for (const char *bad : {"sell", "sell x", "sell 0", "sell 10000", "sell 2 3", "sell -1"})
        EXPECT_THROW(sim::ParseTradingLine(QString::fromLatin1(bad)), EAppError) << bad;

    const auto options = sim::TradingOptions({"qv27k-sim", "--pty", "--sell", "5", "--close-day", "--state", "s.json",
                                              "--sell=3", "--seed", "4"});
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].Kind, K::Sell);
    EXPECT_EQ(options[0].Count, 5);
    EXPECT_EQ(options[1].Kind, K::CloseDay);
    EXPECT_EQ(options[2].Kind, K::Sell);
    EXPECT_EQ(options[2].Count, 3);
    EXPECT_THROW(sim::TradingOptions({"qv27k-sim", "--sell"}), EAppError);
    EXPECT_THROW(sim::TradingOptions({"qv27k-sim", "--sell=many"}), EAppError);
}

// The reads the report fetches send, answered with the day's figures.
TSimReply Send(TSimRegister &reg, int cmd, int addr, const QByteArray &head)
{
    return reg.Handle({cmd, addr, head + QByteArray(256 - head.size(), '\0')});
}

TEST(TSimTradingTest, ReportReadsCarryTheDay)
{
    for (const bool stock : {false, true}) {
        SCOPED_TRACE(stock ? "stock mode" : "without stock");
        TSimRegister reg = Shop(stock);
        sim::Sell(reg, 60, 3);
        ASSERT_EQ(Send(reg, 14, 1, FromHex("34 12 00 00 26 12 12 16 20 00 00 01")).Kind, TSimReply::rAck);
        const TSimReply status = Send(reg, 0, 0, {});
        ASSERT_EQ(status.Kind, TSimReply::rFrame);
        EXPECT_EQ(quint8(status.Data[39]), stock ? 1 : 0);
        EXPECT_EQ(HexBytes(status.Data.mid(46, 3)), "00 00 41");

        // Daily: RAM page 25 asked for in a block that still holds the status.
        QByteArray ask = status.Data;
        ask.replace(0, 3, FromHex("19 00 10"));
        const TSimReply daily = reg.Handle({14, 16, ask});
        ASSERT_EQ(daily.Kind, TSimReply::rFrame);
        const TDay day = DayOf(daily.Data);
        EXPECT_EQ(day.FiscalReceipts, 61);

        // PLUs: groups of 7 records of 34 bytes, or 6 of 38 in stock mode.
        const int group = stock ? 6 : 7, size = stock ? 38 : 34;
        QByteArray plus;
        int reads = 0;
        for (int first = 1; first <= 3000; first += group, ++reads) {
            QByteArray req(1, '\0');
            for (int no = first; no < first + group && no <= 3000; ++no) {
                req[0] = char(req[0] + 1);
                req += char((no - 1) & 0xFF);
                req += char((no - 1) >> 8);
            }
            const TSimReply r = Send(reg, 14, 3, req);
            ASSERT_EQ(r.Kind, TSimReply::rFrame) << "read " << reads << ": " << qPrintable(r.Note);
            plus += r.Data.left(group * size);
        }
        EXPECT_EQ(reads, stock ? 500 : 429);
        EXPECT_EQ(256 + plus.size(), stock ? 114256 : 102358);
        qint64 pluTotal = 0;
        for (int no = 1; no <= 3000; ++no) {
            const QByteArray rec = plus.mid((no - 1) * size, size);
            const int at = stock ? 29 : 25;
            EXPECT_EQ(Bcd(rec, at, 4), PLUQuantity(reg.PLU(no))) << "PLU " << no;
            pluTotal += Bcd(rec, at + 4, 5);
        }
        EXPECT_EQ(pluTotal, day.NetSales);

        // Departments: one block of eight 28-byte records.
        const TSimReply depts = Send(reg, 14, 6, {});
        ASSERT_EQ(depts.Kind, TSimReply::rFrame);
        qint64 deptTotal = 0;
        for (int d = 0; d < 8; ++d)
            deptTotal += Bcd(depts.Data, 28 * d + 23, 5);
        EXPECT_EQ(deptTotal, day.NetSales);

        // Recycling: seven blocks, 50 entries of 32 bytes.
        QByteArray recy;
        for (int i = 0; i < 7; ++i) {
            const TSimReply r = Send(reg, 3, i, {});
            ASSERT_EQ(r.Kind, TSimReply::rFrame) << i;
            recy += r.Data;
        }
        EXPECT_EQ(recy.size(), 1792);
        EXPECT_EQ(Bcd(recy, 6 * 32 + 23, 2), Bcd(reg.Recycling(7), 23, 2));
        EXPECT_GT(Bcd(recy, 6 * 32 + 23, 2), 0);
    }
}

// The qv27k-sim program: trading options in the order given, typed lines
// on its standard input, and the same day as the register in-process.
#ifdef Q_OS_UNIX
const QString kSim = QStringLiteral(QV27K_BIN_DIR "/qv27k-sim");

QJsonObject StateOf(const QString &path)
{
    TSimRegister reg;
    reg.Load(path);
    return reg.ToJson();
}

TEST(TSimTradingTest, ProgramTradesFromOptionsAndTypedLines)
{
    if (!QFile::exists(kSim))
        GTEST_SKIP() << "qv27k-sim is not built";
    TTempProgramDir dir;
    dir.Write("served.json", kShop);
    QProcess sim;
    sim.start(kSim, {"--pty", "--state", dir.File("served.json"), "--seed", "3", "--sell", "10", "--close-day", "--sell=4"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    EXPECT_TRUE(sim.readLine().startsWith("/dev/"));
    // Several lines in one piece, a wrong one among them; closing the input
    // ends the simulator, which saves its state.
    sim.write("sell 6\nsell x\nclose-day\n  sell 2");
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(sim.readAllStandardError());
    EXPECT_THAT(said, ContainsText("10 receipts rung up"));
    EXPECT_THAT(said, ContainsText("sell needs a number of receipts from 1 to 9999, not \"x\""));

    TSimRegister expected = Shop();
    sim::Sell(expected, 10, 3);
    sim::CloseDay(expected);
    sim::Sell(expected, 4, 3);
    sim::Sell(expected, 6, 3);
    sim::CloseDay(expected);
    sim::Sell(expected, 2, 3);
    EXPECT_EQ(StateOf(dir.File("served.json")), expected.ToJson());
    EXPECT_EQ(expected.Status.ReportNo, 43);

    // Without --pty the options run on the state file and the simulator ends.
    dir.Write("batch.json", kShop);
    QProcess batch;
    batch.start(kSim, {"--state", dir.File("batch.json"), "--sell", "7"});
    ASSERT_TRUE(batch.waitForFinished(10000));
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().constData();
    TSimRegister seven = Shop();
    sim::Sell(seven, 7, 1);   // the default seed
    EXPECT_EQ(StateOf(dir.File("batch.json")), seven.ToJson());

    struct Case {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"--state", dir.File("batch.json"), "--sell", "0"}, 2, "sell needs a number"},
        {{"--sell", "5"}, 2, "--state FILE"},
        {{"--state", dir.File("empty.json"), "--sell", "5"}, 1, "nothing to sell"},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(kSim, c.args);
        ASSERT_TRUE(p.waitForFinished(10000)) << qPrintable(c.args.join(' '));
        EXPECT_EQ(p.exitCode(), c.exitCode) << qPrintable(c.args.join(' '));
        const QString out = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_THAT(out, ContainsText(QLatin1String(c.says)));
    }
    EXPECT_EQ(StateOf(dir.File("batch.json")), seven.ToJson());
    EXPECT_FALSE(QFile::exists(dir.File("empty.json")));
}
#endif

} // namespace
