#include "base/tracing.h"

// Warnings and worse only, unless a logging rule turns a category on.
Q_LOGGING_CATEGORY(lcLink, "qv27k.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinkBytes, "qv27k.link.bytes", QtWarningMsg)
Q_LOGGING_CATEGORY(lcExchange, "qv27k.exchange", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReports, "qv27k.reports", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSim, "qv27k.sim", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "qv27k.files", QtWarningMsg)

void ShowTracingWarningsOnlyWhenAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qv27k.*.warning=false"));
}
