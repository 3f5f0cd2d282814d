// The Download data dialog and the two commands that show their dialogs
// before a download, offscreen against the simulated register.

#include "base/settings.h"
#include "base/textcodec.h"
#include "base/inifile.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "images/paradlg.h"
#include "items/itemtables.h"
#include "transfer/changesdlg.h"
#include "transfer/downloadcommands.h"
#include "transfer/downloaddlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs what the user does once the dialog shows.
void WhenShown(QDialog &dlg, std::function<void()> act) { QTimer::singleShot(0, &dlg, std::move(act)); }

void Tick(TDownloadDlg &dlg, int row, bool on = true)
{
    dlg.CheckListBox1->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QList<bool> Ticks(const TDownloadDlg &dlg)
{
    QList<bool> ticks;
    for (int i = 0; i < dlg.CheckListBox1->count(); ++i)
        ticks << (dlg.CheckListBox1->item(i)->checkState() == Qt::Checked);
    return ticks;
}

// The list behaves like radio buttons. Ticking row 2 after row 0 leaves only row 2 ticked, and
// unticking the only ticked row leaves none ticked. The range box is visible only while the PLU
// row, row 0, is ticked.
TEST(DownloadDlg, OneItemAtATimeAndTheRangeWhilePLUIsTicked)
{
    TTempProgramDir dir;
    TRecordingPrompter prompter;
    // The recording prompter keeps every message the dialog shows, so the end of the test can
    // prove that neither run showed one.
    TDownloadDlg dlg(dir.Context, nullptr, &prompter);
    EXPECT_EQ(dlg.windowTitle(), "Download data");
    bool checked = false;
    // Execute runs a modal loop, so the user's actions must wait until that loop spins. Run
    // earlier, the visibility checks would see a dialog that is not yet shown.
    WhenShown(dlg, [&] {
        EXPECT_EQ(dlg.CheckListBox1->count(), 3);
        EXPECT_EQ(dlg.CheckListBox1->item(1)->text(), "department");
        EXPECT_EQ(Ticks(dlg), QList<bool>({false, false, false}));
        EXPECT_FALSE(dlg.PLURangeGroupBox->isVisible());
        Tick(dlg, 0);
        EXPECT_TRUE(dlg.PLURangeGroupBox->isVisible());
        Tick(dlg, 2);
        EXPECT_EQ(Ticks(dlg), QList<bool>({false, false, true}));
        EXPECT_FALSE(dlg.PLURangeGroupBox->isVisible());
        Tick(dlg, 1);
        Tick(dlg, 1, false);
        EXPECT_EQ(Ticks(dlg), QList<bool>({false, false, false}));
        Tick(dlg, 0);
        dlg.RangeBeginEdit->setValue(100);
        dlg.RangeEndEdit->setValue(110);
        // This is set just before OK, so the outer test can prove the queued checks really ran.
        // Had the lambda never run, none of the EXPECTs inside it would have been evaluated.
        checked = true;
        dlg.OKBtn->click();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(checked);
    // Selection holds one bit per item kind. Ticking only the PLU row therefore gives exactly 1 <<
    // ikPLU.
    EXPECT_EQ(dlg.Selection.Bits, 1 << ikPLU);
    EXPECT_EQ(dlg.RangeFrom, 100);
    EXPECT_EQ(dlg.RangeTo, 110);

    // the next run starts with nothing ticked and the range kept
    WhenShown(dlg, [&] {
        // Each Execute clears the ticks, but the spin boxes keep their values, so 100 is still
        // shown.
        EXPECT_EQ(Ticks(dlg), QList<bool>({false, false, false}));
        EXPECT_FALSE(dlg.PLURangeGroupBox->isVisible());
        EXPECT_EQ(dlg.RangeBeginEdit->value(), 100);
        dlg.OKBtn->click();  // nothing ticked is accepted
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(dlg.Selection.IsEmpty());
    // Accepting with nothing ticked is not an error: no message was recorded in either run.
    EXPECT_TRUE(prompter.Shown.isEmpty());
}

TEST(DownloadDlg, ReversedRangeKeepsTheDialogOpen)
{
    TTempProgramDir dir;
    TRecordingPrompter prompter;
    TDownloadDlg dlg(dir.Context, nullptr, &prompter);
    WhenShown(dlg, [&] {
        Tick(dlg, 1);  // the range is tested whatever is ticked
        dlg.RangeBeginEdit->setValue(20);
        dlg.RangeEndEdit->setValue(19);
        // The range is checked on OK before the dialog closes. 20 to 19 records one info message
        // and leaves the dialog visible. The equal range 20 to 20 then passes, and the dialog
        // closes.
        dlg.OKBtn->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(prompter.Shown, QStringList({"info:Invalid PLU range"}));
        dlg.RangeEndEdit->setValue(20);
        dlg.OKBtn->click();
    });
    ASSERT_TRUE(dlg.Execute());
    // Row 1 is the department table. Its bit is stored, and the range is kept even though PLU was
    // not ticked.
    EXPECT_EQ(dlg.Selection.Bits, 1 << ikDepartment);
    EXPECT_EQ(dlg.RangeFrom, 20);
    EXPECT_EQ(dlg.RangeTo, 20);
}

// Each test gets a fresh program directory, with a simulated link built from its context. The port
// and the baud rate index are set before any exchange, and both tables are reset so the download
// starts from known rows.
class DownloadCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        ResetTable(PLU);
        ResetTable(Dept);
    }
    TTempProgramDir Dir;
    // Members are built in declaration order. Sim is declared after Dir so that Dir.Context exists
    // when the simulated link is constructed from it.
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
    TRecyTable Recy{};
};

TEST_F(DownloadCommands, CancelSendsNothingAndOKRunsTheDownload)
{
    TDownloadDlg dlg(Dir.Context, nullptr, &Sim.Prompter);
    WhenShown(dlg, [&] {
        Tick(dlg, 2);
        dlg.CancelBtn->click();
    });
    // Cancel makes the command return false before any frame reaches the line. The selection stays
    // empty even though row 2 was ticked before cancelling.
    EXPECT_FALSE(RunDownloadCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}));
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    EXPECT_TRUE(dlg.Selection.IsEmpty());

    WhenShown(dlg, [&] {
        Tick(dlg, 2);
        dlg.OKBtn->click();
    });
    // The same dialog object is reused. OK with row 2 ticked runs the exchange, and exactly one
    // frame matching 4, 4 is sent.
    EXPECT_TRUE(RunDownloadCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}));
    EXPECT_EQ(Sim.Filter.Frames(4, 4).size(), 1);
}

TEST_F(DownloadCommands, CharactersOutsideTheCodePageAreListedForTheChosenTable)
{
    const TTextCodec codec(QStringLiteral("windows-1250"));
    PLU.SetCodec(codec);
    Dept.SetCodec(codec);
    ResetTable(PLU);
    ResetTable(Dept);
    // SetCell takes the column first and then the row. Column 1 of PLU 10 and of department 2 gets
    // a character the chosen code page cannot hold.
    PLU.SetCell(1, 10, QStringLiteral("\u03a9mega"));
    Dept.SetCell(1, 2, QStringLiteral("\u0416"));
    Recy[0].PLUNo = QStringLiteral("\u2460");
    const TDownloadSource source{PLU, Dept, Recy};
    // The lambda builds a selection of one kind and collects the Row of each cell that
    // DownloadCodePageCells reports inside from..to. PLU 10 is found for 1..3000 but not for
    // 11..3000. Recycling rows are counted from 1, so Recy[0] is reported as row 1.
    const auto rows = [&](int kind, int from, int to) {
        TItemKinds selection;
        selection.Include(TItemKind(kind));
        QList<int> found;
        for (const TCodePageCell &cell : DownloadCodePageCells(selection, from, to, source))
            found << cell.Row;
        return found;
    };
    EXPECT_EQ(rows(ikPLU, 1, 3000), QList<int>({10}));
    EXPECT_EQ(rows(ikPLU, 11, 3000), QList<int>());  // outside the range
    EXPECT_EQ(rows(ikDepartment, 1, 1), QList<int>({2}));
    EXPECT_EQ(rows(ikRecycling, 1, 1), QList<int>({1}));

    // going back after the dialog sends nothing
    TDownloadDlg dlg(Dir.Context, nullptr, &Sim.Prompter);
    WhenShown(dlg, [&] {
        Tick(dlg, 1);
        dlg.OKBtn->click();
    });
    int asked = 0;
    // The callback is called once, because department 2 holds a character outside the code page.
    // Returning false abandons the download, so the command returns false and nothing is sent.
    EXPECT_FALSE(RunDownloadCommand(dlg, *Sim.Link, Sink, Sim.Prompter, source, nullptr, [&] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
}

TEST_F(DownloadCommands, SaveAndExitWritesTheFileAndSendsNothing)
{
    TParaDlg dlg(Dir.Context);
    WhenShown(dlg, [&] {
        dlg.HeaderEd[0]->setText("SKLEP");
        // This button saves and exits: the header reaches SYSTEM.CFG, the command returns false,
        // and nothing is sent.
        dlg.BitBtn2->click();
    });
    EXPECT_FALSE(RunParameterCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}));
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    // The default "?" would be returned if Header1 had not been written in the Default section.
    EXPECT_EQ(TIniFile(Dir.File("SYSTEM.CFG")).ReadString("Default", "Header1", "?"), "SKLEP");

    WhenShown(dlg, [&] { dlg.BitBtn1->click(); });
    // The other button sends the parameters. One frame matching 1, 0 goes out, and the register's
    // parameter bytes from offset 5 hold the header followed by its terminating zero.
    EXPECT_TRUE(RunParameterCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}));
    ASSERT_EQ(Sim.Filter.Frames(1, 0).size(), 1);
    EXPECT_EQ(Sim.Reg.Parameters.mid(5, 6), QByteArray("SKLEP\0", 6));
    EXPECT_TRUE(Sim.Filter.Frames(14, 5).isEmpty() && Sim.Filter.Frames(14, 7).isEmpty() && Sim.Filter.Frames(4, 0).isEmpty())
        << "the parameter command writes only the parameters";

    // refused like the tables
    Sim.Reg.Status.ChangesReportPending = true;
    // The sent list is cleared so the next count sees only this run. While a changes report is
    // pending, the command still returns true, but no parameter frame is sent and the sink's last
    // error asks for the report.
    Sim.Filter.Sent.clear();
    WhenShown(dlg, [&] { dlg.BitBtn1->click(); });
    EXPECT_TRUE(RunParameterCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}));
    EXPECT_EQ(Sim.Filter.Frames(1, 0).size(), 0);
    EXPECT_EQ(Sink.Errors().last(), "Please print changes report!");
}

TEST_F(DownloadCommands, PreviewShowsTheChangesAndVerifyReadsBack)
{
    PLU.SetRow(5, {"BREAD", "1", "1.00", "0", "0"});
    TDownloadDlg dlg(Dir.Context, nullptr, &Sim.Prompter);
    QStringList shown;  // what the changes window showed
    dlg.OnPreview = [&](TItemKind kind, qint32 from, qint32 to) {
        // the window comes up after the preview's exchange, whose waits run events
        auto *poll = new QTimer(&dlg);
        // The changes window is modal and opens somewhere inside RunDownloadPreview. A 5 ms timer
        // therefore polls for it; a single shot could fire too early. Once the window is found,
        // the timer stops itself, reads columns 0, 1 and 3 of every row plus the count label, and
        // closes the window with Escape.
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto *window = qobject_cast<TChangesDlg *>(QApplication::activeModalWidget());
            if (!window)
                return;
            // deleteLater deletes only after control returns to the event loop, so the timer is
            // still alive when stop() is called.
            poll->deleteLater();
            poll->stop();
            for (int row = 0; row < window->ChangesTable->rowCount(); ++row)
                shown << window->ChangesTable->item(row, 0)->text() + "|" + window->ChangesTable->item(row, 1)->text()
                             + "|" + window->ChangesTable->item(row, 3)->text();
            shown << window->CountLabel->text();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &escape);
        });
        poll->start(5);
        RunDownloadPreview(&dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}, kind, from, to);
    };
    WhenShown(dlg, [&] {
        EXPECT_TRUE(dlg.PreviewBtn->isVisible());
        EXPECT_FALSE(dlg.VerifyCheckBox->isChecked());
        // Each rejected preview records an info message instead of opening the window. Both
        // messages are checked after the run.
        dlg.PreviewBtn->click();  // nothing ticked
        Tick(dlg, 0);
        dlg.RangeBeginEdit->setValue(9);
        dlg.RangeEndEdit->setValue(5);
        dlg.PreviewBtn->click();  // reversed range
        dlg.RangeBeginEdit->setValue(5);
        dlg.RangeEndEdit->setValue(6);
        dlg.PreviewBtn->click();
        EXPECT_TRUE(dlg.isVisible());  // the dialog stays open for the download
        // The preview itself sends no frame matching 14, 5.
        EXPECT_EQ(Sim.Filter.Frames(14, 5).size(), 0);
        dlg.VerifyCheckBox->setChecked(true);
        dlg.OKBtn->click();
    });
    TDownloadOutcome outcome;
    EXPECT_TRUE(RunDownloadCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, Recy}, &outcome));
    EXPECT_EQ(Sim.Prompter.Shown, QStringList({"info:Tick the table to preview", "info:Invalid PLU range"}));
    ASSERT_EQ(shown.size(), 6);  // PLU 6, without a name, differs in its name bytes and department
    EXPECT_EQ(shown.mid(0, 3), QStringList({"PLU 5|Name|BREAD", "PLU 5|Department|1", "PLU 5|Unit price|1.00"}));
    // PLUs 5 and 6 differ from the register; the label counts 2 PLUs and 5 fields.
    EXPECT_EQ(shown.last(), "2 PLUs to change (5 fields), 0 unchanged");
    EXPECT_TRUE(outcome.Verified);
    EXPECT_TRUE(outcome.Differences.IsEmpty());
    // Backup was not switched off, so the download wrote a backup set under the Backup folder of
    // the program directory.
    EXPECT_TRUE(outcome.BackupPath.startsWith(Dir.File("Backup/"))) << outcome.BackupPath.toStdString();
    EXPECT_THAT(outcome.Summary, ContainsText("2 PLUs written, verified; backup: "));
    // The verified download left the name BREAD in PLU 5 of the simulated register.
    EXPECT_EQ(Sim.Reg.PLU(5).left(5), QByteArray("BREAD"));
}

} // namespace
