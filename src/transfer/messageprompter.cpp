#include "transfer/messageprompter.h"

#include "base/dialoglook.h"

void TMessagePrompter::Information(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Information, QObject::tr("Information"), text);
}

void TMessagePrompter::Error(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Critical, QObject::tr("Error"), text);
}

void TMessagePrompter::Warning(const QString &text)
{
    ShowMessageBox(FParent, QMessageBox::Warning, QObject::tr("Warning"), text);
}

bool TMessagePrompter::Question(const QString &text)
{
    return ShowMessageBox(FParent, QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}
