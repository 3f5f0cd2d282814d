#pragma once
// qv27k --fleet FILE COMMAND ...: the command on every register of a fleet
// file at once, a progress line a register on stderr and a summary table on
// stdout.

#include <QStringList>

class TCli;
class TFleetRunner;

// options: the global options every register's child gets (--baud);
// command: the command and its arguments; jobs: how many registers run at a
// time (the others wait their turn). Returns the exit status: 0 when
// every register succeeded, 1 otherwise; a bad fleet file throws ECliUsage.
int RunFleet(TCli &cli, const QString &fleetFile, const QStringList &options, const QStringList &command,
             int jobs);

// Runs the runner's children with their progress on stderr (a line a
// register on a terminal, a line a step otherwise); Ctrl+C and SIGTERM end
// them. True when every register succeeded.
bool RunFleetRunner(TCli &cli, TFleetRunner &runner, int deadlineMs);
