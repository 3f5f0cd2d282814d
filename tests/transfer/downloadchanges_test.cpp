// The list of changes a download makes: which items count as changed (the
// download's own comparisons decide), which fields are listed with which
// texts, and the table and count lines the preview and the verification print.

#include "base/textcodec.h"
#include "images/codecs.h"
#include "items/itemtables.h"
#include "transfer/downloadchanges.h"

#include <gtest/gtest.h>

namespace {

class DownloadChanges : public ::testing::Test {};

// Names in windows-1250, amounts with a decimal point.
const TTextCodec Codec(QStringLiteral("windows-1250"), QLatin1Char('.'));

// Builds a PLU record with the name converted to wire form through Codec. Barcode and flag default
// to 0 so most cases can leave them out.
TPLURec Plu(qint32 no, const char *name, qint32 dept, qint32 price, qint64 barcode = 0, qint32 flag = 0)
{
    TPLURec r;
    r.No = no;
    r.Name = NameToWire(QString::fromLatin1(name), Codec);
    r.Department = dept;
    r.Price = price;
    r.Barcode = barcode;
    r.Flag = flag;
    return r;
}

} // namespace

TEST_F(DownloadChanges, PLUFieldsListedOnlyWhereTheyDiffer)
{
    // Register side of every case. Each case changes one or two fields of a copy, and only those
    // fields may appear in the expected list, in field order.
    const TPLURec reg = Plu(12, "MILK", 1, 249, 5901234123457, 0);
    struct Case {
        const char *what;
        TPLURec now;
        QList<TFieldChange> expected;
    };
    const QList<Case> cases = {
        {"same", reg, {}},
        {"price", Plu(12, "MILK", 1, 259, 5901234123457, 0), {{ikPLU, 12, "Unit price", "2.49", "2.59"}}},
        {"name and flag",
         Plu(12, "MILK 2%", 1, 249, 5901234123457, 1),
         {{ikPLU, 12, "Name", "MILK", "MILK 2%"}, {ikPLU, 12, "Flag", "0", "1"}}},
        {"department and barcode",
         Plu(12, "MILK", 3, 249, 0, 0),
         {{ikPLU, 12, "Department", "1", "3"}, {ikPLU, 12, "Barcode", "5901234123457", "0"}}},
    };
    for (const Case &c : cases) {
        TChangeList list;
        // With 2 passed here, the stored price 249 is listed as "2.49" and 259 as "2.59".
        const bool changed = AddPLUChanges(list, reg, c.now, 2, false, Codec);
        // The changed flag must agree with SamePLURec, so the list and the download's own
        // comparison never disagree about whether a PLU is changed.
        EXPECT_EQ(changed, !SamePLURec(c.now, reg)) << c.what;
        EXPECT_EQ(list.Changes, c.expected) << c.what;
        // Each call counts its item exactly once, either as changed or as unchanged, whatever the
        // number of differing fields.
        EXPECT_EQ(list.ChangedItems, c.expected.isEmpty() ? 0 : 1) << c.what;
        EXPECT_EQ(list.UnchangedItems, c.expected.isEmpty() ? 1 : 0) << c.what;
    }
}

TEST_F(DownloadChanges, StockCountsOnlyWhenTheRegisterKeepsIt)
{
    TPLURec reg = Plu(5, "TEA", 2, 399);
    TPLURec now = reg;
    reg.Stock = 10;
    // Only the stock differs between reg and now. Whether it counts is decided by the fifth
    // argument alone.
    now.Stock = 12.5;
    // the sales counters never count
    reg.Quantity = 3;
    reg.Total = 1197;

    TChangeList without;
    EXPECT_FALSE(AddPLUChanges(without, reg, now, 2, false, Codec));
    EXPECT_EQ(without.UnchangedItems, 1);

    TChangeList with;
    EXPECT_TRUE(AddPLUChanges(with, reg, now, 2, true, Codec));
    ASSERT_EQ(with.Changes.size(), 1);
    EXPECT_EQ(with.Changes[0].Field, "Stocks");
    // Trimmed because only the digits are checked. Stock is listed with three decimals, so 10
    // becomes "10.000".
    EXPECT_EQ(with.Changes[0].Register.trimmed(), "10.000");
    EXPECT_EQ(with.Changes[0].New.trimmed(), "12.500");
}

TEST_F(DownloadChanges, DepartmentsFollowSameDeptRec)
{
    TDeptRec reg;
    reg.No = 3;
    reg.Name = NameToWire(QStringLiteral("DAIRY"), Codec);
    reg.Tax = 1;
    reg.Price = 100;
    TDeptRec now = reg;
    // NoTax is listed as an empty text in the New column.
    now.Tax = NoTax;
    now.Quantity = 7;  // read-only counters take no part

    TChangeList list;
    EXPECT_TRUE(AddDeptChanges(list, reg, now, 2, Codec));
    EXPECT_EQ(list.Changes, QList<TFieldChange>({{ikDepartment, 3, "Tax", "1", ""}}));
    // Reuses the same list. An identical department adds no field but raises the unchanged count,
    // which is why the totals below are 1 and 1.
    EXPECT_FALSE(AddDeptChanges(list, reg, reg, 2, Codec));
    EXPECT_EQ(list.ChangedItems, 1);
    EXPECT_EQ(list.UnchangedItems, 1);
}

TEST_F(DownloadChanges, RecyclingSlotsByPLUNumberLastEntryWins)
{
    TRecyTable reg{};
    for (int s = 0; s < RecyCount; ++s)
        reg[size_t(s)].PLUNo = QString::number(s + 1);
    // Slot 1 belongs to PLU 2, because slots were numbered s + 1.
    reg[1].BCode = QStringLiteral("123");
    reg[1].PkgPrice = QStringLiteral("0.50");

    TRecyTable now{};
    now[0] = {QStringLiteral("2"), QStringLiteral("0.50"), QStringLiteral("999"), 0, 0, 0, 0};  // overwritten below
    // Both now[0] and now[4] name PLU 2. The later entry wins, and it matches the register, so the
    // "999" barcode never shows up as a change.
    now[4] = {QStringLiteral("2"), QStringLiteral("0.50"), QStringLiteral("123"), 0, 0, 0, 0};  // same as the register
    now[5] = {QStringLiteral("7"), QStringLiteral("1.20"), QStringLiteral("55"), 0, 0, 0, 0};
    // The register has no slot numbered 60, so this entry adds neither a change nor a count.
    now[6] = {QStringLiteral("60"), QStringLiteral("9.99"), QStringLiteral("1"), 0, 0, 0, 0};   // no slot: ignored

    TChangeList list;
    AddRecyChanges(list, reg, now, 2, Codec);
    // The register slot for PLU 7 only has its PLU number set, so its barcode and package price
    // are listed as empty.
    EXPECT_EQ(list.Changes, QList<TFieldChange>({{ikRecycling, 7, "Barcode", "", "55"},
                                                 {ikRecycling, 7, "Package price", "", "1.20"}}));
    EXPECT_EQ(list.ChangedItems, 1);
    EXPECT_EQ(list.UnchangedItems, 49);
}

TEST_F(DownloadChanges, TableAndCountLines)
{
    TChangeList list;
    // An empty list prints no header at all. The count line still reads in the plural with zeros.
    EXPECT_EQ(list.Table(), "");
    EXPECT_EQ(list.PreviewCount(), "0 PLUs to change, 0 unchanged");

    // Identical records add no rows and are counted only as unchanged.
    AddPLUChanges(list, Plu(1, "A", 1, 100), Plu(1, "A", 1, 100), 2, false, Codec);
    AddPLUChanges(list, Plu(2, "BREAD", 1, 100), Plu(2, "ROLL", 1, 120), 2, false, Codec);
    // Each column is padded to its widest entry plus two spaces. For example, "PLU 2" is 5
    // characters, so "Item" is padded to 7. The last column is not padded.
    EXPECT_EQ(list.Table(),
              "Item   Field       Register  New\n"
              "PLU 2  Name        BREAD     ROLL\n"
              "PLU 2  Unit price  1.00      1.20\n");
    // A count of 1 uses the singular "PLU". The field total appears in parentheses only when
    // something changed.
    EXPECT_EQ(list.PreviewCount(), "1 PLU to change (2 fields), 1 unchanged");
    EXPECT_EQ(list.VerifyCount(), "1 PLU different from what was sent (2 fields), 1 as sent");
}
