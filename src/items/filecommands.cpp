/*
 * Carries out the File commands on the two item grids and the recycling table through the dialog
 * hooks the constructor fills. A command that replaces the tables first passes AskSaveChanges,
 * whose save path leaves the cursor cell and runs Save. Reading and writing then go through
 * RunFileWork under the wait cursor; History is reset after New and after a successful Open, and
 * marked saved after a successful write. TablesModified is set from the grids' user signals and
 * from Recycling, ShowModified turns it into the title's unsaved mark, and the event filter on the
 * form puts the same save prompt before a close.
 */
#include "items/filecommands.h"

#include "base/dialoglook.h"
#include "items/codepagedlg.h"

#include "base/errors.h"
#include "base/settings.h"
#include "items/itemtexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUndoStack>

#include <algorithm>

namespace {

// The key of the item dialogs' folder in SYSTEM.CFG.
const QString kItemFolder = QStringLiteral("Item");

// Wait cursor while a set is read or written.
class TWaitCursor {
public:
    // The override cursor is pushed here and popped in the destructor, so the normal cursor comes
    // back even when file work ends by an exception; copying is deleted so that each push has
    // exactly one pop.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Open asks for an existing file, while Save as takes any name and adds the PLU suffix when the
// name is typed without one; Save as also proposes the current set's file name. An empty result,
// from Cancel or from no selected file, is what every caller reads as Cancel.
QString RunFileDialog(QWidget *parent, QFileDialog::AcceptMode mode, const TRunContext &context)
{
    QFileDialog dialog(parent, mode == QFileDialog::AcceptOpen ? ItemTexts.OpenTitle : ItemTexts.SaveAsTitle);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(ItemTexts.ItemFileFilter);
    dialog.setDefaultSuffix(QStringLiteral("PLU"));
    dialog.setDirectory(ItemDialogFolder(ReadRememberedFolder(context, kItemFolder), CurrentFileName));
    if (mode == QFileDialog::AcceptSave && !CurrentFileName.isEmpty())
        dialog.selectFile(QFileInfo(CurrentFileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Rows with a name: the rows an item file holds.
int NamedRows(const TItemTableModel &table)
{
    // Row 0 is not counted; a row counts when its column 1 holds text, so rows 1 to 3 named A,
    // empty and B give 2.
    int count = 0;
    for (int row = 1; row < table.RowCount(); ++row)
        if (!table.Cell(1, row).isEmpty())
            ++count;
    return count;
}

// A recycling entry counts as a package when its PLU number is not empty.
int RecyPackages()
{
    return int(std::count_if(RecyTable.begin(), RecyTable.end(),
                             [](const TRecy &r) { return !r.PLUNo.isEmpty(); }));
}

} // namespace

// A remembered path that is a file rather than a folder, or that no longer exists, is passed over;
// with the remembered folder deleted and the set at /data/set.PLU, for example, the dialog starts
// in /data.
QString ItemDialogFolder(const QString &remembered, const QString &currentFile)
{
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    if (!currentFile.isEmpty() && QFileInfo(currentFile).absoluteDir().exists())
        return QFileInfo(currentFile).absolutePath();
    return QDir::homePath();
}

TItemFileCommands::TItemFileCommands(const TRunContext &context, QWidget *form, TItemGrid *pluGrid, TItemGrid *deptGrid)
    : QObject(form), FContext(context), FForm(form), FPLUGrid(pluGrid), FDeptGrid(deptGrid)
{
    // The recycling editor takes the run's decimal separator and is a child of the form, which
    // owns it.
    RecyForm = new TRecyForm(context.Codec.DecimalSeparator(), form);
    // Yes is the default button; any answer other than Yes or No, such as closing the box, becomes
    // Cancel.
    AskSave = [this] {
        const auto button = ShowMessageBox(FForm, QMessageBox::Warning, ManagerTitle, ItemTexts.SaveChanges,
                                                 QMessageBox::Yes | QMessageBox::No
                                                     | QMessageBox::Cancel,
                                                 QMessageBox::Yes);
        return button == QMessageBox::Yes ? saYes : button == QMessageBox::No ? saNo : saCancel;
    };
    GetOpenFileName = [this] { return RunFileDialog(FForm, QFileDialog::AcceptOpen, FContext); };
    GetSaveFileName = [this] { return RunFileDialog(FForm, QFileDialog::AcceptSave, FContext); };
    ShowResult = [](const QString &) {};
    ShowError = [this](const QString &message) {
        ShowMessageBox(FForm, QMessageBox::Critical, ManagerTitle, message);
    };
    ConfirmCodePage = [this](const QList<TCodePageCell> &cells) { return ConfirmCodePageCells(FForm, cells, FContext); };
    History = new TTableHistory(this);

    // Every change the user makes to a cell or to the row order marks the
    // tables modified; the program's own writes (files, sample data, an
    // upload, the normal form after a check) do not.
    for (TItemGrid *grid : {pluGrid, deptGrid}) {
        connect(grid, &TItemGrid::TypingStarted, this, [this] {
            TablesModified = true;
            ShowModified();
        });
        // A grid without a table model only reports typing; its table is neither watched for user
        // changes nor recorded in the history.
        if (grid->Table()) {
            connect(grid->Table(), &TItemTableModel::UserChanged, this, [this] {
                TablesModified = true;
                ShowModified();
            });
            History->Watch(grid->Table());
        }
        grid->SetHistory(History);
    }
    // Undo and Redo to or from the saved state, and every new step.
    connect(History->Stack(), &QUndoStack::indexChanged, this, &TItemFileCommands::ShowModified);
    // Both signals only redraw the mark; they leave TablesModified itself untouched.
    connect(History->Stack(), &QUndoStack::cleanChanged, this, &TItemFileCommands::ShowModified);
    // The filter lets eventFilter see the form's close events before the form handles them.
    form->installEventFilter(this);
}

void TItemFileCommands::ShowModified()
{
    // Only a title that shows the set has the place for the mark.
    if (FForm->windowTitle().contains(QLatin1String("[*]")))
        FForm->setWindowModified(TablesModified);
    else
        FForm->setWindowModified(false);
}

void TItemFileCommands::ShowSetTitle()
{
    // The title is set before ShowModified runs, because ShowModified looks for the placeholder in
    // the new title.
    FForm->setWindowTitle(CurrentFileName.isEmpty() ? ManagerTitle : FileTitle(CurrentFileName));
    ShowModified();
}

void TItemFileCommands::RememberFolder(const QString &path)
{
    // A folder that cannot be remembered costs the next dialog a few clicks,
    // not this command its result.
    try {
        WriteRememberedFolder(FContext, kItemFolder, QFileInfo(path).absolutePath());
    } catch (const EAppError &e) {
        qWarning("%s", qPrintable(e.Message()));
    }
}

QString TItemFileCommands::SetSummary(const QString &format, const QString &path) const
{
    // Each chained arg fills the lowest-numbered place still open, so format takes %1 for the file
    // in native separators, %2 for the named PLU rows, %3 for the named department rows and %4 for
    // the recycling packages.
    return format.arg(QDir::toNativeSeparators(path))
        .arg(NamedRows(*FPLUGrid->Table()))
        .arg(NamedRows(*FDeptGrid->Table()))
        .arg(RecyPackages());
}

void TItemFileCommands::Connect(QAction *newItem, QAction *openItem, QAction *saveItem,
                                QAction *saveasItem, QAction *recyItem)
{
    // An absent action is skipped, so a menu may leave a command out; handler is a member function
    // pointer called on this, and only the bound actions are enabled.
    const auto bind = [this](QAction *action, auto handler) {
        if (!action)
            return;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        action->setEnabled(true);
    };
    bind(newItem, &TItemFileCommands::NewItemClick);
    bind(openItem, &TItemFileCommands::OpenItemClick);
    bind(saveItem, &TItemFileCommands::SaveItemClick);
    bind(saveasItem, &TItemFileCommands::SaveasItemClick);
    bind(recyItem, &TItemFileCommands::RecyItemClick);
}

bool TItemFileCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Exit and the window's close box ask before modified tables are lost.
    if (watched == FForm && event->type() == QEvent::Close && !AskSaveChanges()) {
        // Ignoring the event keeps the window open, and returning true keeps the form from
        // handling the close itself.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TItemFileCommands::CheckActiveGrid()
{
    // Only focus on a grid or on its viewport counts; an open cell editor holds the focus itself,
    // so the check passes then. The first grid that matches decides the result.
    QWidget *focus = FForm->focusWidget();
    for (TItemGrid *grid : {FPLUGrid, FDeptGrid})
        if (focus && (focus == grid || focus == grid->viewport()))
            return grid->LeaveCell();
    return true;
}

bool TItemFileCommands::AskSaveChanges()
{
    // The save callback leaves the cursor cell first and then saves, so a refused cell, a declined
    // code page prompt or a cancelled Save as all make it return false.
    return ::AskSaveChanges(AskSave, [this] { return CheckActiveGrid() && SaveItemClick(); });
}

void TItemFileCommands::CommitOpenEdits()
{
    // Runs before each write, after the code page check, so edits that are still open go into the
    // tables and the history before MarkSaved records the saved state.
    FPLUGrid->CommitEditStep();
    FDeptGrid->CommitEditStep();
}

void TItemFileCommands::CloseEditors()
{
    FPLUGrid->SetEditMode(false);
    FDeptGrid->SetEditMode(false);
}

void TItemFileCommands::NewItemClick()
{
    if (!AskSaveChanges())
        return;
    // Editors close before the tables are replaced and the history is reset afterwards, so no step
    // of the old set can be undone into the new one.
    CloseEditors();
    TWaitCursor wait;
    NewTables(*FPLUGrid->Table(), *FDeptGrid->Table());
    History->Reset();
    ShowSetTitle();
}

void TItemFileCommands::OpenItemClick()
{
    if (!AskSaveChanges())
        return;
    const QString path = GetOpenFileName();
    if (path.isEmpty())
        return;
    // The folder is kept before reading, so it is remembered even when the file then fails to
    // load.
    RememberFolder(path);
    OpenFile(path);
}

bool TItemFileCommands::RunFileWork(const std::function<void()> &work)
{
    // The wait cursor lives inside the try block, so it is gone before the error box shows; only
    // EAppError is caught, and anything else passes to the caller.
    try {
        TWaitCursor wait;
        work();
    } catch (const EAppError &e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

bool TItemFileCommands::OpenFile(const QString &path)
{
    // A missing file is reported before anything is touched; when LoadTables fails, the history,
    // the title and the status stay as they were.
    if (!QFileInfo(path).isFile()) {
        ShowError(ItemTexts.FileMissing.arg(QDir::toNativeSeparators(path)));
        return false;
    }
    CloseEditors();
    if (!RunFileWork([&] { LoadTables(*FPLUGrid->Table(), *FDeptGrid->Table(), path); }))
        return false;
    History->Reset();
    ShowSetTitle();
    ShowResult(SetSummary(ItemTexts.OpenedResult, CurrentFileName));
    return true;
}

bool TItemFileCommands::SaveItemClick()
{
    // Order matters here. The cursor cell is checked first, and an unnamed set goes to Save as,
    // which checks again and asks for a name. The code page prompt comes before edits are
    // committed and the file is written, and a failed write leaves the history unmarked.
    if (!CheckActiveGrid())
        return false;
    if (CurrentFileName.isEmpty())
        return SaveasItemClick();
    if (!CodePageAllows())
        return false;
    CommitOpenEdits();
    if (!RunFileWork([this] { SaveTables(*FPLUGrid->Table(), *FDeptGrid->Table(), CurrentFileName); }))
        return false;
    History->MarkSaved();
    ShowModified();
    ShowResult(SetSummary(ItemTexts.SavedResult, CurrentFileName));
    return true;
}

bool TItemFileCommands::CodePageAllows()
{
    const QList<TCodePageCell> cells = CodePageSetCells(*FPLUGrid->Table(), *FDeptGrid->Table(), RecyTable);
    // ConfirmCodePage is called only when some cell cannot be held.
    return cells.isEmpty() || ConfirmCodePage(cells);
}

bool TItemFileCommands::SaveasItemClick()
{
    // The code page is checked before the file dialog, so going back asks for no name.
    if (!CheckActiveGrid() || !CodePageAllows())
        return false;
    const QString name = GetSaveFileName();
    if (name.isEmpty())
        return false;
    // The absolute path is both remembered and kept as the current name. The name changes only
    // after the write succeeds, so a failed Save as keeps the old name and title.
    const QString path = QFileInfo(name).absoluteFilePath();
    RememberFolder(path);
    CommitOpenEdits();
    if (!RunFileWork([&] { SaveTables(*FPLUGrid->Table(), *FDeptGrid->Table(), path); }))
        return false;
    History->MarkSaved();
    CurrentFileName = path;
    ShowSetTitle();
    ShowResult(SetSummary(ItemTexts.SavedResult, CurrentFileName));
    return true;
}

void TItemFileCommands::RecyItemClick()
{
    // An accepted change of the recycling table is a change of the set, and
    // one step of the history.
    const std::array<TRecy, RecyCount> before = RecyTable;
    // The copy taken before the dialog goes to the history as the step's earlier state; nothing is
    // recorded when the dialog is cancelled or leaves the table as it was.
    if (RecyForm->EditRecycling() && RecyForm->TableChanged()) {
        TablesModified = true;
        History->RecyDone(before, tr("Recycling"));
        ShowModified();
    }
}

void TItemFileCommands::UndoClick()
{
    // Only the first grid found editing is handled: its typing is cancelled, the focus goes back
    // to the grid and the history stays untouched.
    for (TItemGrid *grid : {FPLUGrid, FDeptGrid})
        if (grid->EditMode()) {
            grid->CancelEdit();
            grid->setFocus();
            return;
        }
    History->Undo();
}

void TItemFileCommands::RedoClick()
{
    // Every grid in edit mode must leave its cell first; a refused cell stops Redo.
    for (TItemGrid *grid : {FPLUGrid, FDeptGrid})
        if (grid->EditMode() && !grid->LeaveCell())
            return;
    History->Redo();
}
