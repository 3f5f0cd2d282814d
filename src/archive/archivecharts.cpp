/*
 * Answers the sales charts' questions with one aggregate SQL query each over the archive's counted
 * reports, never by reading report files. CountedReports builds the shared join and WHERE tail and
 * appends its bound values in placeholder order, so each caller puts it after a SELECT and FROM
 * that bind nothing themselves. IsRange turns a missing or reversed range into an empty answer
 * before any query runs. DailyNetSales produces the list that SevenDayAverage averages in memory,
 * and DepartmentShares runs a second query for the departments' names before it derives each
 * share.
 */
#include "archive/archivecharts.h"

#include "archive/archiveschema.h"
#include "archive/archivesql.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace {

// The counted reports `r` (with their registers `g`) of a kind dated
// from..to, of one register or of all: the joins and WHERE that follow
// "FROM reports r" or a line table joined to r; the values to bind go to values.
QString CountedReports(TReportPage kind, const QDate &from, const QDate &to, const QString &registerName,
                       QVariantList &values)
{
    // The text starts with a JOIN, so it must follow a FROM that ends in the alias r; the values
    // pushed below match its placeholders in order: kind, from, to, then the register's name when
    // one is given.
    QString sql = QStringLiteral(" JOIN registers g ON g.id = r.register_id"
                                 " WHERE r.kind = ? AND r.report_date BETWEEN ? AND ?");
    values << ArchiveKind(kind) << from.toString(Qt::ISODate) << to.toString(Qt::ISODate);
    if (!registerName.isEmpty()) {
        sql += QStringLiteral(" AND g.name = ?");
        values << registerName;
    }
    // CountedReportCondition refers to r and leaves out every report that a later fetch of the
    // same register, kind and number replaced.
    return sql + QStringLiteral(" AND ") + CountedReportCondition();
}

// A missing date, or from after to, counts as no range: the chart functions then return an empty
// list, and MoneyDecimals returns its default.
bool IsRange(const QDate &from, const QDate &to) { return from.isValid() && to.isValid() && from <= to; }

qint64 Money(const QVariant &value) { return ToUnits(value, ArchiveMoneyScale); }

}  // namespace

// Sums per register and day, so two counted daily reports of different numbers dated the same day
// add up to one entry.
QList<TDayNetSales> DailyNetSales(const TArchive &archive, const QDate &from, const QDate &to,
                                  const QString &registerName)
{
    if (!IsRange(from, to))
        return {};
    QVariantList values;
    const QString lines = QStringLiteral(" FROM daily_totals d JOIN reports r ON r.id = d.report_id")
                          + CountedReports(rpDaily, from, to, registerName, values);
    // the date as ISO text on both engines (it is a DATE on PostgreSQL)
    QSqlQuery q = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT g.name, CAST(r.report_date AS TEXT), SUM(d.net_sales)") + lines
                             + QStringLiteral(" GROUP BY g.name, r.report_date ORDER BY g.name, r.report_date"),
                         values);
    QList<TDayNetSales> days;
    while (q.next())
        days << TDayNetSales{q.value(0).toString(), DateValue(q.value(1)),
                             Money(q.value(2))};
    return days;
}

// Builds a register to day to sales map first, so each entry's window is found by date rather than
// by position in the list; two entries of the same register and day would be merged into one sum.
QList<qint64> SevenDayAverage(const QList<TDayNetSales> &days)
{
    QHash<QString, QHash<QDate, qint64>> byRegister;
    for (const TDayNetSales &d : days)
        byRegister[d.Register][d.Day] += d.NetSales;
    QList<qint64> averages;
    averages.reserve(days.size());
    for (const TDayNetSales &d : days) {
        const QHash<QDate, qint64> &sales = byRegister[d.Register];
        qint64 sum = 0;
        int count = 0;
        // back 0 is the entry's own day, which the map always holds, so count is at least 1 and
        // the division never is by zero. Example: 100 on day 1, 200 on day 2, 400 on day 4; day
        // 4's window finds three days, 700 / 3 = 233.33, rounded to 233.
        for (int back = 0; back < 7; ++back) {
            const auto it = sales.constFind(d.Day.addDays(-back));
            if (it == sales.cend())
                continue;
            sum += *it;
            ++count;
        }
        averages << std::llround(double(sum) / double(count));
    }
    return averages;
}

// ReportMonthSql groups by the first seven characters of the date, so reports dated 2026-11-03 and
// 2026-11-28 sum into "2026-11"; arg fills every %1, so GROUP BY and ORDER BY use the same
// expression.
QList<TVatMonth> VatByMonth(const TArchive &archive, const QDate &from, const QDate &to, const QString &registerName)
{
    if (!IsRange(from, to))
        return {};
    QVariantList values;
    const QString lines = QStringLiteral(" FROM vat_groups v JOIN reports r ON r.id = v.report_id")
                          + CountedReports(rpDaily, from, to, registerName, values);
    QSqlQuery q = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT %1, v.letter, SUM(v.net), SUM(v.tax), SUM(v.gross)").arg(ReportMonthSql())
                             + lines + QStringLiteral(" GROUP BY %1, v.letter ORDER BY %1, v.letter").arg(ReportMonthSql()),
                         values);
    QList<TVatMonth> months;
    while (q.next()) {
        const QString letter = q.value(1).toString();
        const TVatMonth m{q.value(0).toString(), letter.isEmpty() ? QChar() : letter.at(0), Money(q.value(2)),
                          Money(q.value(3)), Money(q.value(4))};
        // a group the register has on but nothing was sold in has a line of
        // zeros in every report
        if (!letter.isEmpty() && (m.Net != 0 || m.Tax != 0 || m.Gross != 0))
            months << m;
    }
    return months;
}

QList<TDepartmentShare> DepartmentShares(const TArchive &archive, const QDate &from, const QDate &to,
                                         const QString &registerName)
{
    if (!IsRange(from, to))
        return {};
    const QSqlDatabase db = archive.Database();
    QVariantList values;
    const QString lines = QStringLiteral(" FROM department_lines d JOIN reports r ON r.id = d.report_id")
                          + CountedReports(rpDepartment, from, to, registerName, values);
    QSqlQuery q = RunSql(db, archive.Location(),
                         QStringLiteral("SELECT d.dept_no, SUM(d.quantity), SUM(d.total)") + lines
                             + QStringLiteral(" GROUP BY d.dept_no ORDER BY d.dept_no"),
                         values);
    QList<TDepartmentShare> shares;
    qint64 all = 0;
    while (q.next()) {
        shares << TDepartmentShare{q.value(0).toInt(), QString(), ToUnits(q.value(1), ArchiveQuantityScale),
                                   Money(q.value(2)), 0};
        // all is the total over every department, the denominator of each Share; totals of 300 and
        // 100 give shares of 0.75 and 0.25.
        all += shares.last().Total;
    }
    // the names of the range's last report (by date, then by fetch): every
    // department report lists all departments, so one report names them all
    values.clear();
    const QString last = CountedReports(rpDepartment, from, to, registerName, values);
    // The subquery picks one report id, the latest dated, then the latest fetched, then the
    // highest id, so ties still give a single report.
    QSqlQuery n = RunSql(db, archive.Location(),
                         QStringLiteral("SELECT d.dept_no, d.name FROM department_lines d WHERE d.report_id = ("
                                        "SELECT r.id FROM reports r")
                             + last
                             + QStringLiteral(" ORDER BY r.report_date DESC, r.fetched_at DESC, r.id DESC LIMIT 1)"),
                         values);
    QHash<int, QString> names;
    while (n.next())
        names.insert(n.value(0).toInt(), n.value(1).toString());
    for (TDepartmentShare &s : shares) {
        // A department that the last report does not list keeps an empty name.
        s.Name = names.value(s.No);
        s.Share = all == 0 ? 0 : double(s.Total) / double(all);
    }
    return shares;
}

// Only registers that have at least one report are listed.
QStringList ArchiveRegisters(const TArchive &archive)
{
    QSqlQuery q = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT g.name FROM registers g WHERE EXISTS"
                                        " (SELECT 1 FROM reports r WHERE r.register_id = g.id) ORDER BY g.name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // QStringList::sort compares case-sensitively by default, whatever collation the engine used.
    names.sort();  // one order on both engines
    return names;
}

// MAX over no rows gives NULL, which falls back to the default of 2.
int MoneyDecimals(const TArchive &archive, const QDate &from, const QDate &to, const QString &registerName)
{
    constexpr int Default = 2;
    if (!IsRange(from, to))
        return Default;
    QVariantList values;
    QSqlQuery q = RunSql(archive.Database(), archive.Location(),
                         QStringLiteral("SELECT MAX(r.decimals) FROM reports r")
                             + CountedReports(rpDaily, from, to, registerName, values),
                         values);
    return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : Default;
}
