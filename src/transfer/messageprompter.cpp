#include "transfer/messageprompter.h"

#include <QMessageBox>

void TMessagePrompter::Information(const QString &text)
{
    QMessageBox::information(FParent, QObject::tr("Information"), text);
}

void TMessagePrompter::Error(const QString &text)
{
    QMessageBox::critical(FParent, QObject::tr("Error"), text);
}

void TMessagePrompter::Warning(const QString &text)
{
    QMessageBox::warning(FParent, QObject::tr("Warning"), text);
}

bool TMessagePrompter::Question(const QString &text)
{
    return QMessageBox::question(FParent, QString(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}
