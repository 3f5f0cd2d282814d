/*
 * Builds the command table from commandlist.h, which is included once to declare each command and
 * once to list their addresses in the same order.
 */
#include "cli/commands.h"

#define QV27K_CLI_COMMAND(name) extern const TCliCommand name;
#include "cli/commandlist.h"
#undef QV27K_CLI_COMMAND

QList<const TCliCommand *> CliCommands()
{
    return {
#define QV27K_CLI_COMMAND(name) &name,
#include "cli/commandlist.h"
#undef QV27K_CLI_COMMAND
    };
}

const TCliCommand *FindCliCommand(const QString &name)
{
    for (const TCliCommand *command : CliCommands())
        if (name == QLatin1String(command->Name))
            return command;
    return nullptr;
}
