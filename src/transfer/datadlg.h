#pragma once
// TDataDlg: asks for the memory range of the memory range upload: the start
// page in hexadecimal, the number of pages in decimal, ROM or RAM. Created
// once at start; the fields keep what the user typed from one use to the
// next.

#include "transfer/uprange.h"

#include <QDialog>

#include <functional>

class TRunContext;
class QButtonGroup;
struct TCommandHost;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDataDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDataDlg(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QLineEdit *Edit1;   // start page, hexadecimal
    QLineEdit *Edit2;   // number of pages, decimal
    QGroupBox *RadioGroup1;
    QRadioButton *RomBtn, *RamBtn;
    QPushButton *OKBtn, *CancelBtn;

    // Sets the caption to title and shows the dialog modally. True when the
    // user pressed OK and both numbers convert; range then holds them. A
    // number that does not convert sounds a beep and gives false.
    bool Run(const QString &title, TMemoryRange &range);
    // Reads the fields (false when a number does not convert).
    bool Results(TMemoryRange &range) const;

    // The characters Edit1 lets through: 0-9, A-F, a-f and control
    // characters (backspace and the like).
    static bool Edit1Accepts(QChar c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *FAreas;
};

// The memory range upload of the main window (Ctrl+Alt+F6): the range from
// DataDlg, the exchange, TEMP.BIN and TEMP.LOG, then the listing in the text
// editor.
void MemoryRangeActionClick(const TCommandHost &host, TDataDlg &dlg);
// Connects MemoryRangeAction to it and enables the action.
void ConnectMemoryRange(const TCommandHost &host, QAction *memoryRangeAction, TDataDlg &dlg);

// Opens a file in the text editor without waiting: notepad.exe on Windows,
// the desktop's default opener elsewhere; started with an argument list,
// never through a shell. Where there is none, the program's own read-only
// viewer shows the file (a child window of parent).
void OpenInTextEditor(const QString &path, const TRunContext &context, QWidget *parent = nullptr);
// Whether the desktop names a program for text files.
bool DesktopHasTextEditor();
// Tests replace the opener (nullptr restores it).
void SetTextEditorOpener(std::function<void(const QString &)> opener);
