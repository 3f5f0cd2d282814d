#include "base/errors.h"
#include "base/inifile.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "common/testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QByteArray kSample =
    "; settings of the register manager\r\n"
    "[Comm]\r\n"
    "Port=3\r\n"
    "BaudRate=abc\r\n"
    "Empty=\r\n"
    "[Version]\r\n"
    "CompanyName=Grocery Ltd\r\n";

TEST(TIniFileTest, ReadsWithProfileSemantics)
{
    TTempProgramDir dir;
    dir.Write("a.ini", kSample);
    const TIniFile ini(dir.File("a.ini"));
    // case-blind section and key names
    EXPECT_EQ(ini.ReadInteger("COMM", "port", 0), 3);
    EXPECT_EQ(ini.ReadString("version", "COMPANYNAME", "x"), "Grocery Ltd");
    // an unparsable integer gives the default
    EXPECT_EQ(ini.ReadInteger("Comm", "BaudRate", 4), 4);
    // an empty value is the empty text, and an unparsable integer
    EXPECT_EQ(ini.ReadString("Comm", "Empty", "default"), QString());
    EXPECT_EQ(ini.ReadInteger("Comm", "Empty", 7), 7);
    // missing key, section and file give the defaults
    EXPECT_EQ(ini.ReadString("Comm", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Port", 9), 9);
    const TIniFile none(dir.File("none.ini"));
    EXPECT_EQ(none.ReadInteger("Comm", "Port", 2), 2);
    EXPECT_FALSE(none.SectionExists("Comm"));
    EXPECT_EQ(ini.ReadSection("comm"), QStringList({"Port", "BaudRate", "Empty"}));
}

TEST(TIniFileTest, ParsesIntegersLikeProfileReads)
{
    struct Case { const char *text; bool ok; int value; } cases[] = {
        {"12", true, 12}, {" -5 ", true, -5}, {"0x1F", true, 31}, {"$10", true, 16},
        {"", false, 0},   {"1.5", false, 0},  {"12abc", false, 0}};
    for (const auto &c : cases) {
        int v = -99;
        EXPECT_EQ(ParseProfileInteger(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(TIniFileTest, WriteKeepsOtherKeysAndComments)
{
    TTempProgramDir dir;
    dir.Write("a.ini", kSample);
    TIniFile ini(dir.File("a.ini"));
    ini.WriteInteger("comm", "PORT", 4);
    ini.WriteString("Default", "Header1", "WELCOME");
    EXPECT_EQ(ini.ReadInteger("Comm", "Port", 0), 4);
    EXPECT_EQ(ini.ReadString("Default", "Header1", ""), "WELCOME");
    EXPECT_EQ(ini.ReadString("Version", "CompanyName", ""), "Grocery Ltd");
    EXPECT_EQ(ini.ReadString("Comm", "BaudRate", ""), "abc");
    const QByteArray text = dir.Read("a.ini");
    EXPECT_THAT(text, ContainsText("; settings of the register manager"));
    // the existing key keeps its spelling and stays a key=value line
    EXPECT_THAT(text, ContainsText("Port=4"));
    EXPECT_EQ(text.count("Port="), 1);
}

TEST(TIniFileTest, AnUpdateWritesTheFileOnceWithTheSameResult)
{
    TTempProgramDir dir;
    dir.Write("a.ini", kSample);
    dir.Write("b.ini", kSample);
    TIniFile single(dir.File("a.ini"));
    single.WriteInteger("Comm", "Port", 1);
    single.WriteString("Default", "Header1", "HELLO");
    TIniFile batch(dir.File("b.ini"));
    batch.BeginUpdate();
    batch.WriteInteger("Comm", "Port", 1);
    batch.WriteString("Default", "Header1", "HELLO");
    EXPECT_EQ(batch.ReadString("Default", "Header1", ""), "HELLO");  // seen before the save
    EXPECT_EQ(dir.Read("b.ini"), kSample);                             // not yet written
    batch.EndUpdate();
    EXPECT_EQ(dir.Read("b.ini"), dir.Read("a.ini"));
}

TEST(TIniFileTest, EightBitTextUsesTheCodePage)
{
    TTempProgramDir dir;
    dir.Write("a.ini", "[Version]\nCompanyName=Sklep \xB9\xE6\n");  // windows-1250: ą ć
    TIniFile ini(dir.File("a.ini"));
    EXPECT_EQ(ini.ReadString("Version", "CompanyName", ""), QString::fromUtf8("Sklep ąć"));
    ini.WriteString("Version", "CompanyName", QString::fromUtf8("Łódź"));
    EXPECT_THAT(dir.Read("a.ini"), ContainsText("CompanyName=\xA3\xF3\x64\x9F"));
}

TEST(SettingsTest, DefaultsWithoutSettingsFile)
{
    TTempProgramDir dir;
    TRunContext &context = dir.Context;
    context.PortNumber = 0;
    context.BaudRateIndex = 3;
    context.ReadCommSettings();
    EXPECT_EQ(context.PortNumber, 2);
    EXPECT_EQ(ComPortName(context.PortNumber), "COM2");
    EXPECT_EQ(context.BaudRateIndex, 0);
    EXPECT_EQ(ReadCompanyName(context), QString());
    EXPECT_EQ(ReadFirstProgramBlock(context), 16);
}

TEST(SettingsTest, ASettingsFileThatCannotBeReadEndsTheReadWithItsNameAndReason)
{
    // A folder where the file should be: there, but not readable as a file.
    // The defaults must not be used in its place.
    TTempProgramDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.File("SYSTEM.CFG")));
    try {
        dir.Context.ReadCommSettings();
        FAIL() << "the settings were read";
    } catch (const EFileError &e) {
        EXPECT_THAT(e.Message(), ContainsText(QDir::toNativeSeparators(dir.File("SYSTEM.CFG"))));
        EXPECT_THAT(e.Message(), ContainsText("directory"));
    }
    EXPECT_THROW(ReadCompanyName(dir.Context), EFileError);
    EXPECT_THROW(dir.Context.ApplyPlatformSettings(), EFileError);
    // a file that is not there still reads as the defaults
    QDir(dir.File("SYSTEM.CFG")).removeRecursively();
    EXPECT_NO_THROW(dir.Context.ReadCommSettings());
    EXPECT_EQ(dir.Context.PortNumber, 2);
}

TEST(SettingsTest, ReadsTheSettingsFileOfTheProgramFolder)
{
    TTempProgramDir dir;
    dir.Write("SYSTEM.CFG", "[comm]\nport=4\nbaudrate=2\n[Address]\nUpdate=32\n"
                            "[Version]\nCompanyName=Corner Shop\n");
    TRunContext &context = dir.Context;
    context.ReadCommSettings();
    EXPECT_EQ(context.PortNumber, 4);
    EXPECT_EQ(context.BaudRateIndex, 2);
    EXPECT_EQ(ReadCompanyName(context), "Corner Shop");
    EXPECT_EQ(ReadFirstProgramBlock(context), 32);
}

TEST(SettingsTest, UnusableSettingsAreNamedOnceWithWhatIsUsed)
{
    TTempProgramDir dir;
    TRunContext &context = dir.Context;
    context.TakeSettingWarnings();
    struct TCase {
        const char *Text;
        int Rate;
        const char *CodePage;
        QList<TSettingWarning> Warnings;
    };
    const TCase cases[] = {
        // kept as it stands (the port dialog writes it back), the nearest rate used
        {"[Comm]\nBaudRate=99\n", 99, "windows-1250",
         {{"Comm", "BaudRate", "99", "4 (115200 bit/s)"}}},
        {"[Comm]\nBaudRate=fast\n[Platform]\nCodePage=klingon-1\n", 0, "windows-1250",
         {{"Comm", "BaudRate", "fast", "0 (9600 bit/s)"}, {"Platform", "CodePage", "klingon-1", "windows-1250"}}},
        // not a code page of single bytes: the files would fill with NULs
        {"[Comm]\nBaudRate=3\n[Platform]\nCodePage=UTF-16\n", 3, "windows-1250",
         {{"Platform", "CodePage", "UTF-16", "windows-1250"}}},
        {"[Comm]\nBaudRate=4\n[Platform]\nCodePage=windows-1252\n", 4, "windows-1252", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        dir.Write("SYSTEM.CFG", c.Text);
        context.Codec.SetCodePage(QStringLiteral("windows-1250"));
        context.ReadCommSettings();
        context.ApplyPlatformSettings();
        EXPECT_EQ(context.BaudRateIndex, c.Rate);
        EXPECT_EQ(context.Codec.CodePage(), QString::fromLatin1(c.CodePage));
        EXPECT_EQ(context.TakeSettingWarnings(), c.Warnings);
        // read again (the manager's port dialog does): no second warning
        context.ReadCommSettings();
        context.ApplyPlatformSettings();
        EXPECT_TRUE(context.TakeSettingWarnings().isEmpty());
    }
    EXPECT_EQ(SettingPlace({"Comm", "BaudRate", "99", "0"}), QStringLiteral("SYSTEM.CFG [Comm] BaudRate=99"));
}

TEST(SettingsTest, ComNamesResolveToDevices)
{
    TTempProgramDir dir;
    TRunContext &context = dir.Context;
#ifndef Q_OS_WIN
    EXPECT_EQ(context.ResolvePortDevice("COM1"), "/dev/ttyS0");
    dir.Write("SYSTEM.CFG", "[Platform]\nCOM2=/dev/ttyUSB0\n");
    EXPECT_EQ(context.ResolvePortDevice("COM2"), "/dev/ttyUSB0");
    context.SetComOverride(2, "/dev/pts/7");
    EXPECT_EQ(context.ResolvePortDevice("COM2"), "/dev/pts/7");
    EXPECT_EQ(context.ResolvePortDevice("COM3"), "/dev/ttyS2");
    context.ClearComOverrides();
    EXPECT_EQ(context.ResolvePortDevice("COM2"), "/dev/ttyUSB0");
#endif
    EXPECT_EQ(context.ResolvePortDevice("/dev/ttyACM0"), "/dev/ttyACM0");
}

TEST(TextCodecTest, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const TTextCodec codec;
    EXPECT_EQ(codec.ToAnsi(QString::fromUtf8("Чай ą")), QByteArray("??? \xB9"));
    EXPECT_EQ(codec.FromAnsi(QByteArray("\xB9\xE6")), QString::fromUtf8("ąć"));
}

TEST(TextCodecTest, DecimalSeparatorIsSwitchable)
{
    TTextCodec codec;
    codec.SetDecimalSeparator(',');
    EXPECT_EQ(codec.FormatFixed(12.5, 2), "12,50");
    codec.SetDecimalSeparator('.');
    EXPECT_EQ(codec.FormatFixed(12.5, 3), "12.500");
}

TEST(TextCodecTest, FormatUnitsWritesTheIntegerWithItsDecimals)
{
    TTextCodec codec;
    codec.SetDecimalSeparator('.');
    const struct {
        qint64 units;
        int decimals;
        const char *text;
    } cases[] = {
        {0, 2, "0.00"},          {5, 2, "0.05"},     {-5, 2, "-0.05"},
        {1250, 3, "1.250"},      {-1250, 3, "-1.250"}, {99999999, 2, "999999.99"},
        {7, 0, "7"},             {-7, 0, "-7"},      {1000, 3, "1.000"},
        {std::numeric_limits<qint64>::min(), 2, "-92233720368547758.08"},
        {std::numeric_limits<qint64>::max(), 0, "9223372036854775807"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codec.FormatUnits(c.units, c.decimals), c.text) << c.units << " " << c.decimals;
    codec.SetDecimalSeparator(',');
    EXPECT_EQ(codec.FormatUnits(-1250, 3), "-1,250");
}

} // namespace
