#include "app/aboutbox.h"
#include "app/mainform.h"
#include "base/languagefile.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "items/itemgrid.h"
#include "common/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QScrollBar>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { dir.Context.Codec.SetDecimalSeparator('.'); }
    void TearDown() override { PLUTitles[5] = QStringLiteral("Flag"); }

    std::unique_ptr<TMainForm> ShowForm(int edition = ProgramEdition)
    {
        auto form = std::make_unique<TMainForm>(dir.Context, nullptr, edition);
        form->resize(1200, 800);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    TTempProgramDir dir;
};

TEST_F(MainFormTest, StartsWithTitleDefaultsAndClosedReportPanel)
{
    auto form = ShowForm();
    EXPECT_EQ(form->windowTitle(), "QV27K PLU manager");
    EXPECT_EQ(form->PLUTable->Row(3000),
              QStringList({"", "1", "0.00", "0", "0", "0.000", "0.000", "0.00"}));
    EXPECT_EQ(form->DeptmentTable->Row(1),
              QStringList({"", "0", "", "0", "0.00", "0.000", "0.00"}));
    EXPECT_FALSE(form->pnlOwn->IsOpen());
    EXPECT_EQ(form->LabelEffect1->text(), "Report");
    EXPECT_GE(form->HSplitter->sizes().value(1), 400);
    EXPECT_EQ(form->Context().PortNumber, 2);
    EXPECT_EQ(form->Context().BaudRateIndex, 0);
    // Closed, the grids have the whole item area but the panel's bar; open,
    // the panel covers them; closed again, the grids have it all back.
    const int area = form->VSplitter->height();
    const int bar = form->pnlOwn->height();
    EXPECT_GE(form->HSplitter->height(), area - bar - form->VSplitter->handleWidth());
    for (int round = 0; round < 2; ++round) {
        form->pnlOwn->HotSpot()->click();
        EXPECT_TRUE(form->pnlOwn->IsOpen());
        EXPECT_GT(form->pnlOwn->height(), area * 3 / 4);
        form->pnlOwn->HotSpot()->click();
        EXPECT_FALSE(form->pnlOwn->IsOpen());
        EXPECT_EQ(form->pnlOwn->height(), bar);
        EXPECT_GE(form->HSplitter->height(), area - bar - form->VSplitter->handleWidth());
    }
}

// A report folder that cannot be made (a file in its place) is told in the
// status bar at the first showing, with the folder and the reason.
TEST_F(MainFormTest, ReportFolderThatCannotBeMadeIsToldAtStart)
{
    dir.Write(QStringLiteral("duFile"), "a file where the folder belongs");
    auto form = ShowForm();
    EXPECT_EQ(form->Status1->currentMessage(),
              QStringLiteral("Cannot create report directory. %1: File exists")
                  .arg(QDir::toNativeSeparators(dir.File(QStringLiteral("duFile")))));
}

TEST_F(MainFormTest, MenuSeparatorsAreNamedButShowNoText)
{
    TMainForm form(dir.Context);
    for (const char *name : {"N1", "N2", "N3", "N4", "N5", "N10", "N15"}) {
        const QAction *separator = form.findChild<QAction *>(name);
        ASSERT_NE(separator, nullptr) << name;
        EXPECT_TRUE(separator->isSeparator()) << name;
        EXPECT_EQ(separator->text(), "") << name;
    }
}

TEST_F(MainFormTest, EveryCommandHasItsName)
{
    TMainForm form(dir.Context);
    const char *names[] = {
        "NewItem", "N3", "OpenItem", "SaveItem", "SaveasItem", "N5", "RecyItem", "ParameterItem",
        "N15", "FontItem", "N10", "ExitItem", "mnuPLURpt", "mnuDeptRpt", "mnuRecyRpt",
        "mnuDailyRpt", "mnuClerkRpt", "mnuCashRpt", "N1", "mnuUploadallRpt", "CommsetItem",
        "DetectportItem", "N4", "TestItem", "DownloadItem", "UploadItem", "ContentItem", "N2",
        "AboutItem"};
    for (const char *name : names)
        EXPECT_NE(form.findChild<QAction *>(name), nullptr) << name;
    const char *buttons[] = {"NewBtn", "OpenBtn", "SaveBtn", "PreferencesBtn", "CommBtn",
                             "TestBtn", "DownLoadBtn", "UploadBtn", "ReportBtn", "ExitBtn"};
    for (const char *name : buttons)
        EXPECT_NE(form.findChild<QToolButton *>(name), nullptr) << name;
    for (const char *name : {"MainToolbar"})
        EXPECT_NE(form.findChild<QToolBar *>(name), nullptr) << name;
    for (const char *name : {"PLUGrid", "DeptmentGrid"})
        EXPECT_NE(form.findChild<TItemGrid *>(name), nullptr) << name;
    for (const char *name : {"PLULBL", "DeptLBL", "LabelEffect1", "Image1"})
        EXPECT_NE(form.findChild<QLabel *>(name), nullptr) << name;
    EXPECT_EQ(form.OpenItem->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(form.SaveItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(form.DownloadItem->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form.UploadItem->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(form.TestBtn->toolTip(), "Test");
    EXPECT_EQ(form.CommBtn->toolTip(), "Communication setting");
}

TEST_F(MainFormTest, EditionDecidesTheParameterCommand)
{
    // the manager is built as edition 2: no Parameter command
    EXPECT_EQ(ProgramEdition, 2);
    for (int edition : {2, 1}) {
        auto form = ShowForm(edition);
        EXPECT_EQ(form->ParameterItem->isVisible(), edition == 1);
        EXPECT_EQ(form->PreferencesBtn->isVisible(), edition == 1);
        EXPECT_FALSE(form->ReportBtn->isVisible());
    }
}

TEST_F(MainFormTest, HiddenKeysIgnoreShiftAndDifferFromMenuShortcuts)
{
    auto form = ShowForm();
    form->UploadItem->setEnabled(true);
    form->MemoryRangeAction->setEnabled(true);
    // only the key bindings are tested here: the commands would open their dialogs
    QObject::disconnect(form->UploadItem, &QAction::triggered, form.get(), nullptr);
    QObject::disconnect(form->MemoryRangeAction, &QAction::triggered, form.get(), nullptr);
    QSignalSpy upload(form->UploadItem, &QAction::triggered);
    QSignalSpy range(form->MemoryRangeAction, &QAction::triggered);

    form->PLUGrid->setFocus();
    QTest::keyClick(form->PLUGrid, Qt::Key_F3,
                    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->PLUTable->Cell(1, 8), "PLU-8");
    EXPECT_EQ(form->DeptmentTable->Cell(3, 8), "9");

    QTest::keyClick(form->PLUGrid, Qt::Key_F6);
    EXPECT_EQ(upload.count(), 1);
    EXPECT_EQ(range.count(), 0);
    QTest::keyClick(form->PLUGrid, Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(upload.count(), 1);
    EXPECT_EQ(range.count(), 1);
    // Ctrl alone is not a hidden key
    QTest::keyClick(form->PLUGrid, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(range.count(), 1);
}

TEST_F(MainFormTest, LogoStaysTwoPixelsFromTheRightEnd)
{
    auto form = ShowForm();
    for (int width : {900, 1300}) {
        form->resize(width, 700);
        (void)QTest::qWaitFor(
            [&] {
                return form->Image1->mapTo(form.get(), QPoint(0, 0)).x() + form->Image1->width()
                       == form->MainToolbar->mapTo(form.get(), QPoint(0, 0)).x() + form->MainToolbar->width() - 2;
            },
            2000);
        const QRect logo(form->Image1->mapTo(form.get(), QPoint(0, 0)), form->Image1->size());
        const QRect top(form->MainToolbar->mapTo(form.get(), QPoint(0, 0)), form->MainToolbar->size());
        EXPECT_EQ(logo.size(), QSize(105, 26));
        EXPECT_EQ(top.right() - logo.right(), 2) << width;
    }
}

// Summed widths of a grid's columns.
int ColumnsWidth(const TItemGrid &grid)
{
    int width = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        width += grid.columnWidth(c);
    return width;
}

TEST_F(MainFormTest, BothGridsFitTheWidthTheyHave)
{
    auto form = ShowForm();
    for (int width : {1600, 1366}) {
        SCOPED_TRACE(width);
        form->resize(width, 900);
        QApplication::processEvents();  // the layouts take the new size
        form->FitGridPanes();
        QApplication::processEvents();
        // the department grid shows every column: no horizontal scrolling
        EXPECT_LE(ColumnsWidth(*form->DeptmentGrid), form->DeptmentGrid->viewport()->width());
        EXPECT_FALSE(form->DeptmentGrid->horizontalScrollBar()->isVisible());
        // the PLU grid's columns reach its right edge: no empty strip
        if (width == 1600)
            EXPECT_EQ(ColumnsWidth(*form->PLUGrid), form->PLUGrid->viewport()->width());
        else
            EXPECT_GE(ColumnsWidth(*form->PLUGrid), form->PLUGrid->viewport()->width());
        EXPECT_EQ(ColumnsWidth(*form->DeptmentGrid), form->DeptmentGrid->viewport()->width());
    }
}

// Drags the handle between the grids by dx pixels, as the mouse does.
void DragSplitter(QSplitter &splitter, int dx)
{
    QSplitterHandle *handle = splitter.handle(1);
    const QPointF at(handle->width() / 2.0, handle->height() / 2.0);
    const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, handle->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(dx / 2.0, 0), Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPointF(dx, 0), Qt::NoButton);
}

TEST_F(MainFormTest, NarrowWindowKeepsThePLUGridWideAndTheSplitIsRemembered)
{
    auto form = ShowForm();
    // 600 pixels: the PLU grid keeps most of the width, the department
    // grid scrolls; wide again, the department side has its width back
    const int wide = form->DeptmentGrid->width();
    form->resize(600, 600);
    QApplication::processEvents();
    EXPECT_GT(form->PLUGrid->width(), form->DeptmentGrid->width());
    EXPECT_GE(form->PLUGrid->viewport()->width(), form->PLUGrid->columnWidth(0) + form->PLUGrid->columnWidth(1));
    form->resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(form->DeptmentGrid->width(), wide);

    // a drag is kept in SYSTEM.CFG and given again at the next start; a drag
    // past the department side's share stops at it
    DragSplitter(*form->HSplitter, 60);
    const int chosen = form->HSplitter->sizes().value(1);
    EXPECT_LT(chosen, wide + form->HSplitter->handleWidth() - 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadRememberedSize(dir.Context, "DepartmentWidth", 0) == chosen; }, 3000));
    DragSplitter(*form->HSplitter, -1000);
    EXPECT_LE(form->HSplitter->sizes().value(1), 1200 * 2 / 5);
    const int widest = form->HSplitter->sizes().value(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadRememberedSize(dir.Context, "DepartmentWidth", 0) == widest; }, 3000));
    form.reset();
    form = ShowForm();
    EXPECT_EQ(form->HSplitter->sizes().value(1), widest);
}

TEST_F(MainFormTest, LanguageFileIsNamedAfterTheExecutable)
{
    const struct {
        const char *Executable;
        const char *File;
    } cases[] = {
        {"/usr/bin/qv27k-manager", "qv27k-manager.LNG"},
        {"C:/POS/KASA.EXE", "KASA.LNG"},
        {"/opt/shop/shop.manager", "shop.LNG"},
    };
    for (const auto &c : cases) {
        NameLanguageFileAfter(dir.Context, c.Executable);
        EXPECT_EQ(LanguageFileName(dir.Context), dir.File(c.File)) << c.Executable;
    }
}

TEST(FillColumnWidths, GrowsInProportionAndEndsAtTheEdge)
{
    EXPECT_EQ(FillColumnWidths({100, 50, 50}, 400), QVector<int>({200, 100, 100}));
    EXPECT_EQ(FillColumnWidths({100, 50, 50}, 301), QVector<int>({150, 75, 76}));
    // narrower than the columns: they keep their widths and the view scrolls
    EXPECT_EQ(FillColumnWidths({100, 50, 50}, 150), QVector<int>({100, 50, 50}));
    EXPECT_EQ(FillColumnWidths({}, 150), QVector<int>());
}

TEST_F(MainFormTest, ColumnsFitTheFontAndTitles)
{
    auto form = ShowForm();
    QFont wide = form->PLUGrid->font();
    wide.setPointSize(20);
    form->PLUGrid->setFont(wide);
    form->PLUGrid->FitColumns();
    const QFontMetrics fm(form->PLUGrid->horizontalHeader()->font());
    // "Flag" has width factor 1: the title decides
    EXPECT_GE(form->PLUGrid->columnWidth(4), fm.horizontalAdvance("Flag") + 4);
    EXPECT_EQ(form->PLUGrid->columnWidth(0), QFontMetrics(wide).averageCharWidth() * 12 * 3 / 2);
    // a longer, translated title widens its column when fitted again
    PLUTitles[5] = "Oznaczenie towaru";
    form->PLUGrid->FitColumns();
    EXPECT_GE(form->PLUGrid->columnWidth(4), fm.horizontalAdvance("Oznaczenie towaru") + 4);
}

TEST_F(MainFormTest, DraggingANumberCellMovesTheRowAndTabDoesNotMoveTheCell)
{
    auto form = ShowForm();
    for (int row = 1; row <= 6; ++row)
        form->PLUTable->SetCell(1, row, QString("item %1").arg(row));
    // the header's move of row 5 to place 2, as a drag does it
    form->PLUGrid->verticalHeader()->moveSection(4, 1);
    EXPECT_EQ(form->PLUTable->Cell(1, 2), "item 5");
    EXPECT_EQ(form->PLUTable->Cell(1, 3), "item 2");
    EXPECT_EQ(form->PLUTable->Cell(1, 5), "item 4");
    // the header itself stays in order: the numbers are the positions
    EXPECT_EQ(form->PLUGrid->verticalHeader()->visualIndex(4), 4);

    form->PLUGrid->setFocus();
    form->PLUGrid->setCurrentIndex(form->PLUTable->index(0, 0));
    QTest::keyClick(form->PLUGrid, Qt::Key_Tab);
    EXPECT_EQ(form->PLUGrid->currentIndex(), form->PLUTable->index(0, 0));
}

TEST(HeaderCellTest, AlignmentAndWidths)
{
    EXPECT_EQ(HeaderTextAlignment(40, 60), Qt::AlignHCenter);
    EXPECT_EQ(HeaderTextAlignment(60, 60), Qt::AlignHCenter);
    EXPECT_EQ(HeaderTextAlignment(61, 60), Qt::AlignLeft);
    // average width 7: factor 12 gives 126, factor 1 gives 10 unless the title is wider
    EXPECT_EQ(FitColumnWidths(7, {12, 1, 1}, {30, 30, 2}), QVector<int>({126, 34, 10}));
}

TEST_F(MainFormTest, AboutBoxShowsTheOwnerLine)
{
    dir.Write("SYSTEM.CFG", "[Version]\nCompanyName=Corner Shop Ltd\n");
    TMainForm form(dir.Context);
    EXPECT_EQ(form.AboutBox->Label3D1->text(), "Corner Shop Ltd");
    EXPECT_EQ(form.AboutBox->NameLabel->text(), "QV27K PLU manager");
    EXPECT_EQ(form.AboutBox->windowTitle(), "About...");
#ifndef Q_OS_WIN
    EXPECT_THAT(form.AboutBox->ServiceKeysLabel->text(), ContainsText("Ctrl+Alt+Shift+F3"));
#endif
}

} // namespace
