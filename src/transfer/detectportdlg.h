#pragma once
// The port detection dialog: tries COM1 to COM4 with a link component of its
// own and shows each port's result; Close stops a running test.

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TPrompter;
class TVornIBusComm;

class TRunContext;

class TDetectPortDlg : public QDialog {
    Q_OBJECT
public:
    // context: the run whose ports are tried and whose port a register found
    // becomes when the user applies it; it must outlive the dialog.
    explicit TDetectPortDlg(TRunContext &context, QWidget *parent = nullptr);
    ~TDetectPortDlg() override;

    QLabel *Label1, *Label2, *Label3, *Label4;  // "COM1 :" ...
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;   // the ports' results
    // Which device each COM number opens (systems other than Windows).
    QLabel *Device1, *Device2, *Device3, *Device4;
    QPushButton *DetectBtn, *CloseBtn;
    // The dialog's own link: CommName "COM2", 9600 bit/s, broadcast and log off.
    TVornIBusComm *VornIBusComm1;

    // Where the "Error opening" box and the question go (not owned); by
    // default message boxes over this dialog.
    void SetPrompter(TPrompter *prompter);

    // Empties the fields, enables Detect and shows the dialog modally.
    void Execute();
    void DetectBtnClick();
    void CloseBtnClick();

    QLineEdit *Edit(int port) const { return FEdits[port - 1]; }

public slots:
    void reject() override;  // Escape and the title bar: Close

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TRunContext &FContext;
    void ShowDevices();

    std::array<QLineEdit *, 4> FEdits{};
    std::array<QLabel *, 4> FDevices{};
    TPrompter *FOwnPrompter;
    TPrompter *FPrompter;
    bool FClosed = false;
    bool FRunning = false;
};
