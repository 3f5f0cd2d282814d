// Show selected report: the summary rows, labels and sums of the daily,
// cashier and cash pages, grouping with group footers, the model contract
// of the summary model and its grouping proxy, the item pages summed item
// by item, and the walk's rules (missing and empty files, the label, the
// selection, the cursor).

#include "items/itemgrid.h"
#include "items/recymodel.h"
#include "reports/cashrptpage.h"
#include "reports/clerkrptpage.h"
#include "reports/deprptpage.h"
#include "reports/pagehost.h"
#include "reports/recyrptpage.h"
#include "reports/reportimage.h"
#include "reports/reporttexts.h"
#include "reports/summaryview.h"
#include "reports/xplurptpage.h"
#include "reports/xrptpage.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A daily report: rate slot 1 23.00 %, slot 2 8.00 %; the date (YY MM DD),
// the gross sales of VAT groups 1 and 2, cashier A and B (count, amount)
// and the cash in drawer.
QByteArray Day(const char *date, const char *gross1, const char *gross2, const char *clerkA = "00 00 00 00 00 00 00",
               const char *clerkB = "00 00 00 00 00 00 00", const char *cash = "00 00 00 00 00")
{
    TReportImage img = DayImage();
    img.Put(5, "23 00 08 00");
    img.Put(40, date);
    img.Daily(186, gross1);
    img.Daily(191, gross2);
    img.Daily(153, clerkA);
    img.Daily(160, clerkB);
    img.Daily(66, cash);
    return img.Bytes;
}

// The three reports of the daily tests (net = gross / 1.23 and / 1.08):
//   ID 4  15-03-2024  A 123.00 (net 100.00, tax 23.00)  B 108.00 (100.00, 8.00)
//   ID 9  15-03-2024  A 246.00 (200.00, 46.00)          B 54.00 (50.00, 4.00)
//   ID 12 16-03-2024  A 61.50 (50.00, 11.50)            B 0
const QByteArray Report4 = Day("24 03 15", "00 00 01 23 00", "00 00 01 08 00", "05 00 00 00 02 00 00",
                               "00 00 00 00 00 00 00", "00 00 00 50 00");
const QByteArray Report9 = Day("24 03 15", "00 00 02 46 00", "00 00 00 54 00", "00 00 00 00 00 00 00",
                               "02 00 00 00 00 10 50", "00 00 00 25 25");
const QByteArray Report12 = Day("24 03 16", "00 00 00 61 50", "00 00 00 00 00");

class Summary : public TReportPageTest {
protected:
    QLocale FLocale;

    void SetUp() override
    {
        TReportPageTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(FLocale);
        TReportPageTest::TearDown();
    }

    // Catalogue rows 1..12; the files of 4, 9 and 12 hold the reports above,
    // 11 is empty, the others do not exist.
    void AddTwelve(TReportForm &page)
    {
        const QByteArray empty;
        for (int id = 1; id <= 12; ++id) {
            const QString name = QStringLiteral("day%1.hex").arg(id);
            AddRow(page, name, id == 4 ? &Report4 : id == 9 ? &Report9 : id == 12 ? &Report12 : id == 11 ? &empty : nullptr);
        }
    }
    // Selects the catalogue rows of those IDs (1-based rows) in the list.
    static void Select(TReportForm &page, const QList<int> &ids)
    {
        page.dxDBGrid1->clearSelection();
        QAbstractItemModel *list = page.dxDBGrid1->model();
        for (int r = 0; r < list->rowCount(); ++r)
            if (ids.contains(list->index(r, 0).data().toInt()))
                page.dxDBGrid1->selectionModel()->select(list->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QStringList Column(const QAbstractItemModel &m, int column, const QModelIndex &parent = QModelIndex())
    {
        QStringList texts;
        for (int r = 0; r < m.rowCount(parent); ++r)
            texts << m.index(r, column, parent).data().toString();
        return texts;
    }
};

TEST_F(Summary, DailyRowsSumsAndLabel)
{
    auto page = Open<TfrmXRpt>();
    AddTwelve(*page);
    page->resize(1200, 500);
    page->show();
    Select(*page, {4, 9, 10, 11, 12});  // 10 missing, 11 empty: both skipped without a word
    page->btnShowSelectClick();
    EXPECT_EQ(Host.Shown, QStringList());
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("4 ----- 12"));
    EXPECT_TRUE(page->pnlShowSelect->isVisible());
    EXPECT_TRUE(page->dxDBGrid1->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(page->CurrentRow(), 11);  // the last row walked
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const TSummaryModel &m = *page->dxShowSelect;
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 19);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Report ID"));
    EXPECT_EQ(m.Field(3), int(sfNoTAXA));
    EXPECT_EQ(m.Field(18), int(sfTotTAXH));
    EXPECT_EQ(Column(m, 0), (QStringList{"4", "9", "12"}));
    EXPECT_EQ(Column(m, 1), (QStringList{"15-03-2024", "15-03-2024", "16-03-2024"}));
    EXPECT_EQ(Column(m, 2), (QStringList{"09:05:07", "09:05:07", "09:05:07"}));
    EXPECT_EQ(Column(m, m.ColumnOf(sfNoTAXA)), (QStringList{"$100.00", "$200.00", "$50.00"}));
    EXPECT_EQ(Column(m, m.ColumnOf(sfTotTAXA)), (QStringList{"$23.00", "$46.00", "$11.50"}));
    EXPECT_DOUBLE_EQ(m.index(1, m.ColumnOf(sfNoTAXB)).data(Qt::EditRole).toDouble(), 50.0);

    // the footer: each NoTAX and TotTAX column summed, nothing under ID, date, time
    const TSummaryProxy &proxy = *page->SummaryView->Proxy;
    const struct {
        int Field;
        const char *Sum;
    } sums[] = {{sfRptID, ""},         {sfRptDate, ""},       {sfRptTime, ""},       {sfNoTAXA, "$350.00"},
                {sfNoTAXB, "$150.00"}, {sfNoTAXC, "$0.00"},   {sfNoTAXH, "$0.00"},   {sfTotTAXA, "$80.50"},
                {sfTotTAXB, "$12.00"}, {sfTotTAXC, "$0.00"},  {sfTotTAXH, "$0.00"}};
    for (const auto &s : sums)
        EXPECT_EQ(proxy.TotalText(m.ColumnOf(s.Field)), QLatin1String(s.Sum)) << SummaryFieldName(s.Field).toStdString();

    // a walk whose first row is missing does not add to the label of before
    Select(*page, {1, 9});
    page->btnShowSelectClick();
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("4 ----- 12"));
    EXPECT_EQ(m.rowCount(), 1);
    // one row: its number and the separator
    Select(*page, {9});
    page->btnShowSelectClick();
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("9 ----- "));
    // nothing selected: an empty table
    page->btnShowSelectClick();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(proxy.TotalText(m.ColumnOf(sfNoTAXA)), QStringLiteral("$0.00"));
    // Show hides the summary panel again
    page->btnShowClick();
    EXPECT_FALSE(page->pnlShowSelect->isVisible());
}

TEST_F(Summary, CashierAndCashColumnsAndSums)
{
    auto clerk = Open<TfrmClerkRpt>();
    AddTwelve(*clerk);
    Select(*clerk, {4, 9, 12});
    clerk->btnShowSelectClick();
    const TSummaryModel &c = *clerk->dxShowSelect;
    ASSERT_EQ(c.columnCount(), 11);
    QStringList titles;
    for (int col = 0; col < c.columnCount(); ++col)
        titles << SummaryFieldName(c.Field(col));
    EXPECT_EQ(titles, (QStringList{"RptID", "RptDate", "RptTime", "ClerkACnt", "ClerkAAmt", "ClerkBCnt", "ClerkBAmt",
                                   "ClerkCCnt", "ClerkCAmt", "ClerkDCnt", "ClerkDAmt"}));
    EXPECT_EQ(Column(c, c.ColumnOf(sfClerkACnt)), (QStringList{"5", "0", "0"}));
    EXPECT_EQ(Column(c, c.ColumnOf(sfClerkACnt + 3)), (QStringList{"$0.00", "$10.50", "$0.00"}));
    const TSummaryProxy &cp = *clerk->SummaryView->Proxy;
    EXPECT_EQ(cp.TotalText(c.ColumnOf(sfClerkACnt)), QStringLiteral("5"));
    EXPECT_EQ(cp.TotalText(c.ColumnOf(sfClerkACnt + 1)), QStringLiteral("$200.00"));
    EXPECT_EQ(cp.TotalText(c.ColumnOf(sfClerkACnt + 2)), QStringLiteral("2"));
    EXPECT_EQ(cp.TotalText(c.ColumnOf(sfClerkACnt + 3)), QStringLiteral("$10.50"));
    EXPECT_EQ(cp.TotalText(c.ColumnOf(sfClerkACnt + 7)), QStringLiteral("$0.00"));

    auto cash = Open<TfrmCashRpt>();
    AddTwelve(*cash);
    Select(*cash, {4, 9, 12});
    cash->btnShowSelectClick();
    const TSummaryModel &d = *cash->dxShowSelect;
    ASSERT_EQ(d.columnCount(), 4);
    EXPECT_EQ(d.Field(3), int(sfCASHID));
    EXPECT_EQ(Column(d, 3), (QStringList{"$50.00", "$25.25", "$0.00"}));
    EXPECT_EQ(cash->SummaryView->Proxy->TotalText(3), QStringLiteral("$75.25"));
    // the language's label, and an empty label shows the field's name
    const TSummaryTexts saved = SummaryTexts;
    SummaryTexts.FieldLabels[sfCASHID] = QStringLiteral("Kasa");
    EXPECT_EQ(d.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Kasa"));
    SummaryTexts.FieldLabels[sfCASHID].clear();
    EXPECT_EQ(d.headerData(3, Qt::Horizontal).toString(), QStringLiteral("CASHID"));
    SummaryTexts = saved;
}

TEST_F(Summary, GroupedByDateWithGroupFooters)
{
    auto page = Open<TfrmXRpt>();
    AddTwelve(*page);
    page->resize(1200, 500);
    page->show();
    Select(*page, {4, 9, 12});
    page->btnShowSelectClick();
    TSummaryView &view = *page->SummaryView;
    const TSummaryModel &m = *page->dxShowSelect;
    const TSummaryProxy &p = *view.Proxy;
    const int dateCol = m.ColumnOf(sfRptDate), netA = m.ColumnOf(sfNoTAXA), taxA = m.ColumnOf(sfTotTAXA);

    // "Group By This Field" of the header menu
    std::unique_ptr<QMenu> menu(view.HeaderMenu(dateCol, nullptr));
    QAction *group = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == SummaryTexts.GroupByField)
            group = a;
    ASSERT_NE(group, nullptr);
    group->trigger();
    ASSERT_EQ(p.GroupColumn(), dateCol);
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(p.index(0, 0).data().toString(), QStringLiteral("Date : 15-03-2024"));
    EXPECT_EQ(p.index(1, 0).data().toString(), QStringLiteral("Date : 16-03-2024"));
    EXPECT_EQ(p.index(0, 0).data(SummaryRowKindRole).toInt(), int(srGroup));
    EXPECT_EQ(p.headerData(dateCol, Qt::Horizontal).toString(), QStringLiteral("Date"));  // not a row's title
    const QModelIndex first = p.index(0, 0);
    ASSERT_EQ(p.rowCount(first), 3);  // reports 4 and 9, then the footer
    EXPECT_EQ(Column(p, 0, first), (QStringList{"4", "9", ""}));
    EXPECT_EQ(p.index(2, 0, first).data(SummaryRowKindRole).toInt(), int(srGroupFooter));
    EXPECT_EQ(p.index(2, netA, first).data().toString(), QStringLiteral("$300.00"));
    EXPECT_EQ(p.index(2, taxA, first).data().toString(), QStringLiteral("$69.00"));
    const QModelIndex second = p.index(1, 0);
    EXPECT_EQ(p.index(1, netA, second).data().toString(), QStringLiteral("$50.00"));
    EXPECT_EQ(p.index(1, taxA, second).data().toString(), QStringLiteral("$11.50"));
    EXPECT_EQ(p.TotalText(netA), QStringLiteral("$350.00"));  // the table's footer stays
    EXPECT_TRUE(view.View->isExpanded(first));
    EXPECT_TRUE(view.View->isFirstColumnSpanned(0, QModelIndex()));
    EXPECT_FALSE(view.GroupByBox->Hint->isVisible());
    EXPECT_EQ(view.GroupByBox->Chip->text(), QStringLiteral("Date"));

    // sorted by the grouped column the other way: the groups turn round;
    // sorted by NoTAXA descending: the rows within a group follow
    view.SortBy(dateCol, Qt::DescendingOrder);
    EXPECT_EQ(p.index(0, 0).data().toString(), QStringLiteral("Date : 16-03-2024"));
    view.SortBy(netA, Qt::DescendingOrder);
    EXPECT_EQ(Column(p, 0, p.index(0, 0)), (QStringList{"9", "4", ""}));

    // the footer menu: Max instead of Sum, in the group footers too
    view.Model()->SetAggregate(netA, saMax);
    EXPECT_EQ(p.index(2, netA, p.index(0, 0)).data().toString(), QStringLiteral("$200.00"));
    EXPECT_EQ(p.TotalText(netA), QStringLiteral("$200.00"));
    view.Model()->SetAggregate(netA, saSum);

    // ungrouped; then grouped again by dropping the column on the area
    view.Ungroup();
    EXPECT_EQ(p.rowCount(), 3);
    EXPECT_TRUE(view.GroupByBox->Hint->isVisible());
    EXPECT_EQ(view.GroupByBox->Hint->text(), QStringLiteral("Drag a column header here to group by that column"));
    QMimeData mime;
    mime.setData(TSummaryView::ColumnMime(), QByteArray::number(dateCol));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view.GroupByBox, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view.GroupByBox, &drop);
    EXPECT_EQ(p.GroupColumn(), dateCol);
    EXPECT_EQ(p.rowCount(), 2);
}

// The model contract of the summary model and the grouping proxy through
// fills, sorting, grouping and a change of footers.
TEST_F(Summary, ModelAndProxyKeepTheContract)
{
    TSummaryModel model(rpDaily);
    TSummaryProxy proxy;
    proxy.SetSummary(&model);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<TSummaryRow> rows;
    for (int i = 0; i < 5; ++i) {
        TSummaryRow row;
        row.Numbers[sfRptID] = i + 1;
        row.RptDate = i < 3 ? QStringLiteral("01-02-2024") : QStringLiteral("31-01-2024");
        row.Numbers[sfNoTAXA] = ToCurrency(10.25 * (i + 1));
        rows << row;
    }
    model.SetRows(rows);
    proxy.sort(model.ColumnOf(sfRptDate), Qt::AscendingOrder);
    // dates order by year, month, day: 31-01 before 01-02
    EXPECT_EQ(proxy.index(0, 0).data().toInt(), 4);
    proxy.SetGroupColumn(model.ColumnOf(sfRptDate));
    ASSERT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("Date : 31-01-2024"));
    EXPECT_EQ(proxy.mapToSource(proxy.index(1, 0, proxy.index(1, 0))).row(), 1);
    EXPECT_EQ(proxy.mapFromSource(model.index(4, 3)), proxy.index(1, 3, proxy.index(0, 0)));
    EXPECT_FALSE(proxy.mapToSource(proxy.index(3, 0, proxy.index(1, 0))).isValid());  // the footer
    model.SetAggregate(model.ColumnOf(sfNoTAXA), saAverage);
    EXPECT_EQ(proxy.index(3, model.ColumnOf(sfNoTAXA), proxy.index(1, 0)).data().toString(), QStringLiteral("$20.50"));
    model.SetAggregate(model.ColumnOf(sfRptDate), saSum);  // no sum of texts
    EXPECT_EQ(model.Aggregate(model.ColumnOf(sfRptDate)), saNone);
    model.SetAggregate(model.ColumnOf(sfRptDate), saCount);
    EXPECT_EQ(proxy.TotalText(model.ColumnOf(sfRptDate)), QStringLiteral("5"));
    model.SetRows(rows.mid(0, 2));
    EXPECT_EQ(proxy.rowCount(), 1);
    proxy.SetGroupColumn(-1);
    proxy.sort(-1);
    EXPECT_EQ(proxy.rowCount(), 2);
    model.Clear();
    EXPECT_EQ(proxy.rowCount(), 0);
}

// PLU report images: status block (2 decimals), then records of 34 bytes:
// name 12, department 1, price 4, barcode 7, flag 1, quantity 4, total 5.
QByteArray PLUReport(const QList<QByteArray> &records)
{
    QByteArray bytes = FromHex("02") + QByteArray(255, '\0');
    for (const QByteArray &r : records)
        bytes += r;
    return bytes;
}
QByteArray PLU(const char *name, const char *quantity, const char *total)
{
    return QByteArray(name).leftJustified(12, ' ') + FromHex("01 00 00 01 50 00 00 00 00 00 00 00 00") +
           FromHex(quantity) + FromHex(total);
}

TEST_F(Summary, PLUReportsSummedItemByItem)
{
    auto page = Open<TfrmXPLURpt>();
    const QByteArray none(34, '\0');
    // PLU 5 sold 2 (3.00) and then 3 (4.50); PLU 1 only in the first report
    const QByteArray first =
        PLUReport({PLU("MILK", "00 00 10 00", "00 00 00 01 00"), none, none, none,
                   PLU("APPLE", "00 00 20 00", "00 00 00 03 00")});
    const QByteArray second = PLUReport({none, none, none, none, PLU("APPLES", "00 00 30 00", "00 00 00 04 50")});
    AddRow(*page, QStringLiteral("a.hex"), &first);
    AddRow(*page, QStringLiteral("gone.hex"));
    AddRow(*page, QStringLiteral("b.hex"), &second);
    page->PLUTable->SetCell(1, 3000, QStringLiteral("OLD"));
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    EXPECT_EQ(Host.Shown, QStringList());
    TItemTableModel &grid = *page->PLUTable;
    EXPECT_EQ(grid.Cell(1, 5), QStringLiteral("APPLES"));
    EXPECT_EQ(grid.Cell(7, 5), QStringLiteral("5.000"));
    EXPECT_EQ(grid.Cell(8, 5), QStringLiteral("7.50"));
    EXPECT_EQ(grid.Cell(1, 1), QString());  // the name of the last report read
    EXPECT_EQ(grid.Cell(7, 1), QStringLiteral("1.000"));
    EXPECT_EQ(grid.Cell(8, 1), QStringLiteral("1.00"));
    EXPECT_EQ(grid.Cell(1, 3000), QString());  // every row written
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("1 ----- 3"));
    EXPECT_TRUE(page->dxDBGrid1->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(page->Status().Decimals, 2);  // the last report's status

    // an empty file ends the command: the grid and the selection stay
    const QByteArray empty;
    AddRow(*page, QStringLiteral("empty.hex"), &empty);
    grid.SetCell(1, 5, QStringLiteral("KEEP"));
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    EXPECT_EQ(grid.Cell(1, 5), QStringLiteral("KEEP"));
    EXPECT_EQ(page->dxDBGrid1->selectionModel()->selectedRows().size(), 4);
    // nothing selected: nothing changes
    page->dxDBGrid1->clearSelection();
    page->btnShowSelectClick();
    EXPECT_EQ(grid.Cell(1, 5), QStringLiteral("KEEP"));
}

TEST_F(Summary, DepartmentReportsSkipEmptyFiles)
{
    auto page = Open<TfrmDepRpt>();
    // department 1: name, limitation 1, tax 1, flag 0, price 1.00, quantity, total
    const auto dept = [](const char *name, const char *quantity, const char *total) {
        TReportImage img(512);
        img.Put(0, "02");
        const QByteArray rec = QByteArray(name).leftJustified(12, ' ') + FromHex("01 01 00 00 00 01 00") +
                               FromHex(quantity) + FromHex(total);
        img.Bytes.replace(256, rec.size(), rec);
        return img.Bytes;
    };
    const QByteArray a = dept("DAIRY", "00 00 20 00", "00 00 00 04 00");
    const QByteArray b = dept("DAIRY2", "00 00 05 00", "00 00 00 01 25");
    const QByteArray empty;
    AddRow(*page, QStringLiteral("a.hex"), &a);
    AddRow(*page, QStringLiteral("b.hex"), &b);
    AddRow(*page, QStringLiteral("empty.hex"), &empty);
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    TItemTableModel &grid = *page->DeptmentTable;
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("DAIRY2"));
    EXPECT_EQ(grid.Cell(6, 1), QStringLiteral("2.500"));
    EXPECT_EQ(grid.Cell(7, 1), QStringLiteral("5.25"));
    EXPECT_EQ(grid.Cell(1, 2), QString());
    // the last row's file is empty: the label is not finished by it
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("1 ----- "));
    EXPECT_TRUE(page->dxDBGrid1->selectionModel()->selectedRows().isEmpty());
}

TEST_F(Summary, RecyclingSumsAndTheEmptyFirstFile)
{
    auto page = Open<TfrmRecyRpt>();
    // entry 0: price 1.50, sold (bytes 23-24) and returned (25-26)
    const auto recy = [](const char *sold, const char *returned, const char *barcode) {
        TReportImage img(2048);
        img.Put(0, "02");
        img.Put(256 + 12, barcode);
        img.Put(256 + 19, "00 00 01 50");
        img.Put(256 + 23, sold);
        img.Put(256 + 25, returned);
        return img.Bytes;
    };
    const QByteArray a = recy("00 12", "00 03", "00 00 00 00 00 01 11");
    const QByteArray b = recy("00 08", "00 01", "00 00 00 00 00 02 22");
    const QByteArray empty;
    AddRow(*page, QStringLiteral("empty.hex"), &empty);
    AddRow(*page, QStringLiteral("a.hex"), &a);
    AddRow(*page, QStringLiteral("b.hex"), &b);

    // the first file is empty: the command ends at once
    page->RecyModel->SetCell(3, 1, QStringLiteral("KEEP"));
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    EXPECT_EQ(page->RecyModel->Cell(3, 1), QStringLiteral("KEEP"));
    EXPECT_EQ(page->dxDBGrid1->selectionModel()->selectedRows().size(), 3);
    EXPECT_TRUE(Host.RecyclingRead.isEmpty());

    // a and b: sold 20 for 30.00, returned 4 for 6.00; b's own entries go
    // to the host, as Show of b hands them
    Select(*page, {2, 3});
    page->btnShowSelectClick();
    EXPECT_EQ(page->RecyModel->Cell(2, 1), QStringLiteral("222"));
    EXPECT_EQ(page->RecyModel->Cell(3, 1), QStringLiteral("20"));
    EXPECT_EQ(page->RecyModel->Cell(4, 1), QStringLiteral("30.00"));
    EXPECT_EQ(page->RecyModel->Cell(5, 1), QStringLiteral("4"));
    EXPECT_EQ(page->RecyModel->Cell(6, 1), QStringLiteral("6.00"));
    ASSERT_EQ(Host.RecyclingRead.size(), 1);
    EXPECT_EQ(Host.RecyclingRead.first()[0].SoldQty, 8);
    EXPECT_EQ(Host.RecyclingRead.first()[0].BCode, QStringLiteral("222"));
    EXPECT_EQ(page->Entries(), Host.RecyclingRead.first());
    EXPECT_EQ(page->lblFile->text(), QStringLiteral("2 ----- 3"));
}

TEST_F(Summary, UnreadableDigitsEndTheCommandAndRestoreTheCursor)
{
    auto page = Open<TfrmXRpt>();
    TReportImage bad = DayImage();
    bad.Put(46, "0A 00 00");
    AddRow(*page, QStringLiteral("good.hex"), &Report4);
    AddRow(*page, QStringLiteral("bad.hex"), &bad.Bytes);
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    ASSERT_EQ(Host.Shown.size(), 1);
    EXPECT_TRUE(Host.Shown.at(0).startsWith(QStringLiteral("error:"))) << Host.Shown.at(0).toStdString();
    EXPECT_THAT(Host.Shown.at(0), ContainsText(QStringLiteral("bad.hex")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(page->dxDBGrid1->selectionModel()->selectedRows().size(), 2);
}

// An unreadable report ends the walk, and the rows read before it stay.
TEST_F(Summary, RowsReadBeforeAnUnreadableReportStay)
{
    auto page = Open<TfrmXRpt>();
    TReportImage bad = DayImage();
    bad.Put(46, "0A 00 00");
    AddRow(*page, QStringLiteral("4.hex"), &Report4);
    AddRow(*page, QStringLiteral("9.hex"), &Report9);
    AddRow(*page, QStringLiteral("bad.hex"), &bad.Bytes);
    AddRow(*page, QStringLiteral("12.hex"), &Report12);
    page->dxDBGrid1->selectAll();
    page->btnShowSelectClick();
    ASSERT_EQ(Host.Shown.size(), 1);
    EXPECT_THAT(Host.Shown.at(0), ContainsText(QStringLiteral("bad.hex")));
    const TSummaryModel &m = *page->dxShowSelect;
    EXPECT_EQ(Column(m, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(page->SummaryView->Proxy->TotalText(m.ColumnOf(sfNoTAXA)), QStringLiteral("$300.00"));
    EXPECT_TRUE(page->pnlShowSelect->isVisible() || !page->isVisible());
}

// The summary's horizontal scroll bar and the table go together: at the
// left edge at first, a drag of the thumb to the right moves the table (its
// header and footer) the same way, and the thumb is drawn darker than the
// free part of its track so it cannot be taken for the track.
TEST_F(Summary, HorizontalScrollBarMovesWithTheTable)
{
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped);
        auto page = Open<TfrmXRpt>();
        AddTwelve(*page);
        page->resize(900, 400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        Select(*page, {4, 9, 12});
        page->btnShowSelectClick();
        if (grouped)
            page->SummaryView->GroupBy(page->dxShowSelect->ColumnOf(sfRptDate));
        QCoreApplication::processEvents();
        QTreeView *view = page->SummaryView->View;
        QScrollBar *bar = view->horizontalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(bar->maximum(), bar->minimum());
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_EQ(view->header()->offset(), 0);

        // the thumb where the style puts it for the value, at the left end
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        EXPECT_EQ(thumb.left(), groove.left());
        const QImage look = bar->grab().toImage();
        const int y = thumb.center().y();
        const int freeX = (thumb.right() + groove.right()) / 2;
        ASSERT_GT(groove.right() - thumb.right(), 4) << "no free track to compare with";
        EXPECT_LT(qGray(look.pixel(thumb.center().x(), y)), qGray(look.pixel(freeX, y)) - 24);

        // a drag of the thumb to the right scrolls the table to the right
        const QPoint from = thumb.center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 0)), bar->mapToGlobal(QPointF(from + QPoint(60, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(60, 0));
        EXPECT_GT(bar->value(), bar->minimum());
        EXPECT_EQ(view->header()->offset(), bar->value());
        // and back to the left edge
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(view->header()->offset(), 0);
    }
}

}  // namespace
