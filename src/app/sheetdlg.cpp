#include "app/sheetdlg.h"

#include "app/mainform.h"
#include "base/dialogbuttons.h"
#include "base/languagefile.h"
#include "base/safefile.h"
#include "items/filecommands.h"
#include "items/itemgrid.h"
#include "items/recymodel.h"
#include "items/tablehistory.h"
#include "reports/deprptpage.h"
#include "reports/recyrptpage.h"
#include "reports/reportsheets.h"
#include "reports/summarymodel.h"
#include "reports/tillrollpage.h"
#include "reports/xplurptpage.h"
#include "sheets/csvtext.h"
#include "sheets/sheettexts.h"
#include "sheets/xlsxfile.h"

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
    if (IsXlsxName(path)) {
        SaveXlsx(path, {sheet});
        return;
    }
    QList<QStringList> rows = sheet.Rows;
    if (!sheet.Footer.isEmpty())
        rows << sheet.Footer;
    SaveFileWhole(path, CsvBytes(sheet.Titles(), rows, CsvSeparator(sheet.DecimalSeparator)));
}

// The rows of an item grid with the item number first.
QList<QStringList> NumberedRows(const TItemTableModel &grid)
{
    QList<QStringList> rows;
    for (int n = 1; n < grid.RowCount(); ++n)
        rows << (QStringList{QString::number(n)} + grid.Row(n));
    return rows;
}

// What a report page shows as a sheet; nullopt when it shows nothing.
std::optional<TSheetData> PageSheet(TReportForm &page, QChar separator)
{
    if (auto *till = qobject_cast<TTillRollPage *>(&page)) {
        if (page.pnlContent->currentWidget() == page.pnlShowSelect)
            return SummarySheet(page.Page(), till->dxShowSelect->Rows(), separator);
        if (!till->HasReport())
            return std::nullopt;
        return TillRollSheet(TillReportOf(page.Page()), DecodeXZReport(TReportBuffer{till->ReportBuffer(), QString()}, 0),
                             separator);
    }
    if (auto *plu = qobject_cast<TfrmXPLURpt *>(&page))
        return ItemReportSheet(rpPLU, NumberedRows(*plu->PLUTable), separator);
    if (auto *dept = qobject_cast<TfrmDepRpt *>(&page))
        return ItemReportSheet(rpDepartment, NumberedRows(*dept->DeptmentTable), separator);
    if (auto *recy = qobject_cast<TfrmRecyRpt *>(&page)) {
        QList<QStringList> rows;
        for (int n = 1; n <= RecyCount; ++n) {
            QStringList cells;
            for (int c = 0; c < TRecyGridModel::ColumnCount; ++c)
                cells << recy->RecyModel->Cell(c, n);
            rows << cells;
        }
        return ItemReportSheet(rpRecycling, rows, separator);
    }
    return std::nullopt;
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
    int lineWidth = 0;
    for (const QString &line : cells.mid(0, 200))
        lineWidth = std::max(lineWidth, memCells->fontMetrics().horizontalAdvance(line) + 60);
    resize(std::clamp(lineWidth, 560, std::max(560, room.width() * 4 / 5)), std::max(360, room.height() / 2));
}

TSheetCommands::TSheetCommands(TMainForm &form) : QObject(&form), FForm(form)
{
    setObjectName(QStringLiteral("SheetCommands"));
    ChooseTableFile = [this](bool import, TSheetTable &table, QString &path) {
        TSheetTableDlg dlg(&FForm, import ? SheetTexts.ImportTitle : SheetTexts.ExportTitle);
        dlg.cbTable->setCurrentIndex(int(table));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        table = dlg.Table();
        const QString csv = SheetTexts.CsvFilter, xlsx = SheetTexts.XlsxFilter;
        QString filter = csv;
        path = import ? QFileDialog::getOpenFileName(&FForm, SheetTexts.ImportTitle, QString(),
                                                     csv + QStringLiteral(";;") + SheetTexts.AllFilter)
                      : QFileDialog::getSaveFileName(&FForm, SheetTexts.ExportTitle, SheetTableName(table),
                                                     csv + QStringLiteral(";;") + xlsx, &filter);
        if (!import && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        return !path.isEmpty();
    };
    GetReportFileName = [this](const QString &suggested) {
        const QString csv = SheetTexts.CsvFilter, xlsx = SheetTexts.XlsxFilter;
        QString filter = xlsx;
        QString path = QFileDialog::getSaveFileName(&FForm, SheetTexts.ExportTitle, suggested,
                                                    xlsx + QStringLiteral(";;") + csv, &filter);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        return path;
    };
    ShowCellErrors = [this](const QString &text, const QStringList &cells) {
        TCellErrorsDlg(&FForm, text, cells).exec();
    };
    ShowCellNotes = [this](const QString &text, const QStringList &cells) {
        TCellErrorsDlg dlg(&FForm, text, cells);
        dlg.setObjectName(QStringLiteral("CellNotesDlg"));
        dlg.exec();
    };
    ShowError = [this](const QString &text) { QMessageBox::critical(&FForm, QString(), text); };
    // one undoable step in the tables' history
    ApplyRows = [this](const TImportedRows &rows) {
        TTableHistory &history = *FForm.FileCommands->History;
        if (rows.Rows.empty())
            return;
        if (rows.Table == stRecy) {
            history.ReplaceRecyTable(ImportedRecyTable(rows, FForm.Context().Codec.DecimalSeparator()), SheetTexts.ImportTitle);
            return;
        }
        TItemTableModel &grid = rows.Table == stPLU ? *FForm.PLUTable : *FForm.DeptmentTable;
        history.ReplaceRows(grid, 1, ImportedTableRows(grid, rows), SheetTexts.ImportTitle);
    };
}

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
    return FForm.FileCommands->CheckActiveGrid() && ChooseTableFile(import, table, path);
}

void TSheetCommands::ImportItemClick()
{
    TSheetTable table = stPLU;
    QString path;
    if (!ChooseTable(true, table, path))
        return;
    TImportedRows rows;
    try {
        rows = ReadItemCsv(table, {*FForm.PLUTable, *FForm.DeptmentTable, LanguageFileName(FForm.Context())},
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
    FForm.PLUGrid->SetEditMode(false);
    FForm.DeptmentGrid->SetEditMode(false);
    ApplyRows(rows);
    const QString name = ShownName(path);
    FForm.ShowMessage(rows.Notes.isEmpty()
                          ? SheetTexts.ImportedResult.arg(rows.Rows.size()).arg(SheetTableName(table), name)
                          : SheetTexts.ImportedNotedResult.arg(rows.Rows.size())
                                .arg(SheetTableName(table), name)
                                .arg(rows.Notes.size()));
    if (!rows.Notes.isEmpty())
        ShowCellNotes(SheetTexts.NotedText.arg(QFileInfo(path).fileName()).arg(rows.Notes.size()),
                      CellNoteLines(rows.Notes));
}

void TSheetCommands::ExportItemClick()
{
    TSheetTable table = stPLU;
    QString path;
    if (ChooseTable(false, table, path)
        && RunFileWork([&] { ExportItemTable(table, {*FForm.PLUTable, *FForm.DeptmentTable, {}}, path); }))
        FForm.ShowMessage(
            SheetTexts.ExportedResult.arg(SheetItemCount(table)).arg(SheetTableName(table), ShownName(path)));
}

void TSheetCommands::ExportReport(TReportForm &page)
{
    std::optional<TSheetData> sheet;
    if (!RunFileWork([&] { sheet = PageSheet(page, FForm.Context().Codec.DecimalSeparator()); }))
        return;
    if (!sheet) {
        ShowError(SheetTexts.NoReportShown);
        return;
    }
    const QString path = GetReportFileName(sheet->Name);
    if (path.isEmpty())
        return;
    if (RunFileWork([&] { SaveSheet(path, *sheet); }))
        FForm.ShowMessage(SheetTexts.ReportExportedResult.arg(sheet->Name, ShownName(path)));
}

void ConnectSheetCommands(TMainForm &form)
{
    auto *commands = new TSheetCommands(form);
    QObject::connect(form.ImportItem, &QAction::triggered, commands, [commands] { commands->ImportItemClick(); });
    QObject::connect(form.ExportItem, &QAction::triggered, commands, [commands] { commands->ExportItemClick(); });
    form.ImportItem->setEnabled(true);
    form.ExportItem->setEnabled(true);
}

TSheetCommands *SheetCommands(TMainForm &form)
{
    return form.findChild<TSheetCommands *>(QStringLiteral("SheetCommands"), Qt::FindDirectChildrenOnly);
}
