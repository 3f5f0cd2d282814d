// Where a run keeps its program folder: the executable's folder where it may
// be written and is no installed copy, else the user's data folder; and where
// the language file is found.

#include "base/errors.h"
#include "base/languagefile.h"
#include "base/runcontext.h"
#include "common/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The environment starts empty, so only HOME and XDG_DATA_HOME are present. An empty home leaves
// HOME unset. For dataHome, a null string means unset while an empty string inserts an empty
// value; the cases below rely on this difference.
QProcessEnvironment Environment(const QString &home, const QString &dataHome)
{
    QProcessEnvironment env;
    if (!home.isEmpty())
        env.insert(QStringLiteral("HOME"), home);
    if (!dataHome.isNull())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

}  // namespace

#ifndef Q_OS_WIN
TEST(ProgramFolder, ExecutableFolderUnlessReadOnlyOrInstalled)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString portable = root.filePath(QStringLiteral("portable"));
    const QString installedBin = root.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(portable));
    ASSERT_TRUE(QDir().mkpath(installedBin));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/share/qv27k/lang"))));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString homeData = home + QStringLiteral("/.local/share/qv27k");
    const QString xdg = root.filePath(QStringLiteral("xdg"));

    // Writable is passed in rather than probed from the disk. A writable folder other than the
    // usr/bin one is used as it is. Otherwise XDG_DATA_HOME plus /qv27k is used only when it is
    // set to an absolute path, and HOME/.local/share/qv27k is used in every other case.
    const struct {
        const char *Name;
        QString ExeDir;
        bool Writable;
        QString DataHome;  // null: XDG_DATA_HOME not set
        QString Expected;
        bool UserData;
    } cases[] = {
        {"writable portable copy", portable, true, QString(), portable, false},
        {"writable copy ignores XDG_DATA_HOME", portable, true, xdg, portable, false},
        {"read-only folder, XDG_DATA_HOME unset", portable, false, QString(), homeData, true},
        {"read-only folder, XDG_DATA_HOME empty", portable, false, QStringLiteral(""), homeData, true},
        {"read-only folder, XDG_DATA_HOME relative", portable, false, QStringLiteral("rel/data"), homeData, true},
        {"read-only folder, XDG_DATA_HOME set", portable, false, xdg, xdg + QStringLiteral("/qv27k"), true},
        {"installed copy its user may write (root)", installedBin, true, QString(), homeData, true},
    };
    for (const auto &c : cases) {
        const TProgramFolder folder = ChooseProgramFolder(c.ExeDir, Environment(home, c.DataHome), c.Writable);
        EXPECT_EQ(folder.Path, c.Expected) << c.Name;
        EXPECT_EQ(folder.UserData, c.UserData) << c.Name;
    }
    // For a usr/bin folder, the shared language folder is usr/share/qv27k/lang beside it.
    EXPECT_EQ(SharedLanguageFolder(installedBin), root.filePath(QStringLiteral("usr/share/qv27k/lang")));
}
#endif

TEST(ProgramFolder, MadeWhereMissingAndNamedWhenItCannotBe)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.filePath(QStringLiteral("a/b/qv27k"));
    // The missing parent folders a and b are created along the way.
    MakeProgramFolder(dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    // A second call on an existing folder must not throw.
    MakeProgramFolder(dir);  // already there: nothing to do

    // a file where a folder above it should be
    const QString blocked = root.filePath(QStringLiteral("file"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString under = blocked + QStringLiteral("/qv27k");
    // A folder cannot be made below a regular file. The EFileError message starts with a fixed
    // text, then the path in native separators and ": ", before the reason.
    try {
        MakeProgramFolder(under);
        ADD_FAILURE() << "no error for a folder below a file";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create the program folder ")
                                           + QDir::toNativeSeparators(under) + QStringLiteral(": ")))
            << e.Message().toStdString();
    }
}

TEST(ProgramFolder, LanguageFileFromTheProgramFolderThenTheSharedFolder)
{
    TTempProgramDir dir;
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const QString sharedFile = QDir(shared.path()).filePath(QStringLiteral("qv27k-manager.LNG"));
    TRunContext &context = dir.Context;

    // neither there: the program folder's name (the built-in texts)
    context.SharedLanguageDir = shared.path();
    // With no file in either place, the program folder's name is still returned.
    EXPECT_EQ(LanguageFileName(context), dir.File(QStringLiteral("qv27k-manager.LNG")));

    QFile file(sharedFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file in the shared folder is used once the program folder has none.
    EXPECT_EQ(LanguageFileName(context), sharedFile);

    // the program folder's own file comes first
    dir.Write(QStringLiteral("qv27k-manager.LNG"), "[Language]\r\n");
    EXPECT_EQ(LanguageFileName(context), dir.File(QStringLiteral("qv27k-manager.LNG")));

    // a renamed copy looks for its own name in both places
    context.LanguageBase = QStringLiteral("kasa");
    EXPECT_EQ(LanguageFileName(context), dir.File(QStringLiteral("kasa.LNG")));
}
