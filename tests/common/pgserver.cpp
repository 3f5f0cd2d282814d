#include "common/pgserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char *const SuperUser = "qv27k_test";
const char *const LoopbackHost = "127.0.0.1";
const char *const DebianPackage = "postgresql";

constexpr int InitDbTimeoutMs = 120000;    // a loaded two-core machine is slow
constexpr int ServerStartTimeoutMs = 30000;
constexpr int ServerStopTimeoutMs = 30000;
constexpr int ClientTimeoutMs = 30000;
constexpr int PortTries = 3;
constexpr qsizetype LogTail = 6000;

// Whom initdb and the server run as. Under root they run as an ordinary
// user; otherwise as ourselves (Drop false).
struct TServerUser {
    bool Drop = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
    QString Name;
};

TServerUser FindServerUser()
{
    TServerUser user;
    if (geteuid() != 0)
        return user;
    for (const char *name : {"postgres", "nobody"}) {
        if (const passwd *pw = getpwnam(name)) {
            user.Drop = true;
            user.Uid = pw->pw_uid;
            user.Gid = pw->pw_gid;
            user.Name = QString::fromLocal8Bit(name);
            return user;
        }
    }
    throw std::runtime_error("PostgreSQL cannot run as root and neither the user postgres nor nobody exists "
                             "(the Debian package postgresql creates postgres)");
}

// Runs in the child between fork and exec, so only plain system calls: take
// the server user's identity, then ask to be ended together with the test
// program (the setting must come after the identity change, which clears it).
// A child whose parent is already gone ends at once.
void PrepareChild(const TServerUser &user, pid_t parent)
{
    if (user.Drop
        && (setgroups(1, &user.Gid) != 0 || setgid(user.Gid) != 0 || setuid(user.Uid) != 0)) {
        static const char message[] = "cannot take the identity of the server user\n";
        [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (getppid() != parent)
        _exit(127);
}

// The environment without the client's PG* settings, so that a developer's
// PGHOST, PGOPTIONS or PGSSLMODE cannot point the tools elsewhere.
QProcessEnvironment CleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList keys = env.keys();
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1String("PG")))
            env.remove(key);
    }
    return env;
}

void SetUpProcess(QProcess &process, const TServerUser &user, const QString &workDir)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([user, parent] { PrepareChild(user, parent); });
    process.setProcessEnvironment(CleanEnvironment());
    process.setWorkingDirectory(workDir);
}

QString CommandLine(const QProcess &process)
{
    return process.program() + QLatin1Char(' ') + process.arguments().join(QLatin1Char(' '));
}

// Runs a tool to its end; empty when it succeeded, else the command line,
// how it ended and everything it printed.
QString RunTool(const QString &program, const QStringList &args, const TServerUser &user,
                const QString &workDir, int timeoutMs)
{
    QProcess process;
    SetUpProcess(process, user, workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    QString failure;
    if (!process.waitForStarted(timeoutMs)) {
        failure = QStringLiteral("could not start: %1").arg(process.errorString());
    } else if (!process.waitForFinished(timeoutMs)) {
        failure = QStringLiteral("no end within %1 s").arg(timeoutMs / 1000);
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        failure = QStringLiteral("crashed");
    } else if (process.exitCode() != 0) {
        failure = QStringLiteral("exit code %1").arg(process.exitCode());
    }
    if (failure.isEmpty())
        return {};
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return QStringLiteral("%1 (as %2): %3\n%4")
        .arg(CommandLine(process), user.Drop ? user.Name : QStringLiteral("the test's user"), failure,
             output.isEmpty() ? QStringLiteral("(no output)") : output);
}

// The bin folder of the highest PostgreSQL version Debian installed.
QString FindBinDir()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    const QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : versions) {
        const QVersionNumber version = QVersionNumber::fromString(name);
        const QString bin = root.filePath(name + QStringLiteral("/bin"));
        if (!version.isNull() && QFile::exists(bin + QStringLiteral("/initdb"))
            && QFile::exists(bin + QStringLiteral("/postgres")) && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// A loopback port nobody listens on right now. Another program may take it
// before the server does; Start() then tries another.
int FreePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;    // the system picks
    inet_pton(AF_INET, LoopbackHost, &address.sin_addr);
    socklen_t length = sizeof address;
    const bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                       && getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    const int error = errno;
    if (probe >= 0)
        close(probe);
    if (!bound)
        throw std::runtime_error(std::string("no free loopback port: ") + strerror(error));
    return ntohs(address.sin_port);
}

void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

TPgServer::TPgServer(QString binDir) : FBinDir(std::move(binDir)) {}

TPgServer::~TPgServer()
{
    Stop();
}

void TPgServer::Start()
{
    if (IsRunning())
        return;
    Stop();    // what is left of a server that ended by itself
    const QString binDir = FBinDir.isEmpty() ? FindBinDir() : FBinDir;
    for (const char *tool : {"initdb", "postgres", "createdb"}) {
        const QString path = binDir + QLatin1Char('/') + QLatin1String(tool);
        if (binDir.isEmpty() || !QFile::exists(path)) {
            Fail(QStringLiteral("PostgreSQL's %1 was not found in %2: install the Debian package %3 "
                                "(make deps does)")
                     .arg(QLatin1String(tool),
                          binDir.isEmpty() ? QStringLiteral("/usr/lib/postgresql/<version>/bin") : binDir,
                          QLatin1String(DebianPackage)));
        }
    }
    FBinDir = binDir;
    const TServerUser user = FindServerUser();

    // A short folder name: the Unix socket's path must stay under ~100 bytes.
    FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qv27k-pg-XXXXXX"));
    if (!FDir->isValid()) {
        const QString why = FDir->errorString();
        FDir.reset();
        Fail(QStringLiteral("cannot make a temporary folder in %1: %2").arg(QDir::tempPath(), why));
    }
    if (user.Drop && chown(QFile::encodeName(FDir->path()).constData(), user.Uid, user.Gid) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        const QString path = FDir->path();
        FDir.reset();
        Fail(QStringLiteral("cannot hand %1 to the user %2: %3").arg(path, user.Name, why));
    }

    // Trust is limited to the Unix socket and the loopback addresses in the
    // pg_hba.conf initdb writes; the server listens on 127.0.0.1 only.
    const QString failure = RunTool(FBinDir + QStringLiteral("/initdb"),
                                    {QStringLiteral("-D"), DataDir(), QStringLiteral("-U"),
                                     QLatin1String(SuperUser), QStringLiteral("--auth=trust"),
                                     QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"),
                                     QStringLiteral("--no-sync")},
                                    user, FDir->path(), InitDbTimeoutMs);
    if (!failure.isEmpty()) {
        FDir.reset();
        Fail(QStringLiteral("initdb failed: ") + failure);
    }

    QStringList failures;
    for (int attempt = 0; attempt < PortTries; ++attempt) {
        const QString why = StartOnce(FreePort());
        if (why.isEmpty())
            return;
        failures << why;
        // A port someone took in the meantime is worth another try; a server
        // that does not come up in time will not do better on another port.
        if (!why.contains(QLatin1String("Address already in use")))
            break;
    }
    Stop();
    Fail(QStringLiteral("the PostgreSQL server did not start:\n") + failures.join(QLatin1Char('\n')));
}

QString TPgServer::StartOnce(int port)
{
    const TServerUser user = FindServerUser();
    const QString logPath = FDir->filePath(QStringLiteral("server.log"));
    const qint64 logStart = QFileInfo(logPath).size();

    // The server is our own child (not pg_ctl's): it then ends with the test
    // program even when that one crashes or is killed on a time-out, instead
    // of outliving it. Its log goes to a file so that no pipe fills up.
    FServer = std::make_unique<QProcess>();
    SetUpProcess(*FServer, user, FDir->path());
    FServer->setStandardOutputFile(logPath, QIODevice::Append);
    FServer->setStandardErrorFile(logPath, QIODevice::Append);
    FServer->setProgram(FBinDir + QStringLiteral("/postgres"));
    FServer->setArguments({QStringLiteral("-D"), DataDir(), QStringLiteral("-p"), QString::number(port),
                           QStringLiteral("-c"), QStringLiteral("listen_addresses=") + QLatin1String(LoopbackHost),
                           QStringLiteral("-c"), QStringLiteral("unix_socket_directories=") + SocketDir(),
                           QStringLiteral("-c"), QStringLiteral("fsync=off"),
                           QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
                           QStringLiteral("-c"), QStringLiteral("full_page_writes=off")});
    FServer->start();

    QString failure;
    if (!FServer->waitForStarted(ServerStartTimeoutMs)) {
        failure = QStringLiteral("could not start: %1").arg(FServer->errorString());
    } else {
        // Ready when the server marks its pid file so, as pg_ctl -w waits.
        const QString pidFile = DataDir() + QStringLiteral("/postmaster.pid");
        const QByteArray ownPid = QByteArray::number(FServer->processId());
        QDeadlineTimer deadline(ServerStartTimeoutMs);
        for (;;) {
            QFile file(pidFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> lines = file.readAll().split('\n');
                if (lines.size() > 7 && lines[0].trimmed() == ownPid && lines[7].trimmed() == "ready") {
                    FPort = port;
                    return {};
                }
            }
            if (FServer->waitForFinished(20)) {
                failure = FServer->exitStatus() == QProcess::NormalExit
                              ? QStringLiteral("ended with exit code %1").arg(FServer->exitCode())
                              : QStringLiteral("crashed");
                break;
            }
            if (deadline.hasExpired()) {
                failure = QStringLiteral("not ready within %1 s").arg(ServerStartTimeoutMs / 1000);
                break;
            }
        }
    }
    const QString command = CommandLine(*FServer);
    StopServer();
    QFile log(logPath);
    QString text;
    if (log.open(QIODevice::ReadOnly)) {
        log.seek(logStart);
        text = QString::fromLocal8Bit(log.readAll()).right(LogTail).trimmed();
    }
    return QStringLiteral("%1 (as %2): %3\nserver log:\n%4")
        .arg(command, user.Drop ? user.Name : QStringLiteral("the test's user"), failure,
             text.isEmpty() ? QStringLiteral("(empty)") : text);
}

void TPgServer::Stop()
{
    StopServer();
    FDir.reset();
}

void TPgServer::StopServer()
{
    if (FServer) {
        if (FServer->state() != QProcess::NotRunning) {
            // SIGINT is the server's fast shutdown: sessions are cut, the
            // data is written out. SIGQUIT ends it at once.
            const pid_t pid = static_cast<pid_t>(FServer->processId());
            kill(pid, SIGINT);
            if (!FServer->waitForFinished(ServerStopTimeoutMs)) {
                kill(pid, SIGQUIT);
                if (!FServer->waitForFinished(5000)) {
                    FServer->kill();
                    FServer->waitForFinished(5000);
                }
            }
        }
        FServer.reset();
    }
    FPort = 0;
}

bool TPgServer::IsRunning() const
{
    return FServer && FServer->state() == QProcess::Running && FPort != 0;
}

void TPgServer::CreateDatabase(const QString &name)
{
    if (!IsRunning())
        Fail(QStringLiteral("cannot make the database %1: the PostgreSQL server does not run").arg(name));
    const QString failure = RunTool(FBinDir + QStringLiteral("/createdb"),
                                    {QStringLiteral("-h"), Host(), QStringLiteral("-p"), QString::number(FPort),
                                     QStringLiteral("-U"), User(), QStringLiteral("-w"), QStringLiteral("--"), name},
                                    TServerUser{}, FDir->path(), ClientTimeoutMs);
    if (!failure.isEmpty())
        Fail(QStringLiteral("cannot make the database %1: %2").arg(name, failure));
}

QString TPgServer::UniqueDatabase()
{
    const QString name = QStringLiteral("test_%1").arg(++FDatabaseCount);
    CreateDatabase(name);
    return name;
}

QString TPgServer::Url(const QString &dbName) const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(User());
    url.setHost(Host());
    url.setPort(FPort);
    url.setPath(QLatin1Char('/') + dbName);
    return url.toString(QUrl::FullyEncoded);
}

QString TPgServer::Host() const
{
    return QLatin1String(LoopbackHost);
}

int TPgServer::Port() const
{
    return FPort;
}

QString TPgServer::User() const
{
    return QLatin1String(SuperUser);
}

QString TPgServer::SocketDir() const
{
    return FDir ? FDir->path() : QString();
}

QString TPgServer::DataDir() const
{
    return FDir ? FDir->filePath(QStringLiteral("data")) : QString();
}

qint64 TPgServer::ProcessId() const
{
    return IsRunning() ? FServer->processId() : 0;
}

namespace {

TPgServer &SharedServer()
{
    static TPgServer server;
    return server;
}

// Stops the shared server once the tests are over, while the program and
// its QCoreApplication still stand.
class TSharedServerStop : public ::testing::Environment {
public:
    void TearDown() override { SharedServer().Stop(); }
};

} // namespace

TPgServer &SharedPgServer()
{
    static QString failure;
    static bool stopRegistered = false;
    if (!failure.isEmpty())
        Fail(failure);
    TPgServer &server = SharedServer();
    if (!server.IsRunning()) {
        if (!stopRegistered) {
            ::testing::AddGlobalTestEnvironment(new TSharedServerStop);
            stopRegistered = true;
        }
        try {
            server.Start();
        } catch (const std::exception &e) {
            failure = QString::fromStdString(e.what());
            throw;
        }
    }
    return server;
}
