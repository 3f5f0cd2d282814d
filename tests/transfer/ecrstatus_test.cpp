// Decoding of the status block into TEcrStatus, from blocks built by hand.

#include "transfer/ecrstatus.h"

#include <gtest/gtest.h>

namespace {

// A status block with the tax-free index at byte 37 and a rate in every pair.
QByteArray Block(int taxFree = 9)
{
    QByteArray b(256, '\0');
    for (int i = 3; i <= 20; ++i)
        b[i] = char(0x10);
    b[37] = char(taxFree);
    return b;
}

void Set(QByteArray &b, int at, std::initializer_list<int> bytes)
{
    for (const int v : bytes)
        b[at++] = char(v);
}

}  // namespace

TEST(EcrStatus, PairNotInUseDisablesItsIndex)
{
    QByteArray b = Block(3);
    Set(b, 7, {0x99, 0x99});  // the pair of index 2
    TEcrStatus s;
    DecodeEcrStatus(b, s);
    EXPECT_EQ(s.TaxFreeIndex, 3);
    EXPECT_FALSE(s.VatEnabled[0]);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(s.VatEnabled[i], i != 2) << "index " << i;

    // Above the tax-free index the pairs shift down by one: index 5 uses the
    // pair at bytes 11 and 12; the tax-free index itself uses none.
    b = Block(3);
    Set(b, 11, {0x99, 0x99});
    Set(b, 9, {0x99, 0x99});  // pair of index 4
    DecodeEcrStatus(b, s);
    EXPECT_TRUE(s.VatEnabled[3]);
    EXPECT_FALSE(s.VatEnabled[4]);
    EXPECT_FALSE(s.VatEnabled[5]);
    EXPECT_TRUE(s.VatEnabled[6]);

    // Only both bytes 0x99 mark a rate not in use.
    b = Block(9);
    Set(b, 5, {0x99, 0x98});
    Set(b, 19, {0x99, 0x99});  // the last pair: index 8
    DecodeEcrStatus(b, s);
    EXPECT_TRUE(s.VatEnabled[1]);
    EXPECT_FALSE(s.VatEnabled[8]);
    EXPECT_TRUE(s.VatEnabled[9]);
}

TEST(EcrStatus, TaxChangeCountersArePackedBcdLowPairFirst)
{
    QByteArray b = Block();
    Set(b, 21, {0x34, 0x12});
    Set(b, 35, {0x99, 0x99});   // department 8
    Set(b, 23, {0x0A, 0x00});   // nibbles above 9 are taken as they are: 10
    TEcrStatus s;
    DecodeEcrStatus(b, s);
    EXPECT_EQ(s.TaxChangeCount[1], 1234);
    EXPECT_EQ(s.TaxChangeCount[2], 10);
    EXPECT_EQ(s.TaxChangeCount[3], 0);
    EXPECT_EQ(s.TaxChangeCount[8], 9999);
}

TEST(EcrStatus, FlagsCountOnlyTheValueOne)
{
    struct Case {
        int byte1, byte38, byte39;
        bool cleared, pending, stock;
    };
    const Case cases[] = {
        {0, 1, 1, true, true, true},
        {1, 2, 2, false, false, false},
        {2, 0, 0, false, false, false},
        {0, 0xFF, 0x01, true, false, true},
    };
    for (const Case &c : cases) {
        QByteArray b = Block();
        b[0] = char(2);
        b[1] = char(c.byte1);
        b[38] = char(c.byte38);
        b[39] = char(c.byte39);
        TEcrStatus s;
        DecodeEcrStatus(b, s);
        EXPECT_EQ(s.Decimals, 2);
        EXPECT_EQ(s.PriceScale(), 100);
        EXPECT_EQ(s.ReportsCleared, c.cleared) << c.byte1;
        EXPECT_EQ(s.ChangesReportPending, c.pending) << c.byte38;
        EXPECT_EQ(s.StockEnabled, c.stock) << c.byte39;
    }
}
