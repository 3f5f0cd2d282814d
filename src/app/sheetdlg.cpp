/*
 * Implements the item-table Import and Export commands and the report pages' Export. The
 * constructor fills TSheetCommands' std::function members with real dialogs (TSheetTableDlg,
 * TCellErrorsDlg, file dialogs, a message box). The click handlers only call those members, so
 * each dialog can be swapped out. Import checks the grid being edited, asks for the table and
 * file, and reads the file. A refused file lists its bad cells and changes nothing. Otherwise the
 * rows go in as one history step. The export paths run their file work through RunFileWork, which
 * turns an EAppError into an error box.
 */
#include "app/sheetdlg.h"

#include "base/dialogbuttons.h"
#include "base/languagefile.h"
#include "base/safefile.h"
#include "items/filecommands.h"
#include "items/itemgrid.h"
#include "items/itemtables.h"
#include "items/tablehistory.h"
#include "link/vornibus.h"
#include "reports/reportform.h"
#include "sheets/csvtext.h"
#include "sheets/sheettexts.h"
#include "sheets/xlsxfile.h"
#include "transfer/commandhost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The name of a file as the status bar and the boxes show it.
QString ShownName(const QString &path) { return QDir::toNativeSeparators(path); }

// A sheet to the file: a workbook for ".xlsx", CSV otherwise (the footer as
// the last line).
void SaveSheet(const QString &path, const TSheetData &sheet)
{
    // IsXlsxName picks the workbook. Any other name, including one with no suffix, is written as
    // CSV, with a separator that CsvSeparator derives from the sheet's decimal separator.
    if (IsXlsxName(path)) {
        SaveXlsx(path, {sheet});
        return;
    }
    // A copy, so the footer is added as a last line without changing the sheet passed in.
    QList<QStringList> rows = sheet.Rows;
    if (!sheet.Footer.isEmpty())
        rows << sheet.Footer;
    SaveFileWhole(path, CsvBytes(sheet.Titles(), rows, CsvSeparator(sheet.DecimalSeparator)));
}

}  // namespace

TSheetTableDlg::TSheetTableDlg(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setObjectName(QStringLiteral("SheetTableDlg"));
    setWindowTitle(caption);
    auto *label = new QLabel(SheetTexts.TableLabel, this);
    label->setObjectName(QStringLiteral("lblTable"));
    cbTable = new QComboBox(this);
    cbTable->setObjectName(QStringLiteral("cbTable"));
    // Table() casts the current index straight to a TSheetTable, and ChooseTableFile sets the
    // index from int(table). The order of this list is therefore what ties an index to a table.
    for (TSheetTable table : {stPLU, stDept, stRecy})
        cbTable->addItem(SheetTableName(table));
    label->setBuddy(cbTable);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QDialogButtonBox *buttons = OkCancelButtons(this, ok, cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(cbTable);
    layout->addWidget(buttons);
    // a small form of a fixed size, wide enough for its title and the
    // longest table name
    cbTable->setMinimumWidth(std::max(240, fontMetrics().horizontalAdvance(caption) + 140));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TSheetTable TSheetTableDlg::Table() const { return TSheetTable(cbTable->currentIndex()); }

// The constructor lays out the dialog; this same dialog serves for refused cells and for noted
// cells.
TCellErrorsDlg::TCellErrorsDlg(QWidget *parent, const QString &text, const QStringList &cells) : QDialog(parent)
{
    setObjectName(QStringLiteral("CellErrorsDlg"));
    setWindowTitle(SheetTexts.ImportTitle);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblText"));
    label->setWordWrap(true);
    memCells = new QPlainTextEdit(this);
    memCells->setObjectName(QStringLiteral("memCells"));
    memCells->setReadOnly(true);
    memCells->setLineWrapMode(QPlainTextEdit::NoWrap);
    memCells->setPlainText(cells.join(QLatin1Char('\n')));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(memCells, 1);
    layout->addWidget(buttons);
    // a list: large enough for its lines (a good share of the main window),
    // and it can be resized
    const QSize room = parent ? parent->window()->size() : QSize(1024, 768);
    // Only the first 200 lines are measured. For a 1000x800 window the width is clamped between
    // 560 and 800, and the height is max(360, 400) = 400. With no parent, 1024x768 is assumed.
    int lineWidth = 0;
    for (const QString &line : cells.mid(0, 200))
        lineWidth = std::max(lineWidth, memCells->fontMetrics().horizontalAdvance(line) + 60);
    resize(std::clamp(lineWidth, 560, std::max(560, room.width() * 4 / 5)), std::max(360, room.height() / 2));
}

TSheetCommands::TSheetCommands(const TCommandHost &host, TItemFileCommands &files, QObject *parent)
    : QObject(parent), FHost(host), FFiles(files)
{
    // Import offers CSV or all files in an open dialog. Export offers CSV or XLSX in a save
    // dialog, which writes the chosen filter back into filter.
    ChooseTableFile = [this](bool import, TSheetTable &table, QString &path) {
        TSheetTableDlg dlg(Window(), import ? SheetTexts.ImportTitle : SheetTexts.ExportTitle);
        dlg.cbTable->setCurrentIndex(int(table));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        table = dlg.Table();
        const QString csv = SheetTexts.CsvFilter, xlsx = SheetTexts.XlsxFilter;
        QString filter = csv;
        path = import ? QFileDialog::getOpenFileName(Window(), SheetTexts.ImportTitle, QString(),
                                                     csv + QStringLiteral(";;") + SheetTexts.AllFilter)
                      : QFileDialog::getSaveFileName(Window(), SheetTexts.ExportTitle, SheetTableName(table),
                                                     csv + QStringLiteral(";;") + xlsx, &filter);
        // The suffix is added only on Export, and only when the user typed none. "prices" saved
        // under the XLSX filter becomes "prices.xlsx"; any other filter gives ".csv".
        if (!import && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        return !path.isEmpty();
    };
    GetReportFileName = [this](const QString &suggested) {
        const QString csv = SheetTexts.CsvFilter, xlsx = SheetTexts.XlsxFilter;
        // For reports the XLSX filter is listed first and preselected, so only an explicit CSV
        // choice gives ".csv".
        QString filter = xlsx;
        QString path = QFileDialog::getSaveFileName(Window(), SheetTexts.ExportTitle, suggested,
                                                    xlsx + QStringLiteral(";;") + csv, &filter);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        return path;
    };
    ShowCellErrors = [this](const QString &text, const QStringList &cells) {
        TCellErrorsDlg(Window(), text, cells).exec();
    };
    ShowCellNotes = [this](const QString &text, const QStringList &cells) {
        TCellErrorsDlg dlg(Window(), text, cells);
        // Only the object name tells the notes dialog apart from the errors dialog.
        dlg.setObjectName(QStringLiteral("CellNotesDlg"));
        dlg.exec();
    };
    ShowError = [this](const QString &text) { QMessageBox::critical(Window(), QString(), text); };
    // one undoable step in the tables' history
    ApplyRows = [this](const TImportedRows &rows) {
        TTableHistory &history = *FFiles.History;
        // An empty import changes nothing and adds no history step.
        if (rows.Rows.empty())
            return;
        // The recycling table is replaced whole, using the decimal separator of the link's codec.
        // PLU and Dept rows are replaced in the matching item table.
        if (rows.Table == stRecy) {
            history.ReplaceRecyTable(ImportedRecyTable(rows, FHost.Link->Context().Codec.DecimalSeparator()),
                                     SheetTexts.ImportTitle);
            return;
        }
        TItemTableModel &grid = rows.Table == stPLU ? *FHost.PLUTable : *FHost.DeptTable;
        history.ReplaceRows(grid, 1, ImportedTableRows(grid, rows), SheetTexts.ImportTitle);
    };
}

// The wait cursor is restored on both paths. An EAppError is shown through ShowError and gives
// false, so callers skip their result message.
bool TSheetCommands::RunFileWork(const std::function<void()> &work)
{
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        work();
        QApplication::restoreOverrideCursor();
    } catch (const EAppError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.Message());
        return false;
    }
    return true;
}

bool TSheetCommands::ChooseTable(bool import, TSheetTable &table, QString &path)
{
    // the cell being edited is checked first, as Save does
    return FFiles.CheckActiveGrid() && ChooseTableFile(import, table, path);
}

void TSheetCommands::ImportItemClick()
{
    TSheetTable table = stPLU;
    QString path;
    if (!ChooseTable(true, table, path))
        return;
    // An EImportError carries every refused cell. The box names the file and the count, and no row
    // is applied. Any other EAppError, such as a failed read, gets a plain error box.
    TImportedRows rows;
    try {
        rows = ReadItemCsv(table, {*FHost.PLUTable, *FHost.DeptTable, LanguageFileName(FHost.Link->Context())},
                           ReadImportFile(path),
                           QFileInfo(path).fileName());
    } catch (const EImportError &e) {
        ShowCellErrors(SheetTexts.RefusedText.arg(QFileInfo(path).fileName()).arg(e.Errors().size()),
                       CellErrorLines(e.Errors()));
        return;
    } catch (const EAppError &e) {
        ShowError(e.Message());
        return;
    }
    // an editor left open would write its old text over the imported row
    FHost.PLUGrid->SetEditMode(false);
    FHost.DeptGrid->SetEditMode(false);
    ApplyRows(rows);
    const QString name = ShownName(path);
    // The noted variant adds the count of cells taken with a note.
    FHost.ShowResult(rows.Notes.isEmpty()
                          ? SheetTexts.ImportedResult.arg(rows.Rows.size()).arg(SheetTableName(table), name)
                          : SheetTexts.ImportedNotedResult.arg(rows.Rows.size())
                                .arg(SheetTableName(table), name)
                                .arg(rows.Notes.size()));
    // The notes come after the rows are already applied and the status bar is set, so closing this
    // box undoes nothing.
    if (!rows.Notes.isEmpty())
        ShowCellNotes(SheetTexts.NotedText.arg(QFileInfo(path).fileName()).arg(rows.Notes.size()),
                      CellNoteLines(rows.Notes));
}

void TSheetCommands::ExportItemClick()
{
    TSheetTable table = stPLU;
    QString path;
    // The result message is shown only when both the choice and the export succeed. Its count
    // comes from SheetItemCount for the chosen table.
    if (ChooseTable(false, table, path)
        && RunFileWork([&] { ExportItemTable(table, {*FHost.PLUTable, *FHost.DeptTable, {}}, path); }))
        FHost.ShowResult(
            SheetTexts.ExportedResult.arg(SheetItemCount(table)).arg(SheetTableName(table), ShownName(path)));
}

void TSheetCommands::ExportReport(TReportForm &page)
{
    std::optional<TSheetData> sheet;
    // SheetData may throw, so it runs inside RunFileWork. An empty optional means the page shows
    // no report, and the user is told so before any file is asked for.
    if (!RunFileWork([&] { sheet = page.SheetData(); }))
        return;
    if (!sheet) {
        ShowError(SheetTexts.NoReportShown);
        return;
    }
    // The sheet's name serves both as the suggested file name and in the result message.
    const QString path = GetReportFileName(sheet->Name);
    if (path.isEmpty())
        return;
    if (RunFileWork([&] { SaveSheet(path, *sheet); }))
        FHost.ShowResult(SheetTexts.ReportExportedResult.arg(sheet->Name, ShownName(path)));
}

QWidget *TSheetCommands::Window() const { return FHost.Window; }

TSheetCommands *ConnectSheetCommands(const TCommandHost &host, TItemFileCommands &files, QAction *importItem,
                                     QAction *exportItem)
{
    // The commands are parented to the host window so they live as long as it does. Each connect
    // uses commands as its context, so the action links drop when the commands are destroyed.
    auto *commands = new TSheetCommands(host, files, host.Window);
    commands->setObjectName(QStringLiteral("SheetCommands"));
    QObject::connect(importItem, &QAction::triggered, commands, [commands] { commands->ImportItemClick(); });
    QObject::connect(exportItem, &QAction::triggered, commands, [commands] { commands->ExportItemClick(); });
    importItem->setEnabled(true);
    exportItem->setEnabled(true);
    return commands;
}
