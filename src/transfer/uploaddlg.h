#pragma once
// TUploadDlg, "Upload data": the controls of the download dialog, with two
// differences: its list holds UploadItemNames, and any number of items may
// be ticked. The PLU range shows while PLU is ticked and is checked on OK
// ("Invalid PLU range") as in the download dialog.

#include "transfer/downloaddlg.h"

class QAction;
struct TCommandHost;

class TUploadDlg : public TDownloadDlg {
    Q_OBJECT
public:
    // prompter: where "Invalid PLU range" goes (not owned; nullptr: a
    // message box).
    explicit TUploadDlg(const TRunContext &context, QWidget *parent = nullptr, TPrompter *prompter = nullptr);

    // Refills the list from UploadItemNames (nothing ticked, range hidden)
    // and shows the dialog modally. On OK Selection receives the ticked
    // items and true is returned; Cancel returns false and leaves Selection
    // as it was.
    bool Execute();

    // The range group is visible exactly while PLU is ticked; other items
    // stay as they are.
    void CheckListBox1ClickCheck();
};

// "Upload data..." (F6, UploadBtn): the dialog, then one exchange that reads
// the chosen tables into the main window's grids and RecyTable.
void UploadItemClick(const TCommandHost &host, TUploadDlg &dlg);
// Connects UploadItem (and with it UploadBtn) to UploadItemClick and
// enables it.
void ConnectUploadCommands(const TCommandHost &host, QAction *uploadItem, TUploadDlg &dlg);
