#pragma once
// Where the report archive lives: an SQLite file on this PC (the default,
// Data/archive.sqlite in the program folder) or a PostgreSQL server for a
// chain of shops, named by a URL in SYSTEM.CFG [Archive] Url.
//
// URL forms:
//     postgresql://USER@HOST:PORT/DATABASE[?sslmode=require&...]
//     postgres://...                       (the same)
//     sqlite:PATH                          (relative to the program folder)
// The password of a server never goes into the URL (nor SYSTEM.CFG, nor a
// log): libpq takes it from ~/.pgpass, PGPASSFILE or PGPASSWORD. A URL with
// a password is refused with a message saying so.

#include "base/errors.h"

#include <QString>

class TRunContext;

// The archive cannot be opened, read or written; the message says which
// archive and why.
class EArchiveError : public EAppError {
public:
    using EAppError::EAppError;
};

enum class TArchiveEngine { SQLite, PostgreSQL };

struct TArchiveLocation {
    TArchiveEngine Engine = TArchiveEngine::SQLite;
    QString File;          // SQLite: the database file, absolute
    QString Host;          // PostgreSQL: a host name, an address or a socket folder
    int Port = 5432;
    QString User;          // empty: libpq's default (the login name)
    QString Database;
    QString Options;       // libpq connection options, "sslmode=require;..."

    // For messages: the URL as given without the options, never a secret.
    QString Display() const;
};

// The default archive of a program folder: Data/archive.sqlite.
TArchiveLocation DefaultArchiveLocation(const QString &programDir);
// Reads an archive URL (see above); an empty URL is the default archive.
// Throws EArchiveError for a URL of another kind, one with a password, or
// one without a database name.
TArchiveLocation ParseArchiveUrl(const QString &url, const QString &programDir);

// What SYSTEM.CFG [Archive] says.
struct TArchiveSettings {
    QString Url;        // [Archive] Url: where fetched reports go and what sum, top and check read
    QString PushUrl;    // [Archive] PushUrl: where "qv27k archive push" copies to when no URL is given
    QString Register;   // [Archive] Register: this register's name in the archive (else the port)
};
// Reads [Archive] from the context's SYSTEM.CFG.
TArchiveSettings ReadArchiveSettings(const TRunContext &context);
