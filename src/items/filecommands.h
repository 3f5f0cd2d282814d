#pragma once
// The File commands of the main window on the item grids: New, Open (F3),
// Save (Ctrl+S), Save as and Recycling, the save prompt that guards New, Open,
// Exit and the window's close box, the window title that shows the current
// set, and the modified flag fed by every change the user makes to a grid.

#include "base/runcontext.h"
#include "items/codepagecells.h"
#include "items/itemfiles.h"
#include "items/itemgrid.h"
#include "items/recyform.h"
#include "items/tablehistory.h"

#include <QObject>

#include <functional>

class QAction;
class QWidget;

// The folder an Open or Save as dialog starts in: the folder remembered from
// the last one when it still exists, else the current set's folder, else the
// user's home folder.
QString ItemDialogFolder(const QString &remembered, const QString &currentFile);

class TItemFileCommands : public QObject {
    Q_OBJECT
public:
    // form is the main window (its title shows the set, its close asks the
    // save prompt); the grids show the PLU and department tables. Creates
    // the recycling editor, which sets RecyTable to its defaults.
    // context: the run's settings file (the remembered folder), code page and
    // decimal separator; it must outlive the commands.
    TItemFileCommands(const TRunContext &context, QWidget *form, TItemGrid *pluGrid, TItemGrid *deptGrid);

    // Runs the commands from these actions and enables them.
    void Connect(QAction *newItem, QAction *openItem, QAction *saveItem, QAction *saveasItem,
                 QAction *recyItem);

    void NewItemClick();
    void OpenItemClick();
    // Return whether the set was written.
    bool SaveItemClick();
    bool SaveasItemClick();
    void RecyItemClick();
    // Opens the set of path as Open does after its dialog (the program's
    // command line argument). Returns whether it was read.
    bool OpenFile(const QString &path);

    // Whether the current tables may be replaced or the program may end.
    bool AskSaveChanges();
    // When a grid itself has the focus (no editor open in it), its cursor
    // cell must pass LeaveCell; otherwise valid.
    bool CheckActiveGrid();

    // The window title for the current set (FileTitle, or the built-in
    // title when unnamed); ShowModified shows the unsaved mark in it from
    // TablesModified.
    void ShowSetTitle();
    void ShowModified();

    // Undo and Redo: an open cell editor first (Undo takes back its typing,
    // Redo leaves the cell), then the history.
    void UndoClick();
    void RedoClick();

    TRecyForm *RecyForm;
    // The undoable steps of the user's changes to the tables; New and Open
    // start it anew, Save marks the saved state. An import puts its rows in
    // through History->ReplaceRows / ReplaceRecyTable.
    TTableHistory *History;

    // The dialogs, replaceable by tests: the save prompt, the open and save
    // dialogs (an empty name is Cancel) and the error box.
    std::function<TSaveAnswer()> AskSave;
    std::function<QString()> GetOpenFileName;
    std::function<QString()> GetSaveFileName;
    std::function<void(const QString &message)> ShowError;
    // What Open, Save and Save as did, for the status bar.
    std::function<void(const QString &text)> ShowResult;
    // Before a save: the cells the code page cannot hold; whether to go on
    // (called only when there are some).
    std::function<bool(const QList<TCodePageCell> &cells)> ConfirmCodePage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CloseEditors();
    // Edits open in a grid become steps of the history as they stand.
    void CommitOpenEdits();
    // The code page check before a save; true when nothing is lost or the
    // user goes on.
    bool CodePageAllows();
    // Runs file work under the wait cursor; a file error is shown and ends it.
    bool RunFileWork(const std::function<void()> &work);
    // Keeps the folder of path for the next Open or Save as dialog.
    void RememberFolder(const QString &path);
    // format with the file and the counts of PLUs, departments and
    // recycling packages of the tables.
    QString SetSummary(const QString &format, const QString &path) const;

    const TRunContext &FContext;
    QWidget *FForm;
    TItemGrid *FPLUGrid;
    TItemGrid *FDeptGrid;
};
