#pragma once
// The progress dialog of the register exchanges: the current step in the
// caption and the status line, the package counts and a bar, and Cancel;
// a failure shows in red with OK. One instance lives for the program's life;
// while it shows, the main window is disabled.

#include "transfer/progresssink.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressForm : public QDialog, public TProgressSink {
    Q_OBJECT
public:
    // mainWindow: the window disabled while the dialog shows. The dialog is
    // a window of its own (not a child of mainWindow, which it disables).
    explicit TProgressForm(QWidget *mainWindow);

    QLabel *StatusCaption, *CurCaption, *TotalCaption;  // "Status:", "Current package:", "Total Packages:"
    QLabel *StatusLabel, *CurLabel, *TotalLabel;
    QProgressBar *ProgressBar1;
    QPushButton *OKBtn, *CancelBtn;

    void OKBtnClick();
    void CancelBtnClick();

public slots:
    // Escape: Cancel while a step runs, OK when a failure shows.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void Shown() override;
    void Closed() override;
    void StatusShown(const QString &text, bool isError) override;
    void CountsChanged(int current, int total) override;

private:
    QPointer<QWidget> FMainWindow;
};
