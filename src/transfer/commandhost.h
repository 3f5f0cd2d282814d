#pragma once
// What the main window's register commands reach: the window itself (the
// parent of their boxes), the link, the progress sink, the prompter and the
// item tables and grids. The main window fills one and hands it to the
// commands with the menu items and dialogs they use; the commands know
// nothing else of it.

#include <QString>

#include <functional>

class QAction;
class QWidget;
class TItemGrid;
class TItemTableModel;
class TProgressForm;
class TPrompter;
class TVornIBusComm;

struct TCommandHost {
    QWidget *Window = nullptr;  // parent of the commands' boxes and file dialogs
    TVornIBusComm *Link = nullptr;
    TProgressForm *Progress = nullptr;  // the progress sink of the exchanges
    TPrompter *Prompter = nullptr;
    TItemTableModel *PLUTable = nullptr;
    TItemTableModel *DeptTable = nullptr;
    TItemGrid *PLUGrid = nullptr;
    TItemGrid *DeptGrid = nullptr;
    // Shows the port and rate of the exchanges (after they changed).
    std::function<void()> ShowPortStatus;
    // Shows a command's result in the status bar (ShowResult calls it when set).
    std::function<void(const QString &)> ShowMessage;
    void ShowResult(const QString &text) const;

    // Runs handler whenever action is triggered, and enables the action.
    void Connect(QAction *action, std::function<void()> handler) const;
};
