// The communication setting and port detection dialogs (offscreen): the
// [Comm] keys they read and write, and detection over pseudo-terminals with
// the simulated register on COM3.

#include "common/testsupport.h"
#include "exchangesupport.h"
#include "base/settings.h"
#include "sim/simpty.h"
#include "transfer/commdlg.h"
#include "transfer/detectportdlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The settings file's lines without the blank ones.
QByteArray Lines(const QByteArray &text)
{
    // Splitting on '\n' leaves an empty last piece when the text ends in a newline, and that piece
    // is dropped like any other blank or whitespace-only line. So "[A]\n\n[B]\n" becomes
    // "[A]\n[B]\n", and a test does not depend on whether the writer puts blank lines between
    // sections.
    QByteArray lines;
    for (const QByteArray &line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines += line + '\n';
    return lines;
}

// Runs Execute() and, once the dialog shows, lets act look at it and press
// a button.
bool ExecuteWith(TCommDlg &dlg, const std::function<void(TCommDlg &)> &act)
{
    // The zero-delay timer fires only once Execute() is running its event loop, so act sees the
    // dialog already shown. The button that act clicks is what makes Execute() return.
    QTimer::singleShot(0, &dlg, [&dlg, act] { act(dlg); });
    return dlg.Execute();
}

// Members are built in the order they are declared, so Dir and its Context exist before Dlg is
// constructed from them.
class CommDialog : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    TCommDlg Dlg{Dir.Context};
};

}  // namespace

TEST_F(CommDialog, WithoutSettingsFileOpensWithCom2At9600AndOkCreatesComm)
{
    Dir.Context.PortNumber = 4;  // read afresh when the dialog opens
    Dir.Context.BaudRateIndex = 3;
    int port = -1, rate = -1;
    EXPECT_TRUE(ExecuteWith(Dlg, [&](TCommDlg &d) {
        port = d.PortCB->currentIndex();
        rate = d.BaudRateButtons->checkedId();
        d.OKBtn->click();
    }));
    // With no settings file, index 2 of the port list ("COM2") and baud button 0 are chosen,
    // whatever the context held before. OK then creates the file holding just these two keys and
    // puts them into the context.
    EXPECT_EQ(port, 2);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(Dlg.PortCB->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(Dir.Read(QStringLiteral("SYSTEM.CFG")), QByteArray("[Comm]\nPort=2\nBaudRate=0\n"));
    EXPECT_EQ(Dir.Context.PortNumber, 2);
    EXPECT_EQ(Dir.Context.BaudRateIndex, 0);
}

TEST_F(CommDialog, OkWritesTheChoiceAndKeepsOtherKeys)
{
    // BaudRate comes before Port here and stays there after OK, and the [Version] section
    // survives. Lines() is used because the writer may add blank lines.
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Version]\nCompanyName=Shop\n[Comm]\nBaudRate=1\nPort=3\n");
    EXPECT_TRUE(ExecuteWith(Dlg, [](TCommDlg &d) {
        EXPECT_EQ(d.PortCB->currentIndex(), 3);
        EXPECT_EQ(d.BaudRateButtons->checkedId(), 1);
        EXPECT_FALSE(d.ParityRG->isEnabled());
        EXPECT_FALSE(d.StopBitsRG->isEnabled());
        d.PortCB->setCurrentIndex(0);  // "None"
        d.BaudRateButtons->button(4)->click();
        d.OKBtn->click();
    }));
    EXPECT_EQ(Lines(Dir.Read(QStringLiteral("SYSTEM.CFG"))),
              QByteArray("[Version]\nCompanyName=Shop\n[Comm]\nBaudRate=4\nPort=0\n"));
    EXPECT_EQ(Dir.Context.PortNumber, 0);
    EXPECT_EQ(Dir.Context.BaudRateIndex, 4);
}

TEST_F(CommDialog, CancelLeavesTheFileUntouched)
{
    // The section and key are lower case and the key has spaces around '=', yet the context reads
    // port 1 from them. Cancel must leave every byte as it was, including the comment line.
    const QByteArray before("[comm]\nport = 1\n; a comment\n");
    Dir.Write(QStringLiteral("SYSTEM.CFG"), before);
    EXPECT_FALSE(ExecuteWith(Dlg, [](TCommDlg &d) {
        d.PortCB->setCurrentIndex(4);
        d.BaudRateButtons->button(2)->click();
        d.CancelBtn->click();
    }));
    EXPECT_EQ(Dir.Read(QStringLiteral("SYSTEM.CFG")), before);
    EXPECT_EQ(Dir.Context.PortNumber, 1);  // the values read stay in force
    EXPECT_EQ(Dir.Context.BaudRateIndex, 0);
}

TEST_F(CommDialog, ValuesOutsideTheListsAreKeptOnOk)
{
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Comm]\nPort=7\nBaudRate=9\n");
    EXPECT_TRUE(ExecuteWith(Dlg, [](TCommDlg &d) {
        // Port 7 and rate 9 match no list entry, so the combo shows index -1 and no baud button is
        // checked. OK still writes back the values that were read, not a default.
        EXPECT_EQ(d.PortCB->currentIndex(), -1);
        EXPECT_EQ(d.BaudRateButtons->checkedId(), -1);
        d.OKBtn->click();
    }));
    EXPECT_EQ(Dir.Read(QStringLiteral("SYSTEM.CFG")), QByteArray("[Comm]\nPort=7\nBaudRate=9\n"));
}

#ifndef Q_OS_WIN
TEST_F(CommDialog, ShowsTheDeviceOfTheChosenPort)
{
    // Only COM3 is mapped to another device; COM1 has no override and shows /dev/ttyS0.
    Dir.Context.SetComOverride(3, QStringLiteral("/dev/ttyUSB0"));
    ExecuteWith(Dlg, [](TCommDlg &d) {
        d.PortCB->setCurrentIndex(3);
        EXPECT_THAT(d.DeviceLabel->text(), ContainsText(QLatin1String("COM3 opens /dev/ttyUSB0")));
        d.PortCB->setCurrentIndex(1);
        EXPECT_THAT(d.DeviceLabel->text(), ContainsText(QLatin1String("COM1 opens /dev/ttyS0")));
        d.CancelBtn->click();
    });
}

namespace {

// The simulated register on a pseudo-terminal mapped to COM3; COM1 and COM2
// are pseudo-terminals where nobody answers; COM4 is not looked at.
class DetectDialog : public ::testing::Test {
protected:
    // Any pseudo-terminal that fails to open stops the test here. COM4 points at a file in the
    // temporary directory that is never created. The 0.02 time scale shortens the detection waits.
    // The settings file is written last so each test can compare it with Before.
    void SetUp() override
    {
        for (TSimPty *pty : {&Silent1, &Silent2, &Register})
            ASSERT_TRUE(pty->Open()) << pty->ErrorString().toStdString();
        Register.Attach(&Line);
        Dir.Context.SetComOverride(1, Silent1.DevicePath());
        Dir.Context.SetComOverride(2, Silent2.DevicePath());
        Dir.Context.SetComOverride(3, Register.DevicePath());
        Dir.Context.SetComOverride(4, Dir.File(QStringLiteral("no-such-tty")));
        Dlg.SetPrompter(&Prompter);
        Dlg.VornIBusComm1->SetTimeScale(0.02);
        Dir.Write(QStringLiteral("SYSTEM.CFG"), Before);
    }

    // The result text of each port's edit, COM1 to COM4 in that order.
    QStringList Fields() const
    {
        QStringList fields;
        for (int port = 1; port <= 4; ++port)
            fields << Dlg.Edit(port)->text();
        return fields;
    }

    // The [Default] section is there to show that a detection answered with yes rewrites only the
    // [Comm] port.
    const QByteArray Before{"[Comm]\nPort=1\nBaudRate=2\n[Default]\nClerk1=ANNA\n"};
    TTempProgramDir Dir;
    TSimRegister Reg;
    // Line is built from Reg, so Reg must be declared before it.
    TSimLine Line{Reg};
    TSimPty Silent1, Silent2, Register;
    TRecordingPrompter Prompter;
    TDetectPortDlg Dlg{Dir.Context};
};

}  // namespace

TEST_F(DetectDialog, FindsTheRegisterOnCom3AndNoLeavesThePort)
{
    // Before detection the dialog's link names COM2 and does not log.
    EXPECT_EQ(Dlg.VornIBusComm1->CommName(), QStringLiteral("COM2"));
    EXPECT_FALSE(Dlg.VornIBusComm1->LogEnabled);
    Dlg.show();
    Dlg.DetectBtnClick();
    // COM1 and COM2 answer nothing, COM3 holds the register and COM4 is never tried, so its field
    // stays empty. The recording prompter's answer is left unset here, and the file keeps its old
    // port.
    EXPECT_EQ(Fields(), QStringList({"No vorn found.", "No vorn found.", "Vorn found!", ""}));
    EXPECT_EQ(Prompter.Shown, QStringList({"question:Port found! Do you want to apply it?"}));
    EXPECT_EQ(Dir.Read(QStringLiteral("SYSTEM.CFG")), Before);
    EXPECT_TRUE(Dlg.DetectBtn->isEnabled());
    // Detection sends a hello to the register but no goodbye afterwards, so the simulated register
    // is still connected.
    EXPECT_TRUE(Reg.Connected());  // no goodbye after the test's hello
    EXPECT_TRUE(Dlg.Edit(4)->text().isEmpty());
    EXPECT_EQ(Dlg.Device3->text(), Register.DevicePath());
}

TEST_F(DetectDialog, YesChangesOnlyCommPort)
{
    // Only the port changes; the baud rate index set here survives, and in the file only Port
    // moves from 1 to 3.
    Prompter.Answer = true;
    Dir.Context.BaudRateIndex = 2;
    Dlg.show();
    Dlg.DetectBtnClick();
    EXPECT_EQ(Fields().value(2), QStringLiteral("Vorn found!"));
    EXPECT_EQ(Dir.Context.PortNumber, 3);
    EXPECT_EQ(Dir.Context.BaudRateIndex, 2);
    EXPECT_EQ(Lines(Dir.Read(QStringLiteral("SYSTEM.CFG"))),
              QByteArray("[Comm]\nPort=3\nBaudRate=2\n[Default]\nClerk1=ANNA\n"));
}

TEST_F(DetectDialog, PortThatDoesNotOpenShowsTheLinksBoxAndGoesOn)
{
    // COM1 now points at a path that does not exist. Detection shows an open error for it, reports
    // that port as "No vorn found." and goes on to find COM3, which brings the second prompt.
    Dir.Context.SetComOverride(1, Dir.File(QStringLiteral("no-such-tty")));
    Dlg.show();
    Dlg.DetectBtnClick();
    EXPECT_EQ(Fields(), QStringList({"No vorn found.", "No vorn found.", "Vorn found!", ""}));
    ASSERT_EQ(Prompter.Shown.size(), 2);
    EXPECT_TRUE(Prompter.Shown[0].startsWith(QLatin1String("error:Error opening COM1")));
}

TEST_F(DetectDialog, CloseDuringTheTestStopsIt)
{
    Dlg.VornIBusComm1->SetTimeScale(0.5);  // 400 ms a hello attempt on COM1
    // A close at 300 ms falls inside the first 400 ms hello on COM1. Only COM1 has shown
    // "Testing...", the link is stopped, the dialog is hidden and no prompt appears.
    QTimer::singleShot(300, &Dlg, [this] { Dlg.CloseBtn->click(); });
    Dlg.show();
    Dlg.DetectBtnClick();
    EXPECT_EQ(Fields(), QStringList({"Testing...", "", "", ""}));
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_TRUE(Prompter.Shown.isEmpty());
    EXPECT_FALSE(Dlg.VornIBusComm1->isActive());
}
#endif
