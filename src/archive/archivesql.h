#pragma once
// The archive's statements: one connection, statements prepared with bound
// values only, transactions that take the database's write lock at once, and
// exact decimal text for money.

#include "archive/archivelocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Runs sql prepared, with values bound in order (a statement without values
// is fixed text and runs as it is); throws EArchiveError naming the archive
// and the engine's reason. The query reads numbers exactly (a
// NUMERIC comes back as its decimal text).
QSqlQuery RunSql(const QSqlDatabase &db, const TArchiveLocation &where, const QString &sql,
                 const QVariantList &values = {});
// Inserts rows (each a value a column) into table, many rows a statement.
void InsertRows(const QSqlDatabase &db, const TArchiveLocation &where, const QString &table,
                const QStringList &columns, const QList<QVariantList> &rows);

// A transaction for the scope: begun at once with the write lock (SQLite
// BEGIN IMMEDIATE, so two writers wait for each other instead of failing at
// commit), rolled back unless Commit is called.
class TArchiveTransaction {
public:
    TArchiveTransaction(const QSqlDatabase &db, const TArchiveLocation &where);
    ~TArchiveTransaction();
    void Commit();

private:
    QSqlDatabase FDb;
    const TArchiveLocation &FWhere;
    bool FOpen = true;
};

// value (an amount with up to `places` decimals) as exact decimal text,
// "-12.30".
QString DecimalText(double value, int places);
// A number read back (decimal text, an integer or a double) in units of
// 1 / scale, rounded half away from zero.
qint64 ToUnits(const QVariant &value, qint64 scale);
// A date read back: a DATE of PostgreSQL or the ISO text SQLite keeps (both
// read as ISO text); invalid for NULL.
QDate DateValue(const QVariant &value);
