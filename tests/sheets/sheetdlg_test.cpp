// The manager's spreadsheet commands: File > Import... and Export... on the
// window's own tables, a refused import listing its cells, and the Export
// button of the report pages.
#include "sheets/sheetprint.h"
#include "sheets/xlsxread.h"

#include "app/mainform.h"
#include "app/reportpanel.h"
#include "app/sheetdlg.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/filecommands.h"
#include "items/itemfiles.h"
#include "items/tablehistory.h"
#include "reports/reportform.h"
#include "reports/summarymodel.h"
#include "reports/tillrollpage.h"

#include <QAction>
#include <QDir>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture that builds a main form over a temporary program folder and replaces the sheet commands'
// dialog hooks with lambdas. Each test then reads back, from plain members, which file was asked
// for and which errors or notes would have been shown.
class SheetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        commands = form.SheetCommands;
        ASSERT_NE(commands, nullptr);
        // The chooser hook records whether Import or Export asked and hands back nextTable and
        // nextPath. With nextPath empty it returns false, and the command gets no file.
        commands->ChooseTableFile = [this](bool import, TSheetTable &table, QString &path) {
            chosenImport = import;
            table = nextTable;
            path = nextPath;
            return !path.isEmpty();
        };
        commands->ShowCellErrors = [this](const QString &, const QStringList &cells) { errorCells = cells; };
        commands->ShowCellNotes = [this](const QString &, const QStringList &cells) { noteCells = cells; };
        commands->ShowError = [this](const QString &text) { errors << text; };
        // ApplyRows is wrapped, not replaced. The form's own handler is captured by value before
        // the member is overwritten, so the wrapper counts the call and still changes the tables.
        // Calling commands->ApplyRows inside the lambda would call the wrapper itself.
        commands->ApplyRows = [this, apply = commands->ApplyRows](const TImportedRows &rows) {
            ++applied;
            apply(rows);
        };
        // Each test starts with the modified flag cleared and the undo history reset, so Undo in a
        // test reaches only the steps that test made.
        TablesModified = false;
        form.FileCommands->History->Reset();
    }
    void TearDown() override
    {
        // Cleared again so a test that changed tables does not leave the flag set for the next
        // one.
        TablesModified = false;
    }
    // The folder's context, numbers written with a point whatever the locale.
    static TRunContext &PointContext(TTempProgramDir &d)
    {
        d.Context.Codec.SetDecimalSeparator(QLatin1Char('.'));
        return d.Context;
    }

    TTempProgramDir dir;
    // The form is built from dir's context, which relies on dir being declared above form, since
    // members are initialized in declaration order.
    TMainForm form{PointContext(dir)};
    TSheetCommands *commands = nullptr;
    TSheetTable nextTable = stPLU;
    QString nextPath;
    bool chosenImport = false;
    QStringList errorCells, noteCells, errors;
    int applied = 0;
};

TEST_F(SheetDlgTest, ImportReplacesTheNamedRowsThroughOneApply)
{
    EXPECT_TRUE(form.ImportItem->isEnabled());
    EXPECT_TRUE(form.ExportItem->isEnabled());
    dir.Write(QStringLiteral("in.csv"), "NO.,Name,Unit price\r\n2,Tea,1.5\r\n4,Milk,0.99\r\n");
    nextPath = dir.File(QStringLiteral("in.csv"));
    form.ImportItem->trigger();
    EXPECT_TRUE(chosenImport);
    EXPECT_EQ(applied, 1);
    // The NO. column picks the grid row: NO. 2 lands in row 2 and NO. 4 in row 4. Column 1 is the
    // name and column 3 the unit price, stored as "1.50" from the file's "1.5".
    EXPECT_EQ(form.PLUTable->Cell(1, 2), QStringLiteral("Tea"));
    EXPECT_EQ(form.PLUTable->Cell(3, 2), QStringLiteral("1.50"));
    EXPECT_EQ(form.PLUTable->Cell(1, 4), QStringLiteral("Milk"));
    // Row 3 is not in the file and stays empty, so only the named rows are replaced.
    EXPECT_EQ(form.PLUTable->Cell(1, 3), QString());
    EXPECT_TRUE(TablesModified);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(noteCells, QStringList());
    // The status line counts the rows read and shows the path with native separators.
    EXPECT_EQ(form.Status1->currentMessage(),
              QStringLiteral("2 rows of the PLU table imported from %1").arg(QDir::toNativeSeparators(nextPath)));

    // the import is one step: undo takes all of it back to the saved state
    form.UndoItem->trigger();
    EXPECT_EQ(form.PLUTable->Cell(1, 2), QString());
    EXPECT_EQ(form.PLUTable->Cell(1, 4), QString());
    // Undo returns to the saved state, so the modified flag goes back to false, and Redo sets it
    // again.
    EXPECT_FALSE(TablesModified);
    form.RedoItem->trigger();
    EXPECT_EQ(form.PLUTable->Cell(1, 4), QStringLiteral("Milk"));
    EXPECT_TRUE(TablesModified);
}

TEST_F(SheetDlgTest, ARecyclingImportIsAStepOfTheHistoryToo)
{
    // NO. 3 in the file addresses RecyTable[2]; the whole record is kept to compare after Undo.
    const TRecy before = RecyTable[2];
    dir.Write(QStringLiteral("recy.csv"), "NO.,PLU #,Package price\r\n3,17,0.50\r\n");
    nextTable = stRecy;
    nextPath = dir.File(QStringLiteral("recy.csv"));
    form.ImportItem->trigger();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(errorCells, QStringList());
    EXPECT_EQ(RecyTable[2].PLUNo, QStringLiteral("17"));
    EXPECT_EQ(RecyTable[2].PkgPrice, QStringLiteral("0.50"));
    EXPECT_TRUE(TablesModified);
    form.UndoItem->trigger();
    // Equality on the whole record checks that Undo restored every field, not only the two
    // imported ones.
    EXPECT_EQ(RecyTable[2], before);
    EXPECT_FALSE(TablesModified);
}

TEST_F(SheetDlgTest, ARefusedImportListsTheCellsAndChangesNothing)
{
    dir.Write(QStringLiteral("bad.csv"), "NO.,Name,Tax\n1,Food,0\n2,Drinks,x\n");
    nextTable = stDept;
    nextPath = dir.File(QStringLiteral("bad.csv"));
    form.ImportItem->trigger();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(errorCells, (QStringList{QStringLiteral("line 3, Tax: \"x\" (1 to 9)")}));
    EXPECT_EQ(noteCells, QStringList());
    // One refused cell refuses the whole file: the valid row for department 1 is not written
    // either, and ApplyRows is never reached.
    EXPECT_EQ(form.DeptmentTable->Cell(1, 1), QString());
    EXPECT_FALSE(TablesModified);

    // a tax index the register keeps but nobody types is taken, with a note
    dir.Write(QStringLiteral("odd.csv"), "NO.,Name,Tax\n1,Food,0\n");
    nextPath = dir.File(QStringLiteral("odd.csv"));
    form.ImportItem->trigger();
    EXPECT_EQ(applied, 1);
    // Cell(3,1) is the Tax column of department 1; the 0 is kept as it was typed in the file.
    EXPECT_EQ(form.DeptmentTable->Cell(3, 1), QStringLiteral("0"));
    EXPECT_EQ(noteCells, (QStringList{QStringLiteral("line 2, Tax: \"0\" (typed into the grid: 1 to 9)")}));
    // Noted cells do not block the import; their count is added to the status message.
    EXPECT_TRUE(form.Status1->currentMessage().endsWith(QStringLiteral("; cells taken as they are: 1")))
        << form.Status1->currentMessage().toStdString();

    // a long list scrolls
    QStringList many;
    // 200 lines are enough to make the memo taller than its view, which the scroll bar's maximum
    // above zero confirms.
    for (int i = 1; i <= 200; ++i)
        many << QStringLiteral("line %1, Name: \"x\" (up to 12 characters)").arg(i);
    TCellErrorsDlg box(&form, QStringLiteral("not imported"), many);
    box.show();
    // The memo holds one line per cell, in the given order, with nothing added.
    EXPECT_EQ(box.memCells->toPlainText().split(QLatin1Char('\n')), many);
    EXPECT_GT(box.memCells->verticalScrollBar()->maximum(), 0);
}

TEST_F(SheetDlgTest, ExportWritesTheChosenTableAndReportPagesExportWhatTheyShow)
{
    // Fills department 3 only; the other rows stay empty but are still exported.
    form.DeptmentTable->SetRow(3, {QStringLiteral("Bakery"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("0"), QStringLiteral("4.25")});
    nextTable = stDept;
    nextPath = dir.File(QStringLiteral("dept.xlsx"));
    form.ExportItem->trigger();
    EXPECT_FALSE(chosenImport);
    EXPECT_EQ(form.Status1->currentMessage(),
              QStringLiteral("8 rows of the Departments table exported to %1").arg(QDir::toNativeSeparators(nextPath)));
    QJsonObject book = ReadBack(nextPath);
    // Row 0 of the sheet holds the titles, so department 3 is row 3. Numbers are written as
    // numbers: whole ones with format "0", the price with "0.00".
    EXPECT_EQ(RowTexts(book, QStringLiteral("Departments"), 3).mid(0, 6),
              (QStringList{"n:3:0", "s:Bakery", "n:1:0", "n:2:0", "n:0:0", "n:4.25:0.00"}));
    nextTable = stPLU;
    nextPath = dir.File(QStringLiteral("plu.csv"));
    form.ExportItem->trigger();
    // The CSV starts with the UTF-8 byte order mark, then the title row.
    EXPECT_TRUE(dir.Read(QStringLiteral("plu.csv")).startsWith("\xEF\xBB\xBFNO.,Name,"));

    // the department report page exports its grid
    QString suggested;
    // Records the name the report page suggests and writes to a fixed path instead of asking.
    commands->GetReportFileName = [&](const QString &name) {
        suggested = name;
        return dir.File(QStringLiteral("report.xlsx"));
    };
    TReportForm *page = form.ReportPanel->OpenPage(rpDepartment);
    ASSERT_NE(page, nullptr);
    page->btnExport->click();
    EXPECT_EQ(suggested, QStringLiteral("Department report"));
    book = ReadBack(dir.File(QStringLiteral("report.xlsx")));
    // One title row plus one row per department, whether filled or not. Titles are bold, hence the
    // "!".
    EXPECT_EQ(RowCount(book, QStringLiteral("Department report")), DeptmentCount + 1);
    EXPECT_EQ(RowTexts(book, QStringLiteral("Department report"), 0).first(), QStringLiteral("s:NO.!"));
    EXPECT_EQ(form.Status1->currentMessage(), QStringLiteral("Department report exported to %1")
                                                  .arg(QDir::toNativeSeparators(dir.File(QStringLiteral("report.xlsx")))));

    // a drawn page with no report shown says so and writes nothing
    suggested.clear();
    // With no report shown, the cash page stops before asking for a file name: suggested stays
    // empty and one error is reported.
    auto *cash = qobject_cast<TTillRollPage *>(form.ReportPanel->OpenPage(rpCash));
    ASSERT_NE(cash, nullptr);
    cash->btnExport->click();
    EXPECT_EQ(suggested, QString());
    EXPECT_EQ(errors, QStringList{QStringLiteral("No report is shown: Show one first.")});

    // with the summary shown it exports the summary and its sums
    TSummaryRow a, b;
    a.Numbers[sfRptID] = 1;
    // Amounts are kept in ten-thousandths: 125000 is 12.50 and 7500 is 0.75, so the sum row must
    // show 13.25.
    a.Numbers[sfCASHID] = 125000;  // 12.50
    b.Numbers[sfRptID] = 2;
    b.Numbers[sfCASHID] = 7500;    // 0.75
    cash->dxShowSelect->SetRows({a, b});
    // Putting the summary panel in front is what makes the page count as showing a report.
    cash->pnlContent->setCurrentWidget(cash->pnlShowSelect);
    cash->btnExport->click();
    EXPECT_EQ(suggested, QStringLiteral("Cash report"));
    book = ReadBack(dir.File(QStringLiteral("report.xlsx")));
    // Title row, two data rows and the sum row.
    ASSERT_EQ(RowCount(book, QStringLiteral("Cash report")), 4);
    // The sum row has a bold "Sum" label, blanks under the columns that are not summed, and the
    // bold total.
    EXPECT_EQ(RowTexts(book, QStringLiteral("Cash report"), 3), (QStringList{"s:Sum!", "e", "e", "n:13.25:0.00!"}));
}

}  // namespace
