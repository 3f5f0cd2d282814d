#include "app/sheetdlg.h"

#include "app/mainform.h"
#include "base/safefile.h"
#include "items/filecommands.h"
#include "items/itemgrid.h"
#include "items/recymodel.h"
#include "reports/deprptpage.h"
#include "reports/recyrptpage.h"
#include "reports/reportsheets.h"
#include "reports/summarymodel.h"
#include "reports/tillrollpage.h"
#include "reports/xplurptpage.h"
#include "sheets/csvtext.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString CsvFilter = QStringLiteral("CSV files (*.csv)");
const QString XlsxFilter = QStringLiteral("Excel workbooks (*.xlsx)");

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
    SaveFileWhole(path, CsvBytes(sheet.Titles(), rows));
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
std::optional<TSheetData> PageSheet(TReportForm &page)
{
    if (auto *till = qobject_cast<TTillRollPage *>(&page)) {
        if (page.pnlContent->currentWidget() == page.pnlShowSelect)
            return SummarySheet(page.Page(), till->dxShowSelect->Rows());
        if (!till->HasReport())
            return std::nullopt;
        return TillRollSheet(TillReportOf(page.Page()), DecodeXZReport(TReportBuffer{till->ReportBuffer(), QString()}, 0));
    }
    if (auto *plu = qobject_cast<TfrmXPLURpt *>(&page))
        return ItemReportSheet(rpPLU, NumberedRows(*plu->PLUTable));
    if (auto *dept = qobject_cast<TfrmDepRpt *>(&page))
        return ItemReportSheet(rpDepartment, NumberedRows(*dept->DeptmentTable));
    if (auto *recy = qobject_cast<TfrmRecyRpt *>(&page)) {
        QList<QStringList> rows;
        for (int n = 1; n <= RecyCount; ++n) {
            QStringList cells;
            for (int c = 0; c < TRecyGridModel::ColumnCount; ++c)
                cells << recy->RecyModel->Cell(c, n);
            rows << cells;
        }
        return ItemReportSheet(rpRecycling, rows);
    }
    return std::nullopt;
}

}  // namespace

TSheetTableDlg::TSheetTableDlg(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setObjectName(QStringLiteral("SheetTableDlg"));
    setWindowTitle(caption);
    auto *label = new QLabel(QStringLiteral("&Table:"), this);
    label->setObjectName(QStringLiteral("lblTable"));
    cbTable = new QComboBox(this);
    cbTable->setObjectName(QStringLiteral("cbTable"));
    cbTable->addItems({QStringLiteral("PLU"), QStringLiteral("Departments"), QStringLiteral("Recycling")});
    label->setBuddy(cbTable);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(cbTable);
    layout->addWidget(buttons);
}

TSheetTable TSheetTableDlg::Table() const { return TSheetTable(cbTable->currentIndex()); }

TCellErrorsDlg::TCellErrorsDlg(QWidget *parent, const QString &text, const QStringList &cells) : QDialog(parent)
{
    setObjectName(QStringLiteral("CellErrorsDlg"));
    setWindowTitle(QStringLiteral("Import"));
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
    resize(560, 360);
}

TSheetCommands::TSheetCommands(TMainForm &form) : QObject(&form), FForm(form)
{
    setObjectName(QStringLiteral("SheetCommands"));
    ChooseTableFile = [this](bool import, TSheetTable &table, QString &path) {
        TSheetTableDlg dlg(&FForm, import ? QStringLiteral("Import") : QStringLiteral("Export"));
        dlg.cbTable->setCurrentIndex(int(table));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        table = dlg.Table();
        QString filter = CsvFilter;
        path = import ? QFileDialog::getOpenFileName(&FForm, QStringLiteral("Import"), QString(),
                                                     CsvFilter + QStringLiteral(";;All files (*)"))
                      : QFileDialog::getSaveFileName(&FForm, QStringLiteral("Export"), SheetTableName(table),
                                                     CsvFilter + QStringLiteral(";;") + XlsxFilter, &filter);
        if (!import && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == XlsxFilter ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        return !path.isEmpty();
    };
    GetReportFileName = [this](const QString &suggested) {
        QString filter = XlsxFilter;
        QString path = QFileDialog::getSaveFileName(&FForm, QStringLiteral("Export"), suggested,
                                                    XlsxFilter + QStringLiteral(";;") + CsvFilter, &filter);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter == CsvFilter ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        return path;
    };
    ShowCellErrors = [this](const QString &text, const QStringList &cells) {
        TCellErrorsDlg(&FForm, text, cells).exec();
    };
    ShowError = [this](const QString &text) { QMessageBox::critical(&FForm, QString(), text); };
    ApplyRows = [this](const TImportedRows &rows) {
        ApplyImportedRows({*FForm.PLUTable, *FForm.DeptmentTable}, rows);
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
        rows = ReadItemCsv(table, {*FForm.PLUTable, *FForm.DeptmentTable}, ReadImportFile(path),
                           QFileInfo(path).fileName());
    } catch (const EImportError &e) {
        ShowCellErrors(QStringLiteral("\"%1\" was not imported; nothing was changed. %2 cells are not valid:")
                           .arg(QFileInfo(path).fileName())
                           .arg(e.Errors().size()),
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
    FForm.ShowMessage(QStringLiteral("%1 rows of the %2 table imported").arg(rows.Rows.size()).arg(SheetTableName(table)));
}

void TSheetCommands::ExportItemClick()
{
    TSheetTable table = stPLU;
    QString path;
    if (ChooseTable(false, table, path))
        RunFileWork([&] { ExportItemTable(table, {*FForm.PLUTable, *FForm.DeptmentTable}, path); });
}

void TSheetCommands::ExportReport(TReportForm &page)
{
    std::optional<TSheetData> sheet;
    if (!RunFileWork([&] { sheet = PageSheet(page); }))
        return;
    if (!sheet) {
        ShowError(QStringLiteral("No report is shown: Show one first."));
        return;
    }
    const QString path = GetReportFileName(sheet->Name);
    if (path.isEmpty())
        return;
    RunFileWork([&] { SaveSheet(path, *sheet); });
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
