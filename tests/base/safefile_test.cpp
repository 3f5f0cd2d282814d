// The safe writer and every file that goes through it: a failure at any step
// of a save is reported with the file's name and leaves the old file byte for
// byte; a full save replaces it whole.

#include "base/errors.h"
#include "base/inifile.h"
#include "base/safefile.h"
#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "sim/simregister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char *StepName(TWriteStep step)
{
    switch (step) {
    case wsOpen: return "open";
    case wsWrite: return "write";
    case wsFlush: return "flush";
    case wsSync: return "sync";
    case wsCommit: return "commit";
    }
    return "?";
}

const TWriteStep kSteps[] = {wsOpen, wsWrite, wsFlush, wsSync, wsCommit};

QStringList FolderEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One kind of save: the file it writes (relative to the program folder) and
// how to run it.
struct TSaveCase {
    const char *Name;
    QString File;
    std::function<void(const TTempProgramDir &)> Save;
};

std::vector<TSaveCase> SaveCases()
{
    return {
        {"plain file", QStringLiteral("TEMP.LOG"),
         [](const TTempProgramDir &dir) { SaveFileWhole(dir.File("TEMP.LOG"), QByteArray(200000, 'x')); }},
        {"item file set", QStringLiteral("shop.PLU"),
         [](const TTempProgramDir &dir) {
             TItemTableModel plu(igPLU), dept(igDepartment);
             SaveTables(plu, dept, dir.File("shop.PLU"));
         }},
        {"settings key", QStringLiteral("SYSTEM.CFG"),
         [](const TTempProgramDir &dir) {
             TIniFile(dir.File("SYSTEM.CFG")).WriteString("Comm", "Port", "1");
         }},
        {"simulator state", QStringLiteral("state.json"),
         [](const TTempProgramDir &dir) { TSimRegister().Save(dir.File("state.json")); }},
    };
}

} // namespace

TEST(SafeFile, EveryFailedStepReportsTheFileAndKeepsTheOldOne)
{
    for (const TSaveCase &save : SaveCases()) {
        for (TWriteStep step : kSteps) {
            SCOPED_TRACE(std::string(save.Name) + ", failing " + StepName(step));
            TTempProgramDir dir;
            const QByteArray old = "old contents\r\n[Comm]\r\nPort=2\r\n";
            dir.Write(save.File, old);
            if (save.File.endsWith(".PLU")) {
                dir.Write("shop.DEP", "old dep\r\n");
                dir.Write("shop.RCY", "old rcy\r\n");
            }
            const QStringList before = FolderEntries(dir.Path());
            bool asked = false;
            TWriteFaultScope faults([&](TWriteStep at, const QString &) {
                asked = asked || at == step;
                return at == step;
            });
            try {
                save.Save(dir);
                ADD_FAILURE() << "the save reported success";
            } catch (const EFileError &e) {
                EXPECT_THAT(e.Message(), ContainsText(QDir::toNativeSeparators(dir.Path())));
                EXPECT_THAT(e.Message(), ContainsText("No space left on device"));
            }
            EXPECT_TRUE(asked);
            EXPECT_EQ(dir.Read(save.File), old);
            if (save.File.endsWith(".PLU")) {
                EXPECT_EQ(dir.Read("shop.DEP"), QByteArray("old dep\r\n"));
                EXPECT_EQ(dir.Read("shop.RCY"), QByteArray("old rcy\r\n"));
            }
            // no temporary file left behind
            EXPECT_EQ(FolderEntries(dir.Path()), before);
        }
    }
}

TEST(SafeFile, ASetFailingOnItsLastFileChangesNoneOfThem)
{
    TTempProgramDir dir;
    dir.Write("shop.PLU", "old plu\r\n");
    dir.Write("shop.DEP", "old dep\r\n");
    dir.Write("shop.RCY", "old rcy\r\n");
    TWriteFaultScope faults([](TWriteStep step, const QString &path) {
        return step == wsSync && path.endsWith(".RCY");
    });
    TItemTableModel plu(igPLU), dept(igDepartment);
    EXPECT_THROW(SaveTables(plu, dept, dir.File("shop.PLU")), EFileError);
    EXPECT_EQ(dir.Read("shop.PLU"), QByteArray("old plu\r\n"));
    EXPECT_EQ(dir.Read("shop.DEP"), QByteArray("old dep\r\n"));
    EXPECT_EQ(dir.Read("shop.RCY"), QByteArray("old rcy\r\n"));
}

TEST(SafeFile, ASaveReplacesTheFileWhole)
{
    TTempProgramDir dir;
    dir.Write("a.txt", QByteArray(300000, 'o'));
    const QByteArray fresh = QByteArray(150001, 'n') + "end";
    SaveFileWhole(dir.File("a.txt"), fresh);
    EXPECT_EQ(dir.Read("a.txt"), fresh);
    SaveFileWhole(dir.File("empty.txt"), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(dir.File("empty.txt")));
    EXPECT_EQ(dir.Read("empty.txt"), QByteArray());
}

TEST(SafeFile, AFolderThatCannotBeWrittenIsReportedByName)
{
    TTempProgramDir dir;
    const QString missing = dir.File("no-such-folder/x.txt");
    try {
        SaveFileWhole(missing, "data");
        ADD_FAILURE() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot write file \"" + QDir::toNativeSeparators(missing) + "\". "))
            << e.Message().toStdString();
    }
}

#ifdef Q_OS_LINUX
// The real thing, when the test may mount: a 64 KiB file system that a
// 200 KB save cannot fit in. The save fails, the old file stays whole and no
// temporary file is left to fill the disk.
TEST(SafeFile, AFullFileSystemFailsTheSaveAndKeepsTheOldFile)
{
    TTempProgramDir dir;
    const QString mount = dir.File("small");
    ASSERT_TRUE(QDir().mkpath(mount));
    if (::geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount}) != 0)
        GTEST_SKIP() << "needs root and a tmpfs mount";
    struct TUnmount {
        QString Path;
        ~TUnmount() { QProcess::execute("umount", {Path}); }
    } unmount{mount};
    const QString path = mount + "/shop.PLU";
    const QByteArray old(20000, 'o');
    SaveFileWhole(path, old);
    try {
        SaveFileWhole(path, QByteArray(200000, 'n'));
        ADD_FAILURE() << "a save onto a full disk reported success";
    } catch (const EFileError &e) {
        EXPECT_THAT(e.Message(), ContainsText(QDir::toNativeSeparators(path)));
        // the system's reason, not "Unknown error" of a write cut off part-way
        EXPECT_THAT(e.Message(), ContainsText("No space left on device"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(FolderEntries(mount), QStringList{"shop.PLU"});
}
#endif

// A set save cut off after its commit is finished by the next open; one cut
// off before it leaves the old files. A journal moves nothing but temporary
// files of its own folder's targets.
TEST(SafeFile, ACutOffSetSaveIsFinishedOrDroppedAndAJournalTouchesNothingElse)
{
    TTempProgramDir dir;
    QDir(dir.Path()).mkpath("sub");
    dir.Write("shop.PLU", "new plu\r\n");  // renamed before the cut
    dir.Write("shop.DEP", "old dep\r\n");
    dir.Write("shop.DEP.~k3x9qa", "new dep\r\n");
    dir.Write("outside", "keep\r\n");
    dir.Write("sub/outside.~aaaaaa", "moved?\r\n");
    dir.Write("shop.PLU.~set", "shop.PLU.~zzzzzz\tshop.PLU\r\nshop.DEP.~k3x9qa\tshop.DEP\r\n"
                               "sub/outside.~aaaaaa\tsub/outside\r\n../outside.~aaaaaa\t../outside\r\n");
    FinishFileSet(dir.File("shop.PLU"));
    EXPECT_EQ(dir.Read("shop.PLU"), QByteArray("new plu\r\n"));
    EXPECT_EQ(dir.Read("shop.DEP"), QByteArray("new dep\r\n"));
    EXPECT_EQ(dir.Read("sub/outside.~aaaaaa"), QByteArray("moved?\r\n"));
    EXPECT_EQ(FolderEntries(dir.Path()), QStringList({"outside", "shop.DEP", "shop.PLU"}));

    // prepared, not committed: the temporary files go, the old files stand
    dir.Write("shop.DEP.~k3x9qa", "half\r\n");
    dir.Write("shop.PLU.~setprep", "shop.DEP.~k3x9qa\tshop.DEP\r\n");
    FinishFileSet(dir.File("shop.PLU"));
    EXPECT_EQ(dir.Read("shop.DEP"), QByteArray("new dep\r\n"));
    EXPECT_EQ(FolderEntries(dir.Path()), QStringList({"outside", "shop.DEP", "shop.PLU"}));
}
