// The six report pages: layout and captions, each page's own catalogue,
// the list (sorting, in-place edit, Enter), Show and its failures, Delete,
// Upload from the simulated register, the item report grids, and the
// pages in the main window's report panel.

#include "app/apptexts.h"
#include "app/mainform.h"
#include "app/reportpanel.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "items/filecommands.h"
#include "items/itemfiles.h"
#include "items/itemgrid.h"
#include "items/recyform.h"
#include "items/recymodel.h"
#include "items/tablehistory.h"
#include "reports/deprptpage.h"
#include "reports/pagehost.h"
#include "reports/recyrptpage.h"
#include "reports/reportcommands.h"
#include "reports/reportimage.h"
#include "reports/reporttexts.h"
#include "reports/tillrollpage.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using ReportPages = TReportPageTest;

TEST_F(ReportPages, LayoutCaptionsAndOwnCatalogues)
{
    // one file in each catalogue, named after its page
    for (int p = 0; p < ReportPageCount; ++p) {
        TReportCatalog &c = Host.Store().OpenReportCatalog(PageCatalog(TReportPage(p)));
        c.Append(Dir.File(QStringLiteral("%1.hex").arg(QLatin1String(ReportPageInfo(TReportPage(p)).Kind))));
    }
    for (int p = 0; p < ReportPageCount; ++p) {
        const TReportPage kind = TReportPage(p);
        SCOPED_TRACE(ReportPageInfo(kind).Kind);
        std::unique_ptr<TReportForm> page(CreateReportPage(kind, Host, nullptr));
        page->OpenCatalog();
        page->resize(1000, 500);
        page->show();
        // the list shows the rows of its own catalogue only
        QAbstractItemModel *list = page->dxDBGrid1->model();
        ASSERT_EQ(list->rowCount(), 1);
        ASSERT_EQ(list->columnCount(), int(TCatalogModel::ColumnCount));
        EXPECT_EQ(list->headerData(TCatalogModel::ColRecvId, Qt::Horizontal).toString(), QStringLiteral("Report ID"));
        EXPECT_EQ(list->headerData(TCatalogModel::ColRecvFile, Qt::Horizontal).toString(), QStringLiteral("File name"));
        EXPECT_EQ(list->index(0, TCatalogModel::ColRecvFile).data(Qt::EditRole).toString(),
                  Dir.File(QStringLiteral("%1.hex").arg(QLatin1String(ReportPageInfo(kind).Kind))));
        EXPECT_EQ(page->dxDBGrid1->selectionMode(), QAbstractItemView::ExtendedSelection);
        // captions
        EXPECT_EQ(page->btnShow->text(), QStringLiteral("Show"));
        EXPECT_EQ(page->btnDelete->text(), QStringLiteral("Delete"));
        EXPECT_EQ(page->btnShowSelect->text(), QStringLiteral("Show selected report"));
        EXPECT_TRUE(page->btnShowSelect->isEnabled());
        EXPECT_EQ(page->btnUpload->text(), QStringLiteral("Upload"));
        EXPECT_EQ(page->Label1->text(), QStringLiteral("Receive file list"));
        EXPECT_EQ(page->Label2->text(), QStringLiteral("Content"));
        EXPECT_GE(page->Splitter1->sizes().value(0), 185);
        // Show, Delete, Show selected report at the left; Upload, Print at the right
        EXPECT_LT(page->btnShow->x(), page->btnDelete->x());
        EXPECT_LT(page->btnDelete->x(), page->btnShowSelect->x());
        EXPECT_GT(page->btnUpload->x(), page->width() / 2);
        const bool drawn = kind == rpDaily || kind == rpCashier || kind == rpCash;
        EXPECT_EQ(page->btnPrint != nullptr, drawn);
        if (drawn) {
            EXPECT_EQ(page->btnPrint->text(), QStringLiteral("Print"));
            EXPECT_GT(page->btnPrint->x(), page->btnUpload->x());
            auto *drawnPage = static_cast<TTillRollPage *>(page.get());
            EXPECT_EQ(drawnPage->pbCnt->geometry(), QRect(10, 10, 450, 2000));
            EXPECT_EQ(drawnPage->ScrollBox1->widget(), drawnPage->pbCnt->parentWidget());
            EXPECT_FALSE(drawnPage->pnlShowSelect->isVisible());
        }
    }
}

TEST_F(ReportPages, ListSortsEditsInPlaceAndShowsOnEnter)
{
    auto page = Open<TfrmXRpt>();
    const QByteArray day = DayImage().Bytes;
    AddRow(*page, QStringLiteral("a.hex"), &day);
    AddRow(*page, QStringLiteral("b.hex"), &day);
    page->resize(900, 400);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QTableView *list = page->dxDBGrid1;
    // a click on the title sorts by RECV_ID, a second click the other way
    EXPECT_EQ(list->model()->index(0, 0).data().toInt(), 1);
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    const int firstId = list->model()->index(0, 0).data().toInt();
    EXPECT_EQ(list->model()->index(1, 0).data().toInt(), 3 - firstId);

    // F2 edits the path in place; the catalogue file has it at once
    const int idOfTop = list->model()->index(0, 0).data().toInt();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, TCatalogModel::ColRecvFile));
    QTest::keyClick(list, Qt::Key_F2);
    auto *editor = list->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, Dir.File(QStringLiteral("c.hex")));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the edit queued
    EXPECT_EQ(Host.Store().Catalog(ciXRpt).Row(idOfTop - 1).RecvFile, Dir.File(QStringLiteral("c.hex")));
    EXPECT_THAT(ReadFile(Host.Store().Catalog(ciXRpt).Path()), ContainsText(Dir.File(QStringLiteral("c.hex")).toLocal8Bit()));

    // Enter on a row shows it: c.hex does not exist
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Host.Shown, QStringList{QStringLiteral("info:Information:File %1 not exists").arg(Dir.File("c.hex"))});
    // a double click too; the other row exists
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(page->HasReport());
    EXPECT_EQ(Host.Shown.size(), 1);
}

TEST_F(ReportPages, ListShowsFetchTimeRegisterNumberAndThePathAsTooltip)
{
    auto page = Open<TfrmXRpt>();
    const QByteArray day = DayImage().Bytes;  // register report 123 of 15-03-2024
    TReportImage broken = DayImage();
    broken.Put(46, "0A 00 00");
    const QString full = AddRow(*page, QStringLiteral("upXRpt_261213_103821.hex"), &day);
    AddRow(*page, QStringLiteral("upXRpt_261214_090000.hex"), &broken.Bytes);
    AddRow(*page, QStringLiteral("gone.hex"));
    page->resize(1000, 400);
    page->show();
    QCoreApplication::processEvents();
    const QTableView *list = page->dxDBGrid1;
    const QAbstractItemModel *m = list->model();
    const QStringList heads{QStringLiteral("Report ID"), QStringLiteral("Date"), QStringLiteral("Time"),
                            QStringLiteral("Register no."), QStringLiteral("Register date"), QStringLiteral("File name")};
    for (int c = 0; c < heads.size(); ++c)
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), heads.at(c));
    const auto row = [m](int r) {
        QStringList texts;
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->index(r, c).data().toString();
        return texts;
    };
    EXPECT_EQ(row(0), (QStringList{"1", "13-12-2026", "10:38:21", "000123", "15-03-2024", "upXRpt_261213_103821.hex"}));
    // a status block that cannot be read and a missing file: what the name says, nothing more
    EXPECT_EQ(row(1), (QStringList{"2", "14-12-2026", "09:00:00", "", "", "upXRpt_261214_090000.hex"}));
    EXPECT_EQ(row(2), (QStringList{"3", "", "", "", "", "gone.hex"}));
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_EQ(m->index(0, c).data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(full));
    // every column as wide as its title and cells, the first four in view
    for (int c = 0; c < m->columnCount(); ++c) {
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << c;
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_GT(list->columnWidth(c), list->fontMetrics().horizontalAdvance(m->index(r, c).data().toString())) << c;
    }
    const int lastInView = TCatalogModel::ColReportNo;
    EXPECT_LE(list->columnViewportPosition(lastInView) + list->columnWidth(lastInView), list->viewport()->width());
    // sorting by the fetch date goes by the date, not by its text
    page->dxDBGrid1->sortByColumn(TCatalogModel::ColDate, Qt::DescendingOrder);
    EXPECT_EQ(m->index(0, 0).data().toInt(), 2);
    EXPECT_EQ(m->index(2, 0).data().toInt(), 3);
}

TEST_F(ReportPages, ShowFailuresKeepTheDrawing)
{
    auto page = Open<TfrmXRpt>();
    const QByteArray day = DayImage().Bytes;
    const QString good = AddRow(*page, QStringLiteral("day.hex"), &day);
    page->btnShowClick();
    ASSERT_TRUE(page->HasReport());
    const QByteArray buffer = page->ReportBuffer();
    EXPECT_EQ(buffer.size(), 8192);
    EXPECT_EQ(buffer.left(512), day);
    const QString label = page->lblFile->text();
    EXPECT_EQ(label, QStringLiteral("1  ") + good);

    // a missing file: the box, nothing else changes
    const QString gone = AddRow(*page, QStringLiteral("gone.hex"));
    page->btnShowClick();
    // an empty file: nothing at all
    const QByteArray empty;
    AddRow(*page, QStringLiteral("empty.hex"), &empty);
    page->btnShowClick();
    // digits that cannot be read (report number 0A 00 00): the error
    TReportImage bad = DayImage();
    bad.Put(46, "0A 00 00");
    AddRow(*page, QStringLiteral("bad.hex"), &bad.Bytes);
    page->btnShowClick();
    // price decimals no register has (19 overflowed the price scale)
    TReportImage decimals = DayImage();
    decimals.Put(0, "13");
    AddRow(*page, QStringLiteral("decimals.hex"), &decimals.Bytes);
    page->btnShowClick();
    ASSERT_EQ(Host.Shown.size(), 3);
    EXPECT_EQ(Host.Shown.at(0), QStringLiteral("info:Information:File %1 not exists").arg(gone));
    EXPECT_TRUE(Host.Shown.at(1).startsWith(QStringLiteral("error:"))) << Host.Shown.at(1).toStdString();
    EXPECT_THAT(Host.Shown.at(1), ContainsText(QStringLiteral("bad.hex")));
    EXPECT_EQ(Host.Shown.at(2), QStringLiteral("error:Report file \"%1\" cannot be read: its status block gives 19 "
                                               "price decimals, where a register has 0 to 9.")
                                    .arg(Dir.File(QStringLiteral("decimals.hex"))));
    EXPECT_TRUE(page->HasReport());
    EXPECT_EQ(page->ReportBuffer(), buffer);
    EXPECT_EQ(page->lblFile->text(), label);
    TRecordingCanvas canvas;
    page->PaintTo(canvas);
    EXPECT_THAT(canvas.Texts(), ContainsText(QStringLiteral("R 000123")));
}

TEST_F(ReportPages, DeleteRemovesOneRowKeepsTheFileWritesTheCatalogue)
{
    auto page = Open<TfrmXRpt>();
    const QByteArray day = DayImage().Bytes;
    AddRow(*page, QStringLiteral("1.hex"), &day);
    const QString second = AddRow(*page, QStringLiteral("2.hex"), &day);
    AddRow(*page, QStringLiteral("3.hex"), &day);
    page->dxDBGrid1->selectAll();
    page->SetCurrentRow(1);
    page->dxDBGrid1->selectionModel()->select(page->dxDBGrid1->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Host.Answer = false;
    page->btnDeleteClick();
    EXPECT_EQ(page->Catalog()->rowCount(), 3);
    Host.Answer = true;
    page->btnDeleteClick();
    EXPECT_EQ(Host.Shown, QStringList(2, QStringLiteral("confirm:Comfirm:Are you sure you want to delete this record")));
    ASSERT_EQ(page->Catalog()->rowCount(), 2);
    EXPECT_EQ(Host.Store().Catalog(ciXRpt).Row(0).RecvId, 1);
    EXPECT_EQ(Host.Store().Catalog(ciXRpt).Row(1).RecvId, 3);
    EXPECT_TRUE(QFile::exists(second));
    const QByteArray file = ReadFile(Host.Store().Catalog(ciXRpt).Path());
    EXPECT_THAT(file, Not(ContainsText("2.hex")));
    EXPECT_THAT(file, ContainsText("1.hex"));
    EXPECT_THAT(file, ContainsText("3.hex"));
    // an empty catalogue asks nothing
    auto cash = Open<TfrmXPLURpt>();
    cash->btnDeleteClick();
    EXPECT_EQ(Host.Shown.size(), 2);
}

TEST_F(ReportPages, UploadFetchesAndMakesTheNewRowCurrent)
{
    Dir.Context.PortNumber = 2;
    Dir.Context.BaudRateIndex = 0;
    TSimLink sim{Dir.Context};
    TRecordingSink sink;
    Host.OnUpload = [&](TReportPage p) { return FetchReport(Host.Store(), *sim.Link, sink, p); };
    auto page = Open<TfrmXRpt>();
    const QByteArray day = DayImage().Bytes;
    AddRow(*page, QStringLiteral("1.hex"), &day);
    AddRow(*page, QStringLiteral("2.hex"), &day);
    page->dxDBGrid1->sortByColumn(0, Qt::DescendingOrder);
    page->SetCurrentRow(0);
    page->btnUploadClick();
    EXPECT_EQ(Host.Shown, QStringList());
    ASSERT_EQ(page->Catalog()->rowCount(), 3);
    EXPECT_EQ(page->CurrentRow(), 2);
    EXPECT_EQ(page->dxDBGrid1->currentIndex().row(), 0);  // at the top, sorted the other way
    const QString path = Host.Store().Catalog(ciXRpt).Row(2).RecvFile;
    EXPECT_EQ(ReadFile(path).size(), 512);
    EXPECT_EQ(Host.Results, QStringList{QStringLiteral("Report 3 fetched and stored in %1").arg(path)});
    // and it shows
    page->btnShowClick();
    EXPECT_TRUE(page->HasReport());
    EXPECT_TRUE(page->lblFile->text().startsWith(QStringLiteral("3  ")));

    // a failed fetch adds nothing and leaves the list where it was
    sim.Line.Faults.Silent = true;
    page->btnUploadClick();
    EXPECT_EQ(page->Catalog()->rowCount(), 3);
    EXPECT_EQ(page->CurrentRow(), 2);
    ASSERT_EQ(Host.Results.size(), 2);
    EXPECT_TRUE(Host.Results.last().startsWith(QStringLiteral("The report was not fetched: Connect"))) << Host.Results.last().toStdString();
}

// PLU records: name 12, department 1, price 4, barcode 7, flag 1, [stock 4,]
// quantity 4, total 5.
QByteArray PLURecord(const char *name, bool stock)
{
    QByteArray rec = QByteArray(name).leftJustified(12, ' ');
    rec += FromHex("03 00 00 01 50 00 00 00 00 00 00 00 00");
    if (stock)
        rec += FromHex("00 01 00 00");  // 10.000
    rec += FromHex("00 00 00 00 00 00 00 00 12");
    return rec;
}

QByteArray PLUFile(bool stock, int records)
{
    QByteArray bytes = FromHex(stock ? "02 01" : "02 01") + QByteArray(254, '\0');
    bytes[39] = stock ? 1 : 0;
    const int size = stock ? 38 : 34;
    for (int j = 1; j <= records; ++j)
        bytes += j == 1 ? PLURecord("FIRST", stock)
                 : j == 2 ? PLURecord("SECOND", stock)
                 : j == 3000 ? PLURecord("LAST", stock)
                 : j > 3000 ? PLURecord("NO PLU", stock)
                 : QByteArray(size, '\0');
    return bytes;
}

TEST_F(ReportPages, PLUPageReadsUsualAndStockModeFiles)
{
    auto page = Open<TfrmXPLURpt>();
    TItemTableModel &grid = *page->PLUTable;
    // usual mode: 3003 records of 34 bytes, the last three no PLUs
    const QByteArray usual = PLUFile(false, 3003);
    ASSERT_EQ(usual.size(), 102358);
    AddRow(*page, QStringLiteral("usual.hex"), &usual);
    page->btnShowClick();
    EXPECT_EQ(Host.Shown, QStringList());
    EXPECT_EQ(grid.Row(1), (QStringList{"FIRST", "3", "1.50", "0", "0", "0.000", "0.000", "0.12"}));
    EXPECT_EQ(grid.Cell(1, 3000), QStringLiteral("LAST"));
    EXPECT_EQ(grid.Cell(3, 2999), QStringLiteral("0.00"));
    EXPECT_FALSE(page->Status().StockEnabled);  // the page keeps the file's status
    EXPECT_EQ(page->Status().Decimals, 2);

    // stock mode: 38-byte records whatever the register attached now says
    const QByteArray stock = PLUFile(true, 3000);
    ASSERT_EQ(stock.size(), 114256);
    AddRow(*page, QStringLiteral("stock.hex"), &stock);
    page->btnShowClick();
    EXPECT_EQ(grid.Row(2), (QStringList{"SECOND", "3", "1.50", "0", "0", "10.000", "0.000", "0.12"}));
    EXPECT_EQ(grid.Cell(1, 3000), QStringLiteral("LAST"));
    EXPECT_TRUE(page->Status().StockEnabled);

    // a short file: the rows beyond its records keep what they showed
    grid.SetCell(1, 3, QStringLiteral("EDITED"));
    const QByteArray shortFile = PLUFile(false, 1);
    AddRow(*page, QStringLiteral("short.hex"), &shortFile);
    page->btnShowClick();
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("FIRST"));
    EXPECT_EQ(grid.Cell(1, 2), QStringLiteral("SECOND"));
    EXPECT_EQ(grid.Cell(6, 2), QStringLiteral("10.000"));
    EXPECT_EQ(grid.Cell(1, 3), QStringLiteral("EDITED"));
    EXPECT_TRUE(page->lblFile->text().endsWith(QStringLiteral("short.hex")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportPages, DepartmentPageShortAndEmptyFiles)
{
    auto page = Open<TfrmDepRpt>();
    EXPECT_EQ(page->DeptmentGrid->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_EQ(page->DeptmentTable->RowCount(), 9);
    // 300 bytes: department 1 partly (its name), the others zeros
    TReportImage img(300);
    img.Put(0, "02");
    img.Put(256, "44 41 49 52 59 20 20 20 20 20 20 20");  // "DAIRY"
    for (int row = 1; row <= 8; ++row)
        page->DeptmentTable->SetCell(1, row, QStringLiteral("OLD"));
    const QString path = AddRow(*page, QStringLiteral("dept.hex"), &img.Bytes);
    page->btnShowClick();
    EXPECT_EQ(page->DeptmentTable->Cell(1, 1), QStringLiteral("DAIRY"));
    for (int row = 2; row <= 8; ++row)
        EXPECT_EQ(page->DeptmentTable->Cell(1, row), QString()) << row;
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("1  ") + path);
    // an empty file: not even the label
    const QByteArray empty;
    AddRow(*page, QStringLiteral("empty.hex"), &empty);
    page->btnShowClick();
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("1  ") + path);
    EXPECT_EQ(page->DeptmentTable->Cell(1, 1), QStringLiteral("DAIRY"));
}

// entry 0: barcode (bytes 12-18), price 0x00 0x00 0x01 0x50, sold 0x00 0x12, returned 0x00 0x03
// Cells 0..6 of a recycling grid row.
QStringList RecyRow(const TRecyGridModel &model, int row)
{
    QStringList cells;
    for (int c = 0; c < TRecyGridModel::ColumnCount; ++c)
        cells << model.Cell(c, row);
    return cells;
}

QByteArray RecyclingReport()
{
    TReportImage img(2048);
    img.Put(0, "02");
    img.Put(256 + 12, "00 05 90 00 00 00 01 00 00 01 50 00 12 00 03");
    return img.Bytes;
}

TEST_F(ReportPages, RecyclingReportIsKeptByThePageAndHandedToTheHost)
{
    const TRecyTable before = RecyTable;
    auto page = Open<TfrmRecyRpt>();
    EXPECT_EQ(page->RecyGrid->columnWidth(2), 198);
    EXPECT_EQ(page->RecyGrid->verticalHeader()->defaultSectionSize(), 20);
    const QByteArray report = RecyclingReport();
    AddRow(*page, QStringLiteral("recy.hex"), &report);
    page->btnShowClick();
    EXPECT_EQ(Host.Shown, QStringList());
    const TRecyTable &entries = page->Entries();
    EXPECT_EQ(entries[0].PkgPrice, QStringLiteral("1.50"));
    EXPECT_EQ(entries[0].SoldQty, 12);
    EXPECT_DOUBLE_EQ(entries[0].SoldTotal, 18.0);
    EXPECT_EQ(entries[0].RtnQty, 3);
    EXPECT_EQ(entries[1].PLUNo, QStringLiteral("2"));
    EXPECT_EQ(RecyRow(*page->RecyModel, 1), (QStringList{"1", "1.50", "59000000001", "12", "18.00", "3", "4.50"}));
    EXPECT_EQ(page->Status().Decimals, 2);
    // the host gets the entries; the page itself changes no program-wide table
    ASSERT_EQ(Host.RecyclingRead.size(), 1);
    EXPECT_EQ(Host.RecyclingRead.first(), entries);
    EXPECT_EQ(RecyTable, before);
}

// In the main window a recycling report's entries become the recycling
// table as one step of the undo history: the editor shows them, the set is
// modified, and Undo brings the old table back.
TEST_F(ReportPages, RecyclingReportGoesIntoTheRecyclingTableUndoably)
{
    const QByteArray report = RecyclingReport();
    const QString path = Dir.File(QStringLiteral("recy.hex"));
    Dir.Write(QStringLiteral("recy.hex"), report);
    TReportStore(Dir.Context).OpenReportCatalog(ciRecyRpt).Append(path);
    TMainForm form(Dir.Context);
    form.FileCommands->History->Reset();
    TablesModified = false;
    const TRecyTable before = RecyTable;
    auto *page = qobject_cast<TfrmRecyRpt *>(form.ReportPanel->OpenPage(rpRecycling));
    ASSERT_NE(page, nullptr);
    page->btnShowClick();
    EXPECT_EQ(RecyTable, page->Entries());
    EXPECT_EQ(RecyTable[0].SoldQty, 12);
    EXPECT_TRUE(TablesModified);
    EXPECT_EQ(form.Status1->currentMessage(), AppTexts.RecyclingReportTaken);

    // the recycling editor shows the report's entries
    QTimer::singleShot(0, form.FileCommands->RecyForm, &QDialog::reject);
    form.FileCommands->RecyForm->EditRecycling();
    EXPECT_EQ(RecyRow(*form.FileCommands->RecyForm->RecyModel, 1).mid(1, 4), (QStringList{"1.50", "59000000001", "12", "18.00"}));

    // Show of the same report again is no second step
    page->btnShowClick();
    form.UndoItem->trigger();
    EXPECT_EQ(RecyTable, before);
    EXPECT_FALSE(TablesModified);
    EXPECT_FALSE(form.UndoItem->isEnabled());
}

// In the main window: the menu command creates its page once, opens the
// catalogue, names the panel after the menu item and opens the panel over
// the item grids; the page keeps its drawing when opened again.
TEST_F(ReportPages, MenuCommandsInTheReportPanel)
{
    const QString path = Dir.File(QStringLiteral("day.hex"));
    ASSERT_TRUE(DayImage().Write(path));
    TReportStore(Dir.Context).OpenReportCatalog(ciXRpt).Append(path);
    TMainForm form(Dir.Context);
    form.resize(1200, 800);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.pnlOwn->IsOpen());
    form.mnuDailyRpt->trigger();
    auto *daily = form.pnlOwn->Pages()->findChild<TfrmXRpt *>();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(form.pnlOwn->Pages()->currentWidget(), daily);
    EXPECT_EQ(form.LabelEffect1->text(), QStringLiteral("Daily report"));
    EXPECT_TRUE(form.pnlOwn->IsOpen());
    // the panel covers the item grids: no grid row shows above it
    EXPECT_EQ(form.VSplitter->sizes().value(0), 0);
    EXPECT_FALSE(form.HSplitter->isVisible() && form.HSplitter->height() > 0);
    ASSERT_EQ(daily->Catalog()->rowCount(), 1);
    daily->btnShowClick();
    ASSERT_TRUE(daily->HasReport());

    form.mnuCashRpt->trigger();
    EXPECT_EQ(form.LabelEffect1->text(), QStringLiteral("Cash report"));
    form.mnuPLURpt->trigger();
    EXPECT_EQ(form.LabelEffect1->text(), QStringLiteral("PLU report"));
    form.mnuDailyRpt->trigger();
    EXPECT_EQ(form.pnlOwn->Pages()->findChildren<TfrmXRpt *>().size(), 1);
    EXPECT_EQ(form.pnlOwn->Pages()->currentWidget(), daily);
    EXPECT_TRUE(daily->HasReport());
    EXPECT_EQ(form.pnlOwn->Pages()->count(), 3);
    for (QAction *a : {form.mnuPLURpt, form.mnuDeptRpt, form.mnuRecyRpt, form.mnuDailyRpt, form.mnuClerkRpt,
                       form.mnuCashRpt})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

}  // namespace
