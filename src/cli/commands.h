#pragma once
// The table of qv27k's commands (filled from commandlist.h).

#include "cli/clicommand.h"

#include <QList>

QList<const TCliCommand *> CliCommands();
const TCliCommand *FindCliCommand(const QString &name);
