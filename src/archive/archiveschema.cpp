/*
 * Creates and upgrades the archive's tables, and holds the SQL pieces the rest of the archive code
 * builds its queries from. Migrations lists each schema version's statements in rising version
 * order, written with engine placeholders; ForEngine fills those in. MigrateArchive applies every
 * migration above the version recorded in schema_version inside one transaction, writing a row for
 * each one it applies. LatestArchiveSchema reads the last entry of the list, so a new migration
 * goes at the end with the next number. CountedReportCondition, ReportMonthSql and
 * AddToPLUMonthTotalsSql return text that expects the reports table under the alias r, and version
 * 2 uses two of them itself.
 */
#include "archive/archiveschema.h"

#include "archive/archivesql.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// One migration: its statements, written once for both engines; the words in
// braces become each engine's types.
struct TMigration {
    // Versions must rise down the list: LatestArchiveSchema takes the last entry, and
    // MigrateArchive applies the entries in list order.
    int Version;
    // Run in the order given, so a later statement can rely on a table that an earlier one
    // created.
    QStringList Statements;
};

const QList<TMigration> &Migrations()
{
    // An archive runs only the migrations above its stored version, so editing a migration it
    // already ran changes only archives made afterwards; a change to the tables belongs in a new
    // entry.
    static const QList<TMigration> list{
        {1,
         {QStringLiteral("CREATE TABLE registers ("
                         " id {ID},"
                         " name TEXT NOT NULL UNIQUE)"),
          QStringLiteral("CREATE TABLE reports ("
                         " id {ID},"
                         " register_id BIGINT NOT NULL REFERENCES registers(id),"
                         " kind TEXT NOT NULL CHECK (kind IN ('daily', 'cashier', 'cash', 'plu', 'dept', 'recy')),"
                         " report_no INTEGER NOT NULL,"
                         " report_date {DATE},"
                         " report_time TEXT,"
                         " decimals INTEGER NOT NULL,"
                         " file TEXT NOT NULL,"
                         " sha256 TEXT NOT NULL,"
                         " size INTEGER NOT NULL,"
                         " fetched_at {TIMESTAMP} NOT NULL,"
                         " UNIQUE (register_id, sha256))"),
          QStringLiteral("CREATE INDEX reports_kind_date ON reports (kind, report_date)"),
          QStringLiteral("CREATE INDEX reports_register_kind_no ON reports (register_id, kind, report_no)"),
          QStringLiteral("CREATE TABLE daily_totals ("
                         " report_id BIGINT PRIMARY KEY REFERENCES reports(id) ON DELETE CASCADE,"
                         " net_sales NUMERIC NOT NULL,"
                         " gross_total NUMERIC NOT NULL,"
                         " net_total NUMERIC NOT NULL,"
                         " tax_total NUMERIC NOT NULL,"
                         " cash_in_drawer NUMERIC NOT NULL,"
                         " receipts INTEGER NOT NULL,"
                         " fiscal_receipts INTEGER NOT NULL,"
                         " day_amount1 NUMERIC NOT NULL, day_amount2 NUMERIC NOT NULL, day_amount3 NUMERIC NOT NULL,"
                         " pair1_count INTEGER NOT NULL, pair1_amount NUMERIC NOT NULL,"
                         " pair2_count INTEGER NOT NULL, pair2_amount NUMERIC NOT NULL,"
                         " pair3_count INTEGER NOT NULL, pair3_amount NUMERIC NOT NULL,"
                         " pair4_count INTEGER NOT NULL, pair4_amount NUMERIC NOT NULL,"
                         " pair5_count INTEGER NOT NULL, pair5_amount NUMERIC NOT NULL,"
                         " pair6_count INTEGER NOT NULL, pair6_amount NUMERIC NOT NULL,"
                         " pair7_count INTEGER NOT NULL, pair7_amount NUMERIC NOT NULL)"),
          QStringLiteral("CREATE TABLE vat_groups ("
                         " report_id BIGINT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
                         " letter TEXT NOT NULL,"
                         " rate NUMERIC NOT NULL,"
                         " net NUMERIC NOT NULL,"
                         " tax NUMERIC NOT NULL,"
                         " gross NUMERIC NOT NULL,"
                         " PRIMARY KEY (report_id, letter))"),
          QStringLiteral("CREATE TABLE cashiers ("
                         " report_id BIGINT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
                         " cashier TEXT NOT NULL,"
                         " receipts INTEGER NOT NULL,"
                         " amount NUMERIC NOT NULL,"
                         " PRIMARY KEY (report_id, cashier))"),
          // No index on plu_no alone: the questions about PLUs go by the
          // reports of a period and then by the key (report_id, plu_no),
          // and an index in PLU order takes a page write for almost every
          // line a report adds.
          QStringLiteral("CREATE TABLE plu_lines ("
                         " report_id BIGINT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
                         " plu_no INTEGER NOT NULL,"
                         " name TEXT NOT NULL,"
                         " department INTEGER NOT NULL,"
                         " quantity NUMERIC NOT NULL,"
                         " total NUMERIC NOT NULL,"
                         " PRIMARY KEY (report_id, plu_no))"),
          QStringLiteral("CREATE TABLE department_lines ("
                         " report_id BIGINT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
                         " dept_no INTEGER NOT NULL,"
                         " name TEXT NOT NULL,"
                         " vat_letter TEXT,"
                         " quantity NUMERIC NOT NULL,"
                         " total NUMERIC NOT NULL,"
                         " PRIMARY KEY (report_id, dept_no))"),
          QStringLiteral("CREATE TABLE recycling_lines ("
                         " report_id BIGINT NOT NULL REFERENCES reports(id) ON DELETE CASCADE,"
                         " entry_no INTEGER NOT NULL,"
                         " plu_no INTEGER,"
                         " package_price NUMERIC,"
                         " barcode TEXT,"
                         " sold_quantity INTEGER NOT NULL,"
                         " sold_total NUMERIC NOT NULL,"
                         " returned_quantity INTEGER NOT NULL,"
                         " returned_total NUMERIC NOT NULL,"
                         " PRIMARY KEY (report_id, entry_no))")}},
        // The PLU lines of the counted reports added up by register, month
        // and PLU: a question over whole months reads these few rows
        // instead of every line of the period. line_count is the number of
        // lines in a row's sums: a row whose lines all left (a later fetch
        // without that PLU) goes, as the PLU is then sold nowhere.
        {2,
         {QStringLiteral("CREATE TABLE plu_month_totals ("
                         " register_id BIGINT NOT NULL REFERENCES registers(id),"
                         " month TEXT NOT NULL,"
                         " plu_no INTEGER NOT NULL,"
                         " quantity NUMERIC NOT NULL,"
                         " total NUMERIC NOT NULL,"
                         " line_count INTEGER NOT NULL,"
                         " PRIMARY KEY (register_id, month, plu_no))"),
          // the months of a question, out of the years an archive holds
          QStringLiteral("CREATE INDEX plu_month_totals_month ON plu_month_totals (month)"),
          AddToPLUMonthTotalsSql(QStringLiteral("r.kind = 'plu' AND ") + CountedReportCondition(), false),
          // for a person's own questions: the reports that count, of each
          // register's report number of a kind the one fetched last
          QStringLiteral("CREATE VIEW counted_reports AS SELECT r.* FROM reports r WHERE ") + CountedReportCondition()}},
    };
    return list;
}

// On SQLite, {ID} becomes INTEGER PRIMARY KEY, which numbers new rows by itself; on PostgreSQL it
// becomes an identity column. Dates and timestamps are TEXT on SQLite, where ISO text sorts and
// compares in date order.
QString ForEngine(QString sql, TArchiveEngine engine)
{
    const bool lite = engine == TArchiveEngine::SQLite;
    sql.replace(QStringLiteral("{ID}"), lite ? QStringLiteral("INTEGER PRIMARY KEY")
                                             : QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    sql.replace(QStringLiteral("{DATE}"), lite ? QStringLiteral("TEXT") : QStringLiteral("DATE"));
    sql.replace(QStringLiteral("{TIMESTAMP}"), lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP"));
    return sql;
}

// Any number: the lock that migrations of one PostgreSQL database take turns on.
constexpr qint64 MigrationLock = 0x71762737;

}  // namespace

// The tables that hang off reports by report_id, each with its full column list starting at
// report_id. A migration that adds a column to one of them must add it here too. plu_month_totals
// is not listed, since it is built from plu_lines.
const QList<TArchiveTable> &ArchiveLineTables()
{
    static const QList<TArchiveTable> tables{
        {QStringLiteral("daily_totals"),
         {QStringLiteral("report_id"), QStringLiteral("net_sales"), QStringLiteral("gross_total"),
          QStringLiteral("net_total"), QStringLiteral("tax_total"), QStringLiteral("cash_in_drawer"),
          QStringLiteral("receipts"), QStringLiteral("fiscal_receipts"), QStringLiteral("day_amount1"),
          QStringLiteral("day_amount2"), QStringLiteral("day_amount3"), QStringLiteral("pair1_count"),
          QStringLiteral("pair1_amount"), QStringLiteral("pair2_count"), QStringLiteral("pair2_amount"),
          QStringLiteral("pair3_count"), QStringLiteral("pair3_amount"), QStringLiteral("pair4_count"),
          QStringLiteral("pair4_amount"), QStringLiteral("pair5_count"), QStringLiteral("pair5_amount"),
          QStringLiteral("pair6_count"), QStringLiteral("pair6_amount"), QStringLiteral("pair7_count"),
          QStringLiteral("pair7_amount")}},
        {QStringLiteral("vat_groups"),
         {QStringLiteral("report_id"), QStringLiteral("letter"), QStringLiteral("rate"), QStringLiteral("net"),
          QStringLiteral("tax"), QStringLiteral("gross")}},
        {QStringLiteral("cashiers"),
         {QStringLiteral("report_id"), QStringLiteral("cashier"), QStringLiteral("receipts"),
          QStringLiteral("amount")}},
        {QStringLiteral("plu_lines"),
         {QStringLiteral("report_id"), QStringLiteral("plu_no"), QStringLiteral("name"),
          QStringLiteral("department"), QStringLiteral("quantity"), QStringLiteral("total")}},
        {QStringLiteral("department_lines"),
         {QStringLiteral("report_id"), QStringLiteral("dept_no"), QStringLiteral("name"),
          QStringLiteral("vat_letter"), QStringLiteral("quantity"), QStringLiteral("total")}},
        {QStringLiteral("recycling_lines"),
         {QStringLiteral("report_id"), QStringLiteral("entry_no"), QStringLiteral("plu_no"),
          QStringLiteral("package_price"), QStringLiteral("barcode"), QStringLiteral("sold_quantity"),
          QStringLiteral("sold_total"), QStringLiteral("returned_quantity"), QStringLiteral("returned_total")}},
    };
    return tables;
}

// Every column of reports except id and register_id, the two that hold row ids of the database the
// row is in.
const QStringList &ReportColumns()
{
    static const QStringList columns{QStringLiteral("kind"),        QStringLiteral("report_no"),
                                     QStringLiteral("report_date"), QStringLiteral("report_time"),
                                     QStringLiteral("decimals"),    QStringLiteral("file"),
                                     QStringLiteral("sha256"),      QStringLiteral("size"),
                                     QStringLiteral("fetched_at")};
    return columns;
}

// A report counts when no report of the same register, kind and number was fetched after it; on
// equal fetch times the higher id wins. Example: report 17 fetched twice at 10:00, as ids 5 and 8,
// counts only as id 8. The outer query must call the reports table r.
QString CountedReportCondition()
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM reports later WHERE later.register_id = r.register_id"
                          " AND later.kind = r.kind AND later.report_no = r.report_no AND (later.fetched_at > "
                          "r.fetched_at OR (later.fetched_at = r.fetched_at AND later.id > r.id)))");
}

// The year and month of the report's date: 2026-11-03 gives 2026-11. The CAST is needed because
// PostgreSQL stores a DATE, whose text form is the same ISO text.
QString ReportMonthSql() { return QStringLiteral("substr(CAST(r.report_date AS TEXT), 1, 7)"); }

// which is a condition over r and p, for the reports whose lines to add. With subtract, the sums
// and the count are negated, so the same upsert takes a report's lines back out of the totals.
// Reports without a date are skipped, since their month would be NULL. excluded is the row the
// INSERT proposed, added onto the row already there. The WHERE before GROUP BY also keeps SQLite
// from reading ON CONFLICT as part of the join.
QString AddToPLUMonthTotalsSql(const QString &which, bool subtract)
{
    const QString sign = subtract ? QStringLiteral("-") : QString();
    return QStringLiteral("INSERT INTO plu_month_totals (register_id, month, plu_no, quantity, total, line_count)"
                          " SELECT r.register_id, %1, p.plu_no, %2SUM(p.quantity), %2SUM(p.total), %2COUNT(*)"
                          " FROM plu_lines p JOIN reports r ON r.id = p.report_id"
                          " WHERE r.report_date IS NOT NULL AND %3"
                          " GROUP BY r.register_id, %1, p.plu_no"
                          " ON CONFLICT (register_id, month, plu_no) DO UPDATE SET"
                          " quantity = plu_month_totals.quantity + excluded.quantity,"
                          " total = plu_month_totals.total + excluded.total,"
                          " line_count = plu_month_totals.line_count + excluded.line_count")
        .arg(ReportMonthSql(), sign, which);
}

// 2 with the list as it stands.
int LatestArchiveSchema() { return Migrations().last().Version; }

// MAX over an empty table gives NULL, which toInt reads as 0, the same as a fresh archive.
int ArchiveSchemaVersion(const QSqlDatabase &db, const TArchiveLocation &where)
{
    QSqlQuery q = RunSql(db, where, QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void MigrateArchive(const QSqlDatabase &db, const TArchiveLocation &where)
{
    // Commit is reached only after every migration ran, so a statement that throws leaves the
    // transaction uncommitted.
    TArchiveTransaction transaction(db, where);
    if (where.Engine == TArchiveEngine::PostgreSQL) {
        // The lock is held until the transaction ends, so two programs starting on one new server
        // take turns: the second then reads the first's version and runs nothing. SET LOCAL below
        // also lasts only until then.
        RunSql(db, where, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {MigrationLock});
        // the server's notice that the table is there already would go to
        // the terminal on every start
        RunSql(db, where, QStringLiteral("SET LOCAL client_min_messages = warning"));
    }
    // IF NOT EXISTS lets this one statement serve a new database and one that is already migrated.
    RunSql(db, where,
           QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                          " version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"));
    const int version = ArchiveSchemaVersion(db, where);
    // An archive newer than this program is refused before anything is written to it.
    if (version > LatestArchiveSchema())
        throw EArchiveError(QStringLiteral("archive %1: its tables are of version %2, made by a newer program; this "
                                           "program knows version %3 at most")
                                .arg(where.Display())
                                .arg(version)
                                .arg(LatestArchiveSchema()));
    // An archive at version 1 runs only migration 2; a new one runs both.
    for (const TMigration &m : Migrations()) {
        if (m.Version <= version)
            continue;
        for (const QString &sql : m.Statements)
            RunSql(db, where, ForEngine(sql, where.Engine));
        // One row per migration applied, stamped with the UTC time as ISO text.
        RunSql(db, where, QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"),
               {m.Version, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    }
    transaction.Commit();
}
