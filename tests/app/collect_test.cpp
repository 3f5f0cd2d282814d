// The manager and the record of unattended collection runs: the last run's
// line in the status bar from the start, and its summary on Report > Last
// collection...

#include "app/apptexts.h"
#include "app/collectdlg.h"
#include "app/mainform.h"
#include "app/shownwindow.h"
#include "common/testsupport.h"
#include "reports/collectlog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TCollectRun Shop(const QDateTime &start, bool tillTwoFails)
{
    const QStringList kinds{QStringLiteral("daily"), QStringLiteral("plu"), QStringLiteral("cash")};
    TCollectRun run;
    run.Start = start;
    run.End = start.addSecs(200);
    run.Registers << TCollectEntry{QStringLiteral("Till1"), start, start.addSecs(40), kinds, kinds,
                                   QStringLiteral("ok"), 1, QString(), 1000, {}};
    run.Registers << TCollectEntry{QStringLiteral("Till2"), start, start.addSecs(200), kinds,
                                   tillTwoFails ? QStringList{QStringLiteral("daily")} : kinds,
                                   tillTwoFails ? QStringLiteral("failed") : QStringLiteral("ok"), tillTwoFails ? 3 : 1,
                                   tillTwoFails ? QStringLiteral("PLU report: no answer from the register") : QString(),
                                   500, {}};
    return run;
}

// Runs action; the first modal window it opens is given to inspect and closed.
void WhileModal(const std::function<void()> &action, const std::function<void(QWidget *)> &inspect)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || seen)
            return;
        seen = true;
        inspect(modal);
        modal->close();
    });
    timer.start();
    action();
    EXPECT_TRUE(seen) << "no modal window opened";
}

class CollectView : public ::testing::Test {
protected:
    std::unique_ptr<TMainForm> ShowForm() { return ShowMainForm(Dir.Context); }

    TTempProgramDir Dir;
};

// Two nights in the record: the status bar tells the last one and keeps it
// beside a start-up problem; the summary lists that night's registers only,
// the failed one with its reason, and the archive check's findings. The line
// makes room for the first result, and comes back with a new run.
TEST_F(CollectView, TheLastRunIsToldAtStartAndSummedUpOnRequest)
{
    const QString log = CollectLogPath(Dir.Path());
    const QDateTime night = QDateTime::currentDateTime().addSecs(-3600);
    TCollectRun older = Shop(night.addDays(-1), false);
    older.Registers << TCollectEntry{QStringLiteral("OldTill"), night.addDays(-1), night.addDays(-1), {}, {},
                                     QStringLiteral("ok"), 1, QString(), 0, {}};
    AppendCollectLog(log, older);
    TCollectRun last = Shop(night, true);
    last.Findings << QStringLiteral("Till1: daily report number 12 is missing");
    AppendCollectLog(log, last);
    Dir.Write(QStringLiteral("duFile"), "a file where the report folder belongs");

    auto form = ShowForm();
    const QString line = CollectStatusLine(*LastCollectRun(log), QDateTime::currentDateTime());
    EXPECT_TRUE(line.contains(QStringLiteral("1 of 2 registers, not all reports from Till2"))) << line.toStdString();
    EXPECT_TRUE(form->CollectLabel->isVisible());
    EXPECT_EQ(form->CollectLabel->text(), line);
    EXPECT_TRUE(form->Status1->currentMessage().startsWith(QStringLiteral("Cannot create report directory")));
    EXPECT_EQ(form->mnuLastCollect->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    WhileModal([&] { form->mnuLastCollect->trigger(); }, [&](QWidget *modal) {
        auto *dlg = qobject_cast<TCollectDlg *>(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Last collection"));
        EXPECT_EQ(dlg->SummaryLabel->text(), line);
        const QTableWidget *table = dlg->RegisterTable;
        ASSERT_EQ(table->rowCount(), 2);
        const auto cell = [table](int row, int col) { return table->item(row, col)->text(); };
        EXPECT_EQ(cell(0, TCollectDlg::colRegister), QStringLiteral("Till1"));
        EXPECT_EQ(cell(0, TCollectDlg::colReports), QStringLiteral("3 of 3"));
        EXPECT_EQ(cell(0, TCollectDlg::colTime), QStringLiteral("40 s"));
        EXPECT_EQ(cell(0, TCollectDlg::colResult), QStringLiteral("All reports fetched"));
        EXPECT_EQ(cell(1, TCollectDlg::colRegister), QStringLiteral("Till2"));
        EXPECT_EQ(cell(1, TCollectDlg::colReports), QStringLiteral("1 of 3"));
        EXPECT_EQ(table->item(1, TCollectDlg::colReports)->toolTip(),
                  QStringLiteral("Not fetched: PLU report, Cash report."));
        EXPECT_EQ(cell(1, TCollectDlg::colTime), QStringLiteral("3 min 20 s"));
        EXPECT_EQ(cell(1, TCollectDlg::colTries), QStringLiteral("3"));
        EXPECT_EQ(cell(1, TCollectDlg::colResult), QStringLiteral("Failed: PLU report: no answer from the register"));
        ASSERT_EQ(dlg->FindingsList->count(), 1);
        EXPECT_EQ(dlg->FindingsList->item(0)->text(), last.Findings[0]);
        EXPECT_TRUE(dlg->FindingsList->isVisible());
    });

    // the first result after the start has the bar; a new run is shown again
    form->ShowMessage(QStringLiteral("Report PLU fetched"));
    EXPECT_FALSE(form->CollectLabel->isVisible());
    form->ShowLastCollection();
    EXPECT_FALSE(form->CollectLabel->isVisible());
    const TCollectRun later = Shop(night.addSecs(1800), false);
    AppendCollectLog(log, later);
    form->ShowLastCollection();
    EXPECT_TRUE(form->CollectLabel->isVisible());
    EXPECT_EQ(form->CollectLabel->text(), CollectStatusLine(later, QDateTime::currentDateTime()));
}

// No record, or one that cannot be read: the status bar says nothing or
// says so briefly, and the menu item tells it in a box.
TEST_F(CollectView, NoRunOrAnUnreadableRecordIsToldByTheMenuItem)
{
    const QString log = CollectLogPath(Dir.Path());
    struct TCase {
        const char *name;
        bool unreadable;
        QString label;
        QString box;
    } cases[] = {
        {"no record", false, QString(),
         QStringLiteral("No collection has run yet (none is recorded in %1).")
             .arg(QDir::toNativeSeparators(log))},
        // a folder where the file belongs cannot be read as one
        {"unreadable", true, QStringLiteral("Last collection: its record cannot be read"),
         QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(log))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreadable) {
            ASSERT_TRUE(QDir().mkpath(log));
        }
        auto form = ShowForm();
        EXPECT_EQ(form->CollectLabel->text(), c.label);
        // the reason is read under the mouse
        if (c.unreadable) {
            EXPECT_TRUE(form->CollectLabel->toolTip().startsWith(c.box)) << form->CollectLabel->toolTip().toStdString();
        }
        EXPECT_EQ(form->CollectLabel->isVisible(), !c.label.isEmpty());
        WhileModal([&] { form->mnuLastCollect->trigger(); }, [&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().startsWith(c.box)) << box->text().toStdString();
        });
    }
}

}  // namespace
