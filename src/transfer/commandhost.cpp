/*
 * Connects menu actions to command handlers and sends result text to the status bar when the
 * window has set a handler for it.
 */
#include "transfer/commandhost.h"

#include <QAction>
#include <QWidget>

void TCommandHost::Connect(QAction *action, std::function<void()> handler) const
{
    QObject::connect(action, &QAction::triggered, Window, std::move(handler));
    action->setEnabled(true);
}

void TCommandHost::ShowResult(const QString &text) const
{
    if (ShowMessage)
        ShowMessage(text);
}
