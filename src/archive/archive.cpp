/*
 * Keeps an archive of cash register reports in an SQLite file or a PostgreSQL database through
 * Qt's SQL layer, and answers questions over it. TArchive opens a named connection of its own in
 * its constructor, sets the engine up and migrates the schema; Add decodes a report's bytes into
 * one reports row plus line rows and stores them in one transaction, keyed by register and the
 * SHA-256 of the bytes. SumDaily, TopPLUs and Check read the daily and PLU reports back as period
 * sums, rankings and findings about gaps and repeats, and PushTo copies into another archive the
 * reports it lacks. Add and PushTo write through the same helpers, so both produce the same rows
 * and keep plu_month_totals in step.
 */
#include "archive/archive.h"

#include "archive/archiveschema.h"
#include "archive/archivesql.h"
#include "images/codecs.h"
#include "reports/itemreport.h"
#include "reports/tillroll.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <cmath>

namespace {

// Numbers the connection names, so that every TArchive in the process, on any thread, gets a Qt
// connection name of its own.
std::atomic<int> ConnectionCount{0};

// The Qt driver for the engine; any engine other than SQLite is taken as PostgreSQL.
QString Driver(TArchiveEngine engine)
{
    return engine == TArchiveEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

// Named only in the message thrown when the driver cannot be loaded.
QString DriverPackage(TArchiveEngine engine)
{
    return engine == TArchiveEngine::SQLite ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-psql");
}

// The SQLite file is made readable and writable by its owner only before
// the engine first opens it; a file that is there keeps its rights.
void MakeOwnerOnlyFile(const QString &path, const TArchiveLocation &where)
{
    const QFileInfo info(path);
    if (info.exists())
        return;
    // mkpath makes every missing folder on the way, so an archive path in a new folder works.
    if (!QDir().mkpath(info.absolutePath()))
        throw EArchiveError(QStringLiteral("archive %1: cannot create the folder %2")
                                .arg(where.Display(), QDir::toNativeSeparators(info.absolutePath())));
    QFile file(path);
    // NewOnly makes the open fail when the file exists, so a file made by someone else between the
    // check above and here is never truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists())
            return;  // another program made it a moment ago
        throw EArchiveError(QStringLiteral("archive %1: %2").arg(where.Display(), file.errorString()));
    }
    // The rights are set while the file is still empty, before SQLite writes any data into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
}

// How long an SQLite writer waits for another one.
constexpr int SQLiteBusyMs = 30000;

// Switches the SQLite file to its write-ahead log. The switch needs the file
// to itself, and SQLite answers "database is locked" at once instead of
// waiting when another program opens the new archive at the same moment:
// it is tried again until a writer's waiting time is over.
void UseWriteAheadLog(const QSqlDatabase &db, const TArchiveLocation &where)
{
    const QString sql = QStringLiteral("PRAGMA journal_mode = WAL");
    // Tries every 20 ms until the writers' waiting time runs out.
    for (QDeadlineTimer deadline(SQLiteBusyMs); !deadline.hasExpired(); QThread::msleep(20)) {
        QSqlQuery query(db);
        if (query.exec(sql))
            return;
        // Only the low byte is compared: SQLite's extended result codes carry the primary code
        // there, so a busy or locked variant still counts as busy or locked.
        const int code = query.lastError().nativeErrorCode().toInt() & 0xff;
        if (code != 5 && code != 6)  // SQLITE_BUSY, SQLITE_LOCKED
            break;
    }
    RunSql(db, where, sql);  // once more, failing with the engine's reason
}

// The letter of a VAT group of the daily block: A..H for groups 1..8, I (the
// ninth index) for group 0.
QString VatLetter(int group) { return TillLetter(group == 0 ? 9 : group); }

// The register writes dates as day-month-year with a four-digit year; they are turned into ISO
// text, which sorts as the date does. A text that does not parse gives a null QString, which
// OrNull stores as NULL.
QString IsoDate(const QString &reportDate)
{
    const QDate date = QDate::fromString(reportDate, QStringLiteral("dd-MM-yyyy"));
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Both a null and an empty text become a NULL value for the database.
QVariant OrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// A name read from the register: a PLU or department without one is an empty
// text, never NULL (the drivers bind a null QString as NULL).
QString NameText(const quint8 *wire, const TTextCodec &codec)
{
    const QString name = NameFromWire(wire, codec);
    return name.isNull() ? QStringLiteral("") : name;
}

// The decoded lines of a report, table by table (in ArchiveLineTables'
// order), report_id left out.
using TLines = QList<QList<QVariantList>>;

// Fills the line tables for the report's page and leaves the others empty. Money becomes decimal
// text with at least two places, more when the register's status asks for them. PLU and department
// totals are divided by the register's price scale; the daily block's sums are used as decoded.
TLines DecodeLines(const TArchiveReport &report, const TReportBuffer &buf, const TEcrStatus &status,
                   const TTextCodec &codec)
{
    // One list per line table, even when the page fills none of it, so InsertLines can pair lists
    // and tables by index.
    TLines lines(ArchiveLineTables().size());
    const int places = std::max(2, int(status.Decimals));
    const double scale = double(status.PriceScale());
    const auto money = [places](double v) { return DecimalText(v, places); };
    switch (report.Page) {
    case rpDaily:
    case rpCashier:
    case rpCash: {
        const TXZRptRec r = DecodeXZReport(buf, 0);
        // The gross total is not a field of the block; it is the sum of all VAT groups' totals.
        double gross = 0;
        for (double g : r.GroupTotal)
            gross += g;
        // The order of these values, then the seven count and amount pairs, follows the columns of
        // the first line table after report_id.
        QVariantList totals{money(r.NetSales),      money(gross),      money(r.NetTotal),   money(r.TaxTotal),
                            money(r.CashInDrawer),  r.DayCount,        r.FiscalReceipts,    money(r.DayAmount1),
                            money(r.DayAmount2),    money(r.DayAmount3)};
        for (const TCountAmount *p : {&r.DayPair1, &r.DayPair2, &r.DayPair3, &r.DayPair4, &r.DayPair5, &r.DayPair6,
                                      &r.DayPair7})
            totals << p->Count << money(p->Amount);
        lines[0] << totals;
        for (int g = 0; g < VatGroupCount; ++g) {
            // Group 0 is read from index 9 of VatEnabled, as its letter is. A disabled group with
            // no turnover is left out; an enabled group is kept even at zero.
            const bool enabled = g == 0 ? status.VatEnabled[9] : status.VatEnabled[size_t(g)];
            if (!enabled && r.GroupTotal[size_t(g)] == 0)
                continue;
            lines[1] << QVariantList{VatLetter(g), DecimalText(status.VatRate[size_t(g)], 2),
                                     money(r.GroupNet[size_t(g)]), money(r.GroupTax[size_t(g)]),
                                     money(r.GroupTotal[size_t(g)])};
        }
        // Every cashier gets a row, even one with no receipts; cashier 0 is letter A, which
        // SumDaily maps back by subtracting 'A'.
        for (int c = 0; c < CashierCount; ++c)
            lines[2] << QVariantList{TillLetter(c + 1), r.Clerks[size_t(c)].Count,
                                     money(r.Clerks[size_t(c)].Amount)};
        break;
    }
    case rpPLU:
        // PLUs with neither a quantity nor a total are skipped; departments are all kept.
        for (const TPLURec &p : DecodePLUReport(buf, status))
            if (p.Quantity != 0 || p.Total != 0)
                lines[3] << QVariantList{p.No, NameText(p.Name.data(), codec), p.Department,
                                         DecimalText(p.Quantity, 3), money(p.Total / scale)};
        break;
    case rpDepartment:
        for (const TDeptRec &d : DecodeDeptReport(buf))
            lines[4] << QVariantList{d.No, NameText(d.Name.data(), codec),
                                     d.Tax >= 1 && d.Tax <= 9 ? QVariant(TillLetter(d.Tax)) : QVariant(),
                                     DecimalText(d.Quantity, 3), money(d.Total / scale)};
        break;
    case rpRecycling: {
        const TRecyTable recys = DecodeRecyReport(buf, status, codec);
        // The line number is the table position plus one, so a row keeps its number when the empty
        // rows before it are skipped.
        for (int i = 0; i < int(recys.size()); ++i) {
            const TRecy &r = recys[size_t(i)];
            if (r.SoldQty == 0 && r.RtnQty == 0 && r.SoldTotal == 0 && r.RtnTotal == 0)
                continue;
            QString price = r.PkgPrice;
            price.replace(codec.DecimalSeparator(), QLatin1Char('.'));
            bool priced = false;
            const double pkgPrice = price.toDouble(&priced);
            bool numbered = false;
            const int plu = r.PLUNo.toInt(&numbered);
            lines[5] << QVariantList{i + 1,
                                     numbered ? QVariant(plu) : QVariant(),
                                     priced ? QVariant(money(pkgPrice)) : QVariant(),
                                     OrNull(r.BCode.trimmed()),
                                     r.SoldQty,
                                     money(r.SoldTotal),
                                     r.RtnQty,
                                     money(r.RtnTotal)};
        }
        break;
    }
    }
    return lines;
}

// Adds the name when it is new, then reads the id back; the same two statements work on both
// engines and when another writer added the name a moment before. A missing row afterwards is
// thrown as an error.
qint64 EnsureRegister(const QSqlDatabase &db, const TArchiveLocation &where, const QString &name)
{
    RunSql(db, where, QStringLiteral("INSERT INTO registers (name) VALUES (?) ON CONFLICT (name) DO NOTHING"), {name});
    QSqlQuery q = RunSql(db, where, QStringLiteral("SELECT id FROM registers WHERE name = ?"), {name});
    if (!q.next())
        throw EArchiveError(QStringLiteral("archive %1: the register \"%2\" was not added").arg(where.Display(), name));
    return q.value(0).toLongLong();
}

// Adds the report row; its id, or 0 when the register has these bytes already.
qint64 InsertReport(const QSqlDatabase &db, const TArchiveLocation &where, qint64 registerId,
                    const QVariantList &columns)
{
    // register_id comes first and is bound first, then ReportColumns in order, with one
    // placeholder per name.
    const QStringList names = QStringList(QStringLiteral("register_id")) + ReportColumns();
    QVariantList values{registerId};
    values += columns;
    QSqlQuery q = RunSql(db, where,
                         QStringLiteral("INSERT INTO reports (%1) VALUES (%2) ON CONFLICT (register_id, sha256) DO "
                                        "NOTHING RETURNING id")
                             .arg(names.join(QStringLiteral(", ")),
                                  QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                         values);
    // On a conflict the insert does nothing and RETURNING gives no row, which is how a duplicate
    // turns into 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Each row gets the report's id in front, matching the tables' first column. lines must hold one
// list per table in ArchiveLineTables' order, as DecodeLines and PushTo build it.
void InsertLines(const QSqlDatabase &db, const TArchiveLocation &where, qint64 reportId, const TLines &lines)
{
    const QList<TArchiveTable> &tables = ArchiveLineTables();
    for (int t = 0; t < tables.size(); ++t) {
        QList<QVariantList> rows;
        rows.reserve(lines.at(t).size());
        for (const QVariantList &line : lines.at(t))
            rows << (QVariantList{reportId} + line);
        InsertRows(db, where, tables.at(t).Name, tables.at(t).Columns, rows);
    }
}

// The counted report of a register's kind and number (0: none).
qint64 CountedReport(const QSqlDatabase &db, const TArchiveLocation &where, qint64 registerId, const QVariant &kind,
                     const QVariant &reportNo)
{
    // CountedReportCondition supplies the rule for which of several reports with one number
    // counts; the first id found is returned.
    QSqlQuery q = RunSql(db, where,
                         QStringLiteral("SELECT r.id FROM reports r WHERE r.register_id = ? AND r.kind = ?"
                                        " AND r.report_no = ? AND ")
                             + CountedReportCondition(),
                         {registerId, kind, reportNo});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Adds a report row (its columns in ReportColumns' order) and its lines; its
// id, or 0 when the register has these bytes already. A PLU report that
// becomes the counted one of its number takes the place of the report
// counted before it in plu_month_totals; one fetched earlier than that
// report changes nothing there.
qint64 AddReportWithLines(const QSqlDatabase &db, const TArchiveLocation &where, qint64 registerId,
                          const QVariantList &columns, const TLines &lines)
{
    // The kind and the report number are the first two columns of ReportColumns.
    const QVariant kind = columns.at(0), reportNo = columns.at(1);
    const bool plu = kind.toString() == ArchiveKind(rpPLU);
    qint64 before = 0;
    if (plu) {
        // two writers of one register's PLU reports take turns from here to
        // the commit on the register's row (an SQLite writer has the whole
        // file already); a server's advisory lock takes the push a third
        // longer
        if (where.Engine == TArchiveEngine::PostgreSQL)
            RunSql(db, where, QStringLiteral("UPDATE registers SET name = name WHERE id = ?"), {registerId});
        // The counted report is looked up before the insert, so the new row cannot hide it.
        before = CountedReport(db, where, registerId, kind, reportNo);
    }
    const qint64 id = InsertReport(db, where, registerId, columns);
    if (id == 0)
        return 0;
    InsertLines(db, where, id, lines);
    if (!plu)
        return id;
    // the first report of its number counts; a further one when it was
    // fetched after the one counted so far
    const qint64 now = before == 0 ? id : CountedReport(db, where, registerId, kind, reportNo);
    if (now == before)
        return id;
    const QString one = QStringLiteral("r.id = ?");
    // The counted report's lines are taken out with the true form of the statement before the new
    // one's are added with the false form.
    if (before != 0)
        RunSql(db, where, AddToPLUMonthTotalsSql(one, true), {before});
    RunSql(db, where, AddToPLUMonthTotalsSql(one, false), {now});
    // Month rows that no line backs any more after the swap are deleted.
    if (before != 0)
        RunSql(db, where, QStringLiteral("DELETE FROM plu_month_totals WHERE register_id = ? AND line_count = 0"),
               {registerId});
    return id;
}

// The daily, cashier and cash reports are one read of the daily block: the
// day's daily report may have the very bytes of a cashier report fetched
// before it (no sale in between). It is the same report, from now on known
// as the daily one that sums and checks count.
void MarkAsDaily(const QSqlDatabase &db, const TArchiveLocation &where, const QString &registerName,
                 const QString &sha256)
{
    // Only cashier or cash rows of that register with these bytes change; a row that is already
    // daily, or another register's row, stays.
    RunSql(db, where,
           QStringLiteral("UPDATE reports SET kind = ? WHERE sha256 = ? AND kind IN (?, ?)"
                          " AND register_id = (SELECT id FROM registers WHERE name = ?)"),
           {ArchiveKind(rpDaily), sha256, ArchiveKind(rpCashier), ArchiveKind(rpCash), registerName});
}

QString IsoWeek(const QDate &date)
{
    // The year is the ISO week's year, which can differ from the calendar year around the new
    // year; the week is padded to two digits, so week 3 ends in "-W03".
    int year = 0;
    const int week = date.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

// A fetch time as the archive keeps it: text that sorts as the time does.
QString FetchTimeText(const QDateTime &at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A value read from one engine as the other engine keeps it: PostgreSQL
// gives dates and times as such, SQLite keeps them as text, and fetch times
// compare as text there ("2026-11-03 21:30:00", never "2026-11-03T21:30:00.000").
QVariant Portable(const QVariant &value)
{
    // Dates and times become the text an SQLite archive stores; any other value goes through
    // unchanged.
    if (value.typeId() == QMetaType::QDateTime)
        return FetchTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value;
}

// A number read back as the integer it is.
qint64 Whole(const QVariant &v) { return v.isNull() ? 0 : v.toString().toLongLong(); }


}  // namespace

// The kind text stored in reports.kind; the queries below compare it with the literals 'daily' and
// 'plu'.
QString ArchiveKind(TReportPage page) { return QString::fromLatin1(ReportPageInfo(page).Kind); }

// The word is matched without regard to case; an unknown word returns false and leaves by as it
// was.
bool FindArchiveGrouping(const QString &word, TArchiveGrouping &by)
{
    static const QMap<QString, TArchiveGrouping> words{{QStringLiteral("day"), TArchiveGrouping::Day},
                                                      {QStringLiteral("week"), TArchiveGrouping::Week},
                                                      {QStringLiteral("month"), TArchiveGrouping::Month},
                                                      {QStringLiteral("register"), TArchiveGrouping::Register}};
    const auto it = words.constFind(word.toLower());
    if (it == words.cend())
        return false;
    by = *it;
    return true;
}

// Lower-case hex of the SHA-256 of the bytes; together with the register it identifies a report in
// the archive.
QString ReportHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TArchive::TArchive(const TArchiveLocation &where) : FWhere(where)
{
    // A name of its own, so several archives, even of one file, keep separate connections.
    FConnection = QStringLiteral("qv27k-archive-%1").arg(++ConnectionCount);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver(where.Engine), FConnection);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnection);
            throw EArchiveError(QStringLiteral("archive %1: Qt's %2 database driver is missing (Debian package %3)")
                                    .arg(where.Display(), Driver(where.Engine), DriverPackage(where.Engine)));
        }
        if (where.Engine == TArchiveEngine::SQLite) {
            // The file is made with owner-only rights before the driver can create it with default
            // ones.
            MakeOwnerOnlyFile(where.File, where);
            db.setDatabaseName(where.File);
            // a second writer (another register of a fleet) waits its turn
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SQLiteBusyMs));
        } else {
            db.setHostName(where.Host);
            db.setPort(where.Port);
            if (!where.User.isEmpty())
                db.setUserName(where.User);
            db.setDatabaseName(where.Database);
            // a server that does not answer is given up after 15 s, unless the
            // URL sets its own time
            QStringList options = where.Options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!where.Options.contains(QLatin1String("connect_timeout=")))
                options << QStringLiteral("connect_timeout=15");
            db.setConnectOptions(options.join(QLatin1Char(';')));
        }
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnection);
            // The driver's own text is preferred, as it usually names the reason; Qt's general
            // text is the fallback.
            const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
            throw EArchiveError(QStringLiteral("cannot open the archive %1: %2").arg(where.Display(), reason.trimmed()));
        }
    }
    // Once open: foreign keys on, the write-ahead log and normal syncing for SQLite, then the
    // schema brought up to date. Any failure closes and removes the connection before it is thrown
    // on, so a failed constructor leaves no named connection behind.
    try {
        const QSqlDatabase db = Database();
        if (where.Engine == TArchiveEngine::SQLite) {
            RunSql(db, where, QStringLiteral("PRAGMA foreign_keys = ON"));
            UseWriteAheadLog(db, where);
            RunSql(db, where, QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        MigrateArchive(db, where);
    } catch (...) {
        QSqlDatabase::database(FConnection, false).close();
        QSqlDatabase::removeDatabase(FConnection);
        throw;
    }
}

TArchive::~TArchive()
{
    {
        // The handle is ended before removeDatabase, so the connection is not removed while still
        // in use.
        QSqlDatabase db = QSqlDatabase::database(FConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

// false: hands out the connection opened in the constructor without opening it again.
QSqlDatabase TArchive::Database() const { return QSqlDatabase::database(FConnection, false); }

int TArchive::SchemaVersion() const { return ArchiveSchemaVersion(Database(), FWhere); }

int TArchive::LatestSchemaVersion() { return LatestArchiveSchema(); }

bool TArchive::Add(const TArchiveReport &report, const TTextCodec &codec)
{
    const TReportBuffer buf{report.Bytes, report.File};
    const QString kind = ArchiveKind(report.Page);
    // Throws with the file name, the size it has and the size its kind needs.
    const auto needAtLeast = [&](int full) {
        if (buf.Size() < full)
            throw EFileError(QStringLiteral("report file \"%1\" is short: %2 bytes, a %3 report has %4")
                                 .arg(report.File)
                                 .arg(buf.Size())
                                 .arg(kind)
                                 .arg(full));
    };
    // the status block first: the whole size follows from its decimals and
    // stock mode
    if (buf.Size() < ReportStatusSize)
        needAtLeast(FullReportSize(report.Page, TEcrStatus()));
    const TEcrStatus status = DecodeEcrStatus(buf, 0);
    // The full size depends on the decimals and stock mode of the status just decoded.
    needAtLeast(FullReportSize(report.Page, status));
    // The bytes are decoded before any write, so a report that does not decode leaves the archive
    // untouched.
    const TLines lines = DecodeLines(report, buf, status, codec);
    const QSqlDatabase db = Database();
    // Every write from here on belongs to one transaction, and only the paths that call Commit
    // commit it.
    TArchiveTransaction transaction(db, FWhere);
    const qint64 registerId = EnsureRegister(db, FWhere, report.Register);
    // A report without a fetch time is stamped with the current time.
    const QDateTime fetched = report.FetchedAt.isValid() ? report.FetchedAt : QDateTime::currentDateTime();
    // The order must match ReportColumns: kind, number, date, time, decimals, file, hash, size and
    // fetch time.
    const qint64 id = AddReportWithLines(db, FWhere, registerId,
                                         {kind, status.ReportNo, OrNull(IsoDate(status.ReportDate)),
                                          OrNull(status.ReportTime), int(status.Decimals),
                                          QDir::toNativeSeparators(report.File), ReportHash(report.Bytes),
                                          int(report.Bytes.size()), FetchTimeText(fetched)},
                                         lines);
    // The register has these bytes already. For a daily read, an earlier cashier or cash report
    // with the same bytes becomes the daily one, yet Add still reports that nothing was added.
    if (id == 0) {
        if (report.Page == rpDaily) {
            MarkAsDaily(db, FWhere, report.Register, ReportHash(report.Bytes));
            transaction.Commit();
        }
        return false;  // nothing was added
    }
    transaction.Commit();
    return true;
}

int TArchive::ReportCount(const QString &kind) const
{
    // An empty kind counts every report.
    QSqlQuery q = kind.isEmpty() ? RunSql(Database(), FWhere, QStringLiteral("SELECT COUNT(*) FROM reports"))
                                 : RunSql(Database(), FWhere, QStringLiteral("SELECT COUNT(*) FROM reports WHERE kind = ?"),
                                          {kind});
    return q.next() ? q.value(0).toInt() : 0;
}

bool TArchive::Contains(const QString &registerName, const QString &sha256) const
{
    QSqlQuery q = RunSql(Database(), FWhere,
                         QStringLiteral("SELECT 1 FROM reports r JOIN registers g ON g.id = r.register_id"
                                        " WHERE g.name = ? AND r.sha256 = ?"),
                         {registerName, sha256});
    return q.next();
}

// Sums the counted daily reports whose date lies in the range, one TDailySums per day, ISO week,
// month or register. Money is summed as integer units of ArchiveMoneyScale, so equal sums do not
// drift apart as floating point.
QList<TDailySums> TArchive::SumDaily(const QDate &from, const QDate &to, TArchiveGrouping by) const
{
    const QSqlDatabase db = Database();
    const QVariantList range{from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
    QMap<QString, TDailySums> sums;
    // Remembers the period of each counted report; the VAT and cashier queries have no counted
    // condition, and their rows of any report not in here are skipped.
    QHash<qint64, QString> periodOf;
    QSqlQuery q = RunSql(db, FWhere,
                         QStringLiteral("SELECT r.id, g.name, r.report_date, d.net_sales, d.gross_total, d.net_total,"
                                        " d.tax_total, d.cash_in_drawer, d.receipts, d.fiscal_receipts"
                                        " FROM reports r JOIN registers g ON g.id = r.register_id"
                                        " JOIN daily_totals d ON d.report_id = r.id"
                                        " WHERE r.kind = 'daily' AND r.report_date BETWEEN ? AND ? AND ")
                             + CountedReportCondition() + QStringLiteral(" ORDER BY r.id"),
                         range);
    while (q.next()) {
        const QString name = q.value(1).toString();
        const QDate date = DateValue(q.value(2));
        QString period;
        switch (by) {
        case TArchiveGrouping::Day: period = date.toString(Qt::ISODate); break;
        case TArchiveGrouping::Week: period = IsoWeek(date); break;
        case TArchiveGrouping::Month: period = date.toString(QStringLiteral("yyyy-MM")); break;
        case TArchiveGrouping::Register: period = name; break;
        }
        periodOf.insert(q.value(0).toLongLong(), period);
        TDailySums &s = sums[period];
        s.Period = period;
        ++s.Reports;
        // Each register is named once, in the order it first appears.
        if (!s.Registers.contains(name))
            s.Registers << name;
        s.NetSales += ToUnits(q.value(3), ArchiveMoneyScale);
        s.GrossTotal += ToUnits(q.value(4), ArchiveMoneyScale);
        s.NetTotal += ToUnits(q.value(5), ArchiveMoneyScale);
        s.TaxTotal += ToUnits(q.value(6), ArchiveMoneyScale);
        s.CashInDrawer += ToUnits(q.value(7), ArchiveMoneyScale);
        s.Receipts += Whole(q.value(8));
        s.FiscalReceipts += Whole(q.value(9));
    }
    // the VAT groups and cashiers of the same reports, in report order so
    // that a rate is the last report's
    QMap<QString, QMap<QChar, TVatSum>> vat;
    QSqlQuery v = RunSql(db, FWhere,
                         QStringLiteral("SELECT v.report_id, v.letter, v.rate, v.gross, v.net, v.tax"
                                        " FROM vat_groups v JOIN reports r ON r.id = v.report_id"
                                        " WHERE r.kind = 'daily' AND r.report_date BETWEEN ? AND ?"
                                        " ORDER BY r.report_date, r.fetched_at, r.id"),
                         range);
    while (v.next()) {
        const auto it = periodOf.constFind(v.value(0).toLongLong());
        if (it == periodOf.cend())
            continue;
        const QString letter = v.value(1).toString();
        if (letter.isEmpty())
            continue;
        TVatSum &g = vat[*it][letter.at(0)];
        g.Letter = letter.at(0);
        // The rate is kept to hundredths; the later rows of a period overwrite it, so the last
        // report's rate stays.
        g.Rate = double(ToUnits(v.value(2), 100)) / 100.0;
        g.Gross += ToUnits(v.value(3), ArchiveMoneyScale);
        g.Net += ToUnits(v.value(4), ArchiveMoneyScale);
        g.Tax += ToUnits(v.value(5), ArchiveMoneyScale);
    }
    QSqlQuery c = RunSql(db, FWhere,
                         QStringLiteral("SELECT c.report_id, c.cashier, c.receipts, c.amount"
                                        " FROM cashiers c JOIN reports r ON r.id = c.report_id"
                                        " WHERE r.kind = 'daily' AND r.report_date BETWEEN ? AND ?"),
                         range);
    while (c.next()) {
        const auto it = periodOf.constFind(c.value(0).toLongLong());
        const QString cashier = c.value(1).toString();
        // Letter A is cashier 0; an empty or out-of-range letter is skipped.
        const int k = cashier.isEmpty() ? -1 : cashier.at(0).unicode() - 'A';
        if (it == periodOf.cend() || k < 0 || k >= CashierCount)
            continue;
        TDailySums &s = sums[*it];
        s.CashierReceipts[size_t(k)] += Whole(c.value(2));
        s.CashierAmounts[size_t(k)] += ToUnits(c.value(3), ArchiveMoneyScale);
    }
    QList<TDailySums> list;
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        // VAT groups with all three sums zero are dropped; the groups come out in letter order and
        // the periods in the order of their texts.
        for (const TVatSum &g : vat.value(it.key()))
            if (g.Gross != 0 || g.Net != 0 || g.Tax != 0)
                it->Vat << g;
        list << *it;
    }
    return list;
}

QList<TPLUTotal> TArchive::TopPLUs(const QDate &from, const QDate &to, bool byRevenue, int n,
                                   const QString &registerName) const
{
    // Nothing is asked of the database for a non-positive count or a date that is not valid.
    if (n <= 0 || !from.isValid() || !to.isValid())
        return {};  // SQLite reads LIMIT -1 as no limit, PostgreSQL refuses it
    const QSqlDatabase db = Database();
    const QString from_ = from.toString(Qt::ISODate), to_ = to.toString(Qt::ISODate);
    // The whole months of the range come from plu_month_totals; the days of
    // a month the range begins or ends inside of from the lines of the
    // counted reports (a range inside one month from the lines only).
    const QDate firstWhole = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate lastWhole = to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    QDate headEnd = firstWhole.addDays(-1), tailStart = lastWhole.addDays(1);
    // Within one month the month range runs backwards and finds no rows; the head becomes the
    // whole range and the tail an empty one.
    if (firstWhole > lastWhole) {
        headEnd = to;
        tailStart = to.addDays(1);
    }
    const auto iso = [](const QDate &d) { return d.toString(Qt::ISODate); };
    const QString month = QStringLiteral("yyyy-MM");
    // sums rounded to their units before they are ordered: SQLite adds the
    // decimals up as binary fractions, and two equal sums must tie
    // one register: its id as a bound value in each part
    const bool one = !registerName.isEmpty();
    const QString ofRegister = QStringLiteral(" AND %1.register_id = (SELECT id FROM registers WHERE name = ?)");
    // The bound values follow the placeholders in order: the two months, the register, the head
    // and tail dates, the register again and the limit.
    QVariantList values{firstWhole.toString(month), lastWhole.toString(month)};
    if (one)
        values << registerName;
    values << from_ << iso(headEnd) << iso(tailStart) << to_;
    if (one)
        values << registerName;
    values << n;
    QSqlQuery q = RunSql(db, FWhere,
                         QStringLiteral("SELECT s.plu_no, SUM(s.quantity), SUM(s.total) FROM ("
                                        "SELECT m.plu_no, m.quantity, m.total FROM plu_month_totals m"
                                        " WHERE m.month BETWEEN ? AND ?")
                             + (one ? ofRegister.arg(QLatin1Char('m')) : QString())
                             + QStringLiteral(" UNION ALL"
                                              " SELECT p.plu_no, p.quantity, p.total"
                                              " FROM plu_lines p JOIN reports r ON r.id = p.report_id"
                                              " WHERE r.kind = 'plu'"
                                              " AND (r.report_date BETWEEN ? AND ? OR r.report_date BETWEEN ? AND ?)")
                             + (one ? ofRegister.arg(QLatin1Char('r')) : QString()) + QStringLiteral(" AND ")
                             + CountedReportCondition()
                             + QStringLiteral(") s GROUP BY s.plu_no ORDER BY ROUND(SUM(s.%1), %2) DESC, s.plu_no LIMIT ?")
                                   .arg(byRevenue ? QStringLiteral("total") : QStringLiteral("quantity"))
                                   .arg(byRevenue ? 4 : 3),
                         values);
    QList<TPLUTotal> list;
    while (q.next())
        list << TPLUTotal{q.value(0).toInt(), QString(), ToUnits(q.value(1), ArchiveQuantityScale),
                          ToUnits(q.value(2), ArchiveMoneyScale)};
    // Each PLU is named from the latest PLU report in the whole range, counted or not, and keeps
    // an empty name when no line names it.
    for (TPLUTotal &t : list) {
        QVariantList nameValues{t.No, from_, to_};
        if (one)
            nameValues << registerName;
        QSqlQuery name = RunSql(db, FWhere,
                                QStringLiteral("SELECT p.name FROM plu_lines p JOIN reports r ON r.id = p.report_id"
                                               " WHERE p.plu_no = ? AND r.kind = 'plu' AND r.report_date BETWEEN ? AND ?")
                                    + (one ? ofRegister.arg(QLatin1Char('r')) : QString())
                                    + QStringLiteral(" ORDER BY r.report_date DESC, r.fetched_at DESC, r.id DESC LIMIT 1"),
                                nameValues);
        if (name.next())
            t.Name = name.value(0).toString();
    }
    return list;
}

// Looks only at daily reports, counted or not, register by register: gaps in their numbers, a
// number found on more than one date, one number and date fetched with more than one content, and
// days between a register's first and last date without a daily report.
QList<TArchiveFinding> TArchive::Check() const
{
    struct TSeen {
        QDate Date;
        QString Hash;
    };
    // Register name, then report number, then each report seen; the maps keep both in sorted
    // order, which the gap check needs.
    QMap<QString, QMap<qint64, QList<TSeen>>> numbers;
    QSqlQuery q = RunSql(Database(), FWhere,
                         QStringLiteral("SELECT g.name, r.report_no, r.report_date, r.sha256"
                                        " FROM reports r JOIN registers g ON g.id = r.register_id"
                                        " WHERE r.kind = 'daily' ORDER BY g.name, r.report_no, r.id"));
    while (q.next()) {
        const QDate date = DateValue(q.value(2));
        numbers[q.value(0).toString()][q.value(1).toLongLong()] << TSeen{date, q.value(3).toString()};
    }
    QList<TArchiveFinding> findings;
    for (auto reg = numbers.cbegin(); reg != numbers.cend(); ++reg) {
        const QString &name = reg.key();
        const QMap<qint64, QList<TSeen>> &byNo = reg.value();
        // gaps in the day-end counter, a run of missing numbers on one line
        qint64 previous = -1;
        QSet<QDate> dates;
        for (auto it = byNo.cbegin(); it != byNo.cend(); ++it) {
            const qint64 no = it.key();
            // Trace: after number 7, a 10 reports numbers 8 to 9 missing and a 9 reports number 8;
            // the finding holds the first missing number.
            if (previous >= 0 && no > previous + 1) {
                TArchiveFinding f{name, TArchiveFinding::Missing, previous + 1, QDate(), QString()};
                f.Text = no == previous + 2
                             ? QStringLiteral("%1: daily report number %2 is missing").arg(name).arg(previous + 1)
                             : QStringLiteral("%1: daily report numbers %2 to %3 are missing")
                                   .arg(name)
                                   .arg(previous + 1)
                                   .arg(no - 1);
                findings << f;
            }
            previous = no;
            QMap<QDate, QSet<QString>> contents;
            for (const TSeen &s : it.value()) {
                // Reports without a valid date are kept under an invalid date and named "no date";
                // only valid dates enter the day check.
                contents[s.Date] << s.Hash;
                if (s.Date.isValid())
                    dates << s.Date;
            }
            if (contents.size() > 1) {
                QStringList days;
                for (auto d = contents.cbegin(); d != contents.cend(); ++d)
                    days << (d.key().isValid() ? d.key().toString(Qt::ISODate) : QStringLiteral("no date"));
                findings << TArchiveFinding{name, TArchiveFinding::Repeated, no, contents.firstKey(),
                                            QStringLiteral("%1: daily report number %2 is repeated on %3")
                                                .arg(name)
                                                .arg(no)
                                                .arg(days.join(QStringLiteral(", ")))};
            }
            for (auto d = contents.cbegin(); d != contents.cend(); ++d)
                if (d.value().size() > 1)
                    findings << TArchiveFinding{
                        name, TArchiveFinding::TwoContents, no, d.key(),
                        QStringLiteral("%1: daily report number %2 of %3 was fetched with %4 different contents")
                            .arg(name)
                            .arg(no)
                            .arg(d.key().isValid() ? d.key().toString(Qt::ISODate) : QStringLiteral("no date"))
                            .arg(d.value().size())};
        }
        if (dates.isEmpty())
            continue;
        QList<QDate> sorted(dates.cbegin(), dates.cend());
        std::sort(sorted.begin(), sorted.end());
        QList<QDate> without;
        // Walks every day from the first date up to the last; the last has a report, so it is
        // never reported.
        for (QDate d = sorted.first(); d < sorted.last(); d = d.addDays(1))
            if (!dates.contains(d))
                without << d;
        for (const QDate &d : without)
            findings << TArchiveFinding{name, TArchiveFinding::NoDaily, 0, d,
                                        QStringLiteral("%1: no daily report of %2").arg(name, d.toString(Qt::ISODate))};
    }
    return findings;
}

// First pass: each source report in id order is looked up by hash among the target's reports of
// its register. Reports found are counted as already there, and a daily one still kept there as
// cashier or cash becomes daily. Second pass: each missing report is read with its lines and added
// in a transaction of its own, so reports already copied stay when progress stops the push.
TPushResult TArchive::PushTo(TArchive &target, const std::function<bool(int, int)> &progress) const
{
    const QSqlDatabase source = Database();
    const QSqlDatabase to = target.Database();
    const TArchiveLocation &there = target.Location();
    // what the target has, register by register: the kind of each hash
    QHash<QString, QHash<QString, QString>> has;
    QList<std::pair<qint64, QString>> todo;
    TPushResult result;
    {
        QSqlQuery q = RunSql(source, FWhere,
                             QStringLiteral("SELECT r.id, g.name, r.sha256, r.kind FROM reports r"
                                            " JOIN registers g ON g.id = r.register_id ORDER BY r.id"));
        while (q.next()) {
            const QString name = q.value(1).toString();
            const bool known = has.contains(name);
            QHash<QString, QString> &kinds = has[name];
            // The target's hashes of a register are read once, when the register first comes up.
            if (!known) {
                QSqlQuery t = RunSql(to, there,
                                     QStringLiteral("SELECT r.sha256, r.kind FROM reports r JOIN registers g"
                                                    " ON g.id = r.register_id WHERE g.name = ?"),
                                     {name});
                while (t.next())
                    kinds.insert(t.value(0).toString(), t.value(1).toString());
            }
            const QString sha = q.value(2).toString();
            const auto kind = kinds.constFind(sha);
            if (kind == kinds.cend()) {
                todo << std::pair{q.value(0).toLongLong(), name};
                continue;
            }
            ++result.AlreadyThere;
            if (q.value(3).toString() == ArchiveKind(rpDaily) && *kind != ArchiveKind(rpDaily))
                MarkAsDaily(to, there, name, sha);
        }
    }
    const QString columns = ReportColumns().join(QStringLiteral(", "));
    for (int k = 0; k < todo.size(); ++k) {
        const auto &[id, name] = todo.at(k);
        // A report that no longer reads back from the source is skipped without counting.
        QSqlQuery r = RunSql(source, FWhere, QStringLiteral("SELECT %1 FROM reports WHERE id = ?").arg(columns), {id});
        if (!r.next())
            continue;
        QVariantList report;
        for (int c = 0; c < ReportColumns().size(); ++c)
            report << Portable(r.value(c));
        TLines lines;
        for (const TArchiveTable &table : ArchiveLineTables()) {
            QList<QVariantList> rows;
            // The report_id column is left out; AddReportWithLines puts the new id in front again.
            QSqlQuery l = RunSql(source, FWhere,
                                 QStringLiteral("SELECT %1 FROM %2 WHERE report_id = ?")
                                     .arg(table.Columns.mid(1).join(QStringLiteral(", ")), table.Name),
                                 {id});
            while (l.next()) {
                QVariantList row;
                for (int c = 0; c < table.Columns.size() - 1; ++c)
                    row << Portable(l.value(c));
                rows << row;
            }
            lines << rows;
        }
        TArchiveTransaction transaction(to, there);
        // Adding through AddReportWithLines also brings the target's plu_month_totals up to date
        // for a copied PLU report.
        if (AddReportWithLines(to, there, EnsureRegister(to, there, name), report, lines) != 0) {
            transaction.Commit();
            ++result.Copied;
        } else {
            ++result.AlreadyThere;  // another shop's push brought it a moment ago
        }
        // progress gets the number done and the number to do; false stops after the report just
        // handled.
        if (progress && !progress(k + 1, int(todo.size())))
            break;
    }
    return result;
}
