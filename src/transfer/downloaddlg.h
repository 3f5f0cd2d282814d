#pragma once
// TDownloadDlg, "Download data": which table to write to the register (one
// at a time) and, for the PLU table, the range of PLUs.

#include "items/itemtables.h"
#include "transfer/downloadkinds.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TPrompter;

class TDownloadDlg : public QDialog {
    Q_OBJECT
public:
    // prompter: where "Invalid PLU range" goes (not owned; nullptr: a
    // message box).
    explicit TDownloadDlg(QWidget *parent = nullptr, TPrompter *prompter = nullptr);

    // Refills the list from DownloadItemNames (nothing ticked) and shows the
    // dialog modally. On OK DownloadSelection receives the ticked item and
    // true is returned; Cancel returns false and leaves the selection as it
    // was.
    bool Execute();

    // The accepted PLU range, 1..3000, kept between runs.
    qint32 RangeFrom = 1;
    qint32 RangeTo = PLUCount;

    // The fleet file whose registers receive the download, accepted with
    // OK; empty: the register on the port of the settings.
    QString FleetFile;

    QListWidget *CheckListBox1;
    QGroupBox *PLURangeGroupBox;
    QSpinBox *RangeBeginEdit, *RangeEndEdit;
    QPushButton *OKBtn, *CancelBtn;
    // "Fleet file...": the registers of a fleet file instead of the one on
    // the port (an empty FleetFileEdit); nullptr after DropFleetChoice.
    QLineEdit *FleetFileEdit;
    QPushButton *FleetBtn;

    // Closing with OK reads the range and keeps the dialog open with
    // "Invalid PLU range" when it is not a valid range.
    void done(int result) override;
    bool FormCloseQuery();
    // At most one item ticked; the range group shows while PLU is ticked.
    void CheckListBox1ClickCheck(QListWidgetItem *item);
    // Chooses a fleet file for FleetFileEdit.
    void FleetBtnClick();

protected:
    // Removes the fleet file row (a dialog for one register only).
    void DropFleetChoice();

private:
    TPrompter *FPrompter;
    bool FFilling = false;
};
