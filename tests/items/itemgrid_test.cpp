// Real key and mouse events on the offscreen item grids: the ways into edit
// mode, the key filter, the checks when a cell is left, Enter, Delete and the
// modified flag.
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/filecommands.h"
#include "items/itemgrid.h"
#include "items/tablehistory.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ItemGridTest : public ::testing::TestWithParam<QChar> {
protected:
    void SetUp() override
    {
        Dir.Context.Codec = TTextCodec(QStringLiteral("windows-1250"), GetParam());
        pluTable.SetCodec(Dir.Context.Codec);
        deptTable.SetCodec(Dir.Context.Codec);
        ResetTable(pluTable);
        ResetTable(deptTable);
        pluGrid->SetTable(&pluTable);
        deptGrid->SetTable(&deptTable);
        auto *layout = new QHBoxLayout(&form);
        layout->addWidget(pluGrid);
        layout->addWidget(deptGrid);
        layout->addWidget(other);
        commands = new TItemFileCommands(Dir.Context, &form, pluGrid, deptGrid);
        form.resize(1200, 600);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        TablesModified = false;
        CurrentFileName.clear();
    }
    void TearDown() override
    {
        TablesModified = false;
    }
    // '.' in a test text stands for the separator under test.
    QString L(const char *text) const
    {
        return QString::fromUtf8(text).replace(QChar('.'), GetParam());
    }
    // Puts the cursor on cell (col, row) of the grid, 1-based as the grids
    // number them, and gives the grid the focus.
    void Goto(TItemGrid *grid, int col, int row)
    {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row - 1, col - 1));
        ASSERT_EQ(grid->currentIndex(), grid->model()->index(row - 1, col - 1));
    }
    static QWidget *Focus() { return QApplication::focusWidget(); }
    // Types text into whatever has the focus, one key press a character.
    static void Type(const QString &text)
    {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, Focus(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus(), key, modifiers);
    }
    // The recycling editor run from the File menu: PLU # of entry `entry`
    // set to plu, then OK.
    void RecyclingOK(int entry, const QString &plu)
    {
        QTimer::singleShot(0, [this, entry, plu] {
            TRecyForm *dialog = commands->RecyForm;
            dialog->RecyModel->setData(dialog->RecyModel->index(entry - 1, 0), plu);
            dialog->OKBtn->click();
        });
        commands->RecyItemClick();
    }
    // Ctrl+V of text at cell (col, row); returns the refusals shown.
    QStringList PasteByKey(TItemGrid *grid, int col, int row, const QString &text)
    {
        QStringList faults;
        grid->ShowPasteFaults = [&faults](const QString &message) { faults << message; };
        Goto(grid, col, row);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        return faults;
    }
    static QPoint CellCentre(TItemGrid *grid, int col, int row)
    {
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }

    // The run's settings (the remembered folder), code page and separator.
    TTempProgramDir Dir;
    QWidget form;
    TItemTableModel pluTable{igPLU};
    TItemTableModel deptTable{igDepartment};
    TItemGrid *pluGrid = new TItemGrid(&form);
    TItemGrid *deptGrid = new TItemGrid(&form);
    QLineEdit *other = new QLineEdit(&form);
    TItemFileCommands *commands = nullptr;
};

TEST_P(ItemGridTest, TypingInBrowseModeStartsTheCellOver)
{
    Goto(pluGrid, 3, 1);
    Type(L("1.2.3"));
    EXPECT_TRUE(pluGrid->EditMode());
    EXPECT_EQ(pluTable.Cell(3, 1), L("1.23"));  // each keystroke updates the cell
    EXPECT_TRUE(TablesModified);
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(3, 1), L("1.23"));
    EXPECT_FALSE(pluGrid->EditMode());
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(0, 3));

    Goto(pluGrid, 3, 2);
    Type("--7-");
    EXPECT_EQ(pluTable.Cell(3, 2), "-7");
    Key(Qt::Key_Down);
    EXPECT_EQ(pluTable.Cell(3, 2), L("-7.00"));
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(2, 2));

    // a letter in a Barcode cell: emptied, editor open, letter dropped
    TablesModified = false;
    Goto(pluGrid, 4, 3);
    Type("A");
    EXPECT_TRUE(pluGrid->EditMode());
    EXPECT_EQ(pluTable.Cell(4, 3), "");
    EXPECT_TRUE(TablesModified);
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(4, 3), "0");  // the default on leaving
}

TEST_P(ItemGridTest, NameLengthAndSelection)
{
    Goto(pluGrid, 1, 1);
    Type("ABCDEFGHIJKLM");
    EXPECT_EQ(pluTable.Cell(1, 1), "ABCDEFGHIJKL");
    auto *editor = pluGrid->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setSelection(0, 1);
    Type("Z");
    EXPECT_EQ(pluTable.Cell(1, 1), "ZBCDEFGHIJKL");
    Type(QString::fromUtf8("ż"));
    EXPECT_EQ(pluTable.Cell(1, 1), "ZBCDEFGHIJKL");
    Key(Qt::Key_Escape);  // back to the text the cell had
    EXPECT_FALSE(pluGrid->EditMode());
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    // pasted TABs and line breaks would split the item file's fields
    Key(Qt::Key_F2);
    QApplication::clipboard()->setText("Tea\tfor\r\ntwo");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pluTable.Cell(1, 1), "Teafortwo");
}

TEST_P(ItemGridTest, F2AndDoubleClickEditsMarkTheTables)
{
    pluTable.SetCell(1, 4, "Milk");
    Goto(pluGrid, 1, 4);
    Key(Qt::Key_F2);
    ASSERT_TRUE(pluGrid->EditMode());
    EXPECT_EQ(Focus(), pluGrid->Editor()) << (Focus() ? Focus()->metaObject()->className() : "none");
    EXPECT_FALSE(TablesModified);  // opening alone changes nothing
    Key(Qt::Key_End);
    Type("s");
    EXPECT_EQ(pluTable.Cell(1, 4), "Milks");
    EXPECT_TRUE(TablesModified);
    Key(Qt::Key_Return);

    TablesModified = false;
    deptTable.SetCell(1, 2, "Food");
    Goto(deptGrid, 1, 2);
    QTest::mouseDClick(deptGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       CellCentre(deptGrid, 1, 2));
    ASSERT_TRUE(deptGrid->EditMode());
    Key(Qt::Key_End);
    Type("!");
    EXPECT_EQ(deptTable.Cell(1, 2), "Food!");
    EXPECT_TRUE(TablesModified);
}

TEST_P(ItemGridTest, InvalidCellKeepsTheEditorOpen)
{
    QSignalSpy refused(pluGrid, &TItemGrid::CellRefused);
    QSignalSpy explained(pluGrid, &TItemGrid::RefusalExplained);
    Goto(pluGrid, 2, 5);
    Type("9");
    Key(Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(pluGrid->EditMode());
    // besides the beep: a red frame and what the cell accepts
    ASSERT_EQ(explained.count(), 1);
    EXPECT_EQ(explained.at(0).at(0).toString(), "Department: 1 to 8");
    ASSERT_NE(pluGrid->Editor(), nullptr);
    EXPECT_TRUE(pluGrid->Editor()->Refused());
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(4, 1));
    // neither Down, a click elsewhere nor the keyboard moves the cursor
    Key(Qt::Key_Down);
    QTest::mouseClick(pluGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellCentre(pluGrid, 5, 7));
    pluGrid->setCurrentIndex(pluTable.index(0, 0));
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(4, 1));
    EXPECT_GE(refused.count(), 3);
    EXPECT_TRUE(pluGrid->EditMode());
    // PLU Flag 2 as well; changing the text takes the frame away
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(pluGrid->Editor()->Refused());
    Type("8");
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(2, 5), "8");
    Goto(pluGrid, 5, 5);
    Type("2");
    Key(Qt::Key_Return);
    EXPECT_TRUE(pluGrid->EditMode());
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(4, 4));

    // losing the focus to another control puts it back
    const int before = refused.count();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_EQ(refused.count(), before + 1);
    EXPECT_TRUE(pluGrid->EditMode());
    EXPECT_TRUE(pluGrid->isAncestorOf(Focus()) || Focus() == pluGrid);
    Key(Qt::Key_Backspace);
    Type("1");
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_EQ(Focus(), other);
    EXPECT_FALSE(pluGrid->EditMode());
    EXPECT_EQ(pluTable.Cell(5, 5), "1");
}

TEST_P(ItemGridTest, TwoInvalidGridsDoNotFightForTheFocus)
{
    QSignalSpy pluRefused(pluGrid, &TItemGrid::CellRefused);
    QSignalSpy deptRefused(deptGrid, &TItemGrid::CellRefused);
    deptTable.SetCell(2, 1, "9");  // invalid texts, as a file may bring them
    pluTable.SetCell(4, 1, "12345678901000");
    Goto(deptGrid, 2, 1);
    Goto(pluGrid, 4, 1);  // the department grid lets the focus go: it refuses
    // it takes the focus back in a queued call; a fight would go on in more
    ASSERT_TRUE(RunQueuedCalls());
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_EQ(deptRefused.count(), 1);
    EXPECT_EQ(pluRefused.count(), 0);
    EXPECT_TRUE(deptGrid->isAncestorOf(Focus()));
    EXPECT_TRUE(deptGrid->EditMode());
}

TEST_P(ItemGridTest, EmptiedCellsTakeTheirDefault)
{
    Goto(pluGrid, 2, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_Backspace);  // F2 selects the text; Backspace empties it
    EXPECT_EQ(pluTable.Cell(2, 1), "");
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(2, 1), "1");

    deptTable.SetCell(3, 1, "5");
    Goto(deptGrid, 3, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    EXPECT_EQ(deptTable.Cell(3, 1), "");
    EXPECT_FALSE(deptGrid->EditMode());
    EXPECT_EQ(deptGrid->currentIndex(), deptTable.index(0, 3));
}

TEST_P(ItemGridTest, EnterWrapsAndStopsAtTheLastCell)
{
    Goto(pluGrid, 8, 5);
    Key(Qt::Key_Return);
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(5, 0));  // column 1 of row 6
    Goto(pluGrid, 8, 3000);
    Key(Qt::Key_Enter);
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(2999, 7));
    // Up on row 1 in edit mode is dropped; Down moves
    Goto(deptGrid, 2, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_Up);
    EXPECT_EQ(deptGrid->currentIndex(), deptTable.index(0, 1));
    Key(Qt::Key_Down);
    EXPECT_EQ(deptGrid->currentIndex(), deptTable.index(1, 1));
    EXPECT_FALSE(deptGrid->EditMode());
}

TEST_P(ItemGridTest, DeleteWritesDefaultsOverTheRange)
{
    for (int row = 2; row <= 3; ++row)
        pluTable.SetRow(row, {"X", "5", L("1.00"), "77", "1", L("2.000"), L("3.000"), L("4.00")});
    Goto(pluGrid, 2, 2);
    QTest::keyClick(pluGrid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(pluGrid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(pluGrid, Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    for (int row = 2; row <= 3; ++row)
        EXPECT_EQ(pluTable.Row(row), QStringList({"X", "1", L("0.00"), "0", "1", L("2.000"),
                                                  L("3.000"), L("4.00")}))
            << row;
    EXPECT_TRUE(TablesModified);  // a change of the user's
    EXPECT_FALSE(pluGrid->EditMode());
}

TEST_P(ItemGridTest, RowMovesMarkTheTables)
{
    pluTable.SetCell(1, 5, "Five");
    pluGrid->verticalHeader()->moveSection(4, 1);  // as a drag of the number cell does
    EXPECT_EQ(pluTable.Cell(1, 2), "Five");
    EXPECT_EQ(pluTable.Cell(1, 5), "");
    EXPECT_TRUE(TablesModified);
}

TEST_P(ItemGridTest, SaveChecksTheFocusedGrid)
{
    QString saveAs;
    commands->GetSaveFileName = [&saveAs] { return saveAs; };
    QStringList errors;
    commands->ShowError = [&errors](const QString &m) { errors << m; };
    QTemporaryDir dir;
    saveAs = dir.filePath("set.PLU");

    Goto(deptGrid, 4, 1);
    Type("2");
    deptGrid->SetEditMode(false);  // the cell holds the invalid "2" in browse mode
    deptGrid->setFocus();
    EXPECT_FALSE(commands->SaveItemClick());
    EXPECT_TRUE(deptGrid->EditMode());
    EXPECT_FALSE(QFile::exists(saveAs));
    // with the editor holding the focus the text goes unchecked
    EXPECT_TRUE(commands->SaveItemClick());
    EXPECT_TRUE(QFile::exists(dir.filePath("set.DEP")));
    EXPECT_EQ(form.windowTitle(), FileTitle(saveAs));
    EXPECT_FALSE(TablesModified);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(ItemGridTest, SavePromptGuardsTheTables)
{
    TSaveAnswer answer = saCancel;
    int asked = 0;
    commands->AskSave = [&] {
        ++asked;
        return answer;
    };
    QString saveAs, openName;
    commands->GetSaveFileName = [&saveAs] { return saveAs; };
    commands->GetOpenFileName = [&openName] { return openName; };
    QStringList errors;
    commands->ShowError = [&errors](const QString &m) { errors << m; };

    ASSERT_TRUE(pluTable.setData(pluTable.index(0, 0), "Mine"));  // as the editor writes
    ASSERT_TRUE(TablesModified);
    commands->NewItemClick();  // Cancel
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pluTable.Cell(1, 1), "Mine");
    EXPECT_TRUE(TablesModified);

    answer = saYes;  // Yes, then the save dialog is cancelled: nothing goes on
    commands->NewItemClick();
    EXPECT_EQ(pluTable.Cell(1, 1), "Mine");
    EXPECT_TRUE(TablesModified);

    QTemporaryDir dir;
    CurrentFileName = dir.filePath("no/such/folder/set.PLU");  // Yes, and the save fails
    commands->NewItemClick();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(pluTable.Cell(1, 1), "Mine");
    EXPECT_TRUE(TablesModified);

    // the close box asks as well (Yes: the save fails again)
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(errors.size(), 2);
    answer = saCancel;
    form.close();
    EXPECT_TRUE(form.isVisible());

    answer = saNo;
    commands->NewItemClick();
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    EXPECT_FALSE(TablesModified);
    EXPECT_TRUE(CurrentFileName.isEmpty());
    EXPECT_EQ(form.windowTitle(), "QV27K PLU manager");

    // Yes with a name: the set is written, then opened
    pluTable.setData(pluTable.index(0, 0), "Saved");
    answer = saYes;
    saveAs = dir.filePath("shop.PLU");
    openName = saveAs;
    asked = 0;
    commands->OpenItemClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pluTable.Cell(1, 1), "Saved");
    EXPECT_EQ(CurrentFileName, saveAs);
    EXPECT_EQ(form.windowTitle(),
              "QV27K PLU manager~[" + QDir::toNativeSeparators(saveAs) + "][*]");
    EXPECT_FALSE(TablesModified);
    EXPECT_FALSE(commands->OpenFile(dir.filePath("missing.PLU")));  // as from the command line
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(CurrentFileName, saveAs);
    form.close();  // nothing modified: closes without asking
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(asked, 1);
}

TEST_P(ItemGridTest, RecyclingEditorChangesMarkTheSet)
{
    RecyclingOK(1, "7");
    EXPECT_EQ(RecyTable[0].PLUNo, "7");
    EXPECT_TRUE(TablesModified);

    TablesModified = false;  // OK without a change does not mark it
    QTimer::singleShot(0, [this] { commands->RecyForm->OKBtn->click(); });
    commands->RecyItemClick();
    EXPECT_FALSE(TablesModified);
    ResetRecyTable(GetParam());
}

TEST_P(ItemGridTest, CopyGivesTheSelectedRangeAsTabSeparatedText)
{
    pluTable.SetRow(2, {"Tea", "2", L("1.50"), "0", "0", L("0.000"), L("0.000"), L("0.00")});
    pluTable.SetRow(3, {"\"Best\" milk", "3", L("0.99"), "0", "1", L("0.000"), L("0.000"), L("0.00")});
    Goto(pluGrid, 1, 2);
    QTest::keyClick(pluGrid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(pluGrid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(pluGrid, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(pluGrid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              L("Tea\t2\t1.50\n\"\"\"Best\"\" milk\"\t3\t0.99\n"));
    EXPECT_FALSE(TablesModified);
}

TEST_P(ItemGridTest, PasteChecksEveryCellAndUndoesAsOneStep)
{
    const QStringList faults = PasteByKey(pluGrid, 1, 4, L("Milk\t2\t5\r\nBread\t3\t1.5\r\n"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(pluTable.Row(4), QStringList({"Milk", "2", L("5.00"), "0", "0", L("0.000"), L("0.000"), L("0.00")}));
    EXPECT_EQ(pluTable.Row(5).mid(0, 3), QStringList({"Bread", "3", L("1.50")}));
    EXPECT_TRUE(TablesModified);
    // the pasted block is selected, the cursor stays where the paste began
    EXPECT_EQ(pluGrid->selectionModel()->selectedIndexes().size(), 6);
    EXPECT_EQ(pluGrid->currentIndex(), pluTable.index(3, 0));

    commands->UndoClick();
    EXPECT_EQ(pluTable.Row(4).mid(0, 3), QStringList({"", "1", L("0.00")}));
    EXPECT_EQ(pluTable.Cell(1, 5), "");
    EXPECT_FALSE(TablesModified);  // back at the state the tables started in
    commands->RedoClick();
    EXPECT_EQ(pluTable.Cell(3, 5), L("1.50"));
    EXPECT_TRUE(TablesModified);
}

TEST_P(ItemGridTest, PasteWithBadCellsPastesNothingAndNamesThem)
{
    const QStringList faults = PasteByKey(pluGrid, 1, 1, L("Milk\t9\t2.50\nBread\t1\tcheap\n"));
    ASSERT_EQ(faults.size(), 1);
    EXPECT_THAT(faults[0], ContainsText("Row 1, Department: \"9\" - not valid (takes 1 to 8)"));
    EXPECT_THAT(faults[0], ContainsText("Row 2, Unit price: \"cheap\""));
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    EXPECT_EQ(pluTable.Cell(1, 2), "");
    EXPECT_FALSE(TablesModified);
    EXPECT_FALSE(commands->History->CanUndo());
}

TEST_P(ItemGridTest, PasteIsCutAtTheTableEdge)
{
    QSignalSpy told(deptGrid, &TItemGrid::ResultReady);
    Goto(deptGrid, 6, 8);
    EXPECT_TRUE(deptGrid->PasteText(L("1\t2\tx\n4\t5\t6\n")));
    EXPECT_EQ(deptTable.Cell(6, 8), L("1.000"));
    EXPECT_EQ(deptTable.Cell(7, 8), L("2.00"));
    EXPECT_EQ(deptTable.Cell(6, 7), L("0.000"));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(),
              "Pasted cells: 2, from row 8, column \"Quantity\"; left out beyond the table's edge: 4");
}

TEST_P(ItemGridTest, EveryKindOfChangeUndoesAndRedoes)
{
    pluTable.SetRow(2, {"Two", "2", L("2.00"), "0", "0", L("0.000"), L("0.000"), L("0.00")});
    pluTable.SetRow(3, {"Three", "3", L("3.00"), "0", "0", L("0.000"), L("0.000"), L("0.00")});
    const QStringList two = pluTable.Row(2), three = pluTable.Row(3);
    TTableHistory *history = commands->History;
    history->Reset();  // as after Open: these rows are the saved state

    // a cell edit: one step from the text before typing to the normal form
    Goto(pluGrid, 3, 2);
    Type(L("7.5"));
    EXPECT_FALSE(history->CanUndo());  // the cell is still being edited
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(3, 2), L("7.50"));
    commands->UndoClick();
    EXPECT_EQ(pluTable.Cell(3, 2), L("2.00"));
    commands->RedoClick();
    EXPECT_EQ(pluTable.Cell(3, 2), L("7.50"));
    commands->UndoClick();

    // Delete over a range
    Goto(pluGrid, 1, 2);
    QTest::keyClick(pluGrid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(pluGrid, Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(pluTable.Row(3).mid(0, 2), QStringList({"", "1"}));
    commands->UndoClick();
    EXPECT_EQ(pluTable.Row(2), two);
    EXPECT_EQ(pluTable.Row(3), three);
    commands->RedoClick();
    EXPECT_EQ(pluTable.Cell(1, 2), "");
    commands->UndoClick();

    // a row move
    pluGrid->verticalHeader()->moveSection(2, 0);  // row 3 to row 1
    EXPECT_EQ(pluTable.Cell(1, 1), "Three");
    EXPECT_EQ(pluTable.Cell(1, 3), "Two");
    commands->UndoClick();
    EXPECT_EQ(pluTable.Row(2), two);
    EXPECT_EQ(pluTable.Row(3), three);
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    commands->RedoClick();
    EXPECT_EQ(pluTable.Cell(1, 1), "Three");
    commands->UndoClick();

    // the recycling editor's OK
    RecyclingOK(2, "9");
    EXPECT_EQ(RecyTable[1].PLUNo, "9");
    commands->UndoClick();
    EXPECT_EQ(RecyTable[1].PLUNo, "");
    EXPECT_FALSE(TablesModified);
    commands->RedoClick();
    EXPECT_EQ(RecyTable[1].PLUNo, "9");
    EXPECT_TRUE(TablesModified);
    ResetRecyTable(GetParam());
    // the table changed behind the step (an upload): its undo leaves it be
    commands->UndoClick();
    EXPECT_EQ(RecyTable[1].PLUNo, "");
    EXPECT_EQ(RecyTable[0].PkgPrice, L("0.00"));
    EXPECT_FALSE(history->CanUndo());  // the step is gone, not waiting to be redone
    EXPECT_FALSE(history->CanRedo());
}

TEST_P(ItemGridTest, ACheckRewriteAloneIsNoStep)
{
    pluTable.SetCell(3, 1, "5");  // as an item file may hold it
    Goto(pluGrid, 3, 1);
    Key(Qt::Key_F2);
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(3, 1), L("5.00"));
    EXPECT_FALSE(commands->History->CanUndo());
    EXPECT_FALSE(TablesModified);
}

TEST_P(ItemGridTest, UndoInAnOpenEditorTakesBackTheTyping)
{
    Goto(pluGrid, 1, 1);
    Type("Tea");
    Key(Qt::Key_Return);
    Goto(pluGrid, 1, 2);
    Type("Cof");
    ASSERT_TRUE(pluGrid->EditMode());
    commands->UndoClick();
    EXPECT_FALSE(pluGrid->EditMode());
    EXPECT_EQ(pluTable.Cell(1, 2), "");
    EXPECT_EQ(pluTable.Cell(1, 1), "Tea");  // the step before is still there
    commands->UndoClick();
    EXPECT_EQ(pluTable.Cell(1, 1), "");
}

TEST_P(ItemGridTest, UndoToTheSavedStateClearsTheModifiedFlag)
{
    QTemporaryDir dir;
    commands->GetSaveFileName = [&dir] { return dir.filePath("set.PLU"); };
    Goto(pluGrid, 1, 1);
    Type("Tea");
    Key(Qt::Key_Return);
    ASSERT_TRUE(commands->SaveasItemClick());
    EXPECT_FALSE(TablesModified);
    Goto(pluGrid, 1, 2);
    Type("Jam");
    Key(Qt::Key_Return);
    EXPECT_TRUE(TablesModified);
    commands->UndoClick();  // back to the saved state
    EXPECT_FALSE(TablesModified);
    commands->UndoClick();  // before it
    EXPECT_TRUE(TablesModified);
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    commands->RedoClick();
    EXPECT_FALSE(TablesModified);
    commands->RedoClick();
    EXPECT_TRUE(TablesModified);

    // the program's own rows (an upload) drop the history and keep the flag
    pluTable.SetRow(100, {"Uploaded"});
    EXPECT_FALSE(commands->History->CanUndo());
    EXPECT_TRUE(TablesModified);
    commands->AskSave = [] { return saNo; };
    // nor can an undo after them come back to the saved state
    Goto(pluGrid, 1, 1);
    Type("Y");
    Key(Qt::Key_Return);
    commands->UndoClick();
    EXPECT_TRUE(TablesModified);
    commands->NewItemClick();  // New: no history, unmodified
    EXPECT_FALSE(commands->History->CanUndo());
    EXPECT_FALSE(TablesModified);
    Goto(pluGrid, 1, 1);
    Type("X");
    Key(Qt::Key_Return);
    commands->UndoClick();
    EXPECT_FALSE(TablesModified);
}

TEST_P(ItemGridTest, SavingWithAnOpenEditorSavesItsEditAsAStep)
{
    QTemporaryDir dir;
    commands->GetSaveFileName = [&dir] { return dir.filePath("set.PLU"); };
    Goto(pluGrid, 1, 1);
    Type("Tea");
    ASSERT_TRUE(pluGrid->EditMode());
    ASSERT_TRUE(commands->SaveasItemClick());  // the editor keeps the focus: taken as it stands
    EXPECT_TRUE(pluGrid->EditMode());
    EXPECT_FALSE(TablesModified);
    Type("s");
    Key(Qt::Key_Return);
    EXPECT_EQ(pluTable.Cell(1, 1), "Teas");
    EXPECT_TRUE(TablesModified);
    commands->UndoClick();  // to what was saved
    EXPECT_EQ(pluTable.Cell(1, 1), "Tea");
    EXPECT_FALSE(TablesModified);
    commands->UndoClick();
    EXPECT_EQ(pluTable.Cell(1, 1), "");
    EXPECT_TRUE(TablesModified);
}

TEST_P(ItemGridTest, AnImportIsOneStep)
{
    TTableHistory *history = commands->History;
    EXPECT_TRUE(history->ReplaceRows(pluTable, 2, {{"A", "2"}, {"B", "3"}}, "Import"));
    EXPECT_EQ(pluTable.Cell(1, 3), "B");
    EXPECT_TRUE(TablesModified);
    EXPECT_FALSE(history->ReplaceRows(pluTable, 2, {{"A", "2"}, {"B", "3"}}, "Import"));  // no change
    std::array<TRecy, RecyCount> recy = RecyTable;
    recy[4].PLUNo = "5";
    EXPECT_TRUE(history->ReplaceRecyTable(recy, "Import"));
    EXPECT_EQ(RecyTable[4].PLUNo, "5");
    commands->UndoClick();
    EXPECT_EQ(RecyTable[4].PLUNo, "");
    commands->UndoClick();
    EXPECT_EQ(pluTable.Cell(1, 3), "");
    EXPECT_EQ(pluTable.Cell(2, 2), "1");
    EXPECT_FALSE(TablesModified);
    commands->RedoClick();
    commands->RedoClick();
    EXPECT_EQ(pluTable.Cell(1, 2), "A");
    EXPECT_EQ(RecyTable[4].PLUNo, "5");
    ResetRecyTable(GetParam());
}

TEST_P(ItemGridTest, SaveListsCharactersTheCodePageLacks)
{
    TTextCodec codec = pluTable.Codec();
    ASSERT_TRUE(codec.SetCodePage("windows-1250"));
    pluTable.SetCodec(codec);
    deptTable.SetCodec(codec);
    QTemporaryDir dir;
    const QString path = dir.filePath("set.PLU");
    commands->GetSaveFileName = [&path] { return path; };
    QList<TCodePageCell> shown;
    bool goOn = false;
    commands->ConfirmCodePage = [&](const QList<TCodePageCell> &cells) {
        shown = cells;
        return goOn;
    };
    pluTable.SetCell(1, 7, QStringLiteral("\u03a9mega"));
    EXPECT_FALSE(commands->SaveasItemClick());  // go back: nothing written
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Row, 7);
    EXPECT_EQ(shown[0].Chars, QList<char32_t>({U'\u03a9'}));
    EXPECT_FALSE(QFile::exists(path));
    goOn = true;
    EXPECT_TRUE(commands->SaveasItemClick());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("?mega\t"));

    // a set the code page holds is saved without asking
    shown.clear();
    pluTable.SetCell(1, 7, QStringLiteral("\u017b\u00f3\u0142w"));
    EXPECT_TRUE(commands->SaveItemClick());
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Separators, ItemGridTest, ::testing::Values(QChar('.'), QChar(',')),
                         [](const ::testing::TestParamInfo<QChar> &p) {
                             return p.param == QChar('.') ? std::string("FullStop")
                                                          : std::string("Comma");
                         });

} // namespace
