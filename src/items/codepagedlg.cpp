/*
 * Shows the cells whose characters the code page lacks and asks whether to go on.
 * ConfirmCodePageCells answers true at once for an empty list, and otherwise only when the user
 * picks the go-on button.
 */
#include "items/codepagedlg.h"

#include "base/dialoglook.h"
#include "items/itemtexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>


TCodePageDlg::TCodePageDlg(const QList<TCodePageCell> &cells, const TRunContext &context, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CodePageDlg"));
    SetListDialogLook(this, QStringLiteral("CodePageDlg"), context.SettingsFile());
    setWindowTitle(ItemTexts.CodePageTitle);

    // The heading names the code page of the run context's codec.
    Heading = new QLabel(CodePageWarningHeading(context.Codec), this);
    Heading->setObjectName(QStringLiteral("Heading"));
    Heading->setWordWrap(true);
    CellList = new QPlainTextEdit(this);
    CellList->setObjectName(QStringLiteral("CellList"));
    CellList->setReadOnly(true);
    CellList->setLineWrapMode(QPlainTextEdit::NoWrap);
    CellList->setTabChangesFocus(true);
    // Up to 1000 cell lines, without wrapping, so each cell keeps one line.
    CellList->setPlainText(CodePageCellLines(cells, 1000).join(QChar('\n')));

    auto *buttons = new QDialogButtonBox(this);
    GoOnBtn = buttons->addButton(ItemTexts.CodePageGoOn, QDialogButtonBox::AcceptRole);
    GoOnBtn->setObjectName(QStringLiteral("GoOnBtn"));
    GoBackBtn = buttons->addButton(ItemTexts.CodePageGoBack, QDialogButtonBox::RejectRole);
    GoBackBtn->setObjectName(QStringLiteral("GoBackBtn"));
    // Writing nothing is what Enter and Escape do.
    GoOnBtn->setAutoDefault(false);
    GoBackBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Heading);
    layout->addWidget(CellList, 1);
    layout->addWidget(buttons);
    GoBackBtn->setFocus();
}

bool ConfirmCodePageCells(QWidget *parent, const QList<TCodePageCell> &cells, const TRunContext &context)
{
    if (cells.isEmpty())
        return true;
    TCodePageDlg dlg(cells, context, parent);
    // Closing the window also counts as going back.
    return dlg.exec() == QDialog::Accepted;
}
