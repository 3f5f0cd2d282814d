#pragma once
// How the program's dialogs and message boxes behave under any window
// manager: modal children of the window that opened them, centred on it,
// with a title and a close button only (no minimise or maximise), and wide
// enough to show their whole title.

#include <QMessageBox>

class QDialog;
class QWidget;

// Gives a dialog that look; called once in its constructor. A dialog that is
// not resizable keeps the size its layout gives it at its first showing, so
// that no window manager offers to maximize it.
void SetDialogLook(QDialog *dialog, bool resizable = false);

// Names every unnamed caption label of the dialog's form layouts after its
// field (or the label's buddy) with "Lbl" added, e.g. "RangeBeginEditLbl",
// so that the language file reaches it.
void NameFormLabels(QWidget *dialog);

// A message box with that look; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
