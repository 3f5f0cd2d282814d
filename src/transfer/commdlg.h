#pragma once
// The communication setting dialog: the port and the rate of the register
// exchanges, read from and written to SYSTEM.CFG [Comm]. Parity and stop
// bits only show the fixed line format.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TRunContext;

class TCommDlg : public QDialog {
    Q_OBJECT
public:
    // context: the run whose port and rate the dialog shows and sets (and
    // writes to its SYSTEM.CFG); it must outlive the dialog.
    explicit TCommDlg(TRunContext &context, QWidget *parent = nullptr);

    QGroupBox *BaudRateRG, *ParityRG, *StopBitsRG;
    QButtonGroup *BaudRateButtons, *ParityButtons, *StopBitsButtons;
    QComboBox *PortCB;
    // Which device each COM number opens (systems other than Windows).
    QLabel *DeviceLabel;
    QPushButton *OKBtn, *CancelBtn;

    // Reads [Comm] afresh, shows the dialog modally and, on OK, sets
    // PortNumber and BaudRateIndex and writes both to [Comm]. True on OK.
    // Throws EFileError when SYSTEM.CFG cannot be written.
    bool Execute();

protected:
    void changeEvent(QEvent *event) override;

private:
    TRunContext &FContext;
    void ShowDevice();
};
