// The File commands as the main window offers them: menu items and buttons
// enabled, keys typed into its grids marking the set, Exit asking first.
#include "app/mainform.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/filecommands.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(MainFileMenu, CommandsAreWiredAndExitAsks)
{
    TTempProgramDir dir;
    SetDecimalSeparator('.');
    TMainForm form;
    form.resize(1200, 800);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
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
    form.FileCommands->GetSaveFileName = [&dir] { return dir.File("tea.PLU"); };
    EXPECT_TRUE(form.FileCommands->SaveasItemClick());
    EXPECT_EQ(dir.Read("tea.PLU"), "Tea\t1\t0.00\t0\t0\t0.000\t0.000\t0.00\r\n");
    EXPECT_TRUE(form.windowTitle().endsWith("tea.PLU]"));
    TablesModified = false;
    ResetDecimalSeparator();
}

} // namespace
