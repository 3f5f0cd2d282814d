#pragma once
// The main window's register commands of this folder: Test, Communication
// setting and Detect port, and the way every transfer command runs its
// exchange in the manager.

#include <functional>

class TExchange;
class TMainForm;

// Connects TestItem (and TestBtn), CommsetItem (and CommBtn) and
// DetectportItem to their handlers and enables them.
void ConnectExchangeCommands(TMainForm &form);

// Test: hello, identification read, goodbye through the progress dialog.
void TestItemClick(TMainForm &form);
// Communication setting: on OK the status bar shows the new port and rate.
void CommsetItemClick(TMainForm &form);
// Detect port: the detection dialog; the status bar follows a stored port.
void DetectportItemClick(TMainForm &form);

// Runs body (a command handler that builds and runs its exchange on
// form.VornIBusComm1 and form.ProgressForm) the way the manager runs every
// command: a file, conversion or other EAppError it throws is shown in an
// error box, and the main window is usable again afterwards.
void RunCommand(TMainForm &form, const std::function<void()> &body);
