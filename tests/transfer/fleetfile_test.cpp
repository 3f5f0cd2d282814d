// Reading fleet files: the registers in file order with their devices and
// program folders, and every way a fleet file can be unusable.

#include "base/settings.h"
#include "common/testsupport.h"
#include "transfer/fleetfile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Fixture owning a temporary program folder whose Context is passed to ReadFleetFile; each test
// writes its own shop.ini there.
class FleetFile : public ::testing::Test {
protected:
    // Writes shop.ini with the text and reads it.
    QList<TFleetRegister> Read(const QByteArray &text)
    {
        // Every call overwrites the same shop.ini, so a loop of cases reuses one path, and the
        // error checks expect that path in each message.
        Dir.Write(QStringLiteral("shop.ini"), text);
        return ReadFleetFile(Dir.File(QStringLiteral("shop.ini")), Dir.Context);
    }
    // The cleaned folder path; relative ProgramDir values are expected to come out as this path
    // joined with the cleaned relative part.
    QString Base() const { return QDir::cleanPath(Dir.Path()); }
    TTempProgramDir Dir;
};

TEST_F(FleetFile, RegistersInFileOrderWithDevicesAndFolders)
{
    // Only COM3 gets an override here, so Till1's Device shows the override taking effect while
    // COM1 keeps its default mapping.
    Dir.Context.SetComOverride(3, QStringLiteral("/dev/ttyUSB7"));
    // The comment line, the blank line and the spaces around "=" and after COM3 check that
    // comments are skipped and keys and values are trimmed; Till2 comes before Till1 in the
    // result, so sections are kept in file order, not sorted.
    const QList<TFleetRegister> r = Read("; the shop in town\n"
                                         "[Till2]\nPort=/dev/ttyUSB0\nProgramDir=till2\n\n"
                                         "[Till1]\nPort = COM3 \nProgramDir=/srv/tills/one\n"
                                         "[Back office]\nProgramDir=sub/../office\nPort=COM1\n");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].Name, QStringLiteral("Till2"));
    EXPECT_EQ(r[0].Port, QStringLiteral("/dev/ttyUSB0"));
    // Port keeps the text as written while Device holds the resolved path; a value that is already
    // a device path resolves to itself.
    EXPECT_EQ(r[0].Device, QStringLiteral("/dev/ttyUSB0"));
    // A relative folder is taken from the fleet file's folder.
    EXPECT_EQ(r[0].ProgramDir, Base() + QStringLiteral("/till2"));
    EXPECT_EQ(r[1].Name, QStringLiteral("Till1"));
    EXPECT_EQ(r[1].Port, QStringLiteral("COM3"));
#ifndef Q_OS_WIN
    // COMn resolves as --com and [Platform] resolve it for the command line.
    EXPECT_EQ(r[1].Device, QStringLiteral("/dev/ttyUSB7"));
    // With no override, COM1 resolves to /dev/ttyS0.
    EXPECT_EQ(r[2].Device, QStringLiteral("/dev/ttyS0"));
    // An absolute ProgramDir is kept as written, not joined with the fleet file's folder.
    EXPECT_EQ(r[1].ProgramDir, QStringLiteral("/srv/tills/one"));
#endif
    EXPECT_EQ(r[2].Name, QStringLiteral("Back office"));
    // "sub/../office" is cleaned to "office" before being joined with the fleet file's folder.
    EXPECT_EQ(r[2].ProgramDir, Base() + QStringLiteral("/office"));
}

TEST_F(FleetFile, UnusableFilesAreRefusedWithTheReason)
{
    // Each case gives a label for the trace, the file text, and a fragment that the error message
    // must contain.
    struct TCase {
        const char *What;
        QByteArray Text;
        const char *Reason;
    };
    // In "shared port", COM1 resolves to /dev/ttyS0, so A and B clash on the resolved device even
    // though their Port texts differ; in "shared folder", "a" and "./a" clean to the same path;
    // names differing only in case also count as duplicates.
    const TCase cases[] = {
        {"empty file", "", "no register in it"},
        {"comments only", "; nothing yet\n", "no register in it"},
        {"no Port", "[Till1]\nProgramDir=a\n", "register \"Till1\" has no Port"},
        {"empty Port", "[Till1]\nPort=\nProgramDir=a\n", "register \"Till1\" has no Port"},
        {"no ProgramDir", "[Till1]\nPort=/dev/ttyS0\n", "register \"Till1\" has no ProgramDir"},
        {"second register incomplete", "[A]\nPort=/dev/ttyS0\nProgramDir=a\n[B]\nPort=/dev/ttyS1\n",
         "register \"B\" has no ProgramDir"},
        {"same name twice", "[Till1]\nPort=/dev/ttyS0\nProgramDir=a\n[Till1]\nPort=/dev/ttyS1\nProgramDir=b\n",
         "the register name \"Till1\" appears more than once"},
        {"same name in another case",
         "[Till1]\nPort=/dev/ttyS0\nProgramDir=a\n[TILL1]\nPort=/dev/ttyS1\nProgramDir=b\n",
         "appears more than once"},
        {"shared port", "[A]\nPort=/dev/ttyS0\nProgramDir=a\n[B]\nPort=COM1\nProgramDir=b\n",
         "registers \"A\" and \"B\" share the port"},
        {"shared folder", "[A]\nPort=/dev/ttyS0\nProgramDir=a\n[B]\nPort=/dev/ttyS1\nProgramDir=./a\n",
         "registers \"A\" and \"B\" share the program folder"},
        {"a name that leaves the folder", "[../victim/pwn]\nPort=/dev/ttyS0\nProgramDir=a\n",
         "the section [../victim/pwn] is no register name"},
        {"a name that is the folder above", "[..]\nPort=/dev/ttyS0\nProgramDir=a\n", "the section [..] is no register name"},
        {"a name with a slash", "[A]\nPort=/dev/ttyS0\nProgramDir=a\n[till/2]\nPort=/dev/ttyS1\nProgramDir=b\n",
         "the section [till/2] is no register name"},
        {"a name with a backslash", "[till\\2]\nPort=/dev/ttyS0\nProgramDir=a\n", "the section [till\\2] is no register name"},
        {"a hidden name", "[.till]\nPort=/dev/ttyS0\nProgramDir=a\n", "the section [.till] is no register name"},
        {"a name with a colon", "[C:till]\nPort=/dev/ttyS0\nProgramDir=a\n", "the section [C:till] is no register name"},
        {"keys outside a section", "Port=/dev/ttyS0\n[A]\nPort=/dev/ttyS1\nProgramDir=a\n",
         "keys before the first [register] section"},
    };
    // A case passes only if Read throws EFleetFileError; a normal return is recorded as
    // "accepted", and the message must contain both the reason and the fleet file's path.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        try {
            Read(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EFleetFileError &e) {
            EXPECT_THAT(e.Message(), ContainsText(QString::fromUtf8(c.Reason)));
            EXPECT_THAT(e.Message(), ContainsText(Dir.File(QStringLiteral("shop.ini"))));
        }
    }
}

TEST_F(FleetFile, RegisterNamesAreNames)
{
    // Spaces inside a name, non-ASCII letters, hyphens, underscores, inner dots and a bare digit
    // are accepted; empty names, "." and "..", path separators, a leading dot or space, wildcards,
    // tabs and quotes are rejected.
    for (const char *name : {"Till1", "Back office", "Kasa-Łódź_2.b", "7"})
        EXPECT_TRUE(IsRegisterName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", "..", ".", "a/b", "a\\b", ".x", " x", "a*b", "a\tb", "x\"y"})
        EXPECT_FALSE(IsRegisterName(QString::fromUtf8(name))) << name;
}

TEST_F(FleetFile, MissingFileIsRefused)
{
    // A file that does not exist throws the same EFleetFileError as an unusable one.
    EXPECT_THROW(ReadFleetFile(Dir.File(QStringLiteral("none.ini")), Dir.Context), EFleetFileError);
}

}  // namespace
