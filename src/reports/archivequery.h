#pragma once
// Sum from archive on the daily, cashier and cash pages: the range asked for
// and the archive's answer, as the pages and their host pass them.

#include "reports/reportsummary.h"

#include <QDate>
#include <QList>
#include <QString>

// Sum from archive: the daily reports of the archive dated From..To (both
// included), added up by day, week, month or register.
struct TArchiveQuery {
    QDate From, To;
    QString By = QStringLiteral("day");  // "day", "week", "month" or "register"
};

// The archive's answer: a summary row a period (the period's name in
// RptDate, the money fields summed), and the archive's name for the user.
struct TArchiveSums {
    QList<TSummaryRow> Rows;
    int Reports = 0;  // the daily reports added up
    QString Archive;
};
