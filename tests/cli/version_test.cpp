// qv27k --version names the version and the program folder; an installed
// copy makes its folder in the user's data folder at the first start.

#include "base/version.h"
#include "common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder of the built qv27k, fixed when the tests are built.
const QString BinDir = QStringLiteral(QV27K_BIN_DIR);

// Status stays -1 when the run timed out or did not end normally.
struct TRun {
    int Status = -1;
    QString Out, Err;
};

// Waits 30 s for the program. On timeout it kills the process, records a failure and returns
// Status -1 with no output. A crash also gives -1, so any real exit code, including 1, can be told
// apart.
TRun RunCli(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, arguments);
    TRun result;
    if (!run.waitForFinished(30000)) {
        run.kill();
        run.waitForFinished(5000);
        ADD_FAILURE() << "qv27k did not end within 30 s";
        return result;
    }
    result.Status = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.Out = QString::fromLocal8Bit(run.readAllStandardOutput());
    result.Err = QString::fromLocal8Bit(run.readAllStandardError());
    return result;
}

// The expected first line, "qv27k " followed by the version the tests were built with.
QString VersionLine() { return QStringLiteral("qv27k %1\n").arg(QString::fromLatin1(QV27K_VERSION)); }

}  // namespace

// With no option, the program folder is the binary's own folder, cleaned. --program-dir replaces
// it with the given path.
TEST(CliVersion, NamesTheVersionAndTheProgramFolder)
{
    const QString program = BinDir + QStringLiteral("/qv27k");
    TRun run = RunCli(program, {QStringLiteral("--version")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, VersionLine() + QStringLiteral("Program folder: %1\n").arg(QDir::cleanPath(BinDir)));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    run = RunCli(program, {QStringLiteral("--program-dir"), other.path(), QStringLiteral("--version")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, VersionLine() + QStringLiteral("Program folder: %1\n").arg(other.path()));
}

#ifdef Q_OS_LINUX
TEST(CliVersion, InstalledCopyUsesAndMakesTheUsersDataFolder)
{
    // An installed layout: <root>/usr/bin/qv27k beside <root>/usr/share/qv27k.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/share/qv27k/lang")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("home")));
    const QString program = r.filePath(QStringLiteral("usr/bin/qv27k"));
    ASSERT_TRUE(QFile::copy(BinDir + QStringLiteral("/qv27k"), program));
    // HOME points into the temporary root and XDG_DATA_HOME is removed, so the data folder falls
    // back to $HOME/.local/share/qv27k.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    const QString folder = r.filePath(QStringLiteral("home/.local/share/qv27k"));

    TRun run = RunCli(program, {QStringLiteral("--version")}, env);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, VersionLine() + QStringLiteral("Program folder: %1\n").arg(folder));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "--version only names the folder";

    // the first command makes it with its work folders, whatever becomes of
    // the command (here a port that is not there)
    run = RunCli(program, {QStringLiteral("test"), QStringLiteral("--port"), r.filePath(QStringLiteral("no-port"))}, env);
    EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
    for (const char *sub : {"Data", "duFile", "Temp"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;

    // a folder that cannot be made ends the run like other start-up failures
    QFile blocker(r.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.insert(QStringLiteral("XDG_DATA_HOME"), blocker.fileName());
    run = RunCli(program, {QStringLiteral("test")}, env);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, QStringLiteral("qv27k: Cannot create the program folder %1/qv27k: Not a directory\n")
                           .arg(blocker.fileName()));
}
#endif
