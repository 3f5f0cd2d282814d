#pragma once
// The archive's tables: their columns (one list for what a report adds and
// what a push copies) and the migrations that make them.

#include "archive/archivelocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A table a report's decoded lines go into: every one has report_id first.
struct TArchiveTable {
    QString Name;
    QStringList Columns;   // report_id first
};
// daily_totals, vat_groups, cashiers, plu_lines, department_lines,
// recycling_lines.
const QList<TArchiveTable> &ArchiveLineTables();
// The columns of reports that a copy carries over (all but id and
// register_id).
const QStringList &ReportColumns();

// The condition a report `r` meets when it counts: of the reports of one
// register, kind and report number, the one fetched last (by its fetch time,
// not by when it came into the archive: a catalogue imported afterwards
// brings older fetches in later; the same time goes by the later row).
QString CountedReportCondition();
// A report date's month, "2026-11" (r.report_date: text on SQLite, a DATE
// that Qt's driver has the server write as ISO on PostgreSQL).
QString ReportMonthSql();
// Adds to plu_month_totals (or takes off it) the PLU lines of the dated
// reports `r` that meet `which`, month by month.
QString AddToPLUMonthTotalsSql(const QString &which, bool subtract);

// Brings the schema up to the latest version, each migration in the same
// transaction as its schema_version row; two programs opening one archive at
// once take turns. Throws EArchiveError, also for an archive made by a
// newer program.
void MigrateArchive(const QSqlDatabase &db, const TArchiveLocation &where);
int LatestArchiveSchema();
int ArchiveSchemaVersion(const QSqlDatabase &db, const TArchiveLocation &where);
