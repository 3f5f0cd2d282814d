#pragma once
// How the program's dialogs and message boxes behave under any window
// manager: modal children of the window that opened them, centred on it,
// with a title and a close button only (no minimise or maximise), and wide
// enough to show their whole title. Dialogs that show lists are the
// exception: they can grow and remember their size (SetListDialogLook).

#include "base/inifile.h"

#include <QMessageBox>
#include <QSize>
#include <QString>

class QDialog;
class QWidget;

// Gives a dialog that look; called once in its constructor. A dialog that is
// not resizable keeps the size its layout gives it at its first showing, so
// that no window manager offers to maximize it.
void SetDialogLook(QDialog *dialog, bool resizable = false);

// For a dialog that shows a list, a table or a long text (called once in its
// constructor, instead of SetDialogLook). It is modal and centred on the
// window that opened it like the others, but it can be resized and
// maximised, and:
//  - at its first showing it opens at the size it had when it was last
//    closed, else at two thirds of the main window it belongs to (its
//    parent's outermost window; the screen when it has none), at least as large as its layout asks, and wide enough for
//    every column of its tables, as far as the screen allows;
//  - the columns of its tables fit their contents whenever it is shown (the
//    last one takes what room is left); a table that should show whole
//    cells on one line turns its word wrap off;
//  - when it is closed or hidden at a size other than the one it opened at
//    (the user resized it), that size is written to SYSTEM.CFG, section
//    [Window] of settings (the program's SYSTEM.CFG), key sizeKey, as "WIDTHxHEIGHT" (its normal size when it was
//    maximised). A size that cannot be written is only traced.
void SetListDialogLook(QDialog *dialog, const QString &sizeKey, const TIniFile &settings);

// The size SetListDialogLook remembered for sizeKey (empty when none).
QSize RememberedDialogSize(const TIniFile &settings, const QString &sizeKey);

// Names every unnamed caption label of the dialog's form layouts after its
// field (or the label's buddy) with "Lbl" added, e.g. "RangeBeginEditLbl",
// so that the language file reaches it.
void NameFormLabels(QWidget *dialog);

// A message box with that look; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
