#pragma once
// The summary of the last unattended collection run (Report > Last
// collection...): when it started and ended, a row a register (reports
// fetched of those asked, the time it took, tries, and what failed), and what
// the archive check found at its end. Escape or Close closes it.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class TRunContext;
struct TCollectRun;

class TCollectDlg : public QDialog {
    Q_OBJECT
public:
    // The table's columns, in their order.
    enum TColumn { colRegister, colReports, colStart, colTime, colTries, colResult, ColumnCount };

    // context: the settings file its size is kept in.
    explicit TCollectDlg(const TRunContext &context, QWidget *parent = nullptr);

    // Fills the dialog with the run; now is the moment its status line is
    // made for ("today", "yesterday").
    void SetRun(const TCollectRun &run, const class QDateTime &now);

    QLabel *SummaryLabel;   // the status bar's line of the run
    QLabel *TimesLabel;     // its start and end
    QTableWidget *RegisterTable;
    QLabel *FindingsLabel;  // above the findings; hidden with them when there are none
    QListWidget *FindingsList;
    QPushButton *CloseBtn;
};
