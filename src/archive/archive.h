#pragma once
// The report archive: every fetched report decoded into a database a person
// can query (see docs/archive.md for the tables), on SQLite or PostgreSQL
// through Qt SQL.
//
// A report is keyed by its register and the SHA-256 of its bytes: adding,
// importing or pushing the same report again adds nothing. Every statement
// is prepared with bound values; names of registers and PLUs are outside
// input and go in as values only. Money is kept as exact decimals
// (NUMERIC); the sums here are added up in units of 1/10000.

#include "archive/archivelocation.h"
#include "base/textcodec.h"
#include "reports/reportfetch.h"
#include "reports/reportrecords.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QSqlDatabase;

// Amounts of the sums: units of 1 / ArchiveMoneyScale currency units;
// quantities: units of 1 / ArchiveQuantityScale.
constexpr qint64 ArchiveMoneyScale = 10000;
constexpr qint64 ArchiveQuantityScale = 1000;

// One report to archive.
struct TArchiveReport {
    QString Register;      // the register's name in the archive
    TReportPage Page = rpDaily;
    QString File;          // the report file (kept as a reference only)
    QByteArray Bytes;      // the file's bytes, as fetched
    QDateTime FetchedAt;
};

// The archive's word for a report kind ("daily", "plu", ...): the command
// line's kind words.
QString ArchiveKind(TReportPage page);

enum class TArchiveGrouping { Day, Week, Month, Register };
// "day", "week", "month", "register"; false for another word.
bool FindArchiveGrouping(const QString &word, TArchiveGrouping &by);

struct TVatSum {
    QChar Letter;          // 'A'..'I'
    double Rate = 0;       // percent, of the last report summed
    qint64 Gross = 0, Net = 0, Tax = 0;
};

// The daily reports of a period (or of a register) added up.
struct TDailySums {
    QString Period;        // "2026-11-03", "2026-W45", "2026-11", or the register's name
    int Reports = 0;
    QStringList Registers;
    QList<TVatSum> Vat;    // the letters with an amount, A..I
    qint64 NetSales = 0, GrossTotal = 0, NetTotal = 0, TaxTotal = 0, CashInDrawer = 0;
    qint64 Receipts = 0, FiscalReceipts = 0;
    std::array<qint64, CashierCount> CashierReceipts{}, CashierAmounts{};
};

struct TPLUTotal {
    int No = 0;
    QString Name;          // as the last report of the range names it
    qint64 Quantity = 0;   // 1 / ArchiveQuantityScale
    qint64 Total = 0;      // 1 / ArchiveMoneyScale
};

struct TArchiveFinding {
    enum TKind { Missing, Repeated, TwoContents, NoDaily };
    QString Register;
    TKind Kind = Missing;
    qint64 ReportNo = 0;   // Missing, Repeated, TwoContents
    QDate Date;            // NoDaily; the date of a Repeated or TwoContents report
    QString Text;          // the line a person reads
};

struct TPushResult {
    int Copied = 0;
    int AlreadyThere = 0;
};

class TArchive {
public:
    // Opens the archive, makes an SQLite file (readable by its owner only)
    // where there is none, and brings the schema up to date. Throws
    // EArchiveError with the archive's name and the engine's reason.
    explicit TArchive(const TArchiveLocation &where);
    ~TArchive();
    TArchive(const TArchive &) = delete;
    TArchive &operator=(const TArchive &) = delete;

    const TArchiveLocation &Location() const { return FWhere; }
    // The schema's version in the database, and the version this program makes.
    int SchemaVersion() const;
    static int LatestSchemaVersion();
    // The connection (for tests and for a person's own queries).
    QSqlDatabase Database() const;

    // Decodes the report and adds it in one transaction: true when it was
    // added, false when the register has a report with these bytes already.
    // Throws EArchiveError (database) or EFileError/EConvertError (bytes that
    // are no report of that kind); nothing is added then.
    bool Add(const TArchiveReport &report, const TTextCodec &codec);

    // The number of reports of a kind (all kinds when empty), and whether the
    // register has a report with that hash (lower-case hex).
    int ReportCount(const QString &kind = QString()) const;
    bool Contains(const QString &registerName, const QString &sha256) const;

    // The daily reports dated from..to (both included), added up by period or
    // register, in order. Of the reports of a register with the same number,
    // only the last fetched counts (a day's report fetched twice is the same
    // day).
    QList<TDailySums> SumDaily(const QDate &from, const QDate &to, TArchiveGrouping by) const;
    // The n PLUs sold most in the PLU reports dated from..to, by quantity or
    // by revenue (the last fetched report of a number, as above).
    // registerName: that register's PLUs only (empty: all registers).
    QList<TPLUTotal> TopPLUs(const QDate &from, const QDate &to, bool byRevenue, int n,
                             const QString &registerName = QString()) const;
    // Report numbers missing or repeated per register, a number with two
    // different contents, and days without a daily report; in register order.
    QList<TArchiveFinding> Check() const;

    // Copies to target every report it does not have yet, each in a
    // transaction of its own (a push cut off resumes where it stopped).
    // progress(done, count) after each report; answering false stops it.
    TPushResult PushTo(TArchive &target, const std::function<bool(int done, int count)> &progress = {}) const;

private:
    friend class TArchiveWriter;
    TArchiveLocation FWhere;
    QString FConnection;
};

// The SHA-256 of a report's bytes, lower-case hex.
QString ReportHash(const QByteArray &bytes);
