#pragma once
// The figures the sales charts draw, asked of the archive: each an SQL
// aggregate over the reports that count (of a register's reports of one kind
// and number, the one fetched last), so that a year of several registers
// comes back as a few hundred rows, never by decoding report files.
//
// Ranges are report dates from..to, both included; an invalid date gives
// nothing. registerName picks one register's reports; empty: all of them.
// Money in units of 1 / ArchiveMoneyScale, quantities in 1 / ArchiveQuantityScale.

#include "archive/archive.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

// A register's net sales of a day (its counted daily reports of the day).
struct TDayNetSales {
    QString Register;
    QDate Day;
    qint64 NetSales = 0;
};

// Per register and day, in register name and date order; days without a
// daily report are left out.
QList<TDayNetSales> DailyNetSales(const TArchive &archive, const QDate &from, const QDate &to,
                                  const QString &registerName = QString());

// The 7-day average of each entry of days (as DailyNetSales gives them): the
// mean net sales of the same register over the entry's day and the 6 days
// before it, over only the days of that window found in days (a day without
// a report is left out, it does not lower the mean). Rounded half
// away from zero; one value per entry, in the same order.
QList<qint64> SevenDayAverage(const QList<TDayNetSales> &days);

// A VAT letter's sums of a month.
struct TVatMonth {
    QString Month;         // "2026-11"
    QChar Letter;          // 'A'..'H', 'I' tax-free
    qint64 Net = 0, Tax = 0, Gross = 0;
};

// The VAT groups of the counted daily reports, per month and letter, in
// month and letter order; a letter without an amount in a month is left out.
QList<TVatMonth> VatByMonth(const TArchive &archive, const QDate &from, const QDate &to,
                            const QString &registerName = QString());

// A department's sales in a range.
struct TDepartmentShare {
    int No = 0;
    QString Name;          // as the last department report of the range names it
    qint64 Quantity = 0;
    qint64 Total = 0;
    double Share = 0;      // Total over all departments' Total, 0..1 (0 when that is 0)
};

// The counted department reports' lines added up per department, in
// department order; departments that sold nothing are kept (Share 0).
QList<TDepartmentShare> DepartmentShares(const TArchive &archive, const QDate &from, const QDate &to,
                                         const QString &registerName = QString());

// The names of the registers with reports in the archive, in name order.
QStringList ArchiveRegisters(const TArchive &archive);

// The decimals of the amounts of the counted daily reports dated from..to (the
// most of any of them): how many places the charts show; 2 when there are none.
int MoneyDecimals(const TArchive &archive, const QDate &from, const QDate &to,
                  const QString &registerName = QString());
