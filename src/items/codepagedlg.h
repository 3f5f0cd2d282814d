#pragma once
// "Characters outside the code page": the cells whose text the code page
// cannot hold, listed before a save or a download, with "Go on" (write them,
// those characters as '?') and "Go back" (write nothing; the default, and
// Escape).

#include "base/programtexts.h"
#include "base/runcontext.h"
#include "items/codepagecells.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TCodePageDlg : public QDialog {
    Q_OBJECT
public:
    // context: the run's code page and the settings file the dialog's size
    // is kept in.
    TCodePageDlg(const QList<TCodePageCell> &cells, const TRunContext &context, QWidget *parent = nullptr);

    QLabel *Heading;
    QPlainTextEdit *CellList;
    QPushButton *GoOnBtn, *GoBackBtn;
};

// Whether to go on with writing: true at once when no cell is listed, else
// the dialog's answer.
bool ConfirmCodePageCells(QWidget *parent, const QList<TCodePageCell> &cells, const TRunContext &context);
