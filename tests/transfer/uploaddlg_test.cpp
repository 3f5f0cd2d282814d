// The "Upload data" dialog: the list, the range group and the range check.

#include "link/prompter.h"
#include "transfer/upload.h"
#include "transfer/uploaddlg.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Every message is recorded in Shown, and every question is answered no, so the test sees what the
// dialog would show without any window.
struct TRecordingPrompter : TPrompter {
    QStringList Shown;
    void Information(const QString &text) override { Shown << text; }
    void Error(const QString &text) override { Shown << text; }
    void Warning(const QString &text) override { Shown << text; }
    bool Question(const QString &text) override
    {
        Shown << text;
        return false;
    }
};

void Tick(TUploadDlg &dlg, int row, bool on)
{
    // The row index is the item kind, since the list rows follow the kind order used by ikPLU,
    // ikDepartment and ikRecycling.
    dlg.CheckListBox1->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Runs Execute with `act` done inside the modal loop.
bool ExecuteWith(TUploadDlg &dlg, const std::function<void()> &act)
{
    // The zero-delay timer fires only once Execute's modal loop processes events, so `act` sees
    // the dialog open. The act must close the dialog, or Execute does not return.
    QTimer::singleShot(0, &dlg, act);
    return dlg.Execute();
}

}  // namespace

TEST(TUploadDlgTest, ListComesFromTheItemNamesAndAnyNumberMayBeTicked)
{
    const QStringList saved = UploadItemNames;
    UploadItemNames = {QStringLiteral("Towary"), QStringLiteral("Działy"), QStringLiteral("Opakowania")};
    TTempProgramDir dir;
    TUploadDlg dlg(dir.Context);
    // These flags are read after Execute returns because the checks are made inside the modal
    // loop.
    bool sawHidden = false, sawShown = false, sawHiddenAgain = false;
    const bool accepted = ExecuteWith(dlg, [&] {
        ASSERT_EQ(dlg.CheckListBox1->count(), 3);
        EXPECT_EQ(dlg.CheckListBox1->item(1)->text(), QStringLiteral("Działy"));
        sawHidden = !dlg.PLURangeGroupBox->isVisible();
        Tick(dlg, ikPLU, true);
        sawShown = dlg.PLURangeGroupBox->isVisible();
        Tick(dlg, ikRecycling, true);
        Tick(dlg, ikDepartment, true);
        // Unticking the department after ticking it shows that ticks are independent, unlike a
        // single choice.
        Tick(dlg, ikDepartment, false);
        // ticking more items keeps the earlier ticks
        EXPECT_EQ(dlg.CheckListBox1->item(ikPLU)->checkState(), Qt::Checked);
        Tick(dlg, ikPLU, false);
        sawHiddenAgain = !dlg.PLURangeGroupBox->isVisible();
        Tick(dlg, ikPLU, true);
        dlg.OKBtn->click();
    });
    // The global names are restored so that other tests see the usual list.
    UploadItemNames = saved;
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawShown);
    EXPECT_TRUE(sawHiddenAgain);
    EXPECT_TRUE(dlg.Selection.Contains(ikPLU));
    EXPECT_FALSE(dlg.Selection.Contains(ikDepartment));
    EXPECT_TRUE(dlg.Selection.Contains(ikRecycling));
    EXPECT_FALSE(dlg.Selection.Contains(ikParameters));

    // the next run starts with nothing ticked and the range group hidden
    bool fresh = false;
    // A second Execute on the same dialog must clear the earlier ticks and hide the range group
    // again, so OK with nothing ticked leaves an empty Selection.
    EXPECT_TRUE(ExecuteWith(dlg, [&] {
        fresh = dlg.CheckListBox1->item(ikPLU)->checkState() == Qt::Unchecked &&
                dlg.CheckListBox1->item(ikRecycling)->checkState() == Qt::Unchecked &&
                !dlg.PLURangeGroupBox->isVisible();
        dlg.OKBtn->click();
    }));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(dlg.Selection, TItemKinds{});
}

TEST(TUploadDlgTest, ReversedRangeIsRefusedAndTheAcceptedRangeIsKept)
{
    TTempProgramDir dir;
    TRecordingPrompter prompter;
    // The prompter is injected so that the range refusal is recorded instead of shown.
    TUploadDlg dlg(dir.Context, nullptr, &prompter);
    bool stayedOpen = false;
    EXPECT_TRUE(ExecuteWith(dlg, [&] {
        Tick(dlg, ikPLU, true);
        dlg.RangeBeginEdit->setValue(110);
        dlg.RangeEndEdit->setValue(100);
        dlg.OKBtn->click();
        // Still being visible after OK means the reversed range 110..100 was refused, and the
        // dialog stays open for a corrected range.
        stayedOpen = dlg.isVisible();
        dlg.RangeBeginEdit->setValue(100);
        dlg.RangeEndEdit->setValue(110);
        dlg.OKBtn->click();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompter.Shown, QStringList{QStringLiteral("Invalid PLU range")});
    EXPECT_EQ(dlg.RangeFrom, 100);
    EXPECT_EQ(dlg.RangeTo, 110);

    // Cancel keeps the accepted range and the selection is not taken
    dlg.Selection.Clear();
    dlg.Selection.Include(ikDepartment);
    EXPECT_FALSE(ExecuteWith(dlg, [&] {
        Tick(dlg, ikPLU, true);
        dlg.RangeBeginEdit->setValue(5);
        dlg.CancelBtn->click();
    }));
    EXPECT_EQ(dlg.RangeFrom, 100);
    EXPECT_TRUE(dlg.Selection.Contains(ikDepartment));
    // Cancel neither checks the range nor shows another message.
    EXPECT_EQ(prompter.Shown.size(), 1);
}
