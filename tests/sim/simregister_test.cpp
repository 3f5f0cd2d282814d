// The simulated register's answers, at the level of command, address and
// data block. Expected bytes are written out by hand from the record
// layouts, not produced by the register's own code.

#include "base/errors.h"
#include "common/testsupport.h"
#include "sim/simregister.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QByteArray Block(const QByteArray &head)
{
    QByteArray b = head;
    b.append(QByteArray(256 - b.size(), '\0'));
    return b;
}

TSimReply Send(TSimRegister &reg, int cmd, int addr, const QByteArray &head = {})
{
    return reg.Handle({cmd, addr, Block(head)});
}

// Hello from station 1234 asking for the given rate ordinal; program mode when normal is false.
TSimReply Hello(TSimRegister &reg, int ordinal = 0, bool normal = true)
{
    return Send(reg, 14, 1, FromHex("34 12 00 00 26 12 12 16 20 00") + QByteArray(1, char(ordinal)) + QByteArray(1, normal ? 1 : 0));
}

QByteArray Name(const char *text)
{
    QByteArray n(text);
    n.append(QByteArray(12 - n.size(), ' '));
    return n;
}

// PLU write form: name, department, price 12.50, barcode 1234567890123, flag.
QByteArray PLUForm(const char *name, int dept, int flag)
{
    return Name(name) + QByteArray(1, char(dept)) + FromHex("00 00 12 50") + FromHex("01 23 45 67 89 01 23") + QByteArray(1, char(flag));
}

TEST(TSimRegisterTest, StatusBlockCarriesEachFieldAtItsOffset)
{
    TSimRegister reg;
    TSimStatus &s = reg.Status;
    s.Decimals = 3;
    s.ReportState = 1;
    s.StatusWord = -2;
    s.VatRates = {2300, 850, 9999, 0, 500, 9999, 9999, 9999};
    s.TaxChangeCount = {1234, 17, 0, 0, 0, 0, 0, 9999};
    s.TaxFreeIndex = 3;
    s.ChangesReportPending = true;
    s.StockMode = true;
    s.ReportDate = QDate(2024, 3, 15);
    s.ReportTime = QTime(9, 5, 7);
    s.ReportNo = 123;
    s.FooterLetter = 2;
    ASSERT_EQ(Hello(reg).Kind, TSimReply::rAck);
    const TSimReply r = Send(reg, 0, 0);
    ASSERT_EQ(r.Kind, TSimReply::rFrame);
    const QByteArray &b = r.Data;
    ASSERT_EQ(b.size(), 256);
    EXPECT_EQ(HexBytes(b.left(50)),
              HexBytes(FromHex("03 01 00 ff fe"                          // decimals, reports, unused, status word
                               "23 00 08 50 99 99 00 00 05 00 99 99 99 99 99 99"  // rate slots
                               "34 12 17 00 00 00 00 00 00 00 00 00 00 00 99 99"  // change counters, low pair first
                               "03 01 01"                                 // tax-free, changes report, stock mode
                               "24 03 15 09 05 07 00 01 23 02")));       // date, time, report number, footer
    EXPECT_EQ(b.mid(50).count('\0'), 206);
}

TEST(TSimRegisterTest, SessionRulesAndRates)
{
    TSimRegister reg;
    EXPECT_EQ(reg.ListenRate(), 9600);
    // nothing but hello and goodbye outside a session
    EXPECT_EQ(Send(reg, 0, 0).Kind, TSimReply::rRefuse);
    EXPECT_EQ(Send(reg, 14, 2, FromHex("34 12 00 00 01")).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.LastGoodbyeCode, 1);
    // the hello's rate ordinal is the session's rate; an unknown one is refused
    EXPECT_EQ(Hello(reg, 5).Kind, TSimReply::rRefuse);
    EXPECT_EQ(Hello(reg, 2).Kind, TSimReply::rAck);
    EXPECT_TRUE(reg.Connected());
    EXPECT_EQ(reg.ListenRate(), 38400);
    EXPECT_EQ(Send(reg, 9, 0).Kind, TSimReply::rRefuse);   // unknown command
    EXPECT_EQ(Send(reg, 14, 9).Kind, TSimReply::rRefuse);  // unknown address
    EXPECT_EQ(Send(reg, 15, 0).Kind, TSimReply::rRefuse);  // program frame outside program mode
    EXPECT_EQ(Send(reg, 14, 2, FromHex("34 12 00 00 02")).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.LastGoodbyeCode, 2);
    EXPECT_FALSE(reg.Connected());
    EXPECT_EQ(reg.ListenRate(), 9600);
}

TEST(TSimRegisterTest, PLUWriteAndReadWithoutStock)
{
    TSimRegister reg;
    // sales counters already in the register stay when the record is written
    QByteArray old(38, '\0');
    old.replace(29, 9, FromHex("00 01 25 00  00 00 01 23 45"));   // quantity 12.500, total 123.45
    reg.SetPLU(300, old);
    Hello(reg);
    QByteArray text(98, 'x');
    text.replace(0, 24, "PC0300---ZMIANA---0001--");
    const QByteArray entry1 = FromHex("2b 01") + PLUForm("MILK", 2, 1) + text;   // PLU 300
    const QByteArray entry2 = FromHex("00 00") + PLUForm("BREAD", 1, 0) + QByteArray(98, 'y');  // PLU 1
    ASSERT_EQ(entry1.size(), 125);
    const TSimReply w = Send(reg, 14, 5, QByteArray(1, 2) + entry1 + entry2);
    ASSERT_EQ(w.Kind, TSimReply::rAck) << qPrintable(w.Note);
    ASSERT_EQ(reg.Changes.size(), 2);
    EXPECT_EQ(reg.Changes[0].No, 300);
    EXPECT_EQ(reg.Changes[0].Text, text);

    // read 7: PLU 300, PLU 1 and five empty ones, 34 bytes each from byte 0
    const TSimReply r = Send(reg, 14, 3, FromHex("07 2b 01 00 00 02 00 03 00 04 00 05 00 06 00"));
    ASSERT_EQ(r.Kind, TSimReply::rFrame);
    EXPECT_EQ(HexBytes(r.Data.left(34)), HexBytes(PLUForm("MILK", 2, 1) + FromHex("00 01 25 00 00 00 01 23 45")));
    EXPECT_EQ(HexBytes(r.Data.mid(34, 34)), HexBytes(PLUForm("BREAD", 1, 0) + QByteArray(9, '\0')));
    EXPECT_EQ(r.Data.mid(68).count('\0'), 256 - 68);

    // refusals: stock writes, 8 records, a PLU beyond 3000
    EXPECT_EQ(Send(reg, 14, 8, QByteArray(1, 1) + QByteArray(31, '\0')).Kind, TSimReply::rRefuse);
    EXPECT_EQ(Send(reg, 14, 3, FromHex("08")).Kind, TSimReply::rRefuse);
    EXPECT_EQ(Send(reg, 14, 3, FromHex("01 b8 0b")).Kind, TSimReply::rRefuse);  // index 3000
}

TEST(TSimRegisterTest, PLUWriteAndReadInStockMode)
{
    TSimRegister reg;
    reg.Status.StockMode = true;
    Hello(reg);
    // 8 entries of 31 bytes: PLU 1..8 with stock -1.5 (80 00 15 00)
    QByteArray block(1, 8);
    for (int k = 0; k < 8; ++k)
        block += QByteArray(1, char(k)) + QByteArray(1, '\0') + PLUForm("ITEM", k + 1, 0) + FromHex("80 00 15 00");
    ASSERT_EQ(block.size(), 1 + 8 * 31);
    ASSERT_EQ(Send(reg, 14, 8, block).Kind, TSimReply::rAck);
    EXPECT_TRUE(reg.Changes.isEmpty());
    const TSimReply r = Send(reg, 14, 3, FromHex("06 00 00 01 00 02 00 03 00 04 00 05 00"));
    ASSERT_EQ(r.Kind, TSimReply::rFrame);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(HexBytes(r.Data.mid(38 * j, 38)),
                  HexBytes(PLUForm("ITEM", j + 1, 0) + FromHex("80 00 15 00") + QByteArray(9, '\0')));
    EXPECT_EQ(r.Data.mid(228).count('\0'), 28);
    EXPECT_EQ(Send(reg, 14, 3, FromHex("07")).Kind, TSimReply::rRefuse);       // at most 6 in stock mode
    EXPECT_EQ(Send(reg, 14, 5, FromHex("01")).Kind, TSimReply::rRefuse);       // change records only without stock
}

TEST(TSimRegisterTest, DepartmentWriteKeepsTextAndCounter)
{
    TSimRegister reg;
    reg.Status.TaxChangeCount[2] = 4;
    QByteArray old(28, '\0');
    old.replace(0, 19, Name("FRUIT") + FromHex("00 01 00 00 00 01 00"));   // tax A
    old.replace(19, 9, FromHex("00 00 20 00 00 00 00 50 00"));              // quantity 2.000, total 50.00
    reg.SetDepartment(3, old);
    Hello(reg);

    // department 3 moves from VAT A to VAT B: counter 4 + 1 = 5 at bytes 141 and 217
    QByteArray block(256, '\0');
    block[0] = 1;
    block.replace(1, 20, QByteArray(1, 2) + Name("FRUIT") + FromHex("00 02 00 00 00 02 50"));
    QByteArray text(120, ' ');
    text.replace(0, 24, "GRUPA 3--ZMIANA---0005--");
    block.replace(21, 120, text);
    block.replace(141, 2, FromHex("05 00"));
    block.replace(217, 2, FromHex("05 00"));
    const TSimReply w = reg.Handle({14, 7, block});
    ASSERT_EQ(w.Kind, TSimReply::rAck) << qPrintable(w.Note);
    EXPECT_EQ(reg.Status.TaxChangeCount[2], 5);
    EXPECT_EQ(HexBytes(reg.StatusBlock().mid(25, 2)), "05 00");
    ASSERT_EQ(reg.Changes.size(), 1);
    EXPECT_EQ(reg.Changes[0].Kind, "department");
    EXPECT_EQ(reg.Changes[0].Counter, 5);
    EXPECT_EQ(reg.Changes[0].Text, text);

    // the read gives the 8 records at 28 (d - 1); the counters stay
    const TSimReply r = Send(reg, 14, 6);
    ASSERT_EQ(r.Kind, TSimReply::rFrame);
    EXPECT_EQ(HexBytes(r.Data.mid(56, 28)),
              HexBytes(Name("FRUIT") + FromHex("00 02 00 00 00 02 50  00 00 20 00 00 00 00 50 00")));
    // an empty department: no name, tax 10
    EXPECT_EQ(HexBytes(r.Data.mid(0, 28)), HexBytes(QByteArray(13, '\0') + QByteArray(1, 10) + QByteArray(14, '\0')));

    // a price change with the same tax leaves the tax-change count alone
    block[1 + 1 + 12 + 3 + 3] = char(0x60);
    block.replace(141, 2, FromHex("01 00"));
    ASSERT_EQ(reg.Handle({14, 7, block}).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.Status.TaxChangeCount[2], 5);
    // a department beyond 8, a counter that is not BCD
    block[1] = 8;
    EXPECT_EQ(reg.Handle({14, 7, block}).Kind, TSimReply::rRefuse);
    block[1] = 2;
    block.replace(141, 2, FromHex("0a 00"));
    EXPECT_EQ(reg.Handle({14, 7, block}).Kind, TSimReply::rRefuse);
}

TEST(TSimRegisterTest, RecyclingFiveWritesSevenReads)
{
    TSimRegister reg;
    // sold 3, returned 1 already counted for entry 12
    QByteArray sold(32, '\0');
    sold.replace(23, 4, FromHex("00 03 00 01"));
    reg.SetRecycling(12, sold);
    Hello(reg);
    // write image: slot s carries barcode s+1 and price 0.50 (BCD 00 00 00 50)
    for (int c = 0; c < 5; ++c) {
        QByteArray chunk;
        for (int i = 0; i < 10; ++i) {
            const int s = 10 * c + i;
            chunk += QByteArray(12, '\0') + QByteArray(5, '\0') + FromHex(QByteArray::number(s + 1).rightJustified(4, '0').constData()) +
                     FromHex("00 00 00 50");
        }
        ASSERT_EQ(chunk.size(), 230);
        ASSERT_EQ(Send(reg, 4, c, chunk).Kind, TSimReply::rAck);
    }
    EXPECT_EQ(Send(reg, 4, 5).Kind, TSimReply::rRefuse);

    QByteArray memory;
    for (int a = 0; a < 7; ++a) {
        const TSimReply r = Send(reg, 3, a);
        ASSERT_EQ(r.Kind, TSimReply::rFrame);
        memory += r.Data;
    }
    EXPECT_EQ(Send(reg, 3, 7).Kind, TSimReply::rRefuse);
    ASSERT_EQ(memory.size(), 1792);
    // entry 12 (s = 11) at byte 352: barcode 12, price 0.50, its counters kept
    EXPECT_EQ(HexBytes(memory.mid(32 * 11, 32)),
              HexBytes(QByteArray(12, '\0') + FromHex("00 00 00 00 00 00 12  00 00 00 50  00 03 00 01") + QByteArray(5, '\0')));
    // entry 50 (s = 49) at byte 1568
    EXPECT_EQ(HexBytes(memory.mid(32 * 49 + 12, 11)), "00 00 00 00 00 00 50 00 00 00 50");
    EXPECT_EQ(memory.mid(1600).count('\0'), 192);
}

TEST(TSimRegisterTest, MemoryPagesOfRomAndRam)
{
    TSimRegister reg;
    QByteArray daily(256, '\0');
    daily.replace(24, 5, FromHex("00 00 12 34 56"));
    reg.SetDaily(daily);
    QByteArray program(256, '\x5a');
    reg.SetRomPage(16, program);
    Hello(reg);
    struct Case {
        const char *request;   // Block bytes 0..2
        QByteArray expected;
    } cases[] = {
        {"19 00 10", daily},               // RAM page 25: the daily block
        {"10 00 00", program},             // ROM page 16 as programmed
        {"05 00 10", QByteArray(256, '\0')},
        {"ff ff 10", QByteArray(256, '\xff')},   // beyond the RAM
    };
    for (const Case &c : cases) {
        const TSimReply r = Send(reg, 14, 16, FromHex(c.request));
        ASSERT_EQ(r.Kind, TSimReply::rFrame) << c.request;
        EXPECT_EQ(r.Data, c.expected) << c.request;
    }
    // the same ROM page reads the same twice and differs from the next page
    const QByteArray rom3 = Send(reg, 14, 16, FromHex("03 00 00")).Data;
    EXPECT_EQ(rom3, Send(reg, 14, 16, FromHex("03 00 00")).Data);
    EXPECT_NE(rom3, Send(reg, 14, 16, FromHex("04 00 00")).Data);
    EXPECT_EQ(Send(reg, 14, 16, FromHex("00 00 20")).Kind, TSimReply::rRefuse);
}

TEST(TSimRegisterTest, ParameterBlockSetsTheVatRates)
{
    TSimRegister reg;
    Hello(reg);
    // tax-free VAT C (3 at byte 177), then the rates of A, B, D .. I
    QByteArray block(256, '\0');
    block.replace(0, 4, FromHex("05 00 12 34"));
    block.replace(5, 5, QByteArray("SHOP\0", 5));
    block[177] = 3;
    block.replace(178, 16, FromHex("23 00 08 00 05 00 00 00 99 99 99 99 99 99 99 99"));
    ASSERT_EQ(reg.Handle({1, 0, block}).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.Parameters, block);
    const QByteArray s = reg.StatusBlock();
    EXPECT_EQ(HexBytes(s.mid(5, 16)), "23 00 08 00 05 00 00 00 99 99 99 99 99 99 99 99");
    EXPECT_EQ(s[37], 3);
    // a rate that is not BCD is refused and changes nothing
    block.replace(178, 2, FromHex("2a 00"));
    EXPECT_EQ(reg.Handle({1, 0, block}).Kind, TSimReply::rRefuse);
    EXPECT_EQ(HexBytes(reg.StatusBlock().mid(5, 2)), "23 00");
}

TEST(TSimRegisterTest, ProgramModeBeginBlocksEnd)
{
    TSimRegister reg;
    const QByteArray before = reg.RomPage(17);
    ASSERT_EQ(Hello(reg, 0, false).Kind, TSimReply::rAck);
    EXPECT_TRUE(reg.ProgramMode());
    EXPECT_EQ(Send(reg, 0, 0).Kind, TSimReply::rRefuse);     // no status in program mode
    EXPECT_EQ(Send(reg, 14, 16, FromHex("00 00 10")).Kind, TSimReply::rFrame);  // the hello's identification read
    EXPECT_EQ(Send(reg, 15, 16, QByteArray(256, 1)).Kind, TSimReply::rRefuse);  // block before the start
    ASSERT_EQ(Send(reg, 15, 0, FromHex("4d 5a")).Kind, TSimReply::rAck);
    QByteArray last(256, 2);
    last.replace(254, 2, FromHex("34 12"));    // image checksum 0x1234
    ASSERT_EQ(Send(reg, 15, 16, QByteArray(256, 1)).Kind, TSimReply::rAck);
    ASSERT_EQ(Send(reg, 15, 17, last).Kind, TSimReply::rAck);
    // an end word that is not the carried checksum is refused; nothing is programmed
    EXPECT_EQ(Send(reg, 15, 1, FromHex("35 12")).Kind, TSimReply::rRefuse);
    EXPECT_EQ(reg.RomPage(17), before);
    ASSERT_EQ(Send(reg, 15, 1, FromHex("34 12")).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.RomPage(16), QByteArray(256, 1));
    EXPECT_EQ(reg.RomPage(17), last);
    EXPECT_EQ(reg.ProgramWord, 0x5a4d);
    EXPECT_EQ(reg.ProgramChecksum, 0x1234);
    EXPECT_EQ(reg.ProgramBlocks, 2);
    EXPECT_FALSE(reg.Connected());
}

TEST(TSimRegisterTest, ProgramWithoutBlocksEndsAtOnce)
{
    // an image of 4096 bytes or less sends no block: start then end
    TSimRegister reg;
    Hello(reg, 0, false);
    ASSERT_EQ(Send(reg, 15, 0, FromHex("01 00")).Kind, TSimReply::rAck);
    EXPECT_EQ(Send(reg, 15, 1, FromHex("aa 55")).Kind, TSimReply::rAck);
    EXPECT_EQ(reg.ProgramBlocks, 0);
}

// --- state file ------------------------------------------------------------

TEST(TSimStateTest, JsonRoundTripKeepsEveryByte)
{
    TSimRegister reg;
    reg.HomeRate = 19200;
    reg.Status.Decimals = 2;
    reg.Status.StockMode = true;
    reg.Status.TaxChangeCount[7] = 42;
    reg.Status.ReportDate = QDate(2026, 12, 11);
    reg.Status.ReportTime = QTime(21, 30, 5);
    reg.Status.ReportNo = 77;
    // a readable PLU and one with the negative price marker, which is kept as an image
    reg.SetPLU(1, PLUForm("BREAD", 1, 0) + FromHex("00 01 50 00  00 00 20 00  00 00 00 25 00"));
    reg.SetPLU(3000, Name("ODD") + FromHex("01 ff 00 00 00") + QByteArray(21, '\0'));
    QByteArray dept(28, '\0');
    dept.replace(0, 19, Name("DAIRY") + FromHex("00 01 00 00 00 00 00"));
    reg.SetDepartment(2, dept);
    QByteArray recy(32, '\0');
    recy.replace(12, 15, FromHex("00 00 00 00 00 00 07 00 00 00 50 00 02 00 00"));
    reg.SetRecycling(7, recy);
    QByteArray daily(256, '\0');
    daily.replace(66, 5, FromHex("00 00 05 00 00"));
    daily.replace(153, 2, FromHex("01 02"));
    reg.SetDaily(daily);
    reg.SetRamPage(3, QByteArray(256, '\x11'));
    reg.SetRomPage(16, QByteArray(256, '\x22'));
    reg.Parameters = QByteArray(256, '\x01');
    reg.Changes.append({QStringLiteral("department"), 2, 3, QByteArray(120, 'z')});
    reg.Changes.append({QStringLiteral("PLU"), 1, 0, QByteArray(98, '\x81')});

    TTempProgramDir dir;
    reg.Save(dir.File("state.json"));
    const QJsonObject json = QJsonDocument::fromJson(dir.Read("state.json")).object();
    // readable where the bytes allow it
    const QJsonArray plus = json.value("plu").toArray();
    ASSERT_EQ(plus.size(), 2);
    EXPECT_EQ(plus[0].toObject().value("name").toString(), "BREAD");
    EXPECT_DOUBLE_EQ(plus[0].toObject().value("price").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(plus[0].toObject().value("stock").toDouble(), 15.0);
    EXPECT_THAT(plus[1].toObject(), ContainsText("image"));
    EXPECT_DOUBLE_EQ(json.value("daily").toObject().value("cashInDrawer").toDouble(), 500.0);
    EXPECT_EQ(json.value("daily").toObject().value("clerkACount").toInt(), 513);

    TSimRegister back;
    back.Load(dir.File("state.json"));
    EXPECT_EQ(back.HomeRate, 19200);
    EXPECT_EQ(HexBytes(back.StatusBlock()), HexBytes(reg.StatusBlock()));
    for (int no : {1, 2, 3000})
        EXPECT_EQ(HexBytes(back.PLU(no)), HexBytes(reg.PLU(no))) << no;
    for (int no = 1; no <= 8; ++no)
        EXPECT_EQ(back.Department(no), reg.Department(no)) << no;
    EXPECT_EQ(back.Recycling(7), reg.Recycling(7));
    EXPECT_EQ(back.Daily(), reg.Daily());
    EXPECT_EQ(back.RamPage(3), reg.RamPage(3));
    EXPECT_EQ(back.RomPage(16), reg.RomPage(16));
    EXPECT_EQ(back.Parameters, reg.Parameters);
    ASSERT_EQ(back.Changes.size(), 2);
    EXPECT_EQ(back.Changes[0].Counter, 3);
    EXPECT_EQ(back.Changes[1].Text, reg.Changes[1].Text);
}

TEST(TSimStateTest, HandWrittenFieldsAndErrors)
{
    TTempProgramDir dir;
    dir.Write("ok.json", R"({"status": {"decimals": 2, "vatRates": [23, 8, 5, 0, 99.99, 99.99, 99.99, 99.99]},
        "plu": [{"no": 7, "name": "TEA", "department": 3, "price": 4.99, "barcode": 5900000000007}],
        "daily": {"netSales": 1234.56, "fiscalReceipts": 42}})");
    TSimRegister reg;
    reg.Load(dir.File("ok.json"));
    EXPECT_EQ(HexBytes(reg.PLU(7).left(25)),
              HexBytes(Name("TEA") + FromHex("03 00 00 04 99 05 90 00 00 00 00 07 00")));
    EXPECT_EQ(HexBytes(reg.Daily().mid(24, 5)), "00 00 12 34 56");
    EXPECT_EQ(HexBytes(reg.Daily().mid(226, 2)), "00 42");
    EXPECT_EQ(HexBytes(reg.StatusBlock().mid(5, 8)), "23 00 08 00 05 00 00 00");

    struct Case {
        const char *json;
        const char *message;   // part of the error text
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"format": "something else"})", "format"},
        {R"({"plu": [{"name": "NO NUMBER"}]})", "\"no\""},
        {R"({"plu": [{"no": 1, "name": "A NAME LONGER THAN 12"}]})", "name"},
        {R"({"plu": [{"no": 2, "price": -1}]})", "price"},
        {R"({"departments": [{"no": 9}]})", "departments"},
        {R"({"status": {"decimals": "two"}})", "decimals"},
        {R"({"ram": {"3": "00 11"}})", "256"},
        {R"({"listenRate": 4800})", "listenRate"},
        {R"({"plu": [{"no": 1, "prcie": 2.5}]})", "unknown field \"prcie\""},
        {R"({"status": {"stock": true}})", "unknown key \"stock\""},
        {R"({"plus": []})", "unknown key \"plus\""},
    };
    for (const Case &c : cases) {
        dir.Write("bad.json", c.json);
        TSimRegister bad;
        bad.SetPLU(1, PLUForm("KEEP", 1, 0) + QByteArray(13, '\0'));
        try {
            bad.Load(dir.File("bad.json"));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const EAppError &e) {
            EXPECT_THAT(e.Message(), ContainsText(QLatin1String(c.message)));
        }
        // a faulty file changes nothing
        EXPECT_EQ(bad.PLU(1).left(4), "KEEP") << c.json;
    }
    EXPECT_THROW(reg.Load(dir.File("missing.json")), EFileError);
}

} // namespace

namespace {

// The demo's sample register: it loads, and its figures add up the way a
// day of trade does (PLU totals into departments, departments into the
// daily block's cashier and VAT group totals).
TEST(TSimStateTest, SampleStateLoadsAndAddsUp)
{
    TSimRegister reg;
    reg.Load(QStringLiteral(QV27K_SOURCE_DIR "/tools/sample-state.json"));
    const QJsonObject json = reg.ToJson();
    const auto cents = [](const QJsonValue &v) { return qRound64(v.toDouble() * 100); };

    QMap<int, qint64> deptTotals;
    for (const QJsonValue &v : json.value("plu").toArray()) {
        const QJsonObject p = v.toObject();
        ASSERT_THAT(p, Not(ContainsText("image"))) << p.value("no").toInt();
        EXPECT_EQ(cents(p.value("total")), qRound64(p.value("price").toDouble() * p.value("quantity").toDouble() * 100))
            << "PLU " << p.value("no").toInt();
        deptTotals[p.value("department").toInt()] += cents(p.value("total"));
    }
    qint64 all = 0;
    for (const QJsonValue &v : json.value("departments").toArray()) {
        const QJsonObject d = v.toObject();
        EXPECT_EQ(cents(d.value("total")), deptTotals.value(d.value("no").toInt())) << "department " << d.value("no").toInt();
        all += cents(d.value("total"));
    }
    const QJsonObject daily = json.value("daily").toObject();
    EXPECT_EQ(cents(daily.value("netSales")), all);
    EXPECT_EQ(cents(daily.value("clerkAAmount")) + cents(daily.value("clerkBAmount")), all);
    EXPECT_EQ(cents(daily.value("groupTotal1")) + cents(daily.value("groupTotal3")), all);
    EXPECT_EQ(daily.value("clerkACount").toInt() + daily.value("clerkBCount").toInt(), daily.value("fiscalReceipts").toInt());
}

} // namespace
