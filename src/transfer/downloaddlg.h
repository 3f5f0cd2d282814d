#pragma once
// TDownloadDlg, "Download data": which table to write to the register (one
// at a time) and, for the PLU table, the range of PLUs.

#include "items/itemtables.h"
#include "transfer/downloadkinds.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TPrompter;

class TRunContext;

class TDownloadDlg : public QDialog {
    Q_OBJECT
public:
    // prompter: where "Invalid PLU range" goes (not owned; nullptr: a
    // message box).
    // context: the run whose fleet file names are resolved; it must outlive
    // the dialog.
    explicit TDownloadDlg(const TRunContext &context, QWidget *parent = nullptr, TPrompter *prompter = nullptr);

    // Refills the list from DownloadItemNames (nothing ticked) and shows the
    // dialog modally. On OK Selection receives the ticked item and true is
    // returned; Cancel returns false and leaves Selection as it was.
    bool Execute();

    // The kinds ticked when the dialog was last accepted.
    TItemKinds Selection;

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
    // "Preview changes": what a download of the ticked table (and range)
    // would change, shown by OnPreview. Hidden while OnPreview is not set;
    // nullptr after DropDownloadChoices, as VerifyCheckBox.
    QPushButton *PreviewBtn;
    // "Verify after writing": read back and compare after the download; off
    // until the user ticks it, then kept between runs.
    QCheckBox *VerifyCheckBox;
    bool Verify() const;

    // Runs the preview of a table (the range for PLUs) while the dialog
    // stays open.
    std::function<void(TItemKind kind, qint32 from, qint32 to)> OnPreview;
    void PreviewBtnClick();
    // "Fleet file...": the registers of a fleet file instead of the one on
    // the port (an empty FleetFileEdit); nullptr after DropDownloadChoices.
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
    // Removes what only a download has: Preview changes, Verify after
    // writing, and the fleet file row (a dialog that reads one register).
    void DropDownloadChoices();

private:
    const TRunContext &FContext;
    // Through the prompter when there is one (Critical as an error, any
    // other icon as information), else a message box titled as the dialog.
    void Tell(QMessageBox::Icon icon, const QString &text);
    // The spin edits' range; false after "Invalid PLU range".
    bool ReadRange(qint32 &from, qint32 &to);

    TPrompter *FPrompter;
    bool FFilling = false;
};
