#pragma once
// The OK and Cancel row of a dialog, with the buttons named OKBtn and
// CancelBtn and joined to accept() and reject().

class QDialog;
class QDialogButtonBox;
class QPushButton;

QDialogButtonBox *OkCancelButtons(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);
