// The manager's Download dialog with a fleet file: the tables as they are in
// the grids go to every register of a shop served by qv27k-sim, a row a
// register shows the outcome.

#include "common/testsupport.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "shopprocess.h"
#include "transfer/downloadcommands.h"
#include "transfer/downloaddlg.h"
#include "transfer/exchangesupport.h"
#include "transfer/fleetdlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary program folder, a simulated register on the port, a recording sink
// and the PLU and department tables; Sim takes Dir.Context, so Dir must stay declared before it.
class FleetDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTable(PLU);
        ResetTable(Dept);
        // Five PLUs, each with second column "1" and third column n * 3 (e.g. PLU 4 gets 12).
        for (int n = 1; n <= 5; ++n)
            PLU.SetRow(n, {QStringLiteral("ITEM %1").arg(n), QStringLiteral("1"), QString::number(n * 3),
                           QStringLiteral("0"), QStringLiteral("0")});
    }
    // Ticks PLU 1-5 and the fleet file, then OK.
    void ChooseFleet(TDownloadDlg &dlg, const QString &fleetFile)
    {
        // The zero-delay timer fires inside the dialog's own modal loop, so the selection is made
        // and OK clicked while the dialog runs; fleetFile is captured by value because the lambda
        // runs after ChooseFleet has returned.
        QTimer::singleShot(0, &dlg, [&dlg, fleetFile] {
            dlg.CheckListBox1->item(ikPLU)->setCheckState(Qt::Checked);
            dlg.RangeBeginEdit->setValue(1);
            dlg.RangeEndEdit->setValue(5);
            dlg.FleetFileEdit->setText(fleetFile);
            dlg.OKBtn->click();
        });
    }
    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
};

TEST_F(FleetDownload, EveryRegisterOfTheFleetGetsTheTables)
{
    QTemporaryDir shopDir;
    const QString fleet = shopDir.filePath(QStringLiteral("shop.ini"));
    TShopProcess shop(2, fleet);
    ASSERT_EQ(shop.Devices().size(), 2);

    TDownloadDlg dlg(Dir.Context, nullptr, &Sim.Prompter);
    ChooseFleet(dlg, fleet);
    // The fleet dialog, once every register has ended.
    QStringList rows;
    QString summary;
    QTimer poll;
    // Every 50 ms looks for a visible fleet dialog whose Cancel button reads "Close", the sign
    // every register has ended; it stops polling, records columns 0, 1 and 3 of each row and the
    // summary, then closes the dialog.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *fleetDlg = qobject_cast<TFleetDlg *>(w);
            if (!fleetDlg || !fleetDlg->isVisible() || fleetDlg->CancelBtn->text() != QLatin1String("Close"))
                continue;
            poll.stop();
            for (int r = 0; r < fleetDlg->RegisterGrid->rowCount(); ++r)
                rows << fleetDlg->RegisterGrid->item(r, 0)->text() + QLatin1Char('|')
                            + fleetDlg->RegisterGrid->item(r, 1)->text() + QLatin1Char('|')
                            + fleetDlg->RegisterGrid->item(r, 3)->text();
            summary = fleetDlg->SummaryLabel->text();
            fleetDlg->CancelBtn->click();
        }
    });
    poll.start(50);
    // Set so the run can be shown not to clear it.
    TablesModified = true;
    TDownloadOutcome outcome;
    // Blocks while the download and fleet dialogs run; the poll above closes the fleet dialog.
    EXPECT_TRUE(RunDownloadCommand(dlg, *Sim.Link, Sink, Sim.Prompter, {PLU, Dept, RecyTable}, &outcome));
    // Register, result, and the backup set the download made in the
    // register's own program folder.
    ASSERT_EQ(rows.size(), 2);
    for (int k = 1; k <= 2; ++k) {
        // E.g. for k = 1 the row must begin "Register1|OK|" followed by the shop folder's
        // Register1/Backup/ path.
        const QString prefix = QStringLiteral("Register%1|OK|").arg(k)
                               + shopDir.filePath(QStringLiteral("Register%1/Backup/").arg(k));
        EXPECT_TRUE(rows[k - 1].startsWith(prefix)) << rows[k - 1].toStdString();
    }
    EXPECT_EQ(summary, QStringLiteral("Download to 2 registers: 2 OK, 0 failed"));
    EXPECT_EQ(outcome.Summary, summary);
    // Writing the tables out for the registers did not save the user's work,
    // and the register on the port was not used.
    EXPECT_TRUE(TablesModified);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    // A shared flag, reset so later tests do not start with it set.
    TablesModified = false;
}

TEST_F(FleetDownload, AnUnusableFleetFileKeepsTheDialogOpen)
{
    TDownloadDlg dlg(Dir.Context, nullptr, &Sim.Prompter);
    const QString none = Dir.File(QStringLiteral("none.ini"));
    // Runs inside the dialog's loop: OK with a missing fleet file leaves the dialog open, then
    // with the field cleared OK goes ahead with the register on the port.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.CheckListBox1->item(ikDepartment)->setCheckState(Qt::Checked);
        dlg.FleetFileEdit->setText(none);
        dlg.OKBtn->click();
        EXPECT_TRUE(dlg.isVisible());
        dlg.FleetFileEdit->clear();  // back to the register on the port
        dlg.OKBtn->click();
    });
    // True because the second OK accepted the dialog.
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FleetFile, QString());
    // Only the missing fleet file produced a message; the recorded text starts with its kind,
    // "error:".
    ASSERT_EQ(Sim.Prompter.Shown.size(), 1);
    EXPECT_TRUE(Sim.Prompter.Shown[0].startsWith(QStringLiteral("error:fleet file ") + none))
        << Sim.Prompter.Shown[0].toStdString();
}

TEST(FleetDownloadCommand, TheSelectionBecomesTheCommandLine)
{
    TItemKinds plu, dept, recy;
    plu.Include(ikPLU);
    dept.Include(ikDepartment);
    recy.Include(ikRecycling);
    // A PLU selection gives --plu with the range as begin-end; department and recycling give their
    // flag and ignore the range; a final true adds --verify.
    EXPECT_EQ(FleetDownloadCommand(plu, 7, 300, QStringLiteral("/t/S.PLU")),
              QStringList({"download", "/t/S.PLU", "--plu", "7-300"}));
    EXPECT_EQ(FleetDownloadCommand(dept, 1, 1, QStringLiteral("/t/S.PLU")),
              QStringList({"download", "/t/S.PLU", "--dept"}));
    EXPECT_EQ(FleetDownloadCommand(recy, 1, 1, QStringLiteral("/t/S.PLU")),
              QStringList({"download", "/t/S.PLU", "--recy"}));
    EXPECT_EQ(FleetDownloadCommand(plu, 1, 3000, QStringLiteral("/t/S.PLU"), true),
              QStringList({"download", "/t/S.PLU", "--plu", "1-3000", "--verify"}));
}

}  // namespace
