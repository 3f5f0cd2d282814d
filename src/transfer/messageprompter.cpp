/*
 * Shows each prompt as a message box over the parent window, titled from the shared transfer texts
 * (the question has no title); Question is true only when the answer is Yes.
 */
#include "transfer/messageprompter.h"
#include "transfer/transfertexts.h"

#include "base/dialoglook.h"

void TMessagePrompter::Information(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Information, TransferTexts.InformationTitle, text);
}

void TMessagePrompter::Error(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Critical, TransferTexts.ErrorTitle, text);
}

void TMessagePrompter::Warning(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Warning, TransferTexts.WarningTitle, text);
}

bool TMessagePrompter::Question(const QString &text)
{
    return ShowMessageBox(FParent, QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}
