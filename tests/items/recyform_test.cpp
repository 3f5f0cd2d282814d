// The recycling editor, driven by key events while it runs modally.
#include "base/textcodec.h"
#include "items/recyform.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class RecyFormTest : public ::testing::Test {
protected:
    // RecyTable is global and outlives the form, so it is reset after each test; otherwise values
    // a test leaves behind, such as PLU # "6" in entry 5, would appear in the next test's dialog.
    void TearDown() override { ResetRecyTable(Sep); }

    // Runs EditRecycling; actions run once the dialog is shown and active.
    bool Edit(const std::function<void()> &actions)
    {
        // EditRecycling runs its own event loop until a button closes the dialog, so the actions
        // are queued on a zero timer to run inside that loop; they must end with OK or Cancel, or
        // Edit never returns.
        QTimer::singleShot(0, [this, actions] {
            // Waiting for the active window lets key events sent to the focus widget reach the
            // grid.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            actions();
        });
        // The tests expect false after Cancel and true after OK.
        return form.EditRecycling();
    }
    // Cursor on column col (0..6) of row (1..50).
    void Goto(int col, int row)
    {
        // Focus comes first because Type and Key send to whatever widget has focus.
        grid()->setFocus();
        // The row given is 1-based and the model index 0-based, so Goto(0, 1) selects index (0,
        // 0).
        grid()->setCurrentIndex(form.RecyModel->index(row - 1, col));
    }
    TItemGrid *grid() { return form.RecyGrid; }
    static void Type(const QString &text)
    {
        // Each character goes out as its own click carrying only text, with Qt::Key_unknown, so
        // what arrives does not depend on the keyboard layout.
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, QApplication::focusWidget(),
                                Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    QString Cell(int col, int row) const { return form.RecyModel->Cell(col, row); }

    // Numbers with a point, whatever the locale.
    static constexpr QChar Sep = QLatin1Char('.');
    TRecyForm form{Sep};
};

// Entry 0 is checked before Edit, so "0.00" shows that constructing the form reset the table;
// entry 1 is filled only afterwards, so the dialog must read the table when it opens.
TEST_F(RecyFormTest, CreationResetsTheTableAndShowsIt)
{
    EXPECT_EQ(form.windowTitle(), "Recycling");
    EXPECT_EQ(RecyTable[0].PkgPrice, "0.00");
    RecyTable[1] = {"2", "1.50", "590", 3, 12.5, 1, 10000000};
    bool shown = false;
    // Cancel makes Edit return false; shown proves that the actions ran, since a timer that never
    // fired would skip every check inside.
    EXPECT_FALSE(Edit([&] {
        EXPECT_EQ(form.RecyModel->headerData(0, Qt::Horizontal).toString(), "PLU #");
        EXPECT_EQ(Cell(0, 2), "2");
        EXPECT_EQ(Cell(3, 2), "3");
        EXPECT_EQ(Cell(4, 2), "12.50");
        EXPECT_EQ(Cell(6, 2), "10000000.00");
        shown = true;
        form.CancelBtn->click();
    }));
    EXPECT_TRUE(shown);
}

TEST_F(RecyFormTest, CancelLeavesTheTableUnchanged)
{
    RecyTable[0].PLUNo = "4";
    EXPECT_FALSE(Edit([&] {
        Goto(0, 1);
        Type("9");
        // Return commits the 9; the 3 in row 2 is still being edited when Cancel is clicked, and
        // neither edit reaches RecyTable.
        Key(Qt::Key_Return);
        Goto(1, 2);
        Type("3");
        EXPECT_EQ(Cell(0, 1), "9");
        form.CancelBtn->click();
    }));
    EXPECT_EQ(RecyTable[0].PLUNo, "4");
    EXPECT_EQ(RecyTable[1].PkgPrice, "0.00");
    EXPECT_FALSE(form.TableChanged());
    // opened again, it shows the table, not the dropped edits
    Edit([&] {
        EXPECT_EQ(Cell(0, 1), "4");
        form.CancelBtn->click();
    });
}

TEST_F(RecyFormTest, ColumnRulesAndEnter)
{
    // The spy is created before Edit so that it counts cells refused inside the modal loop.
    QSignalSpy refused(grid(), &TItemGrid::CellRefused);
    EXPECT_TRUE(Edit([&] {
        Goto(1, 1);
        Type("3");
        Key(Qt::Key_Return);
        EXPECT_EQ(Cell(1, 1), "3.00");
        Goto(1, 2);
        Type("-1.5");
        Key(Qt::Key_Return);
        EXPECT_EQ(Cell(1, 2), "-1.50");
        Goto(4, 1);
        Type("12.50");  // no separator in this column
        Key(Qt::Key_Return);
        // The digits are kept and the point dropped, so "12.50" becomes 1250, which entry 0's
        // SoldTotal holds after OK.
        EXPECT_EQ(Cell(4, 1), "1250");
        Goto(6, 3);
        Key(Qt::Key_Return);
        EXPECT_EQ(grid()->currentIndex(), form.RecyModel->index(3, 1));  // column 1 of row 4, not the PLU #
        Goto(0, 5);
        Type("51");
        EXPECT_EQ(Cell(0, 5), "51");
        // Return refuses 51, raising the count to 1; the two backspaces then empty the text still
        // being edited.
        Key(Qt::Key_Return);
        EXPECT_EQ(refused.count(), 1);
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Return);  // empty is valid and stays empty
        EXPECT_EQ(Cell(0, 5), "");
        // Return in the PLU # column moves right to column 1 of the same row: index (4, 1) is row
        // 5.
        EXPECT_EQ(grid()->currentIndex(), form.RecyModel->index(4, 1));
        // OK while the cursor cell holds PLU # 0 keeps the dialog open
        Goto(0, 6);
        Type("0");
        // OK first tries to commit the cell being edited; the refused 0 raises the count to 2,
        // keeps the dialog open and leaves the cell in edit mode, so it can be corrected where it
        // is.
        form.OKBtn->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(refused.count(), 2);
        EXPECT_TRUE(grid()->EditMode());
        Key(Qt::Key_Backspace);
        Type("6");
        form.OKBtn->click();
    }));
    EXPECT_TRUE(form.TableChanged());
    EXPECT_EQ(RecyTable[0].PkgPrice, "3.00");
    EXPECT_EQ(RecyTable[0].SoldTotal, 1250);
    EXPECT_EQ(RecyTable[1].PkgPrice, "-1.50");
    EXPECT_EQ(RecyTable[5].PLUNo, "6");
    EXPECT_EQ(RecyTable[4].PLUNo, "");
}

TEST_F(RecyFormTest, DeleteWritesTheColumnDefaults)
{
    // Every entry starts with nonzero values, so each default that Delete writes can be told
    // apart.
    for (TRecy &r : RecyTable)
        r = {"1", "2.00", "3", 4, 5, 6, 7};
    EXPECT_TRUE(Edit([&] {
        Goto(0, 1);
        // Shift+End selects only row 1, from column 0 to the last column; entry 1 keeps its
        // values, as the final check shows.
        QTest::keyClick(grid(), Qt::Key_End, Qt::ShiftModifier);  // to the last column
        Key(Qt::Key_Delete);
        form.OKBtn->click();
    }));
    EXPECT_EQ(RecyTable[0].PLUNo, "");
    EXPECT_EQ(RecyTable[0].PkgPrice, "0.00");
    EXPECT_EQ(RecyTable[0].BCode, "0");
    EXPECT_EQ(RecyTable[0].SoldQty, 0);
    EXPECT_EQ(RecyTable[0].RtnTotal, 0);
    EXPECT_EQ(RecyTable[1].PLUNo, "1");
}

} // namespace

namespace {

TEST_F(RecyFormTest, ARowCopiedWithCtrlCPastesBackWithCtrlV)
{
    RecyTable[0] = {"1", "0.50", "123", 12, 6, 3, 1.5};
    QString copied;
    QStringList faults;
    // Paste faults go to this hook and not to a message box, so the modal loop keeps running and
    // the text can be checked.
    grid()->ShowPasteFaults = [&faults](const QString &text) { faults << text; };
    EXPECT_TRUE(Edit([&] {
        Goto(0, 1);
        // Six Shift+Right clicks from column 0 select all seven columns of row 1.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(grid(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        // the same row into entry 2 with its PLU # changed; a bad PLU # into 3
        QApplication::clipboard()->setText(QString(copied).replace(0, 1, "2"));
        Goto(0, 2);
        QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
        // A pasted PLU # of 51 is refused with a fault naming row 3; the whole row keeps its
        // defaults, including the price that would have taken "1".
        QApplication::clipboard()->setText("51\t1\n");
        Goto(0, 3);
        QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
        form.OKBtn->click();
    }));
    // The copied text is formatted per column: 6 appears as "6.00" and 1.5 as "1.50", while 12 and
    // 3 stay integers.
    EXPECT_EQ(copied, "1\t0.50\t123\t12\t6.00\t3\t1.50\n");
    EXPECT_EQ(RecyTable[1], (TRecy{"2", "0.50", "123", 12, 6, 3, 1.5}));
    ASSERT_EQ(faults.size(), 1);
    EXPECT_THAT(faults[0], ContainsText("Row 3, PLU #: \"51\""));
    EXPECT_EQ(RecyTable[2].PLUNo, "");
    EXPECT_EQ(RecyTable[2].PkgPrice, "0.00");
}

} // namespace
