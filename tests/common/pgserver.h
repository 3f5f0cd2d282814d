#pragma once
// A real PostgreSQL server for the tests: a throw-away cluster in a
// temporary folder, listening on a free loopback port and on a Unix socket
// inside that folder, with trust authentication for local and loopback
// connections only. Nothing is shared with other test programs or with a
// server the machine may run: every program starts its own.
//
// The server programs are Debian's (/usr/lib/postgresql/<version>/bin, the
// highest version found; package postgresql). The server refuses to run as
// root, so under root the cluster belongs to the user postgres (or nobody)
// and initdb and the server run as that user.

#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

class TPgServer {
public:
    // binDir: the folder of initdb, postgres and createdb; empty picks the
    // highest installed Debian version.
    explicit TPgServer(QString binDir = {});
    ~TPgServer();                                   // Stop()
    TPgServer(const TPgServer &) = delete;
    TPgServer &operator=(const TPgServer &) = delete;

    // Makes the cluster and starts the server; returns once it accepts
    // connections. Throws std::runtime_error whose text names the failing
    // command with its output and the server's log. Each step has a
    // deadline; a port taken by someone else in the meantime is retried on
    // another one.
    void Start();
    // Fast shutdown (open sessions are cut), then the folder goes. Does
    // nothing when the server does not run.
    void Stop();
    bool IsRunning() const;

    // A new, empty database owned by User(); throws like Start().
    void CreateDatabase(const QString &name);
    // A new database with a name used nowhere else in this program, for one
    // test; returns that name.
    QString UniqueDatabase();

    // postgresql://USER@127.0.0.1:PORT/DBNAME (no password: trust).
    QString Url(const QString &dbName) const;
    QString Host() const;                  // 127.0.0.1
    int Port() const;                      // 0 while not running
    QString User() const;                  // the superuser role
    QString SocketDir() const;             // folder of the Unix socket
    QString DataDir() const;
    qint64 ProcessId() const;              // the postmaster; 0 while not running

private:
    QString StartOnce(int port);           // empty on success, else why not
    void StopServer();                     // the server only; the folder stays

    QString FBinDir;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FServer;
    int FPort = 0;
    int FDatabaseCount = 0;
};

// The server of this test program, started on first use and stopped when the
// tests are over (a GoogleTest environment's tear-down; the server also ends
// when the program dies). Each test makes its own database on it with
// UniqueDatabase(). A failed start is reported again by every later call,
// without a new try. Call it from the tests' own thread: the server is tied
// to the thread that started it.
TPgServer &SharedPgServer();
