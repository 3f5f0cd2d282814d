// The editing rules of the item grids and the recycling grid, without widgets,
// under both decimal separators.
#include "base/textcodec.h"
#include "items/gridrules.h"

#include <gtest/gtest.h>

namespace {

// Types text into a cell as the editor does: each character through
// CharAllowed, nothing selected.
QString Typed(const TColumnRule &rule, const QString &start, const QString &keys)
{
    // Each key goes to CharAllowed with the text typed so far and is appended only if allowed.
    // Passing false means nothing is selected, so a full cell refuses more characters. For
    // example, unit price and "1.2.3": '1', '.' and '2' go in, the second '.' is refused, and '3'
    // follows, giving "1.23".
    QString text = start;
    for (QChar ch : keys)
        if (CharAllowed(rule, text, ch, false))
            text += ch;
    return text;
}

// The value also indexes the names array in ExpectChecks, so the enumerators and those names must
// keep the same order.
enum TGrid { gPLU, gDept, gRecy };
// One cell text and the normal form CheckCellText should turn it into. Both are written with '.'
// and pass through L before use.
struct TCheckCase {
    TGrid Grid;
    int Col;
    const char *Text;
    const char *Normal;  // nullptr: not valid
};

// '.' in a test text stands for the decimal separator under test.
class GridRulesTest : public ::testing::TestWithParam<QChar> {
protected:
    // A table's codec with the separator under test.
    TTextCodec Codec() const { return TTextCodec(QStringLiteral("windows-1250"), GetParam()); }
    // Turns every '.' into the separator under test, so one literal serves both instances. Under
    // ',' "1.23" becomes "1,23", and a text without '.' passes unchanged.
    QString L(const char *text) const
    {
        return QString::fromUtf8(text).replace(QChar('.'), GetParam());
    }
    // The array is taken by reference so the case count N is deduced and the loop needs no
    // separate length.
    template <size_t N> void ExpectChecks(const TCheckCase (&cases)[N]) const;
};

template <size_t N> void GridRulesTest::ExpectChecks(const TCheckCase (&cases)[N]) const
{
    const char *names[] = {"PLU", "dept", "recycling"};
    for (const TCheckCase &c : cases) {
        // gRecy cases go to RecyColumnRule; the other two grids share ColumnRule and differ only
        // in the kind passed.
        const TColumnRule rule =
            c.Grid == gRecy ? RecyColumnRule(c.Col, GetParam())
                            : ColumnRule(c.Grid == gPLU ? igPLU : igDepartment, c.Col, GetParam());
        // Both the input and the expected normal form go through L, so each case checks the same
        // rule under '.' and ','.
        const std::optional<QString> normal = CheckCellText(rule, L(c.Text));
        const std::string where = QString("%1 col %2 \"%3\"")
                                      .arg(names[c.Grid]).arg(c.Col).arg(c.Text).toStdString();
        if (c.Normal) {
            // ASSERT ends the test at the first wrongly refused case, so the dereference below
            // never meets an empty optional.
            ASSERT_TRUE(normal.has_value()) << where;
            EXPECT_EQ(*normal, L(c.Normal)) << where;
        } else {
            // A wrongly accepted text also prints the normal form the rule produced.
            EXPECT_FALSE(normal.has_value()) << where << " gave " << normal.value_or("").toStdString();
        }
    }
}

TEST_P(GridRulesTest, TypingNumbersAndIntegers)
{
    // PLU column 3 takes number keys: digits, one separator and one minus.
    const TColumnRule unitPrice = ColumnRule(igPLU, 3, GetParam());
    EXPECT_EQ(Typed(unitPrice, "", L("1.2.3")), L("1.23"));
    // Only the first minus is kept, wherever it stands: "--5-" gives "-5".
    EXPECT_EQ(Typed(unitPrice, "", "--5-"), "-5");
    EXPECT_EQ(Typed(unitPrice, "5-", "-"), "5-");  // a minus anywhere counts
    // Letters and the space are dropped, and typing goes on after them.
    EXPECT_EQ(Typed(unitPrice, "", "12a3 "), "123");
    // the other separator is not a number key
    EXPECT_EQ(Typed(unitPrice, "", GetParam() == QChar('.') ? "1,5" : "1.5"), "15");
    // Column 4 is a whole-number column: the minus and the separator are refused, so "12-3.4"
    // becomes "1234".
    EXPECT_EQ(Typed(ColumnRule(igPLU, 4, GetParam()), "", L("12-3.4")), "1234");
    EXPECT_EQ(Typed(ColumnRule(igDepartment, 3, GetParam()), "", "9"), "9");
    EXPECT_EQ(Typed(ColumnRule(igDepartment, 3, GetParam()), "9", "1"), "9");  // length 1
    // IsDigitKey accepts '0' to '9' and refuses letters.
    EXPECT_TRUE(IsDigitKey('0'));
    EXPECT_TRUE(IsDigitKey('9'));
    EXPECT_FALSE(IsDigitKey('a'));
    EXPECT_FALSE(IsDigitKey(QChar(0x0661)));  // an Arabic-Indic digit is not 0..9
}

TEST_P(GridRulesTest, MaximumLengthAndSelection)
{
    const TColumnRule name = ColumnRule(igPLU, 1, GetParam());
    const QString twelve = "ABCDEFGHIJKL";
    // The name column holds 12 characters. A thirteenth is refused with no selection, but allowed
    // when a selection would be replaced.
    EXPECT_FALSE(CharAllowed(name, twelve, 'M', false));
    EXPECT_TRUE(CharAllowed(name, twelve, 'M', true));
    EXPECT_TRUE(CharAllowed(name, "ABCDEFGHIJK", 'L', false));
    EXPECT_TRUE(CharAllowed(name, twelve, QChar(8), false));  // Backspace passes
    // Carriage return, like Backspace, is not held to the length limit.
    EXPECT_TRUE(CharAllowed(name, twelve, QChar(13), false));
    // a 7-character Quantity is full
    EXPECT_FALSE(CharAllowed(ColumnRule(igPLU, 7, GetParam()), L("999.999"), '9', false));
    // Length counts characters, so each Polish letter counts as one. Typing stops after "ęś", the
    // twelfth character.
    EXPECT_EQ(Typed(name, "", QString::fromUtf8("Żółw łąka ęś ćń")), QString::fromUtf8("Żółw łąka ęś"));
}


TEST_P(GridRulesTest, LeavingACell)
{
    // PLU columns: 3 keeps 2 decimals, at most 999999.99 and 9 characters, with no lower bound. 6
    // takes -79999.999 to 79999.999. 7 takes 0 to 999.999, and 8 takes 0 to 99999999.99. 4 is a
    // whole number of up to 13 digits with leading zeros dropped. 2 takes 1 to 8, 5 refuses 2 but
    // takes 1, and 1 is text up to 12 characters.
    const TCheckCase cases[] = {
        {gPLU, 3, "5", "5.00"},
        {gPLU, 3, "-1.5", "-1.50"},
        {gPLU, 3, "999999.99", "999999.99"},
        {gPLU, 3, "1000000", nullptr},
        {gPLU, 3, "-999999999", nullptr},  // longer than 9
        {gPLU, 3, "-9999999", "-9999999.00"},  // no lower bound
        {gPLU, 3, "1.005", "1.00"},
        {gPLU, 3, "-0.001", "0.00"},
        {gPLU, 3, "-", nullptr},
        {gPLU, 3, ".", nullptr},
        {gPLU, 3, "12-", nullptr},
        {gPLU, 6, "2", "2.000"},
        {gPLU, 6, "-79999.999", "-79999.999"},
        {gPLU, 6, "79999.999", "79999.999"},
        {gPLU, 6, "-80000", nullptr},
        {gPLU, 7, "999.999", "999.999"},
        {gPLU, 7, "1000", nullptr},
        {gPLU, 7, "-1", nullptr},
        {gPLU, 7, "", "0.000"},
        {gPLU, 8, "99999999.99", "99999999.99"},
        {gPLU, 8, "100000000", nullptr},
        {gPLU, 8, "-0.01", nullptr},
        {gPLU, 4, "000123", "123"},
        {gPLU, 4, "9223372036854775807", nullptr},  // 19 digits: too long
        {gPLU, 4, "1234567890123", "1234567890123"},
        {gPLU, 4, "12345678901000", nullptr},  // a 14-digit sample barcode
        {gPLU, 4, "", "0"},
        {gPLU, 4, "12a", nullptr},
        {gPLU, 2, "9", nullptr},
        {gPLU, 2, "0", nullptr},
        {gPLU, 2, "8", "8"},
        {gPLU, 2, "", "1"},
        {gPLU, 5, "2", nullptr},
        {gPLU, 5, "1", "1"},
        {gPLU, 1, "", ""},
        {gPLU, 1, "Chleb żytni", "Chleb żytni"},
        {gPLU, 1, "ABCDEFGHIJKLM", nullptr},
        {gDept, 2, "7", "7"},
        {gDept, 2, "8", nullptr},
        {gDept, 3, "", ""},
        {gDept, 3, "0", nullptr},
        {gDept, 3, "9", "9"},
        {gDept, 4, "2", nullptr},
        {gDept, 5, "999999.99", nullptr},  // 9 characters, the column takes 8
        {gDept, 5, "99999.99", "99999.99"},
        {gDept, 6, "1000", nullptr},
        {gDept, 7, "12", "12.00"},
    };
    // Department columns: 2 takes 7 but not 8, 3 is 1 to 9 or empty, 5 takes at most 8 characters,
    // and 7 keeps 2 decimals. A tiny negative such as "-0.001" comes back as "0.00" without the
    // minus.
    ExpectChecks(cases);
}

// For both item grids, each column from 1 to ColCount()-1 must have the same maximum length and
// default in ColumnRule as in the table model.
TEST_P(GridRulesTest, RulesAgreeWithTheTables)
{
    for (TItemGridKind kind : {igPLU, igDepartment}) {
        TItemTableModel grid(kind);
        grid.SetCodec(Codec());
        for (int col = 1; col < grid.ColCount(); ++col) {
            EXPECT_EQ(ColumnRule(kind, col, GetParam()).MaxLength, grid.MaxLength(col)) << kind << col;
            EXPECT_EQ(ColumnRule(kind, col, GetParam()).Default, grid.DefaultText(col)) << kind << col;
        }
    }
    EXPECT_EQ(ColumnRule(igPLU, 6, GetParam()).MaxLength, 10);  // room for "-79999.999"
    // Typing stops at the 10-character limit, so the final '9' is dropped.
    EXPECT_EQ(Typed(ColumnRule(igPLU, 6, GetParam()), "", L("-79999.9999")), L("-79999.999"));
}

// CheckCell checks the grid's own cell. A valid text is replaced by its normal form and true is
// returned; a refused text stays as typed and false is returned.
TEST_P(GridRulesTest, CheckCellRewritesTheGrid)
{
    TItemTableModel plu(igPLU);
    plu.SetCodec(Codec());
    ResetTable(plu);
    // SetCell and Cell take the column first, then the row: this is the unit price of row 5.
    plu.SetCell(3, 5, "5");
    EXPECT_TRUE(CheckCell(plu, 3, 5));
    EXPECT_EQ(plu.Cell(3, 5), L("5.00"));
    plu.SetCell(2, 5, "9");
    EXPECT_FALSE(CheckCell(plu, 2, 5));
    EXPECT_EQ(plu.Cell(2, 5), "9");  // the text stays
    // An empty department is valid and takes the default "1", unlike "9".
    plu.SetCell(2, 5, "");
    EXPECT_TRUE(CheckCell(plu, 2, 5));
    EXPECT_EQ(plu.Cell(2, 5), "1");
}

TEST_P(GridRulesTest, RecyclingColumns)
{
    // Recycling columns: 0 is a PLU number from 1 to 50 or empty, with leading zeros dropped. 1 is
    // a number with 2 decimals that refuses 9 characters, and 2 is a whole number. 3 takes 4
    // characters but not 5, and 4 refuses 11, whatever the characters are.
    const TCheckCase cases[] = {
        {gRecy, 0, "", ""},
        {gRecy, 0, "0", nullptr},
        {gRecy, 0, "51", nullptr},
        {gRecy, 0, "50", "50"},
        {gRecy, 0, "07", "7"},
        {gRecy, 1, "3", "3.00"},
        {gRecy, 1, "-1.5", "-1.50"},
        {gRecy, 1, "", "0.00"},
        {gRecy, 1, "123456789", nullptr},
        {gRecy, 2, "000123", "123"},
        {gRecy, 2, "", "0"},
        {gRecy, 3, "1250", "1250"},
        {gRecy, 3, "12500", nullptr},
        {gRecy, 4, "1250", "1250"},
        {gRecy, 4, "12.50", "12.50"},  // only the length counts
        {gRecy, 4, "10000000.00", nullptr},
        {gRecy, 4, "", ""},
        {gRecy, 6, "9999999.99", "9999999.99"},
    };
    ExpectChecks(cases);
    // key filters: a number for the package price, digits elsewhere
    EXPECT_EQ(Typed(RecyColumnRule(1, GetParam()), "", L("-1.5")), L("-1.5"));
    // Column 4's key filter drops the separator, although CheckCellText accepts "12.50" in that
    // column.
    EXPECT_EQ(Typed(RecyColumnRule(4, GetParam()), "", L("12.50")), "1250");
    // Column 0 stops at two characters.
    EXPECT_EQ(Typed(RecyColumnRule(0, GetParam()), "", "123"), "12");
}

// ParseNumber takes the separator under test. It accepts a leading space, a missing integer or
// fraction part and an exponent, and refuses empty text, grouping marks, infinity and values too
// large to hold.
TEST_P(GridRulesTest, ParsingNumbers)
{
    EXPECT_EQ(ParseNumber(L("12.5"), GetParam()), 12.5);
    EXPECT_EQ(ParseNumber(L(" -.5"), GetParam()), -0.5);
    EXPECT_EQ(ParseNumber(L("5."), GetParam()), 5.0);
    // These inputs skip L; "1,000.5" holds both marks, so it fails under either separator.
    EXPECT_EQ(ParseNumber("1e3", GetParam()), 1000.0);
    EXPECT_FALSE(ParseNumber("", GetParam()).has_value());
    EXPECT_FALSE(ParseNumber("1,000.5", GetParam()).has_value());
    EXPECT_FALSE(ParseNumber("inf", GetParam()).has_value());
    EXPECT_FALSE(ParseNumber("1e999", GetParam()).has_value());
    EXPECT_EQ(ParseInteger("-42"), -42);
    // Twenty nines are out of range, so ParseInteger gives no value.
    EXPECT_FALSE(ParseInteger("99999999999999999999").has_value());
    // 2147483648 is one past the largest 32-bit int, so Int32OrZero returns 0, as it does for text
    // that is no number.
    EXPECT_EQ(Int32OrZero("2147483648"), 0);
    EXPECT_EQ(Int32OrZero("x"), 0);
    EXPECT_EQ(Int32OrZero("-7"), -7);
}

// Every GridRulesTest runs twice, once per separator, with instances named FullStop and Comma.
INSTANTIATE_TEST_SUITE_P(Separators, GridRulesTest, ::testing::Values(QChar('.'), QChar(',')),
                         [](const ::testing::TestParamInfo<QChar> &p) {
                             return p.param == QChar('.') ? std::string("FullStop")
                                                             : std::string("Comma");
                         });

TEST(RuleHint, SaysWhatEachKindOfCellAccepts)
{
    // With ',' as the separator the hints print their numbers with a comma, e.g. "999999,99".
    const QChar comma = QLatin1Char(',');
    const struct {
        TColumnRule Rule;
        const char *Hint;
    } cases[] = {
        {ColumnRule(igPLU, 2, comma), "1 to 8"},
        {ColumnRule(igDepartment, 3, comma), "1 to 9"},
        {ColumnRule(igPLU, 1, comma), "up to 12 characters"},
        {ColumnRule(igPLU, 4, comma), "a whole number of up to 13 digits"},
        {ColumnRule(igPLU, 3, comma), "a number up to 999999,99, with 2 decimals"},
        {ColumnRule(igPLU, 6, comma), "a number from -79999,999 to 79999,999, with 3 decimals"},
        {RecyColumnRule(1, comma), "a number with 2 decimals"},
        {RecyColumnRule(3, comma), "up to 4 digits"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RuleHint(c.Rule), c.Hint);
}

// EnterTarget takes a zero-based (column, row), the column count and the row count. It moves one
// column right, wrapping to the first column of the next row.
TEST(EnterTarget, MovesRightAndWraps)
{
    // PLU grid in model coordinates: 8 value columns, 3000 rows
    EXPECT_EQ(EnterTarget({2, 4}, 8, 3000), (TCellPos{3, 4}));
    EXPECT_EQ(EnterTarget({7, 4}, 8, 3000), (TCellPos{0, 5}));  // row 5 -> column 1 of row 6
    // The last cell has nowhere to go, so the position comes back unchanged.
    EXPECT_EQ(EnterTarget({7, 2999}, 8, 3000), (TCellPos{7, 2999}));
    // The optional fourth argument sets the column a wrap lands in; with 1, column 0 is skipped.
    EXPECT_EQ(EnterTarget({6, 2}, 7, 50, 1), (TCellPos{1, 3}));  // recycling: column 6 of row 3 -> column 1 of row 4
}

} // namespace
