// The PostgreSQL server the archive tests run against: a real server of this
// program's own, reached through Qt's PostgreSQL driver with the parts of
// its URL.
#include "common/pgserver.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One open connection to the database a URL names, closed and forgotten
// again at the end of the scope.
class TConnection {
public:
    // Each instance registers a QPSQL connection under its own name, taken from a static counter,
    // so several can be open at once. The database name is the URL path without its leading slash,
    // and connect_timeout bounds the wait. A failed open is kept in Opened and Error rather than
    // thrown, so the tests can assert with the driver's message.
    explicit TConnection(const QString &url)
        : FName(QStringLiteral("pgserver_test_%1").arg(++Count))
    {
        const QUrl parts(url);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
        db.setHostName(parts.host());
        db.setPort(parts.port());
        db.setUserName(parts.userName());
        db.setDatabaseName(parts.path().mid(1));
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        Opened = db.open();
        Error = db.lastError().text();
    }
    // The named connection is removed here. The tests declare their QSqlQuery objects after the
    // connection, so those queries are destroyed before this runs.
    ~TConnection() { QSqlDatabase::removeDatabase(FName); }
    // Passing open=false hands back the existing connection without opening it again.
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }

    bool Opened = false;
    QString Error;

private:
    inline static int Count = 0;
    QString FName;
};

bool LoopbackPortAccepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return accepted;
}

// Returns an empty string on success. That lets ASSERT_EQ(…, QString()) print the server's error
// text when a statement fails.
QString ExecError(QSqlQuery &query, const QString &sql)
{
    return query.exec(sql) ? QString() : query.lastError().text();
}

TEST(PgServer, DatabasesKeepBoundValuesApart)
{
    TPgServer &server = SharedPgServer();
    const QString url1 = server.Url(server.UniqueDatabase());
    const QString url2 = server.Url(server.UniqueDatabase());
    ASSERT_NE(url1, url2);
    EXPECT_TRUE(url1.startsWith(QStringLiteral("postgresql://qv27k_test@127.0.0.1:%1/").arg(server.Port())))
        << url1.toStdString();

    TConnection first(url1);
    ASSERT_TRUE(first.Opened) << first.Error.toStdString();
    QSqlQuery query(first.Db());
    ASSERT_EQ(ExecError(query, QStringLiteral("CREATE TABLE items (code INTEGER PRIMARY KEY, name TEXT, price NUMERIC(10,2))")),
              QString());
    // Quotes and Polish letters go through bound values unchanged.
    const QList<std::pair<int, QString>> rows{{1, QStringLiteral("Żółty ser 'Gouda'")}, {2, QStringLiteral("x'); DROP TABLE items; --")}};
    // One prepared INSERT is reused for both rows with positional values. The price is bound as
    // the text "12.50" and read back through ::text, so the NUMERIC(10,2) value must keep both
    // decimals.
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO items (code, name, price) VALUES (?, ?, ?)")))
        << query.lastError().text().toStdString();
    for (const auto &[code, name] : rows) {
        query.addBindValue(code);
        query.addBindValue(name);
        query.addBindValue(QStringLiteral("12.50"));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    ASSERT_EQ(ExecError(query, QStringLiteral("SELECT code, name, price::text FROM items ORDER BY code")), QString());
    for (const auto &[code, name] : rows) {
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), code);
        EXPECT_EQ(query.value(1).toString(), name);
        EXPECT_EQ(query.value(2).toString(), QStringLiteral("12.50"));
    }
    // Exactly two rows are back, and the second is stored as a plain name, so its SQL-like text
    // never ran as a statement.
    EXPECT_FALSE(query.next());

    // The second database does not see the first one's table.
    TConnection second(url2);
    ASSERT_TRUE(second.Opened) << second.Error.toStdString();
    QSqlQuery other(second.Db());
    // to_regclass gives NULL when no relation named items is visible in this database.
    ASSERT_EQ(ExecError(other, QStringLiteral("SELECT to_regclass('items') IS NULL")), QString());
    ASSERT_TRUE(other.next());
    EXPECT_TRUE(other.value(0).toBool());
}

TEST(PgServer, ServesAsAnOrdinaryUser)
{
    TPgServer &server = SharedPgServer();
    TConnection connection(server.Url(server.UniqueDatabase()));
    ASSERT_TRUE(connection.Opened) << connection.Error.toStdString();
    QSqlQuery query(connection.Db());
    // pg_backend_pid names the server process serving this session; it is looked up under /proc on
    // the same machine.
    ASSERT_EQ(ExecError(query, QStringLiteral("SELECT pg_backend_pid(), current_setting('data_directory')")), QString());
    ASSERT_TRUE(query.next());
    // The session's server process and the cluster belong to root only
    // when the tests do not run as root.
    const QFileInfo backend(QStringLiteral("/proc/%1").arg(query.value(0).toLongLong()));
    const QFileInfo data(query.value(1).toString());
    ASSERT_TRUE(backend.exists());
    // Comparing QDir objects rather than strings lets equivalent spellings of the data directory
    // match.
    EXPECT_EQ(QDir(data.filePath()), QDir(server.DataDir()));
    if (geteuid() == 0) {
        EXPECT_NE(backend.ownerId(), 0u);
        EXPECT_NE(data.ownerId(), 0u);
    } else {
        EXPECT_EQ(backend.ownerId(), geteuid());
        EXPECT_EQ(data.ownerId(), geteuid());
    }
}

TEST(PgServer, StopEndsTheServerAndRemovesItsFolder)
{
    // This test uses a server of its own instead of the shared one, because it stops it.
    TPgServer server;
    server.Start();
    const int port = server.Port();
    const qint64 pid = server.ProcessId();
    const QString folder = server.SocketDir();
    ASSERT_NE(port, 0);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(LoopbackPortAccepts(port));
    {
        // an open session does not hold up the stop
        TConnection open(server.Url(QStringLiteral("postgres")));
        ASSERT_TRUE(open.Opened) << open.Error.toStdString();
        // Stop is called while the connection is still open. TConnection is removed only
        // afterwards, at the end of the block.
        server.Stop();
    }
    EXPECT_FALSE(server.IsRunning());
    // After Stop, the server process is gone, its socket folder is removed and the port refuses
    // connections.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_FALSE(LoopbackPortAccepts(port)) << "port " << port << " still accepts connections";
}

TEST(PgServer, MissingProgramsNameThePackage)
{
    // The server is pointed at a bin folder that does not exist. Start must then throw a
    // runtime_error whose text names the Debian package and leave the server not running.
    TPgServer server(QDir::tempPath() + QStringLiteral("/no-such-postgresql/bin"));
    try {
        server.Start();
        FAIL() << "started without server programs";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Debian package postgresql"));
    }
    EXPECT_FALSE(server.IsRunning());
}

} // namespace
