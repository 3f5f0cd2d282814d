#pragma once
// The manager's download to every register of a fleet file: the current
// tables go to a temporary item file set, and the fleet runner runs
// "qv27k download" on each register at once while TFleetDlg shows a row a
// register (its step, then its result, time and file).

#include "transfer/download.h"

#include <QDialog>

class TRunContext;
class QLabel;
class QPushButton;
class QTableWidget;
class TFleetRunner;

class TFleetDlg : public QDialog {
    Q_OBJECT
public:
    // context: the settings file its size is kept in.
    TFleetDlg(TFleetRunner &runner, const TRunContext &context, QWidget *parent = nullptr);

    // The runner has ended: the rows show the summary and Cancel becomes
    // Close.
    void Ended();

    QTableWidget *RegisterGrid;
    QLabel *SummaryLabel;
    QPushButton *CancelBtn;

    // While the runner runs, closing the dialog (Esc, the title bar)
    // cancels it.
    void reject() override;

private:
    void ShowRow(int i);

    TFleetRunner &FRunner;
    bool FEnded = false;
};

// The qv27k command line program beside the manager.
QString FleetProgramPath();

// "download SET --plu FROM-TO" (or --dept, --recy) for the selection, with
// --verify when asked.
QStringList FleetDownloadCommand(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo, const QString &setPath,
                                 bool verify = false);

// Downloads the selection to every register of fleetFile (each reads its
// records back after writing when verify is set, and keeps its backup set
// as its own program folder's settings say): the name checks
// first (as a single download does), then the tables are written to a
// temporary item file set (the tables' modified state is kept) and the
// runner's dialog shows the registers until the user closes it. A fleet
// file that cannot be used throws EFleetFileError, a set that cannot be
// written EFileError. Returns false when nothing was started; summary
// receives "Download to 4 registers: 3 OK, 1 failed".
bool RunFleetDownload(QWidget *parent, const TRunContext &context, const QString &fleetFile, TItemKinds selection, qint32 rangeFrom,
                      qint32 rangeTo, bool verify, const TDownloadSource &source, TPrompter &prompter,
                      QString *summary = nullptr);
