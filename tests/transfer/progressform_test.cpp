// The progress dialog's states, and the Test command of the main window
// through it, against the simulated register on a pseudo-terminal.

#include "common/testsupport.h"
#include "app/mainform.h"
#include "base/settings.h"
#include "link/vornibus.h"
#include "sim/simline.h"
#include "sim/simpty.h"
#include "transfer/exchangecommands.h"
#include "transfer/progressform.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ProgressForm, StatesRunningErrorShownClosed)
{
    // The main window is shown so its enabled state can be checked while the form, its child, is
    // up.
    QMainWindow main;
    main.show();
    TProgressForm form(&main);
    int cancels = 0;
    // Counts calls to the cancel handler: OK must not call it, and Cancel must call it exactly
    // once.
    form.SetCancelHandler([&cancels] { ++cancels; });

    // Show disables the main window and puts the form in the Running state.
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_EQ(form.State(), TProgressSink::psRunning);

    // ShowStatus sets both the label and the window title; while running, Cancel is visible and OK
    // is hidden.
    form.ShowStatus(QStringLiteral("Upload PLU..."));
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Upload PLU..."));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Upload PLU..."));
    EXPECT_TRUE(form.CancelBtn->isVisible());
    EXPECT_FALSE(form.OKBtn->isVisible());

    // SetMargin sets the total and the bar's maximum; SetMargin(0) also resets the current count
    // and the bar value to 0.
    form.SetMargin(429);
    form.SetProgress(7);
    EXPECT_EQ(form.CurLabel->text(), QStringLiteral("7"));
    EXPECT_EQ(form.TotalLabel->text(), QStringLiteral("429"));
    EXPECT_EQ(form.ProgressBar1->maximum(), 429);
    EXPECT_EQ(form.ProgressBar1->value(), 7);
    form.SetMargin(0);
    EXPECT_EQ(form.CurLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(form.TotalLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(form.ProgressBar1->value(), 0);

    // The Cancel button's place is saved to check that OK appears centred where Cancel was.
    const QRect cancelPlace = form.CancelBtn->geometry();
    // With the error flag set, the state becomes ErrorShown, the label turns red, Cancel is
    // replaced by OK, and the main window stays disabled until OK is pressed.
    form.ShowStatus(QStringLiteral("Upload PLU...Error!"), true);
    EXPECT_EQ(form.State(), TProgressSink::psErrorShown);
    EXPECT_EQ(form.StatusLabel->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Upload PLU...Error!"));
    EXPECT_FALSE(form.CancelBtn->isVisible());
    EXPECT_TRUE(form.OKBtn->isVisible());
    EXPECT_EQ(form.OKBtn->geometry().center().x(), cancelPlace.center().x());
    EXPECT_FALSE(main.isEnabled());

    // OK closes the form without calling the cancel handler and re-enables the main window.
    form.OKBtn->click();
    EXPECT_EQ(form.State(), TProgressSink::psClosed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(cancels, 0);
    // Closed: further texts are ignored.
    form.ShowStatus(QStringLiteral("Disconnect...Error!"), true);
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Upload PLU...Error!"));
    EXPECT_FALSE(form.isVisible());

    // Showing again starts Running with the counts at 0; Cancel reaches the
    // link through the handler and closes at once.
    form.Show();
    form.ShowStatus(QStringLiteral("Connect..."));
    // Showing the form again restores the label's normal background, the application's button
    // colour.
    EXPECT_EQ(form.StatusLabel->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(form.CurLabel->text(), QStringLiteral("0"));
    // Cancel calls the handler and closes the form at once, without waiting for the link to
    // finish.
    form.CancelBtn->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(form.State(), TProgressSink::psClosed);
    EXPECT_TRUE(main.isEnabled());
    form.WaitUntilClosed();  // returns at once
}

#ifndef Q_OS_WIN
namespace {

class TestCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pseudo-terminal is attached to the simulated line, and COM2 is mapped to its device,
        // so the main form's link talks to the simulated register.
        ASSERT_TRUE(Pty.Open()) << Pty.ErrorString().toStdString();
        Pty.Attach(&Line);
        Dir.Context.SetComOverride(2, Pty.DevicePath());
        Form = std::make_unique<TMainForm>(Dir.Context);
        // The link's timing is scaled to 0.05 to keep waits short.
        Form->VornIBusComm1->SetTimeScale(0.05);
        Form->show();
        // What the dialog showed, step by step.
        QObject::connect(Form->ProgressForm, &QWidget::windowTitleChanged,
                         [this](const QString &title) { Titles << title; });
    }

    TTempProgramDir Dir;
    TSimRegister Reg;
    TSimLine Line{Reg};
    TSimPty Pty;
    std::unique_ptr<TMainForm> Form;
    QStringList Titles;
};

}  // namespace

TEST_F(TestCommand, StepsThroughConnectAndDisconnectAndCloses)
{
    EXPECT_TRUE(Form->TestItem->isEnabled());
    bool disabledDuring = false;
    // A second handler records, at each title change, whether the main window was disabled.
    QObject::connect(Form->ProgressForm, &QWidget::windowTitleChanged,
                     [&] { disabledDuring = !Form->isEnabled(); });
    // trigger returns only after the whole exchange is over and the dialog has closed, since the
    // checks below run straight after it.
    Form->TestItem->trigger();
    // A successful test shows only Connect and Disconnect, with no error title, and the dialog
    // closes without an OK.
    EXPECT_EQ(Titles, QStringList({"Connect...", "Disconnect..."}));
    EXPECT_TRUE(disabledDuring);
    EXPECT_FALSE(Form->ProgressForm->isVisible());
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_FALSE(Reg.Connected());
    EXPECT_EQ(Reg.LastGoodbyeCode, 0);
    EXPECT_FALSE(Form->VornIBusComm1->isActive());
    EXPECT_FALSE(Dir.Read(QStringLiteral("DEBUG.LOG")).isEmpty());  // the main link logs
}

TEST_F(TestCommand, SilentRegisterShowsConnectErrorUntilOk)
{
    // A silent line never answers, so connecting fails.
    Line.Faults.Silent = true;
    bool errorShown = false;
    QObject::connect(Form->ProgressForm, &QWidget::windowTitleChanged, [&](const QString &title) {
        if (title != QLatin1String("Connect...Error!"))
            return;
        // OK is clicked from a timer while the error is on screen; TestBtn->click does not return
        // until then, which is why errorShown is already set when it returns.
        QTimer::singleShot(50, Form.get(), [&] {
            errorShown = Form->ProgressForm->OKBtn->isVisible() && !Form->isEnabled();
            Form->ProgressForm->OKBtn->click();
        });
    });
    Form->TestBtn->click();
    EXPECT_EQ(Titles, QStringList({"Connect...", "Connect...Error!"}));
    EXPECT_TRUE(errorShown);
    EXPECT_FALSE(Form->ProgressForm->isVisible());
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_FALSE(Form->VornIBusComm1->isActive());
    // after OK the status bar keeps the failure and what was tried
    const QString status = Form->Status1->currentMessage();
    // The status message names the failed step and the port COM2, and ends with the number of
    // attempts and the rates tried.
    EXPECT_TRUE(status.startsWith("Test failed: Connect...Error! No answer from the register on COM2"))
        << status.toStdString();
    EXPECT_TRUE(status.endsWith("21 attempts at 9600, 19200, 38400, 57600, 115200 bit/s.")) << status.toStdString();
}
#endif
