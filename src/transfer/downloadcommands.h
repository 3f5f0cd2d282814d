#pragma once
// The main window's download commands: "Download data..." (F9 and the
// Download button) and "&Parameter..." (with the Preferences button, shown
// only in edition 1).

#include "transfer/download.h"

class TDownloadDlg;
class TMainForm;
class TParaDlg;

// Empties DownloadSelection, shows the dialog and, when it is accepted,
// runs the download body. Returns false when the dialog was cancelled.
// fault, when given, receives the row an input error named; summary what a
// successful download wrote.
bool RunDownloadCommand(TDownloadDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                        TPrompter &prompter, const TDownloadSource &source,
                        TInputFault *fault = nullptr, QString *summary = nullptr);
// Shows the parameter dialog (which saves SYSTEM.CFG however it closes)
// and, when it closed with "Download", downloads the parameter block.
// Returns false when nothing was to be sent.
bool RunParameterCommand(TParaDlg &dlg, TVornIBusComm &link, TProgressSink &progress,
                         TPrompter &prompter, const TDownloadSource &source,
                         QString *summary = nullptr);

void DownloadItemClick(TMainForm &form);
void ParameterItemClick(TMainForm &form);

// Connects DownloadItem (and DownLoadBtn) and ParameterItem (and
// PreferencesBtn) to their handlers and enables them.
void ConnectDownloadCommands(TMainForm &form);
