// The File commands as the main window offers them: menu items and buttons
// enabled, keys typed into its grids marking the set, Exit asking first.
#include "app/mainform.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "base/settings.h"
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
    // The window must be shown and active for the simulated keys to reach its grids; the ASSERT
    // stops the test if it never becomes active.
    void SetUp() override
    {
        form.resize(1200, 800);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        // TablesModified is global, so clearing it keeps one test's edits from marking the next.
        TablesModified = false;
    }
    // The context with numbers written with a point, whatever the locale:
    // the window takes the separator when it is made.
    static TRunContext &WithPoint(TRunContext &context)
    {
        // The window reads the separator when it is constructed, so the context is changed inside
        // the member initializer; dir is declared before form, so dir.Context already exists by
        // then.
        context.Codec.SetDecimalSeparator(QLatin1Char('.'));
        return context;
    }
    TTempProgramDir dir;
    TMainForm form{WithPoint(dir.Context)};
};

TEST_F(MainFileMenu, CommandsAreWiredAndExitAsks)
{
    for (QAction *a : {form.NewItem, form.OpenItem, form.SaveItem, form.SaveasItem, form.RecyItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    EXPECT_EQ(form.OpenItem->shortcut(), QKeySequence(Qt::Key_F3));
    // Building the form reset the recycling table, so its package price already has the point
    // separator.
    EXPECT_EQ(RecyTable[0].PkgPrice, "0.00");  // the recycling editor reset it

    int asked = 0;
    TSaveAnswer answer = saCancel;
    // AskSave is replaced so that no dialog blocks the test; it counts each question and returns
    // whatever answer holds at the time.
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

    // With saCancel, Exit asks and leaves the window open; with saNo it closes without saving.
    form.ExitItem->trigger();  // Cancel
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible());
    answer = saNo;
    form.ExitItem->trigger();
    EXPECT_FALSE(form.isVisible());

    // Save as over the form's own grids, then the title shows the set
    form.FileCommands->GetSaveFileName = [this] { return dir.File("tea.PLU"); };
    // The Save as still writes the form's grids after the window has been hidden; only the one
    // filled row is written, as eight tab-separated fields ending in CR LF.
    EXPECT_TRUE(form.FileCommands->SaveasItemClick());
    EXPECT_EQ(dir.Read("tea.PLU"), "Tea\t1\t0.00\t0\t0\t0.000\t0.000\t0.00\r\n");
    // The "[*]" at the end is the placeholder Qt uses for the window's modified mark.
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
    // Return goes to the cell editor, which holds the focus, not to the grid; it commits the text
    // and creates the undo step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.UndoItem->isEnabled());
    // Undo returns the table to its unmodified state, so TablesModified is cleared; redo sets it
    // again.
    QTest::keyClick(form.PLUGrid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.PLUTable->Cell(1, 1), "");
    EXPECT_FALSE(TablesModified);
    EXPECT_TRUE(form.RedoItem->isEnabled());
    QTest::keyClick(form.PLUGrid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form.PLUTable->Cell(1, 1), "Tea");
    EXPECT_TRUE(TablesModified);

    form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 0));
    QTest::keyClick(form.PLUGrid, Qt::Key_C, Qt::ControlModifier);
    // Copy places the cell's text on the system clipboard, and pasting it into department row 3
    // can be undone like any other edit.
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

    // Answering No lets New go ahead without a dialog; New clears both the undo and the redo
    // history.
    form.FileCommands->AskSave = [] { return saNo; };
    form.NewItem->trigger();  // New drops the history
    EXPECT_FALSE(form.UndoItem->isEnabled());
    EXPECT_FALSE(form.RedoItem->isEnabled());
}

TEST_F(MainFileMenu, StatusBarSaysEachResultAndTheTitleShowsUnsavedChanges)
{
    QStatusBar *status = form.statusBar();
    const QString set = dir.File("shop.PLU");
    // The status messages show the path with the platform's native separators.
    const QString native = QDir::toNativeSeparators(set);
    form.FileCommands->GetSaveFileName = [&set] { return set; };
    form.PLUGrid->setFocus();
    form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 0));
    QTest::keyClicks(form.PLUGrid, "Tea");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(form.FileCommands->SaveasItemClick());
    EXPECT_EQ(status->currentMessage(), "Saved " + native + " (PLUs: 1, departments: 0, recycling packages: 0)");
    EXPECT_FALSE(form.isWindowModified());

    // an edit marks the title, undoing it back to the saved state clears it
    form.PLUGrid->setCurrentIndex(form.PLUTable->index(1, 0));
    QTest::keyClicks(form.PLUGrid, "Milk");
    EXPECT_TRUE(form.isWindowModified());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form.isWindowModified());
    form.UndoItem->trigger();
    EXPECT_FALSE(form.isWindowModified());
    form.RedoItem->trigger();
    EXPECT_TRUE(form.isWindowModified());
    form.SaveItem->trigger();
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(status->currentMessage(), "Saved " + native + " (PLUs: 2, departments: 0, recycling packages: 0)");

    status->clearMessage();
    EXPECT_TRUE(form.FileCommands->OpenFile(set));
    EXPECT_EQ(status->currentMessage(), "Opened " + native + " (PLUs: 2, departments: 0, recycling packages: 0)");
    EXPECT_FALSE(form.isWindowModified());

    form.DeptmentGrid->setFocus();
    form.DeptmentGrid->setCurrentIndex(form.DeptmentTable->index(0, 0));
    // Two lines of two tab-separated fields fill 4 cells, starting at row 1 under the column
    // "Name".
    EXPECT_TRUE(form.DeptmentGrid->PasteText("Bread\t3\nFruit\t5\n"));
    EXPECT_EQ(status->currentMessage(), "Pasted cells: 4, from row 1, column \"Name\"");
    EXPECT_TRUE(form.isWindowModified());
}

TEST_F(MainFileMenu, HintOfARefusedCellGoesWhenTheCellIsRestoredOrLeft)
{
    QStatusBar *status = form.statusBar();
    form.PLUGrid->setFocus();
    // Both ways out of a refused edit are tried: Escape drops it, and Return commits after the
    // text is corrected to "2".
    for (Qt::Key restore : {Qt::Key_Escape, Qt::Key_Return}) {
        form.PLUGrid->setCurrentIndex(form.PLUTable->index(0, 1));  // Department
        QTest::keyClicks(form.PLUGrid, "9");
        // 9 is outside the 8 departments, so the value is refused and a hint with the allowed
        // range is shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // refused
        EXPECT_EQ(status->currentMessage(), "Department: 1 to 8");
        if (restore == Qt::Key_Return) {
            // corrected and left: the hint goes; a result shown meanwhile stays
            QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            editor->setText("2");
        }
        QTest::keyClick(QApplication::focusWidget(), restore);
        EXPECT_EQ(status->currentMessage(), "") << restore;
    }
    EXPECT_EQ(form.PLUTable->Cell(2, 1), "2");
    // Moving to another cell clears only a refusal hint; a result message such as this one stays.
    form.ShowMessage("Saved");
    form.PLUGrid->setCurrentIndex(form.PLUTable->index(3, 1));
    EXPECT_EQ(status->currentMessage(), "Saved");
}

TEST_F(MainFileMenu, FileDialogsStartInTheFolderLastUsed)
{
    QDir(dir.Path()).mkpath("shop");
    const QString shop = dir.File("shop"), set = dir.File("shop/may.PLU");
    // Each case gives a remembered folder and the current file. An existing remembered folder
    // wins, a missing one falls back to the current file's folder, and with neither the home
    // folder is used.
    const struct {
        QString Remembered, Current, Folder;
    } cases[] = {
        {shop, set, shop},
        {dir.File("gone"), set, shop},  // a folder removed since
        {dir.File("gone"), QString(), QDir::homePath()},
        {QString(), QString(), QDir::homePath()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemDialogFolder(c.Remembered, c.Current), c.Folder) << c.Remembered.toStdString();

    // the folder of a Save as and of an Open is kept for the next dialog
    form.FileCommands->GetSaveFileName = [&set] { return set; };
    ASSERT_TRUE(form.FileCommands->SaveasItemClick());
    // Save as stores its folder under the key "Item" for the next dialog.
    EXPECT_EQ(ReadRememberedFolder(dir.Context, "Item"), shop);
    // The copy sits in the program folder rather than in "shop", so the Open can be seen to
    // replace the remembered folder.
    QFile::copy(set, dir.File("tea.PLU"));
    form.FileCommands->GetOpenFileName = [this] { return dir.File("tea.PLU"); };
    form.OpenItem->trigger();
    EXPECT_EQ(ReadRememberedFolder(dir.Context, "Item"), QFileInfo(dir.File("tea.PLU")).absolutePath());
}

} // namespace
