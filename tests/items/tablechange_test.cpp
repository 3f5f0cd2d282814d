// The data of an undoable change of an item table: the changed cells only,
// written either way a run of rows at a time.
#include "base/textcodec.h"
#include "items/tablechange.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TableChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plu.SetCodec(TTextCodec(QStringLiteral("windows-1250"), QLatin1Char('.')));
        ResetTable(plu);
    }
    TItemTableModel plu{igPLU};
};

TEST_F(TableChangeTest, ToTextsKeepsOnlyRealChangesInOrder)
{
    const TTableChange change = TTableChange::ToTexts(
        plu, {{1, 9, "Tea"}, {2, 3, "1"}, {1, 3, "Milk"}, {1, 9, "Coffee"}, {0, 1, "x"}, {1, PLUCount + 1, "x"}});
    // Department of PLU 3 is "1" already; column 0 and row 3001 are no cells;
    // PLU 9 named twice keeps the last text
    EXPECT_EQ(change.Edits(), (std::vector<TCellEdit>{{1, 3, "", "Milk"}, {1, 9, "", "Coffee"}}));
    EXPECT_EQ(change.First(), (TCellEdit{1, 3, "", "Milk"}));
    EXPECT_TRUE(TTableChange::ToTexts(plu, {{2, 1, "1"}}).IsEmpty());
    EXPECT_TRUE(TTableChange::OfCell(plu, 1, 1, "a", "a").IsEmpty());
    EXPECT_TRUE(TTableChange::OfCell(plu, 9, 1, "a", "b").IsEmpty());
}

TEST_F(TableChangeTest, ApplyBothWaysRestoresTheTable)
{
    plu.SetRow(5, {"Old", "2", "1.00", "0", "0", "0.000", "0.000", "0.00"});
    const std::vector<QStringList> before = {plu.Row(4), plu.Row(5), plu.Row(6), plu.Row(3000)};
    const TTableChange change = TTableChange::ToRows(plu, 4, {{"A", "3"}, {"B"}, {"C", "4", "2.50"}});
    // a short row leaves the rest of its columns empty, as SetRows does
    const TTableChange last = TTableChange::ToTexts(plu, {{8, 3000, "9.99"}});

    QSignalSpy spy(&plu, &QAbstractItemModel::dataChanged);
    change.Apply(plu, true);
    EXPECT_EQ(spy.count(), 1);  // rows 4..6 as one run
    EXPECT_EQ(plu.Row(4), QStringList({"A", "3", "", "", "", "", "", ""}));
    EXPECT_EQ(plu.Row(5), QStringList({"B", "", "", "", "", "", "", ""}));
    EXPECT_EQ(plu.Row(6), QStringList({"C", "4", "2.50", "", "", "", "", ""}));
    last.Apply(plu, true);
    EXPECT_EQ(plu.Cell(8, 3000), "9.99");

    last.Apply(plu, false);
    change.Apply(plu, false);
    EXPECT_EQ((std::vector<QStringList>{plu.Row(4), plu.Row(5), plu.Row(6), plu.Row(3000)}), before);
    change.Apply(plu, true);  // and again forward
    EXPECT_EQ(plu.Cell(1, 6), "C");
}

TEST_F(TableChangeTest, RowsApartAreWrittenAsSeparateRuns)
{
    const TTableChange change = TTableChange::ToTexts(plu, {{1, 1, "a"}, {1, 2, "b"}, {1, 10, "c"}});
    QSignalSpy spy(&plu, &QAbstractItemModel::dataChanged);
    change.Apply(plu, true);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(spy[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(spy[1][0].toModelIndex().row(), 9);
    EXPECT_EQ(plu.Cell(1, 10), "c");
}

} // namespace
