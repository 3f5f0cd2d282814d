// Upload data against the simulated register on an in-process line: which
// requests go out, what lands in the grids and the recycling table, and what
// stays as it was when a read fails.

#include "common/testsupport.h"
#include "exchangesupport.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "items/itemtables.h"
#include "transfer/ecrstatus.h"
#include "transfer/steptexts.h"
#include "transfer/upload.h"

#include <gtest/gtest.h>

namespace {

// n as 8 packed BCD digits: the decimal digits are the hex nibbles.
QByteArray Bcd8(int n) { return FromHex(qPrintable(QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')))); }
// Pads the name with spaces to the register's 12-byte name field, so "MILK" becomes MILK followed
// by 8 spaces; leftJustified does not truncate, so a longer text stays longer and would shift
// every later field.
QByteArray Name(const char *text) { return QByteArray(text).leftJustified(12, ' '); }

// The register's 38-byte PLU record (stock field included).
QByteArray PLURecord(const QByteArray &name, int dept, const QByteArray &price, const char *barcode,
                     int flag, const char *stock, const char *quantity, const char *total)
{
    // The fields add up as 12 name + 1 department + 4 price + 7 barcode + 1 flag + 4 stock + 4
    // quantity + 5 total = 38 bytes, so each hex string must have exactly its field's byte count.
    return name + QByteArray(1, char(dept)) + price + FromHex(barcode) + QByteArray(1, char(flag)) +
           FromHex(stock) + FromHex(quantity) + FromHex(total);
}

// PLU n of the range tests: name "PLU n", department n mod 8 + 1, price n
// hundredths.
QByteArray NumberedPLU(int n)
{
    // For n = 105 this gives department 105 % 8 + 1 = 2 and price bytes 00 00 01 05, which reads
    // as 1.05 with the register's two decimals.
    return PLURecord(Name(qPrintable(QStringLiteral("PLU %1").arg(n))), n % 8 + 1, Bcd8(n),
                     "00 00 00 00 00 00 00", 0, "00 00 00 00", "00 00 00 00", "00 00 00 00 00");
}

// The grid row that NumberedPLU(n) should upload into with two decimals and '.' as separator: for
// n = 105 the row is "PLU 105", "2", "1.05", then zero barcode and flag, three-decimal stock and
// quantity, and a two-decimal total.
QStringList NumberedRow(int n)
{
    return {QStringLiteral("PLU %1").arg(n), QString::number(n % 8 + 1),
            QString::number(n / 100.0, 'f', 2), "0", "0", "0.000", "0.000", "0.00"};
}

// The fields of a recycling entry in one line, totals with two decimals.
QString RecyLine(const TRecy &r)
{
    return QStringList({r.PLUNo, r.PkgPrice, r.BCode, QString::number(r.SoldQty), QString::number(r.SoldTotal, 'f', 2),
                        QString::number(r.RtnQty), QString::number(r.RtnTotal, 'f', 2)})
        .join(QLatin1Char(' '));
}

// No register record uploads to this row, so finding it after a run proves that the row was not
// written.
const QStringList Sentinel{"KEEP", "9", "9.99", "9", "9", "9.000", "9.000", "9.99"};

class Upload : public ::testing::Test {
protected:
    // The '.' separator makes the expected strings use dots. Every recycling entry starts as "7
    // 1.00 42 1 1.00 2 2.00", so a test can tell an untouched entry from an uploaded or emptied
    // one.
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.'));
        PLU.SetCodec(Dir.Context.Codec);
        Dept.SetCodec(Dir.Context.Codec);
        ResetTable(PLU);
        ResetTable(Dept);
        for (TRecy &r : Recy)
            r = TRecy{QStringLiteral("7"), QStringLiteral("1.00"), QStringLiteral("42"), 1, 1.0, 2, 2.0};
    }

    // The default range 1..3000 covers the whole PLU table; 3000 is its last number, as the range
    // test shows.
    TExchangeResult Run(TItemKinds selection, qint32 from = 1, qint32 to = 3000)
    {
        return UploadData(*Sim.Link, Sink, selection, from, to, TUploadTarget{PLU, Dept, Recy});
    }
    static TItemKinds Kinds(std::initializer_list<TItemKind> kinds)
    {
        TItemKinds set;
        for (TItemKind k : kinds)
            set.Include(k);
        return set;
    }
    // The PLU numbers asked for by each read request, in order.
    QList<QList<int>> PLURequests() const
    {
        // Each read request is a frame with command 14 and address 3. Byte 3 holds the count,
        // followed by little-endian 16-bit PLU numbers counted from zero, hence the +1. For
        // example, bytes 63 00 give 99 + 1 = PLU 100.
        QList<QList<int>> requests;
        for (const TLinkPayload &p : Sim.Filter.Frames(14, 3)) {
            QList<int> numbers;
            for (int j = 0; j < p[3]; ++j)
                numbers << (p[3 + 1 + 2 * j] | p[3 + 2 + 2 * j] << 8) + 1;
            requests << numbers;
        }
        return requests;
    }
    // Command and address of every frame the host sent.
    QStringList Trace() const
    {
        QStringList trace;
        for (const TLinkPayload &p : Sim.Filter.Sent)
            trace << QStringLiteral("%1/%2").arg(p[0]).arg(p[1] | p[2] << 8);
        return trace;
    }

    // Dir must come before Sim because members are built in declaration order and Sim is
    // constructed from Dir.Context.
    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
    TRecyTable Recy;
};

}  // namespace

// Only 100..110 is asked for. The sentinels on 99 and 111 show that neighbouring register records
// are not written, and row 1 keeps its defaults. The 11 PLUs go out as 7 + 4, and margin and
// progress both count those 2 requests.
TEST_F(Upload, RangeFillsItsRowsOnly)
{
    for (int n = 99; n <= 111; ++n)
        Sim.Reg.SetPLU(n, NumberedPLU(n));
    PLU.SetRow(99, Sentinel);
    PLU.SetRow(111, Sentinel);

    EXPECT_EQ(Run(Kinds({ikPLU}), 100, 110), erDone);
    for (int n = 100; n <= 110; ++n)
        EXPECT_EQ(PLU.Row(n), NumberedRow(n)) << "PLU " << n;
    EXPECT_EQ(PLU.Row(99), Sentinel);
    EXPECT_EQ(PLU.Row(111), Sentinel);
    EXPECT_EQ(PLU.Row(1), PLUDefaults);
    EXPECT_EQ(PLURequests(), (QList<QList<int>>{{100, 101, 102, 103, 104, 105, 106},
                                                 {107, 108, 109, 110}}));
    EXPECT_EQ(Sink.Margin(), 2);
    EXPECT_EQ(Sink.Progress(), 2);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
}

// Ten PLUs split as 7 + 3, so the last request carries only the 3 numbers left and nothing past
// 10.
TEST_F(Upload, LastRequestAsksOnlyUpToTheEndOfTheRange)
{
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 10), erDone);
    EXPECT_EQ(PLURequests(), (QList<QList<int>>{{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10}}));

    // one PLU, and the very last one of the table
    Sim.Filter.Sent.clear();
    // The single-PLU range at the top end must produce a request of one number, 3000, and no
    // request past the table.
    Sim.Reg.SetPLU(3000, NumberedPLU(3000));
    EXPECT_EQ(Run(Kinds({ikPLU}), 3000, 3000), erDone);
    EXPECT_EQ(PLURequests(), (QList<QList<int>>{{3000}}));
    EXPECT_EQ(PLU.Row(3000), NumberedRow(3000));
}

TEST_F(Upload, AllThreeTablesInOneExchangeInKindOrder)
{
    // PLU 1: barcode 0 shows as 0; PLU 2 carries every field
    Sim.Reg.SetPLU(1, PLURecord(Name("MILK"), 1, Bcd8(249), "00 00 00 00 00 00 00", 0, "00 00 00 00",
                                "00 01 25 00", "00 00 00 31 13"));
    // The barcode bytes 05 90 12 34 12 34 57 show as 5901234123457 with the leading zero dropped.
    // Quantity 00 00 00 01 and total 00 00 00 00 01 give 0.001 and 0.01.
    Sim.Reg.SetPLU(2, PLURecord(Name("BREAD"), 2, Bcd8(123456), "05 90 12 34 12 34 57", 3,
                                "00 00 00 00", "00 00 00 01", "00 00 00 00 01"));
    // department 1 with VAT A, department 2 with tax 10 (no VAT index)
    Sim.Reg.SetDepartment(1, Name("DAIRY") + FromHex("05 01 02 00 00 01 50 00 00 10 00 00 00 00 12 34"));
    // The second byte 0A (10) leaves the department's third column empty, where DAIRY's 01 shows
    // as "1".
    Sim.Reg.SetDepartment(2, Name("BAKERY") + FromHex("00 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    // recycling entry 1 of the worked example, entry 50 at the end of block 6
    Sim.Reg.SetRecycling(1, QByteArray(12, '\0') + FromHex("00 00 00 00 00 01 23 00 00 01 50 00 12 00 03") +
                                QByteArray(5, '\0'));
    // Entry 50 holds price 0.05 and 9999 sold, so RecyLine expects a total of 9999 × 0.05 =
    // 499.95.
    Sim.Reg.SetRecycling(50, QByteArray(12, '\0') + FromHex("00 00 00 00 00 99 99 00 00 00 05 99 99 00 00") +
                                 QByteArray(5, '\0'));
    // UploadItemNames is global. It is restored before the ASSERT so that an early return cannot
    // leave the other tests with these names.
    const QStringList savedNames = UploadItemNames;
    UploadItemNames = {"Towary", "Dzialy", "Opakowania"};
    // The kinds are passed in reverse, yet the trace and step lines show PLU, then departments,
    // then recycling: the run follows kind order, not the order of the list.
    const TExchangeResult result = Run(Kinds({ikRecycling, ikDepartment, ikPLU}), 1, 2);
    UploadItemNames = savedNames;
    ASSERT_EQ(result, erDone);

    // After connect, the status check and frame 0/0, there is one PLU request (14/3) for 1..2, one
    // department read (14/6), seven recycling blocks 3/0..3/6, and the disconnect 14/2.
    EXPECT_EQ(Trace(), QStringList({"14/1", "14/16", "0/0", "14/3", "14/6", "3/0", "3/1", "3/2", "3/3",
                                    "3/4", "3/5", "3/6", "14/2"}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Upload Towary...",
                                       "Upload Dzialy...", "Upload Opakowania...", "Disconnect..."}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));

    // MILK's quantity 00 01 25 00 reads as 12.500 with three decimals, and its total 00 00 00 31
    // 13 reads as 31.13.
    EXPECT_EQ(PLU.Row(1), QStringList({"MILK", "1", "2.49", "0", "0", "0.000", "12.500", "31.13"}));
    EXPECT_EQ(PLU.Row(2), QStringList({"BREAD", "2", "1234.56", "5901234123457", "3", "0.000", "0.001",
                                       "0.01"}));
    EXPECT_EQ(Dept.Row(1), QStringList({"DAIRY", "5", "1", "2", "1.50", "1.000", "12.34"}));
    EXPECT_EQ(Dept.Row(2), QStringList({"BAKERY", "0", "", "0", "0.00", "0.000", "0.00"}));
    // an empty department of the register: no name, tax 10
    EXPECT_EQ(Dept.Row(8), QStringList({"", "0", "", "0", "0.00", "0.000", "0.00"}));

    // entry 1 and entry 50 (in the last block); entries the register holds
    // nothing for are numbered and emptied
    EXPECT_EQ(RecyLine(Recy[0]), "1 1.50 123 12 18.00 3 4.50");
    // Entry 1 is 12 sold × 1.50 = 18.00 and 3 returned × 1.50 = 4.50. Entry 7 had nothing in the
    // register and is rewritten as "7" with zeros, replacing the setup's barcode 42.
    EXPECT_EQ(RecyLine(Recy[49]), "50 0.05 9999 9999 499.95 0 0.00");
    EXPECT_EQ(RecyLine(Recy[6]), "7 0.00 0 0 0.00 0 0.00");
}

TEST_F(Upload, FailedDepartmentReadKeepsThePLURowsAndEndsTheExchange)
{
    Sim.Reg.SetPLU(3, NumberedPLU(3));
    Dept.SetRow(1, {"OLD", "1", "2", "0", "3.00", "0.000", "0.00"});
    // Every department read (command 14, address 6) is lost, so the PLU step finishes and the
    // department step fails on its first block.
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 6; };

    EXPECT_EQ(Run(Kinds({ikPLU, ikDepartment, ikRecycling}), 1, 10), erFailed);
    EXPECT_EQ(PLU.Row(3), NumberedRow(3));
    EXPECT_EQ(Dept.Row(1), QStringList({"OLD", "1", "2", "0", "3.00", "0.000", "0.00"}));
    EXPECT_EQ(Sink.Errors(), QStringList({"Upload department...Error!\n"
                                          "  The register stopped answering at the first block of this step."}));
    // The error line comes with one wait; the department read is sent once and then RetryCount
    // more times. The failure ends with four goodbyes of code 1 and no recycling frame.
    EXPECT_EQ(Sink.Waits, 1);
    // the register's read and its retries, then four goodbyes with code 1;
    // the recycling step never runs
    EXPECT_EQ(Sim.Filter.Frames(14, 6).size(), 1 + Sim.Link->RetryCount());
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
    EXPECT_TRUE(Sim.Filter.Frames(3, 0).isEmpty());
    EXPECT_EQ(Recy[0].BCode, "42");
}

TEST_F(Upload, FailedPLUReadKeepsTheRowsOfEarlierRequests)
{
    for (int n = 1; n <= 20; ++n)
        Sim.Reg.SetPLU(n, NumberedPLU(n));
    // the third request (PLUs 15..20) is lost
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 3 && p[4] == 14; };

    // Rows from the two answered requests are kept, the lost ones keep their defaults, and the
    // error names block 2 as the last one answered.
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 20), erFailed);
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(PLU.Row(n), NumberedRow(n)) << "PLU " << n;
    for (int n = 15; n <= 20; ++n)
        EXPECT_EQ(PLU.Row(n), PLUDefaults) << "PLU " << n;
    // the reason follows the step: after which block the register fell silent
    EXPECT_EQ(Sink.Errors(), QStringList({"Upload PLU...Error!\n  The register stopped answering after block 2 of this step."}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
}

TEST_F(Upload, FailedRecyclingReadLeavesTheTableAsItWas)
{
    Sim.Reg.SetRecycling(1, QByteArray(12, '\0') + FromHex("00 00 00 00 00 01 23 00 00 01 50 00 12 00 03") +
                                QByteArray(5, '\0'));
    // Only the seventh recycling block (3/6) is lost. Even though blocks 0..5 arrived, every entry
    // must still read as the setup left it.
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 3 && p[1] == 6; };

    EXPECT_EQ(Run(Kinds({ikRecycling})), erFailed);
    EXPECT_EQ(Sink.Errors(),
              QStringList({"Upload recycling...Error!\n  The register stopped answering after block 6 of this step."}));
    // Margin and progress both reach 7, counting blocks 0..6 including the lost one.
    EXPECT_EQ(Sink.Margin(), 7);
    EXPECT_EQ(Sink.Progress(), 7);
    for (const TRecy &r : Recy)
        EXPECT_EQ(RecyLine(r), "7 1.00 42 1 1.00 2 2.00");
}

TEST_F(Upload, StockModeReadsSixAtATimeAndFillsTheStocksColumn)
{
    // In stock mode each request carries six PLUs, so 1..7 splits as 6 + 1.
    Sim.Reg.Status.StockMode = true;
    // The stock bytes 80 00 15 00 show as -1.500, while 00 12 34 56 shows as 123.456.
    Sim.Reg.SetPLU(1, PLURecord(Name("OIL"), 1, Bcd8(599), "00 00 00 00 00 00 00", 0, "80 00 15 00",
                                "00 00 20 00", "00 00 00 11 98"));
    Sim.Reg.SetPLU(7, PLURecord(Name("SALT"), 2, Bcd8(100), "00 00 00 00 00 00 00", 0, "00 12 34 56",
                                "00 00 00 00", "00 00 00 00 00"));

    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 7), erDone);
    EXPECT_EQ(PLURequests(), (QList<QList<int>>{{1, 2, 3, 4, 5, 6}, {7}}));
    EXPECT_EQ(PLU.Row(1), QStringList({"OIL", "1", "5.99", "0", "0", "-1.500", "2.000", "11.98"}));
    EXPECT_EQ(PLU.Row(7), QStringList({"SALT", "2", "1.00", "0", "0", "123.456", "0.000", "0.00"}));

    // without stock mode the register sends no stock field and Stocks shows 0.000
    Sim.Reg.Status.StockMode = false;
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 1), erDone);
    EXPECT_EQ(PLU.Row(1), QStringList({"OIL", "1", "5.99", "0", "0", "0.000", "2.000", "11.98"}));
}

TEST_F(Upload, PricesFollowTheRegistersDecimals)
{
    // With no decimals, price bytes 00 00 00 12 mean 12 and show as "12.00", and total 100 shows
    // as "100.00".
    Sim.Reg.Status.Decimals = 0;
    Sim.Reg.SetPLU(1, PLURecord(Name("TEA"), 1, Bcd8(12), "00 00 00 00 00 00 00", 0, "00 00 00 00",
                                "00 00 00 00", "00 00 00 01 00"));
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 1), erDone);
    EXPECT_EQ(PLU.Row(1), QStringList({"TEA", "1", "12.00", "0", "0", "0.000", "0.000", "100.00"}));

    // the user's decimal separator
    Dir.Context.Codec.SetDecimalSeparator(QLatin1Char(','));
    // The table must take the changed codec again before the comma appears in its cells.
    PLU.SetCodec(Dir.Context.Codec);
    Sim.Reg.Status.Decimals = 2;
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 1), erDone);
    EXPECT_EQ(PLU.Row(1), QStringList({"TEA", "1", "0,12", "0", "0", "0,000", "0,000", "1,00"}));
}

// With nothing selected, the run still connects, checks status and disconnects with code 0, and it
// writes no table.
TEST_F(Upload, NothingTickedStillConnectsChecksTheStatusAndDisconnects)
{
    PLU.SetRow(1, Sentinel);
    EXPECT_EQ(Run(TItemKinds{}), erDone);
    EXPECT_EQ(Trace(), QStringList({"14/1", "14/16", "0/0", "14/2"}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Disconnect..."}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(PLU.Row(1), Sentinel);
    EXPECT_EQ(Recy[0].BCode, "42");
}

// A pending report and a report state of 1 still let the upload run to erDone.
TEST_F(Upload, UploadRunsWhateverTheReportState)
{
    Sim.Reg.Status.ReportState = 1;
    Sim.Reg.Status.ChangesReportPending = true;
    Sim.Reg.SetPLU(5, NumberedPLU(5));
    EXPECT_EQ(Run(Kinds({ikPLU}), 5, 5), erDone);
    EXPECT_EQ(PLU.Row(5), NumberedRow(5));
}

TEST_F(Upload, InvalidRangeIsRefusedBeforeAnyConnection)
{
    // A reversed range or a range starting at 0 throws before any frame is sent.
    EXPECT_THROW(Run(Kinds({ikPLU}), 11, 10), EAppError);
    EXPECT_THROW(Run(Kinds({ikPLU}), 0, 10), EAppError);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    // the range does not matter when PLU is not asked for
    EXPECT_EQ(Run(Kinds({ikDepartment}), 0, 0), erDone);
}

TEST(UploadSummary, NamesWhatWasRead)
{
    TItemKinds plu, all;
    plu.Include(ikPLU);
    all.Include(ikPLU);
    all.Include(ikDepartment);
    all.Include(ikRecycling);
    TItemKinds dept;
    dept.Include(ikDepartment);
    // The range is named only when PLU is selected, and the kinds are joined with commas and
    // "and".
    EXPECT_EQ(UploadSummary(plu, 1, 3000), "Upload data: PLU 1-3000 read");
    EXPECT_EQ(UploadSummary(dept, 1, 1), "Upload data: departments read");
    EXPECT_EQ(UploadSummary(all, 5, 9), "Upload data: PLU 5-9, departments and recycling table read");
}
