#pragma once
// Developer tracing through Qt's logging categories, all off by default and
// apart from DEBUG.LOG (the register log that technicians read). Turn them on
// with Qt's logging rules, for example
//     QT_LOGGING_RULES="qv27k.link=true;qv27k.exchange=true"
//
//   qv27k.link        port opened and closed, each operation and its result, retries
//   qv27k.link.bytes  every piece of bytes sent and received, in hex
//   qv27k.exchange    the steps of an exchange and how it ended
//   qv27k.reports     report retrieval and the files it stores
//   qv27k.sim         the simulated register's frames and answers
//   qv27k.files       settings and program folders that cannot be read or made

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkBytes)
Q_DECLARE_LOGGING_CATEGORY(lcExchange)
Q_DECLARE_LOGGING_CATEGORY(lcReports)
Q_DECLARE_LOGGING_CATEGORY(lcSim)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// The programs tell each failure once, in their own message; the categories'
// warnings of the same failure show only when QT_LOGGING_RULES asks for them.
// Called at start by the manager and the command line.
void ShowTracingWarningsOnlyWhenAsked();
