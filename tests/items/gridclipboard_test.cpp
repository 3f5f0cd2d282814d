// Tab-separated text in and out of the grids, and the plan of a paste: the
// cut at the table's edge and every cell through its column's rules.
#include "base/textcodec.h"
#include "items/gridclipboard.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<QStringList>;

TEST(GridClipboard, ParseTsvReadsWhatSpreadsheetsCopy)
{
    const struct {
        const char *text;
        Rows rows;
    } cases[] = {
        {"", {}},
        {"a", {{"a"}}},
        {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},           // trailing line break: no extra row
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},       // CR LF
        {"a\tb\rc\td", {{"a", "b"}, {"c", "d"}}},             // a lone CR
        {"a\t\t\n\tb", {{"a", "", ""}, {"", "b"}}},           // empty fields kept
        {"\n", {{""}}},                                        // one empty cell
        {"a\n\nb", {{"a"}, {""}, {"b"}}},                      // an empty row between
        {"\"x\ty\"\tz", {{"x\ty", "z"}}},                      // quoted TAB
        {"\"two\nlines\"\n", {{"two\nlines"}}},                // quoted line break
        {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},              // doubled quotes
        {"12\" pizza\tok", {{"12\" pizza", "ok"}}},           // a quote inside is text
        {"\"half\tx", {{"\"half", "x"}}},                      // an unclosed quote is text
        {"\"a\"b\tc", {{"\"a\"b", "c"}}},                      // text after the closing quote
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseTsv(QString::fromUtf8(c.text)), c.rows) << c.text;
}

TEST(GridClipboard, CellsToTsvQuotesOnlyWhatNeedsItAndReadsBack)
{
    const Rows rows = {{"Milk", "1", "2.49"}, {"\"Best\" tea", "a\tb", ""}, {"line\nbreak", "12\" pizza", "x"}};
    const QString text = CellsToTsv(rows);
    EXPECT_EQ(text, "Milk\t1\t2.49\n\"\"\"Best\"\" tea\"\t\"a\tb\"\t\n\"line\nbreak\"\t12\" pizza\tx\n");
    EXPECT_EQ(ParseTsv(text), rows);
    // a single cell without its line break; an empty one keeps it
    EXPECT_EQ(CellsToTsv({{"Tea"}}), "Tea");
    EXPECT_EQ(CellsToTsv({{""}}), "\n");
    EXPECT_EQ(ParseTsv(CellsToTsv({{""}})), Rows({{""}}));
}

TEST(GridClipboard, RangeTextsReadsTheRectangle)
{
    TItemTableModel model(igDepartment);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            model.SetCell(c, r, QStringLiteral("%1%2").arg(r).arg(c));
    EXPECT_EQ(RangeTexts(model, 1, 0, 2, 1), Rows({{"21", "22"}, {"31", "32"}}));
}

class PasteTest : public ::testing::Test {
protected:
    // Numbers with a point, whatever the locale.
    static constexpr QChar Sep = QLatin1Char('.');
    // The PLU grid's columns in model coordinates (Name is 0).
    static TColumnRule Plu(int col) { return ColumnRule(igPLU, col + 1, Sep); }
    static TColumnRule Recy(int col) { return RecyColumnRule(col, Sep); }
};

TEST_F(PasteTest, GoodCellsTakeTheirNormalForm)
{
    const TPastePlan plan = PlanPaste({{"Milk", "2", "5"}, {"", "7", "-1.5", "007"}}, 4, 0, PLUCount, 8, Plu);
    EXPECT_TRUE(plan.Faults.empty());
    ASSERT_EQ(plan.Cells.size(), 7u);
    // an empty cell takes the column's default, as after Delete
    const std::vector<std::tuple<int, int, QString>> expected = {
        {4, 0, "Milk"}, {4, 1, "2"}, {4, 2, "5.00"}, {5, 0, ""}, {5, 1, "7"}, {5, 2, "-1.50"}, {5, 3, "7"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.Cells[i].Row, std::get<0>(expected[i]));
        EXPECT_EQ(plan.Cells[i].Col, std::get<1>(expected[i]));
        EXPECT_EQ(plan.Cells[i].Text, std::get<2>(expected[i]));
    }
    EXPECT_EQ(plan.Rows, 2);
    EXPECT_EQ(plan.Cols, 4);
    EXPECT_EQ(plan.CutOff, 0);
    EXPECT_EQ(PasteRefusal(Plu(1), "007"), "longer than 1 characters");
}

TEST_F(PasteTest, AnyBadCellRefusesTheWholePasteAndEachIsNamed)
{
    // Department 9, a price with two separators, a 13-character name, a
    // letter in the barcode, a control character
    const TPastePlan plan = PlanPaste({{"Ok", "9", "1.2.3", "12a", "0"}, {"Thirteen char", "1", "1", "1", "\x01"}},
                                      0, 0, PLUCount, 8, Plu);
    EXPECT_TRUE(plan.Cells.empty());
    ASSERT_EQ(plan.Faults.size(), 5u);
    const std::vector<std::tuple<int, int, QString, QString>> expected = {
        {0, 1, "9", "not valid"},
        {0, 2, "1.2.3", "'.' is not taken"},
        {0, 3, "12a", "'a' is not taken"},
        {1, 0, "Thirteen char", "longer than 12 characters"},
        {1, 4, "\x01", "holds a control character"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan.Faults[i].Row, std::get<0>(expected[i])) << i;
        EXPECT_EQ(plan.Faults[i].Col, std::get<1>(expected[i])) << i;
        EXPECT_EQ(plan.Faults[i].Value, std::get<2>(expected[i])) << i;
        EXPECT_EQ(plan.Faults[i].Reason, std::get<3>(expected[i])) << i;
    }
    EXPECT_EQ(plan.Faults[0].Accepts, "1 to 8");

    const TItemTableModel model(igPLU);
    const QStringList lines = PasteFaultLines(plan.Faults, model, 2);
    EXPECT_EQ(lines, QStringList({"Row 1, Department: \"9\" - not valid (takes 1 to 8)",
                                  "Row 1, Unit price: \"1.2.3\" - '.' is not taken (takes a number up to "
                                  "999999.99, with 2 decimals)",
                                  "... and 3 more"}));
}

TEST_F(PasteTest, TheBlockIsCutAtTheTableEdge)
{
    // department grid: 8 rows, 7 columns; pasted at the last row, column 5
    const auto dept = [](int col) { return ColumnRule(igDepartment, col + 1, Sep); };
    const TPastePlan plan = PlanPaste({{"1", "2", "3"}, {"4", "5", "6"}}, 7, 5, DeptmentCount, 7, dept);
    EXPECT_TRUE(plan.Faults.empty());
    ASSERT_EQ(plan.Cells.size(), 2u);
    EXPECT_EQ(plan.Cells[0].Text, "1.000");
    EXPECT_EQ(plan.Cells[1].Text, "2.00");
    EXPECT_EQ(plan.Rows, 1);
    EXPECT_EQ(plan.Cols, 2);
    EXPECT_EQ(plan.CutOff, 4);
    // a bad cell beyond the edge does not refuse the paste
    EXPECT_TRUE(PlanPaste({{"0.5", "x"}}, 7, 6, DeptmentCount, 7, dept).Faults.empty());
}

TEST_F(PasteTest, RecyclingTotalsTakeTheirShownFormButQuantitiesOnlyDigits)
{
    // what a copy of a recycling row gives pastes back into that grid
    const TPastePlan plan = PlanPaste({{"3", "0.50", "123", "12", "6.00", "3", "1.50"}}, 0, 0, RecyCount, 7, Recy);
    EXPECT_TRUE(plan.Faults.empty());
    EXPECT_EQ(plan.Cells.size(), 7u);
    EXPECT_EQ(PasteRefusal(Recy(3), "1.5"), "'.' is not taken");
    EXPECT_EQ(PasteRefusal(Recy(0), "51"), "not valid");
    // typing still takes no separator in a total
    EXPECT_FALSE(CharAllowed(Recy(4), "12", '.', false));
}

} // namespace
