/*
 * Tests the PLU and department table models and the shared recycling table: default cells,
 * resetting a range of rows, sample filling, moving rows and the Qt model contract. The fixture
 * gives each model a codec that writes numbers with a point, then resets both models and the
 * global RecyTable. Each test therefore starts from defaults, even though RecyTable outlives the
 * fixture. Cells are addressed as Cell(column, row), both counted from 1, while Qt indexes count
 * from 0, so index(0, 0) is Cell(1, 1).
 */
#include "base/textcodec.h"
#include "items/itemtables.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ItemTablesTest : public ::testing::Test {
protected:
    // The codec is set before the reset because the reset writes its number defaults with the
    // codec's separator, as the separator test shows.
    void SetUp() override
    {
        plu.SetCodec(Codec);
        dept.SetCodec(Codec);
        ResetTable(plu);
        ResetTable(dept);
        ResetRecyTable(Codec.DecimalSeparator());
    }

    // Numbers with a point, whatever the locale.
    const TTextCodec Codec{QStringLiteral("windows-1250"), QLatin1Char('.')};

    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
};

TEST_F(ItemTablesTest, DefaultsOfEveryColumn)
{
    // The PLU table has 3000 numbered items and the department table 8, while RowCount reports one
    // more than that in each.
    EXPECT_EQ(plu.RowCount(), 3001);
    EXPECT_EQ(plu.ColCount(), 9);
    EXPECT_EQ(dept.RowCount(), 9);
    EXPECT_EQ(dept.ColCount(), 8);
    const QStringList pluDefaults = {"", "1", "0.00", "0", "0", "0.000", "0.000", "0.00"};
    // Row 1, row 2, a middle row and the last row are sampled, so a default that misses either end
    // of the table shows up.
    for (int row : {1, 2, 1500, 3000})
        EXPECT_EQ(plu.Row(row), pluDefaults) << row;
    const QStringList deptDefaults = {"", "0", "", "0", "0.00", "0.000", "0.00"};
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(dept.Row(row), deptDefaults) << row;
    for (const TRecy &r : RecyTable) {
        EXPECT_EQ(r.PLUNo, "");
        EXPECT_EQ(r.PkgPrice, "0.00");
        EXPECT_EQ(r.BCode, "0");
        EXPECT_EQ(r.SoldQty, 0);
        EXPECT_EQ(r.RtnTotal, 0);
    }
    EXPECT_EQ(plu.headerData(0, Qt::Horizontal).toString(), "Name");
    // The vertical header at Qt row 2999 reads "3000", because item numbers start at 1.
    EXPECT_EQ(plu.headerData(2999, Qt::Vertical).toString(), "3000");
}

TEST_F(ItemTablesTest, DefaultsFollowTheTablesSeparator)
{
    // A new separator alone leaves existing cells as they are; the reset after it rewrites them
    // with a comma.
    plu.SetCodec(TTextCodec(QStringLiteral("windows-1250"), QLatin1Char(',')));
    ResetTable(plu);
    EXPECT_EQ(plu.Cell(3, 1), "0,00");
    EXPECT_EQ(plu.Cell(6, 1), "0,000");
}

TEST_F(ItemTablesTest, ResetRowsTouchesOnlyItsRange)
{
    for (int row : {1, 2, 3, 4})
        plu.SetCell(1, row, "X");
    ResetRows(plu, 2, 3);
    EXPECT_EQ(plu.Cell(1, 1), "X");
    EXPECT_EQ(plu.Cell(1, 2), "");
    EXPECT_EQ(plu.Cell(1, 3), "");
    EXPECT_EQ(plu.Cell(1, 4), "X");
    // With first greater than last the range is empty, so row 4 keeps its text.
    ResetRows(plu, 4, 3);  // first > last: nothing
    EXPECT_EQ(plu.Cell(1, 4), "X");
}

TEST_F(ItemTablesTest, SampleData)
{
    // These counters are set before the fill to check that FillSampleData leaves them alone.
    RecyTable[4].SoldQty = 7;
    RecyTable[4].RtnTotal = 2.5;
    plu.SetCell(7, 9, "1.000");
    FillSampleData(plu, dept);
    // Traced from the expectations, row 8 gets price 8 × 10 = 80.00 and barcode "1234567890"
    // followed by "008".
    EXPECT_EQ(plu.Row(8), QStringList({"PLU-8", "1", "80.00", "1234567890008", "0", "0.000",
                                       "0.000", "0.00"}));
    EXPECT_EQ(plu.Cell(2, 9), "2");
    EXPECT_EQ(plu.Cell(7, 9), "1.000");  // counters keep their text
    EXPECT_EQ(plu.Cell(4, 999), "1234567890999");
    // From row 1000 the number no longer fits in three digits, so the barcode grows to 14
    // characters.
    EXPECT_EQ(plu.Cell(4, 1000), "12345678901000");
    EXPECT_EQ(plu.Cell(4, 1000).size(), 14);
    EXPECT_EQ(plu.Cell(3, 3000), "30000.00");
    EXPECT_EQ(dept.Row(8), QStringList({"Deptment-8", "0", "9", "0", "80.00", "0.000", "0.00"}));
    EXPECT_EQ(dept.Cell(2, 1), "1");
    EXPECT_EQ(dept.Cell(3, 1), "2");
    EXPECT_EQ(RecyTable[4].PLUNo, "5");
    EXPECT_EQ(RecyTable[4].PkgPrice, "45.00");
    EXPECT_EQ(RecyTable[4].BCode, "1234567890005");
    EXPECT_EQ(RecyTable[4].SoldQty, 7);
    EXPECT_EQ(RecyTable[4].RtnTotal, 2.5);
}

TEST_F(ItemTablesTest, MovingRowFiveToTwo)
{
    for (int row = 1; row <= 6; ++row)
        plu.SetCell(1, row, QString("item %1").arg(row));
    QSignalSpy changed(&plu, &TItemTableModel::UserChanged);
    // Moving row 5 up to row 2 shifts rows 2 to 4 down by one, while rows 1 and 6 stay put, and it
    // emits UserChanged exactly once.
    plu.MoveItemRow(5, 2);
    EXPECT_EQ(plu.Cell(1, 1), "item 1");
    EXPECT_EQ(plu.Cell(1, 2), "item 5");
    EXPECT_EQ(plu.Cell(1, 3), "item 2");
    EXPECT_EQ(plu.Cell(1, 4), "item 3");
    EXPECT_EQ(plu.Cell(1, 5), "item 4");
    EXPECT_EQ(plu.Cell(1, 6), "item 6");
    EXPECT_EQ(changed.count(), 1);
    plu.MoveItemRow(2, 5);  // and back down
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(plu.Cell(1, row), QString("item %1").arg(row));
}

TEST_F(ItemTablesTest, ModelContract)
{
    // Warning mode makes the tester report contract breaks as warnings rather than aborting the
    // test.
    QAbstractItemModelTester tester(&dept, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&dept, &TItemTableModel::UserChanged);
    EXPECT_TRUE(dept.setData(dept.index(0, 0), "Bread"));
    EXPECT_EQ(dept.Cell(1, 1), "Bread");
    EXPECT_EQ(changed.count(), 1);
    // Qt row 8 is item 9, one past the 8 departments, so setData refuses it.
    EXPECT_FALSE(dept.setData(dept.index(8, 0), "out"));
    dept.SetCell(9, 1, "ignored");
    EXPECT_EQ(dept.Cell(9, 1), "");
    // Moving the last row to the top pushes "Bread" from row 1 to row 2; this is the second
    // UserChanged.
    dept.MoveItemRow(8, 1);
    EXPECT_EQ(dept.Cell(1, 2), "Bread");
    // SetCell is the program's own change, not the user's
    dept.SetCell(1, 3, "Milk");
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
