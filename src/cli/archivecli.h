#pragma once
// What the commands that read or write the report archive share: the
// --archive option, the archive opened, a date range, amounts as text, and
// the daily sums as a table or JSON.

#include "archive/archive.h"
#include "base/sheetdata.h"

#include <QJsonObject>

#include <memory>

class QCommandLineParser;
class TCli;

// --archive URL.
void AddArchiveOption(QCommandLineParser &parser);
// The archive a URL names (empty: SYSTEM.CFG [Archive] Url, else
// Data/archive.sqlite); a URL that cannot be used (one with a password
// among them) is a usage error of the command.
TArchiveLocation CliArchiveLocation(TCli &cli, const char *command, const QString &url);
// The archive of --archive (or the settings), opened; throws EArchiveError
// when it cannot be (exit status 1).
std::unique_ptr<TArchive> OpenCliArchive(TCli &cli, const char *command, const QCommandLineParser &args);
// Whether two locations are the same archive.
bool SameArchive(const TArchiveLocation &a, const TArchiveLocation &b);

// --from YYYY-MM-DD and --to YYYY-MM-DD.
void AddDateRangeOptions(QCommandLineParser &parser, const QString &what);
struct TDateRange {
    QDate From, To;
};
// Both dates, in order; a usage error of the command otherwise.
TDateRange DateRangeOption(const char *command, const QCommandLineParser &args);

// --by quantity|revenue of a PLU ranking (either case): true for revenue;
// byRevenue when the option is not given; a usage error of the command for
// another word.
bool RankByRevenue(const char *command, const QCommandLineParser &args, bool byRevenue);

// units of 1 / scale as a number with `places` decimals (rounded half away
// from zero) and the separator sep: exact, whatever the size.
QString ScaledText(qint64 units, qint64 scale, int places, QChar sep);
// An archive amount (1 / ArchiveMoneyScale) with 2 decimals.
QString MoneyText(qint64 units, QChar sep);
// An archive amount in currency units, for JSON.
double MoneyValue(qint64 units);

// The periods' sums added up (the registers of all, the VAT letters of all).
TDailySums AddedUp(const QList<TDailySums> &periods);
// The periods as a sheet: a row a period, the sums in the footer.
TSheetData DailySumsSheet(const QList<TDailySums> &periods, QChar separator);
// One period (or the sums, without "period") as JSON, amounts in currency
// units.
QJsonObject DailySumsJson(const TDailySums &sums, bool withPeriod);
