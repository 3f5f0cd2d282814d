#include "items/filecommands.h"

#include "base/dialoglook.h"
#include "items/codepagedlg.h"

#include "base/errors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("PLU files (*.PLU)");

// Wait cursor while a set is read or written.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

QString RunFileDialog(QWidget *parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, mode == QFileDialog::AcceptOpen ? QObject::tr("Open")
                                                               : QObject::tr("Save as"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(kFilter);
    dialog.setDefaultSuffix(QStringLiteral("PLU"));
    dialog.setDirectory(QStringLiteral("."));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TItemFileCommands::TItemFileCommands(QWidget *form, TItemGrid *pluGrid, TItemGrid *deptGrid)
    : QObject(form), FForm(form), FPLUGrid(pluGrid), FDeptGrid(deptGrid)
{
    RecyForm = new TRecyForm(form);
    AskSave = [this] {
        const auto button = ShowMessageBox(FForm, QMessageBox::Warning, ManagerTitle, SaveChangesText,
                                                 QMessageBox::Yes | QMessageBox::No
                                                     | QMessageBox::Cancel,
                                                 QMessageBox::Yes);
        return button == QMessageBox::Yes ? saYes : button == QMessageBox::No ? saNo : saCancel;
    };
    GetOpenFileName = [this] { return RunFileDialog(FForm, QFileDialog::AcceptOpen); };
    GetSaveFileName = [this] { return RunFileDialog(FForm, QFileDialog::AcceptSave); };
    ShowError = [this](const QString &message) {
        ShowMessageBox(FForm, QMessageBox::Critical, ManagerTitle, message);
    };
    ConfirmCodePage = [this](const QList<TCodePageCell> &cells) { return ConfirmCodePageCells(FForm, cells); };
    History = new TTableHistory(this);

    // Every change the user makes to a cell or to the row order marks the
    // tables modified; the program's own writes (files, sample data, an
    // upload, the normal form after a check) do not.
    for (TItemGrid *grid : {pluGrid, deptGrid}) {
        connect(grid, &TItemGrid::TypingStarted, this, [] { TablesModified = true; });
        if (grid->Table()) {
            connect(grid->Table(), &TItemTableModel::UserChanged, this,
                    [] { TablesModified = true; });
            History->Watch(grid->Table());
        }
        grid->SetHistory(History);
    }
    form->installEventFilter(this);
}

void TItemFileCommands::Connect(QAction *newItem, QAction *openItem, QAction *saveItem,
                                QAction *saveasItem, QAction *recyItem)
{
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
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TItemFileCommands::CheckActiveGrid()
{
    QWidget *focus = FForm->focusWidget();
    for (TItemGrid *grid : {FPLUGrid, FDeptGrid})
        if (focus && (focus == grid || focus == grid->viewport()))
            return grid->LeaveCell();
    return true;
}

bool TItemFileCommands::AskSaveChanges()
{
    return ::AskSaveChanges(AskSave, [this] { return CheckActiveGrid() && SaveItemClick(); });
}

void TItemFileCommands::CommitOpenEdits()
{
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
    CloseEditors();
    TWaitCursor wait;
    NewTables(*FPLUGrid->Table(), *FDeptGrid->Table());
    History->Reset();
    FForm->setWindowTitle(ManagerTitle);
}

void TItemFileCommands::OpenItemClick()
{
    if (!AskSaveChanges())
        return;
    const QString path = GetOpenFileName();
    if (!path.isEmpty())
        OpenFile(path);
}

bool TItemFileCommands::RunFileWork(const std::function<void()> &work)
{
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
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("Cannot open file \"%1\". The file does not exist.")
                      .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    CloseEditors();
    if (!RunFileWork([&] { LoadTables(*FPLUGrid->Table(), *FDeptGrid->Table(), path); }))
        return false;
    History->Reset();
    FForm->setWindowTitle(FileTitle(CurrentFileName));
    return true;
}

bool TItemFileCommands::SaveItemClick()
{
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
    return true;
}

bool TItemFileCommands::CodePageAllows()
{
    const QList<TCodePageCell> cells = CodePageSetCells(*FPLUGrid->Table(), *FDeptGrid->Table(), RecyTable);
    return cells.isEmpty() || ConfirmCodePage(cells);
}

bool TItemFileCommands::SaveasItemClick()
{
    if (!CheckActiveGrid() || !CodePageAllows())
        return false;
    const QString name = GetSaveFileName();
    if (name.isEmpty())
        return false;
    const QString path = QFileInfo(name).absoluteFilePath();
    CommitOpenEdits();
    if (!RunFileWork([&] { SaveTables(*FPLUGrid->Table(), *FDeptGrid->Table(), path); }))
        return false;
    History->MarkSaved();
    CurrentFileName = path;
    FForm->setWindowTitle(FileTitle(CurrentFileName));
    return true;
}

void TItemFileCommands::RecyItemClick()
{
    // An accepted change of the recycling table is a change of the set, and
    // one step of the history.
    const std::array<TRecy, RecyCount> before = RecyTable;
    if (RecyForm->EditRecycling() && RecyForm->TableChanged()) {
        TablesModified = true;
        History->RecyDone(before, tr("Recycling"));
    }
}

void TItemFileCommands::UndoClick()
{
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
    for (TItemGrid *grid : {FPLUGrid, FDeptGrid})
        if (grid->EditMode() && !grid->LeaveCell())
            return;
    History->Redo();
}
