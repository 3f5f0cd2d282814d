#pragma once
// The dialog of Sum from archive: the first and last day of the daily
// reports to add up (date fields with a calendar) and how to group them
// (day, week, month or register), OK and Cancel; OK only for a range whose
// first day is not after its last.

#include "reports/archivequery.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

// The grouping's words ("day", "week", "month", "register") in the order the
// dialog offers them, and the word as the user reads it.
QStringList ArchiveGroupings();
QString ArchiveGroupingText(const QString &by);

// The range offered before any was chosen: the first and last day of the
// month before today's, by day.
TArchiveQuery DefaultArchiveQuery(const QDate &today);

class TArchiveRangeDlg : public QDialog {
    Q_OBJECT
public:
    TArchiveRangeDlg(const TArchiveQuery &start, QWidget *parent = nullptr);

    // The range and grouping as the fields hold them.
    TArchiveQuery Query() const;

    QDateEdit *edFrom, *edTo;
    QComboBox *cbBy;
    QPushButton *OKBtn, *CancelBtn;
};
