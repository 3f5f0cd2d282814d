#pragma once
// The main window's download commands: "Download data..." (F9 and the
// Download button) and "&Parameter..." (with the Preferences button, shown
// only in edition 1).

#include "items/codepagecells.h"
#include "transfer/download.h"

#include <functional>

class QAction;
class QWidget;
class TDownloadDlg;
class TParaDlg;
struct TCommandHost;

// Empties the dialog's Selection, shows the dialog and, when it is accepted,
// runs the download body (on every register of the fleet file chosen in
// the dialog, when one is), with the backup as SYSTEM.CFG says and the
// verification when the dialog's box is ticked. Returns false when the
// dialog was cancelled. outcome, when given, receives what the download
// found (the row an input error named, the summary, the backup set, the
// verification's differences). goOn, when given, is asked after the dialog
// whether to send (the code page check); false ends the command there.
bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source,
                        TDownloadOutcome *outcome = nullptr, const std::function<bool()> &goOn = {});
// The cells of the chosen table (the PLUs from..to) whose text the code page
// cannot hold.
QList<TCodePageCell> DownloadCodePageCells(TItemKinds selection, qint32 from, qint32 to,
                                           const TDownloadSource &source);
// The dialog's "Preview changes": the preview exchange of the table, its
// list shown in a TChangesDlg over parent. A conversion error is shown
// through the prompter.
void RunDownloadPreview(QWidget *parent, TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                        const TDownloadSource &source, TItemKind kind, qint32 from, qint32 to);
// Shows the parameter dialog (which saves SYSTEM.CFG however it closes)
// and, when it closed with "Download", downloads the parameter block.
// Returns false when nothing was to be sent.
bool RunParameterCommand(TParaDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                         TPrompter &prompter, const TDownloadSource &source,
                         QString *summary = nullptr);

void DownloadItemClick(const TCommandHost &host, TDownloadDlg &dlg);
void ParameterItemClick(const TCommandHost &host, TParaDlg &dlg);

// Connects DownloadItem (and DownLoadBtn) and ParameterItem (and
// PreferencesBtn) to their handlers and enables them.
void ConnectDownloadCommands(const TCommandHost &host, QAction *downloadItem, QAction *parameterItem,
                             TDownloadDlg &downloadDlg, TParaDlg &paraDlg);
