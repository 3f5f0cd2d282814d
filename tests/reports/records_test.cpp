// Report record decoders: status block and daily block laid out byte by
// byte by hand, the worked examples of the report layouts, the VAT group
// split and an unreadable digit.

#include "base/errors.h"
#include "common/testsupport.h"
#include "reports/reportrecords.h"

#include <gtest/gtest.h>

namespace {

// A report image of 512 zero bytes; Put writes hex at a file offset.
struct TImage {
    QByteArray Bytes = QByteArray(512, '\0');
    void Put(int offset, const char *hex)
    {
        const QByteArray b = FromHex(hex);
        Bytes.replace(offset, b.size(), b);
    }
    void Daily(int offset, const char *hex) { Put(256 + offset, hex); }
    TReportBuffer Buffer() const { return TReportBuffer{Bytes, QStringLiteral("upXRpt_test.hex")}; }
};

TEST(ReportRecords, DecodeFieldDigitsAndSigned)
{
    const TReportBuffer b{FromHex("12 34 FF FE 00 0A 1F"), QString()};
    EXPECT_EQ(DecodeField(dkDigits, b, 0, 2, 0).toString(), QStringLiteral("1234"));
    EXPECT_EQ(DecodeField(dkDigits, b, 5, 2, 0).toString(), QStringLiteral("0A1F"));
    EXPECT_DOUBLE_EQ(DecodeField(dkSigned, b, 2, 2, 0).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(DecodeField(dkSigned, b, 2, 2, 1).toDouble(), -0.2);
    EXPECT_DOUBLE_EQ(DecodeField(dkSigned, b, 4, 2, 0).toDouble(), 10.0);
    // past the end reads zeros
    EXPECT_EQ(DecodeField(dkDigits, b, 6, 3, 0).toString(), QStringLiteral("1F0000"));
    EXPECT_EQ(DecodeDigits(b, 0, 2), 1234);
}

TEST(ReportRecords, StatusBlockFields)
{
    TImage img;
    img.Put(0, "02 00");                       // 2 decimals, reports cleared
    img.Put(3, "FF 85");                       // status word -123
    img.Put(5, "23 00 08 00 05 50 00 00 99 99 99 99 99 99 99 99");  // rates
    img.Put(21, "34 12 01 00");                // tax change counts 1234, 1
    img.Put(37, "09 01 01");                   // tax-free index 9, changes report pending, stock
    img.Put(40, "24 03 15 09 05 07");          // 15-03-2024 09:05:07
    img.Put(46, "00 01 23 02");                // report 123, footer letter 2
    const TEcrStatus s = DecodeEcrStatus(img.Buffer(), 0);
    EXPECT_EQ(s.Decimals, 2);
    EXPECT_TRUE(s.ReportsCleared);
    EXPECT_EQ(s.StatusWord, -123);
    const double rates[9] = {0, 23.0, 8.0, 5.5, 0, 99.99, 99.99, 99.99, 99.99};
    for (int k = 0; k < 9; ++k)
        EXPECT_DOUBLE_EQ(s.VatRate[size_t(k)], rates[k]) << "rate " << k;
    EXPECT_EQ(s.TaxChangeCount[1], 1234);
    EXPECT_EQ(s.TaxChangeCount[2], 1);
    EXPECT_EQ(s.TaxFreeIndex, 9);
    EXPECT_TRUE(s.ChangesReportPending);
    EXPECT_TRUE(s.StockEnabled);
    EXPECT_EQ(s.ReportDate, QStringLiteral("15-03-2024"));
    EXPECT_EQ(s.ReportTime, QStringLiteral("09:05:07"));
    EXPECT_EQ(s.ReportNo, 123);
    EXPECT_EQ(s.FooterLetter, 2);
    // indexes 1..8 use slots 1..8; slots 5..8 are not in use; 9 is tax-free
    const bool enabled[10] = {false, true, true, true, true, false, false, false, false, true};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.VatEnabled[size_t(i)], enabled[i]) << "index " << i;

    // the same block further into a buffer
    TImage moved;
    moved.Bytes = QByteArray(100, '\0') + img.Bytes;
    EXPECT_EQ(DecodeEcrStatus(moved.Buffer(), 100).ReportNo, 123);
}

TEST(ReportRecords, UnusedRateSlotsByTaxFreeIndex)
{
    struct Case {
        int TaxFree;
        const char *Slots;         // S[3..20]
        const char *Enabled;       // VatEnabled[0..9] as 0/1
    };
    const Case cases[] = {
        // tax-free 9: index i uses slot i (S[5..6] is slot 1); slot 2 unused
        {9, "00 00 23 00 99 99 05 00 05 00 05 00 05 00 05 00 05 00", "0101111111"},
        // tax-free 1: index 1 on whatever S[3..4] holds; 2..9 use slots 1..8 (slot 2 unused)
        {1, "99 99 23 00 99 99 05 00 05 00 05 00 05 00 05 00 05 00", "0110111111"},
        // tax-free 0: index 1 looks at S[3..4], index 2 at slot 1
        {0, "99 99 23 00 99 99 05 00 05 00 05 00 05 00 05 00 05 00", "0010111111"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.TaxFree);
        TImage img;
        img.Put(0, "02");
        img.Put(3, k.Slots);
        img.Bytes[37] = char(k.TaxFree);
        const TEcrStatus s = DecodeEcrStatus(img.Buffer(), 0);
        QString enabled;
        for (bool e : s.VatEnabled)
            enabled += e ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(enabled, QLatin1String(k.Enabled));
    }
    // a slot of 99 99 still reads as a rate: 9999 / price scale
    TImage img;
    img.Put(0, "02");
    img.Put(5, "99 99");
    EXPECT_DOUBLE_EQ(DecodeEcrStatus(img.Buffer(), 0).VatRate[1], 99.99);
}

TEST(ReportRecords, DailyBlockFieldByField)
{
    TImage img;
    img.Put(0, "02");                          // 2 decimals
    img.Daily(0, "00 00 00 01 00");            // DayAmount1 1.00
    img.Daily(5, "00 00 00 02 00");            // DayAmount2 2.00
    img.Daily(10, "00 11 00 00 00 11 00");     // DayPair1 11, 11.00
    img.Daily(17, "00 12 00 00 00 12 00");     // DayPair2 12, 12.00
    img.Daily(24, "00 00 12 34 56");           // NetSales 1234.56
    img.Daily(29, "00 13 00 00 00 13 00");
    img.Daily(36, "00 14 00 00 00 14 00");
    img.Daily(43, "00 15 00 00 00 15 00");
    img.Daily(50, "00 16 00 00 00 16 00");
    img.Daily(57, "00 17 00 00 00 17 01");     // DayPair7 17, 17.01
    img.Daily(64, "00 42");                    // DayCount 42
    img.Daily(66, "00 00 00 50 00");           // CashInDrawer 50.00
    img.Daily(71, "FF FF FF");                 // the unread gap may hold anything
    img.Daily(148, "00 00 00 03 00");          // DayAmount3 3.00
    img.Daily(153, "05 00 00 00 00 10 00");    // cashier A: 5, 10.00
    img.Daily(160, "01 02 00 00 00 20 00");    // cashier B: 513 (little-endian), 20.00
    img.Daily(174, "00 01 00 00 00 00 01");    // cashier D: 256, 0.01
    img.Daily(181, "00 00 00 07 00");          // GroupTotal[0] 7.00
    img.Daily(221, "00 00 00 09 00");          // GroupTotal[8] 9.00
    img.Daily(226, "00 07");                   // FiscalReceipts 7
    img.Daily(228, "AB CD");                   // not read
    const TXZRptRec r = DecodeXZReport(img.Buffer(), 0);
    EXPECT_DOUBLE_EQ(r.DayAmount1, 1.0);
    EXPECT_DOUBLE_EQ(r.DayAmount2, 2.0);
    EXPECT_EQ(r.DayPair1.Count, 11);
    EXPECT_DOUBLE_EQ(r.DayPair1.Amount, 11.0);
    EXPECT_EQ(r.DayPair2.Count, 12);
    EXPECT_DOUBLE_EQ(r.NetSales, 1234.56);
    EXPECT_EQ(r.DayPair3.Count, 13);
    EXPECT_EQ(r.DayPair6.Count, 16);
    EXPECT_EQ(r.DayPair7.Count, 17);
    EXPECT_DOUBLE_EQ(r.DayPair7.Amount, 17.01);
    EXPECT_EQ(r.DayCount, 42);
    EXPECT_DOUBLE_EQ(r.CashInDrawer, 50.0);
    EXPECT_DOUBLE_EQ(r.DayAmount3, 3.0);
    EXPECT_EQ(r.Clerks[0].Count, 5);
    EXPECT_DOUBLE_EQ(r.Clerks[0].Amount, 10.0);
    EXPECT_EQ(r.Clerks[1].Count, 513);
    EXPECT_EQ(r.Clerks[2].Count, 0);
    EXPECT_EQ(r.Clerks[3].Count, 256);
    EXPECT_DOUBLE_EQ(r.Clerks[3].Amount, 0.01);
    EXPECT_DOUBLE_EQ(r.GroupTotal[0], 7.0);
    EXPECT_DOUBLE_EQ(r.GroupTotal[8], 9.0);
    EXPECT_EQ(r.FiscalReceipts, 7);
    // index 0 has rate 0: all of it is net
    EXPECT_DOUBLE_EQ(r.GroupNet[0], 7.0);
    EXPECT_DOUBLE_EQ(r.GroupTax[0], 0.0);
}

TEST(ReportRecords, PairAmountIsHundredthsWhateverTheDecimals)
{
    TImage img;
    img.Put(0, "03");
    img.Daily(10, "00 01 00 00 01 23 45");
    const TXZRptRec r = DecodeXZReport(img.Buffer(), 0);
    EXPECT_DOUBLE_EQ(r.DayPair1.Amount, 123.45);
    EXPECT_DOUBLE_EQ(DecodeCountAmount(img.Buffer(), 256 + 10).Amount, 123.45);
}

TEST(ReportRecords, GroupTaxAndNet)
{
    // 2 decimals, rate 23.00 in slot 1, gross 123.00 at index 1
    TImage img;
    img.Put(0, "02");
    img.Put(5, "23 00");
    img.Daily(186, "00 00 01 23 00");
    const TXZRptRec r = DecodeXZReport(img.Buffer(), 0);
    EXPECT_DOUBLE_EQ(r.GroupTax[1], 23.0);
    EXPECT_DOUBLE_EQ(r.GroupNet[1], 100.0);
    EXPECT_DOUBLE_EQ(r.TaxTotal, 23.0);
    EXPECT_DOUBLE_EQ(r.NetTotal, 100.0);

    // halves go to the even unit: no decimals, 100 %: half of the gross
    struct Case {
        double Gross, Tax;
    };
    for (const Case &k : {Case{5, 2}, Case{7, 4}, Case{9, 4}, Case{-5, -2}, Case{6, 3}})
        EXPECT_DOUBLE_EQ(GroupTaxOf(k.Gross, 100.0, 1), k.Tax) << k.Gross;
    // 2 decimals, 8 %: 1.35 holds 0.1 tax exactly
    EXPECT_DOUBLE_EQ(GroupTaxOf(1.35, 8.0, 100), 0.1);
}

TEST(ReportRecords, UnreadableDigitNamesTheFileAndOffset)
{
    TImage img;
    img.Put(0, "02");
    img.Daily(24, "00 00 1A 34 56");  // NetSales: nibble A at file byte 282
    try {
        DecodeXZReport(img.Buffer(), 0);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_THAT(e.Message(), ContainsText(QStringLiteral("upXRpt_test.hex")));
        EXPECT_THAT(e.Message(), ContainsText(QStringLiteral("offset 282")));
    }
    // in the status block too (the report number)
    TImage bad;
    bad.Put(46, "00 0F 23");
    EXPECT_THROW(DecodeEcrStatus(bad.Buffer(), 0), EConvertError);
}

TEST(ReportRecords, ShortBufferReadsZeros)
{
    TImage img;
    img.Put(0, "02");
    img.Daily(24, "00 00 00 10 00");
    TReportBuffer b = img.Buffer();
    b.Bytes.truncate(256 + 29);  // ends after NetSales
    const TXZRptRec r = DecodeXZReport(b, 0);
    EXPECT_DOUBLE_EQ(r.NetSales, 10.0);
    EXPECT_DOUBLE_EQ(r.CashInDrawer, 0.0);
    EXPECT_EQ(r.FiscalReceipts, 0);
}

TEST(ReportRecords, ItemReportBodies)
{
    EXPECT_EQ(PLUReportSize(false), 102358);
    EXPECT_EQ(PLUReportSize(true), 114256);

    // a usual-mode PLU file: record j at 256 + 34 (j - 1)
    TEcrStatus s;
    s.Decimals = 2;
    QByteArray bytes(PLUReportSize(false), '\0');
    const QByteArray plu3 = QByteArray("THIRD       ") + FromHex("04 00 00 02 50 00 00 00 00 00 00 07 01 00 05 00 00 00 00 12 34 56");
    bytes.replace(256 + 2 * 34, plu3.size(), plu3);
    const QList<TPLURec> plus = DecodePLUReport(TReportBuffer{bytes, QString()}, s);
    ASSERT_EQ(plus.size(), 3000);
    EXPECT_EQ(plus[2].No, 3);
    EXPECT_EQ(plus[2].Department, 4);
    EXPECT_EQ(plus[2].Price, 250);
    EXPECT_EQ(plus[2].Barcode, 7);
    EXPECT_EQ(plus[2].Flag, 1);
    EXPECT_DOUBLE_EQ(plus[2].Quantity, 50.0);
    EXPECT_EQ(plus[2].Total, 123456);

    // recycling entry 0 at 256: sold 12 of 1.50
    QByteArray recy(RecyReportSize, '\0');
    recy.replace(256 + 12, 15, FromHex("00 00 00 00 00 01 23 00 00 01 50 00 12 00 03"));
    const TRecyTable table = DecodeRecyReport(TReportBuffer{recy, QString()}, s, TTextCodec());
    EXPECT_EQ(table[0].BCode, QStringLiteral("123"));
    EXPECT_EQ(table[0].SoldQty, 12);
    EXPECT_DOUBLE_EQ(table[0].SoldTotal, 18.0);
    EXPECT_EQ(table[0].RtnQty, 3);
    EXPECT_DOUBLE_EQ(table[0].RtnTotal, 4.5);

    // department 2 at 256 + 28
    QByteArray dept(DeptReportSize, '\0');
    dept.replace(256 + 28, 28, QByteArray("BAKERY      ") + FromHex("03 02 01 00 00 05 00 00 00 10 00 00 00 00 20 00"));
    const auto depts = DecodeDeptReport(TReportBuffer{dept, QString()});
    EXPECT_EQ(depts[1].No, 2);
    EXPECT_EQ(depts[1].Limitation, 3);
    EXPECT_EQ(depts[1].Tax, 2);
    EXPECT_EQ(depts[1].Price, 500);
    EXPECT_EQ(depts[1].Total, 2000);
}

}  // namespace
