#pragma once
// "Characters outside the code page": the cells whose text the code page
// cannot hold, listed before a save or a download, with "Go on" (write them,
// those characters as '?') and "Go back" (write nothing; the default, and
// Escape).

#include "base/programtexts.h"
#include "items/codepagecells.h"

#include <QDialog>

// The dialog's texts. The download (transfer folder) lists them with its own
// in the language file's section "Transfer Texts".
#define QV27K_CODE_PAGE_DLG_TEXTS(X)                             \
    X(CodePageTitle, "Characters outside the code page")         \
    X(CodePageGoOn, "&Go on")                                    \
    X(CodePageGoBack, "Go &back")

QV27K_DECLARE_TEXTS(TCodePageDlgTexts, CodePageDlgTexts, QV27K_CODE_PAGE_DLG_TEXTS)

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TCodePageDlg : public QDialog {
    Q_OBJECT
public:
    TCodePageDlg(const QList<TCodePageCell> &cells, QWidget *parent = nullptr);

    QLabel *Heading;
    QPlainTextEdit *CellList;
    QPushButton *GoOnBtn, *GoBackBtn;
};

// Whether to go on with writing: true at once when no cell is listed, else
// the dialog's answer.
bool ConfirmCodePageCells(QWidget *parent, const QList<TCodePageCell> &cells);
