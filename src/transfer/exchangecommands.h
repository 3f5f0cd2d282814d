#pragma once
// The main window's register commands of this folder: Test, Communication
// setting and Detect port, and the way every transfer command runs its
// exchange in the manager.

#include <functional>

class QAction;
class TCommDlg;
class TDetectPortDlg;
class TExchange;
struct TCommandHost;

// Connects TestItem (and TestBtn), CommsetItem (and CommBtn) and
// DetectportItem to their handlers and enables them.
void ConnectExchangeCommands(const TCommandHost &host, QAction *testItem, QAction *commsetItem,
                             QAction *detectportItem, TCommDlg &commDlg, TDetectPortDlg &detectPortDlg);

// Test: hello, identification read, goodbye through the progress dialog.
void TestItemClick(const TCommandHost &host);
// Communication setting: on OK the status bar shows the new port and rate.
void CommsetItemClick(const TCommandHost &host, TCommDlg &dlg);
// Detect port: the detection dialog; the status bar follows a stored port.
void DetectportItemClick(const TCommandHost &host, TDetectPortDlg &dlg);

// Runs body (a command handler that builds and runs its exchange on the
// host's link and progress sink) the way the manager runs every command: a
// file, conversion or other EAppError it throws is shown in an error box,
// and the main window is usable again afterwards.
void RunCommand(const TCommandHost &host, const std::function<void()> &body);
