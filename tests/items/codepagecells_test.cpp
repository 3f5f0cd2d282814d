// The cells whose text the code page cannot hold, listed before a save or a
// download: which characters each code page holds, and the list's lines.
#include "base/textcodec.h"
#include "items/codepagecells.h"

#include <gtest/gtest.h>

namespace {

class CodePageCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plu.SetCodec(Codec);
        dept.SetCodec(Codec);
        ResetTable(plu);
        ResetTable(dept);
        ResetRecyTable(Codec.DecimalSeparator());
    }
    void TearDown() override { ResetRecyTable(Codec.DecimalSeparator()); }

    const TTextCodec Codec{QStringLiteral("windows-1250"), QLatin1Char('.')};
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
};

TEST_F(CodePageCellsTest, WhatACodePageHolds)
{
    // windows-1250: Polish and Czech letters and the euro sign (0x80), not
    // Greek or Cyrillic; windows-1252: é but not ł
    const struct {
        const char *codePage;
        char32_t ch;
        bool holds;
    } cases[] = {
        {"windows-1250", U'A', true},   {"windows-1250", U'\u0142', true}, {"windows-1250", U'\u017c', true},
        {"windows-1250", U'\u20ac', true}, {"windows-1250", U'\u03a9', false}, {"windows-1250", U'\u0416', false},
        {"windows-1250", U'\U0001F600', false}, {"windows-1252", U'\u00e9', true}, {"windows-1252", U'\u0142', false},
    };
    for (const auto &c : cases) {
        TTextCodec codec;
        ASSERT_TRUE(codec.SetCodePage(QString::fromLatin1(c.codePage))) << c.codePage;
        EXPECT_EQ(codec.Holds(c.ch), c.holds) << c.codePage << " U+" << std::hex << uint(c.ch);
    }
    EXPECT_EQ(Codec.CharsOutside(QStringLiteral("\u03a9mega \u03a9 \u0416 \u0142")),
              QList<char32_t>({U'\u03a9', U'\u0416'}));
    EXPECT_TRUE(Codec.CharsOutside(QStringLiteral("\u017b\u00f3\u0142w 2.50")).isEmpty());
}

TEST_F(CodePageCellsTest, EveryTableOfTheSetIsListed)
{
    plu.SetCell(1, 3, QStringLiteral("\u03a9mega"));
    plu.SetCell(1, 4, QStringLiteral("\u017b\u00f3\u0142w"));  // Polish: held
    plu.SetCell(1, 3000, QStringLiteral("\u0416\u0416"));
    dept.SetCell(1, 8, QStringLiteral("caf\u00e9 \u2603"));
    RecyTable[49].BCode = QStringLiteral("\u2460");

    const QList<TCodePageCell> cells = CodePageSetCells(plu, dept, RecyTable);
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0], (TCodePageCell{"PLU", 3, "Name", QStringLiteral("\u03a9mega"), {U'\u03a9'}}));
    EXPECT_EQ(cells[1].Row, 3000);
    EXPECT_EQ(cells[1].Chars, QList<char32_t>({U'\u0416'}));  // each character once
    EXPECT_EQ(cells[2], (TCodePageCell{"Department", 8, "Name", QStringLiteral("caf\u00e9 \u2603"), {U'\u2603'}}));
    EXPECT_EQ(cells[3], (TCodePageCell{"Recycling", 50, "Barcode", QStringLiteral("\u2460"), {U'\u2460'}}));

    // a download of PLUs 1..2999 sees only PLU 3
    EXPECT_EQ(CodePageCells(plu, 1, 2999).size(), 1);
    EXPECT_EQ(CodePageCellLines(cells, 2),
              QStringList({QStringLiteral("PLU 3, Name: \"\u03a9mega\" - \u03a9 (U+03A9)"),
                           QStringLiteral("PLU 3000, Name: \"\u0416\u0416\" - \u0416 (U+0416)"),
                           QStringLiteral("... and 2 more")}));
    EXPECT_THAT(CodePageWarningHeading(plu.Codec()), ContainsText("windows-1250"));

    // the same set under a code page that holds them all lists nothing
    const TTextCodec utf8(QStringLiteral("UTF-8"), QLatin1Char('.'));
    plu.SetCodec(utf8);
    dept.SetCodec(utf8);
    EXPECT_TRUE(CodePageSetCells(plu, dept, RecyTable).isEmpty());
}

} // namespace
