// The File commands as the main window offers them: menu items and buttons
// enabled, keys typed into its grids marking the set, Exit asking first.
#include "app/mainform.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/filecommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The main window shown and active, in a program folder of its own.
class MainFileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator('.');
        form.resize(1200, 800);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        TablesModified = false;
        ResetDecimalSeparator();
    }
    TTempProgramDir dir;
    TMainForm form;
};

TEST_F(MainFileMenu, CommandsAreWiredAndExitAsks)
{
    for (QAction *a : {form.NewItem, form.OpenItem, form.SaveItem, form.SaveasItem, form.RecyItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    EXPECT_EQ(form.OpenItem->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(RecyTable[0].PkgPrice, "0.00");  // the recycling editor reset it

    int asked = 0;
    TSaveAnswer answer = saCancel;
    form.FileCommands->AskSave = [&] {
        ++asked;
        return answer;
    };
    TablesModified = false;
    form.PLUGrid->setFocus();
    form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 0));
    QTest::keyClicks(form.PLUGrid, "Tea");
    EXPECT_EQ(form.PLUTable->Cell(1, 1), "Tea");
    EXPECT_TRUE(TablesModified);

    form.ExitItem->trigger();  // Cancel
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible());
    answer = saNo;
    form.ExitItem->trigger();
    EXPECT_FALSE(form.isVisible());

    // Save as over the form's own grids, then the title shows the set
    form.FileCommands->GetSaveFileName = [this] { return dir.File("tea.PLU"); };
    EXPECT_TRUE(form.FileCommands->SaveasItemClick());
    EXPECT_EQ(dir.Read("tea.PLU"), "Tea\t1\t0.00\t0\t0\t0.000\t0.000\t0.00\r\n");
    EXPECT_TRUE(form.windowTitle().endsWith("tea.PLU][*]"));
}

TEST_F(MainFileMenu, EditMenuUndoesRedoesCopiesAndPastesWithItsKeys)
{
    EXPECT_EQ(form.UndoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form.RedoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(form.CopyItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(form.PasteItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_FALSE(form.UndoItem->isEnabled());
    EXPECT_FALSE(form.RedoItem->isEnabled());

    TablesModified = false;
    form.PLUGrid->setFocus();
    form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 0));
    EXPECT_TRUE(form.CopyItem->isEnabled());
    EXPECT_TRUE(form.PasteItem->isEnabled());
    QTest::keyClicks(form.PLUGrid, "Tea");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.UndoItem->isEnabled());
    QTest::keyClick(form.PLUGrid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.PLUTable->Cell(1, 1), "");
    EXPECT_FALSE(TablesModified);
    EXPECT_TRUE(form.RedoItem->isEnabled());
    QTest::keyClick(form.PLUGrid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form.PLUTable->Cell(1, 1), "Tea");
    EXPECT_TRUE(TablesModified);

    form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 0));
    QTest::keyClick(form.PLUGrid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Tea");
    form.DeptmentGrid->setFocus();
    form.DeptmentGrid->setCurrentIndex(form.DeptmentTable->index(2, 0));
    QTest::keyClick(form.DeptmentGrid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.DeptmentTable->Cell(1, 3), "Tea");
    QTest::keyClick(form.DeptmentGrid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.DeptmentTable->Cell(1, 3), "");

    // away from the grids Ctrl+C and Ctrl+V are the focused control's own
    auto *edit = new QLineEdit(&form);
    form.statusBar()->addWidget(edit);
    edit->show();
    edit->setFocus();
    EXPECT_FALSE(form.CopyItem->isEnabled());
    EXPECT_FALSE(form.PasteItem->isEnabled());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Tea");
    EXPECT_EQ(form.DeptmentTable->Cell(1, 3), "");

    form.FileCommands->AskSave = [] { return saNo; };
    form.NewItem->trigger();  // New drops the history
    EXPECT_FALSE(form.UndoItem->isEnabled());
    EXPECT_FALSE(form.RedoItem->isEnabled());
}

} // namespace
