/*
 * Wraps Qt SQL for the archive. RunSql runs one statement and turns any failure into an
 * EArchiveError naming the archive and the statement's first three words. InsertRows builds its
 * row inserts per engine on top of it, and TArchiveTransaction brackets statements between BEGIN
 * and COMMIT. DecimalText and ToUnits move amounts between doubles, decimal text and integer
 * units.
 */
#include "archive/archivesql.h"

#include <QDate>
#include <QSqlError>

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void Fail(const TArchiveLocation &where, const QString &what, const QSqlError &error)
{
    // The engine's own message is preferred; the driver's general text is used only when the
    // engine gave none.
    const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw EArchiveError(QStringLiteral("archive %1: %2: %3").arg(where.Display(), what, reason.trimmed()));
}

// The most values one statement binds (SQLite's oldest limit is 999).
constexpr int MaxBoundValues = 900;

}  // namespace

QSqlQuery RunSql(const QSqlDatabase &db, const TArchiveLocation &where, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // HighPrecision makes NUMERIC columns come back as decimal text, which ToUnits then reads
    // without going through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A fixed statement (no value from outside) runs as it is: PostgreSQL
    // prepares no BEGIN, COMMIT or CREATE.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            Fail(where, sql.section(QLatin1Char(' '), 0, 2), query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        Fail(where, sql.section(QLatin1Char(' '), 0, 2), query.lastError());
    // Values bind by position, so their order must match the '?' placeholders in sql.
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        Fail(where, sql.section(QLatin1Char(' '), 0, 2), query.lastError());
    return query;
}

void InsertRows(const QSqlDatabase &db, const TArchiveLocation &where, const QString &table,
                const QStringList &columns, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    if (where.Engine == TArchiveEngine::SQLite) {
        // SQLite runs one prepared row statement again at little cost. Many
        // rows a statement cost more there: Qt's driver gives every '?' a
        // name (":a", ":b", ...) that the engine looks up name by name, so a
        // statement's time grows with the square of its values.
        QSqlQuery query(db);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        if (!query.prepare(sql))
            Fail(where, QStringLiteral("INSERT INTO ") + table, query.lastError());
        for (const QVariantList &row : rows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                query.bindValue(int(c), row.at(c));
            if (!query.exec())
                Fail(where, QStringLiteral("INSERT INTO ") + table, query.lastError());
        }
        return;
    }
    // The number of rows per statement keeps the bound values under MaxBoundValues. With 7
    // columns, 900 / 7 = 128 rows (896 values), so 300 rows run as 128, 128 and 44. With more than
    // 900 columns, each statement still takes one row.
    const int perStatement = std::max(1, MaxBoundValues / int(columns.size()));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const qsizetype count = std::min<qsizetype>(perStatement, rows.size() - start);
        QVariantList values;
        values.reserve(count * columns.size());
        for (qsizetype i = start; i < start + count; ++i)
            values += rows.at(i);
        // Each batch repeats the "(?,...)" group count times after one VALUES head; its values are
        // the rows flattened in the same order.
        RunSql(db, where, head + QStringList(count, one).join(QLatin1Char(',')), values);
    }
}

TArchiveTransaction::TArchiveTransaction(const QSqlDatabase &db, const TArchiveLocation &where)
    : FDb(db), FWhere(where)
{
    RunSql(FDb, FWhere,
           where.Engine == TArchiveEngine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

TArchiveTransaction::~TArchiveTransaction()
{
    if (!FOpen)
        return;
    // Leaving the scope without Commit, also through an exception, undoes everything. The result
    // is not checked, so the destructor never throws.
    QSqlQuery rollback(FDb);
    rollback.exec(QStringLiteral("ROLLBACK"));
}

void TArchiveTransaction::Commit()
{
    RunSql(FDb, FWhere, QStringLiteral("COMMIT"));
    // FOpen is cleared only after COMMIT succeeded; a failed commit throws, and the destructor
    // still rolls back.
    FOpen = false;
}

QString DecimalText(double value, int places)
{
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // Rounding to whole units first avoids printing binary fractions. For -12.3 with 2 places,
    // units is -1230, whole is 12 and the remainder is 30, giving "-12.30". A value that rounds to
    // 0 units prints without a minus sign.
    const qint64 units = std::llround(value * double(scale));
    const qint64 whole = std::abs(units) / scale;
    QString text = (units < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (places > 0)
        text += QLatin1Char('.') + QString::number(std::abs(units) % scale).rightJustified(places, QLatin1Char('0'));
    return text;
}

qint64 ToUnits(const QVariant &value, qint64 scale)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = negative || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    // Only an optional sign followed by digits with at most one dot is read as text. Anything
    // else, such as an exponent form, falls back to the double.
    bool plain = !digits.isEmpty();
    for (QChar c : digits)
        plain = plain && (c.isDigit() || c == QLatin1Char('.'));
    if (!plain || digits.count(QLatin1Char('.')) > 1)
        return std::llround(value.toDouble() * double(scale));
    const QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1, 1);
    int places = 0;
    // places counts the divisions by ten until scale reaches 1: a scale of 100 gives 2.
    for (qint64 s = scale; s > 1; s /= 10)
        ++places;
    // half away from zero on the first digit cut off
    const bool up = fraction.size() > places && fraction.at(places) >= QLatin1Char('5');
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    // Example with scale 100: "-12.345" gives whole 12 and fraction "34", and the cut digit 5
    // rounds up, so 1200 + 34 + 1 = 1235, returned as -1235. ".5" reads its empty whole as 0 and
    // its fraction as "50", giving 50.
    qint64 units = whole.toLongLong() * scale + (places > 0 ? fraction.toLongLong() : 0) + (up ? 1 : 0);
    return negative ? -units : units;
}

// Any text that is not an ISO date also gives an invalid date.
QDate DateValue(const QVariant &value) { return QDate::fromString(value.toString(), Qt::ISODate); }
