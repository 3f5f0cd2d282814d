// Machine parameters: the settings of section [Default], the parameter
// block built from them and the dialog that edits them.

#include "base/inifile.h"
#include "base/textcodec.h"
#include "images/paradlg.h"
#include "images/paraimage.h"
#include "imagetest.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Section [Comm] must survive a save. ClerkName2 has 13 characters and is cut to 10. Header1 fills
// all 24 bytes. BCode10=300 is more than one byte holds and more than the dialog's spin maximum of
// 36. VAT5 to VAT9 are missing and take "00.00". Tax-free=2 names VAT C.
const QByteArray kSample =
    "[Comm]\r\n"
    "Port=3\r\n"
    "[Default]\r\n"
    "ClerkName1=ANNA\r\n"
    "ClerkName2=BOLEKKOWALSKI\r\n"
    "Header1=ABCDEFGHIJKLMNOPQRSTUVWX\r\n"
    "Header2=ul. Lipowa 7\r\n"
    "-% rate=05.00\r\n"
    "+% rate=12.34\r\n"
    "Print density=3\r\n"
    "Paper type=1\r\n"
    "BCode1=5\r\n"
    "BCode10=300\r\n"
    "VAT1=23.00\r\n"
    "VAT2=08.00\r\n"
    "VAT3=05.00\r\n"
    "VAT4=00.00\r\n"
    "Tax-free=2\r\n";

// The sample's block, written out field by field.
QByteArray SampleBlock()
{
    // Offsets: the two rates and a zero byte at 0..4, five 24-byte headers at 5..124, four 10-byte
    // clerk names at 125..164, ten barcode bytes at 165..174, density 175, paper 176 and tax-free
    // 177. The eight rates left, two bytes each, take 178..193, so the block has 194 bytes.
    QByteArray b;
    b += FromHex("05 00 12 34 00");
    b += QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX");      // 24 characters: no zero byte
    b += QByteArray("ul. Lipowa 7") + QByteArray(12, '\0');
    b += QByteArray(3 * 24, '\0');
    b += QByteArray("ANNA") + QByteArray(6, '\0');
    b += QByteArray("BOLEKKOWAL");                    // the first 10 characters
    b += QByteArray(2 * 10, '\0');
    b += FromHex("05 00 00 00 00 00 00 00 00 2C");   // BCode10 300 keeps its low byte
    // The tax-free byte is the index plus one, so Tax-free=2 gives 03.
    b += FromHex("03 01 03");                        // density, paper, tax-free C
    b += FromHex("23 00 08 00");                     // VAT A, B
    b += FromHex("00 00 00 00 00 00 00 00 00 00 00 00");  // VAT D .. I
    return b;
}

class ParaTest : public ::testing::Test {
protected:
    // kSample writes its rates with points, so the context reads and encodes them with '.' unless
    // a test sets another separator.
    void SetUp() override { Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.')); }

    // The block in the context's code page and separator.
    QByteArray Block(const TParaSettings &s, int *used = nullptr) const
    {
        // The 0x5A fill shows that BuildParameterBlock clears all 256 bytes and not only the bytes
        // it uses.
        QByteArray block(256, '\x5A');  // built zero-filled whatever it held
        // The rates are encoded with the context codec's separator, so a separator set by a test
        // applies to the next call. The return value is the count of bytes used.
        const int n = BuildParameterBlock(s, reinterpret_cast<quint8 *>(block.data()), Dir.Context.Codec);
        if (used)
            *used = n;
        return block;
    }
    TParaSettings ReadSettings() const
    {
        return ReadParaSettings(Dir.Context.SettingsFile(), Dir.Context.Codec.DecimalSeparator());
    }

    TTempProgramDir Dir;
};

TEST_F(ParaTest, SampleSettingsGiveTheBlockFieldByField)
{
    Dir.Write("SYSTEM.CFG", kSample);
    const TParaSettings s = ReadSettings();
    int used = 0;
    const QByteArray block = Block(s, &used);
    // One rate is left out, so the block uses exactly ParameterBlockSize bytes and everything
    // after that stays zero.
    EXPECT_EQ(used, ParameterBlockSize);
    EXPECT_EQ(Hex(block.left(ParameterBlockSize)), Hex(SampleBlock()));
    EXPECT_EQ(block.mid(ParameterBlockSize), QByteArray(256 - ParameterBlockSize, '\0'));
}

// Without SYSTEM.CFG the block is all zeros except density 1 at byte 175 and the tax-free byte at
// 177. That byte is 8 + 1 = 9, because tax-free 8 names the ninth rate.
TEST_F(ParaTest, MissingFileGivesTheDefaults)
{
    const TParaSettings s = ReadSettings();
    EXPECT_EQ(s.DecRate, "00.00");
    EXPECT_EQ(s.Vat[8], "00.00");
    EXPECT_EQ(s.PrintDensity, 1);
    EXPECT_EQ(s.TaxFree, 8);
    int used = 0;
    QByteArray expected(ParameterBlockSize, '\0');
    expected[175] = 1;  // print density
    expected[177] = 9;  // VAT I is tax-free
    EXPECT_EQ(Hex(Block(s, &used).left(ParameterBlockSize)), Hex(expected));
    EXPECT_EQ(used, ParameterBlockSize);
}

TEST_F(ParaTest, TaxFreeChoosesTheRateLeftOut)
{
    TParaSettings s;
    // Rate n becomes n followed by n*11. For example, n=3 gives "03.33" and the wire bytes 03 33,
    // so each pair in a tail shows which rate it is.
    for (int n = 1; n <= VatCount; ++n)
        s.Vat[n - 1] = QStringLiteral("%1.%2").arg(n, 2, 10, QLatin1Char('0')).arg(n * 11);
    struct Case {
        int taxFree;
        int used;
        const char *tail;  // bytes 177 onwards
    };
    // Tax-free 0..8 drops that rate: 177 + 1 + 8 * 2 = 194 bytes. Outside that range all nine
    // rates go and the block uses 196 bytes. The byte at 177 is still the value plus one: 12 gives
    // 0D and -1 gives 00.
    const Case cases[] = {
        // VAT C tax-free: the rates of A, B, D .. I
        {2, 194, "03 01 11 02 22 04 44 05 55 06 66 07 77 08 88 09 99"},
        {0, 194, "01 02 22 03 33 04 44 05 55 06 66 07 77 08 88 09 99"},
        {8, 194, "09 01 11 02 22 03 33 04 44 05 55 06 66 07 77 08 88"},
        // hand-edited values outside 0..8 skip no rate
        {12, 196, "0D 01 11 02 22 03 33 04 44 05 55 06 66 07 77 08 88 09 99"},
        {-1, 196, "00 01 11 02 22 03 33 04 44 05 55 06 66 07 77 08 88 09 99"},
    };
    for (const Case &c : cases) {
        s.TaxFree = c.taxFree;
        int used = 0;
        const QByteArray block = Block(s, &used);
        EXPECT_EQ(used, c.used) << c.taxFree;
        EXPECT_EQ(Hex(block.mid(ParaTaxFree, used - ParaTaxFree)), Hex(FromHex(c.tail))) << c.taxFree;
        // The bytes after the used length stay zero even when the block runs past 194.
        EXPECT_EQ(block.mid(used), QByteArray(256 - used, '\0')) << c.taxFree;
    }
}

TEST_F(ParaTest, RateTextsTravelAsHundredths)
{
    struct Case {
        char separator;
        const char *text;
        const char *wire;
    };
    // Each pair of digits travels as one byte whose hex digits are those decimal digits, so
    // "12.34" gives 12 34. Text that does not parse with the context's separator gives 00 00.
    const Case cases[] = {
        {'.', "05.00", "05 00"}, {'.', "12.34", "12 34"}, {'.', "99.99", "99 99"},
        {',', "12,34", "12 34"},
        // an empty mask and another system's separator travel as 0
        {'.', "  .  ", "00 00"}, {'.', "12,34", "00 00"}, {',', "12.34", "00 00"}, {'.', "", "00 00"},
    };
    for (const Case &c : cases) {
        Dir.Context.Codec.SetDecimalSeparator(QLatin1Char(c.separator));
        TParaSettings s;
        s.DecRate = QString::fromLatin1(c.text);
        s.IncRate = QString::fromLatin1(c.text);
        const QByteArray block = Block(s);
        // Both rates hold the same text, so the first four bytes are the wire pair twice.
        EXPECT_EQ(Hex(block.left(4)), Hex(FromHex(c.wire) + FromHex(c.wire))) << c.text << " with " << c.separator;
    }
}

TEST_F(ParaTest, TextFieldsAreCutOrEndedByZeroBytes)
{
    TParaSettings s;
    // A 24-character header fills its field with no zero byte, and a 30-character one is cut to
    // 24. The third header's six characters become six code-page bytes and 18 zeros.
    s.Headers[0] = QString(24, QLatin1Char('H'));
    s.Headers[1] = QString(30, QLatin1Char('L'));
    s.Headers[2] = QStringLiteral("Ry\u017Cowa");  // 8-bit text in the code page
    s.ClerkNames[3] = QString(10, QLatin1Char('C'));
    const QByteArray block = Block(s);
    EXPECT_EQ(block.mid(5, 24), QByteArray(24, 'H'));
    EXPECT_EQ(block.mid(29, 24), QByteArray(24, 'L'));
    EXPECT_EQ(Hex(block.mid(53, 24)), Hex(QByteArray("Ry\xBFowa") + QByteArray(18, '\0')));
    // Clerk name 4 starts at 125 + 3 * 10 = 155. At 10 characters it has no zero byte of its own,
    // and byte 165 is the first barcode byte.
    EXPECT_EQ(block.mid(155, 10), QByteArray(10, 'C'));
    EXPECT_EQ(block[165], '\0');
}

// --- the dialog -------------------------------------------------------------

TEST_F(ParaTest, DialogStartsWithBlankRatesInTheContextsSeparator)
{
    // Before any typing the rate edits show blanks around the context's separator, and four typed
    // digits fill both sides of it.
    for (char separator : {'.', ','}) {
        Dir.Context.Codec.SetDecimalSeparator(QLatin1Char(separator));
        TParaDlg dlg(Dir.Context);
        EXPECT_EQ(dlg.DecRateME->displayText(), QStringLiteral("  %1  ").arg(separator));
        EXPECT_EQ(dlg.VATME[8]->displayText(), QStringLiteral("  %1  ").arg(separator));
        // typing fills the digits around the separator
        dlg.IncRateME->setFocus();
        dlg.IncRateME->setCursorPosition(0);
        QTest::keyClicks(dlg.IncRateME, "1234");
        EXPECT_EQ(dlg.IncRateME->displayText(), QStringLiteral("12") + QLatin1Char(separator) + QStringLiteral("34"));
        EXPECT_EQ(dlg.windowTitle(), "Parameter");
        // In Qt, "&&" is the escape for one ampersand shown on the button.
        EXPECT_EQ(dlg.BitBtn2->text(), "Save && Exit");
        EXPECT_FALSE(dlg.PaperTypeRG->isVisibleTo(&dlg));
    }
}

// LoadSettings passes kSample through the controls' limits. The clerk name is held to 10
// characters and BCode10's 300 to 36. Tax-free=2 selects index 2 and disables the third VAT edit.
TEST_F(ParaTest, LoadSettingsFillsTheControls)
{
    Dir.Write("SYSTEM.CFG", kSample);
    TParaDlg dlg(Dir.Context);
    dlg.LoadSettings(Dir.File("SYSTEM.CFG"));
    EXPECT_EQ(dlg.ClerkNameEd[0]->text(), "ANNA");
    EXPECT_EQ(dlg.ClerkNameEd[1]->text(), "BOLEKKOWAL");  // at most 10 characters
    EXPECT_EQ(dlg.HeaderEd[0]->text(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(dlg.HeaderEd[4]->text(), "");
    EXPECT_EQ(dlg.DecRateME->displayText(), "05.00");
    EXPECT_EQ(dlg.IncRateME->displayText(), "12.34");
    EXPECT_EQ(dlg.VATME[8]->displayText(), "00.00");  // missing key: the default rate
    EXPECT_EQ(dlg.PrnDenSE->value(), 3);
    EXPECT_EQ(dlg.PaperTypeButtons->checkedId(), 1);
    EXPECT_EQ(dlg.BCodeSE[0]->value(), 5);
    EXPECT_EQ(dlg.BCodeSE[9]->value(), 36);  // the spin edit's maximum
    EXPECT_EQ(dlg.TaxFreeCB->currentIndex(), 2);
    for (int n = 1; n <= VatCount; ++n)
        EXPECT_EQ(dlg.VATME[n - 1]->isEnabled(), n != 3) << n;

    // choosing another tax-free rate frees the edit of the one before
    dlg.TaxFreeCB->setCurrentIndex(0);
    for (int n = 1; n <= VatCount; ++n)
        EXPECT_EQ(dlg.VATME[n - 1]->isEnabled(), n != 1) << n;
}

TEST_F(ParaTest, SaveSettingsWritesEveryKeyAndKeepsTheRest)
{
    Dir.Write("SYSTEM.CFG", kSample);
    TParaDlg dlg(Dir.Context);
    dlg.LoadSettings(Dir.File("SYSTEM.CFG"));
    dlg.HeaderEd[2]->setText("Zapraszamy");
    dlg.PrnDenSE->setValue(9);
    dlg.TaxFreeCB->setCurrentIndex(7);
    dlg.SaveSettings(Dir.File("SYSTEM.CFG"));

    const TIniFile ini(Dir.File("SYSTEM.CFG"));
    EXPECT_EQ(ini.ReadInteger("Comm", "Port", 0), 3);
    EXPECT_EQ(ini.ReadString("Default", "Header3", "?"), "Zapraszamy");
    EXPECT_EQ(ini.ReadString("Default", "ClerkName2", "?"), "BOLEKKOWAL");
    EXPECT_EQ(ini.ReadString("Default", "ClerkName4", "?"), "");
    EXPECT_EQ(ini.ReadString("Default", "+% rate", "?"), "12.34");
    EXPECT_EQ(ini.ReadString("Default", "VAT9", "?"), "00.00");
    EXPECT_EQ(ini.ReadInteger("Default", "Print density", 0), 9);
    // A default of -5 cannot come from the file, so this check shows the key was written.
    EXPECT_EQ(ini.ReadInteger("Default", "Paper type", -5), 1);
    EXPECT_EQ(ini.ReadInteger("Default", "BCode10", 0), 36);
    EXPECT_EQ(ini.ReadInteger("Default", "Tax-free", 0), 7);
    // The count is 4 clerk names, 5 headers, 2 rates, density and paper, 10 barcode values, 9 VAT
    // rates and tax-free: 33 keys in all.
    EXPECT_EQ(ini.ReadSection("Default").size(), 4 + 5 + 2 + 2 + 10 + 9 + 1);
}

TEST_F(ParaTest, HandEditedTaxFreeOutsideTheListChoosesNoRate)
{
    // Tax-free=12 matches no combo item, so no index is selected and no VAT edit is disabled.
    Dir.Write("SYSTEM.CFG", "[Default]\r\nTax-free=12\r\n");
    TParaDlg dlg(Dir.Context);
    dlg.LoadSettings(Dir.File("SYSTEM.CFG"));
    EXPECT_EQ(dlg.TaxFreeCB->currentIndex(), -1);
    for (QLineEdit *edit : dlg.VATME)
        EXPECT_TRUE(edit->isEnabled());
}

// Typed digits leave the spin boxes unchanged and only the arrow keys move them. Two Up presses
// from 0 give 2. Density is already at its minimum of 1, so Down leaves it at 1.
TEST_F(ParaTest, SpinEditsChangeOnlyThroughTheirArrows)
{
    TParaDlg dlg(Dir.Context);
    dlg.show();
    dlg.BCodeSE[0]->setFocus();
    QTest::keyClicks(dlg.BCodeSE[0], "27");
    EXPECT_EQ(dlg.BCodeSE[0]->value(), 0);
    QTest::keyClick(dlg.BCodeSE[0], Qt::Key_Up);
    QTest::keyClick(dlg.BCodeSE[0], Qt::Key_Up);
    EXPECT_EQ(dlg.BCodeSE[0]->value(), 2);
    QTest::keyClick(dlg.PrnDenSE, Qt::Key_Down);
    EXPECT_EQ(dlg.PrnDenSE->value(), 1);  // 1..9
}

TEST_F(ParaTest, ExecuteSavesHoweverTheDialogCloses)
{
    struct Case {
        const char *how;
        bool download;
    };
    const Case cases[] = {{"download", true}, {"save", false}, {"escape", false}};
    for (const Case &c : cases) {
        Dir.Write("SYSTEM.CFG", "[Comm]\r\nPort=1\r\n");
        TParaDlg dlg(Dir.Context);
        // Execute runs the dialog's modal loop, so this zero-delay timer fires inside it, types a
        // clerk name and closes the dialog in one of three ways.
        QTimer::singleShot(0, &dlg, [&] {
            dlg.ClerkNameEd[0]->setText(QString::fromLatin1(c.how));
            if (QByteArray(c.how) == "download")
                dlg.BitBtn1->click();
            else if (QByteArray(c.how) == "save")
                dlg.BitBtn2->click();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        // Only BitBtn1 makes Execute return true, yet every way of closing writes the typed name
        // and keeps [Comm].
        EXPECT_EQ(dlg.Execute(), c.download) << c.how;
        const TIniFile ini(Dir.File("SYSTEM.CFG"));
        EXPECT_EQ(ini.ReadString("Default", "ClerkName1", "?"), c.how);
        EXPECT_EQ(ini.ReadInteger("Comm", "Port", 0), 1);
    }
}

} // namespace
