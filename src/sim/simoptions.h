#pragma once
// The simulator's command line: its options, the help text, and what the
// options set on the simulated register and on its line.

#include <QCommandLineParser>
#include <QString>

class QFile;
class TSimRegister;
struct TSimFaults;

// The help text of qv27k-sim --help.
const char *SimHelpText();
// Prints "qv27k-sim: message" on standard error and ends with code.
[[noreturn]] void SimFail(const QString &message, int code);
// Every option qv27k-sim knows.
void AddSimOptions(QCommandLineParser &p);
// --rate, --stock, --changes-pending, --reports-not-cleared.
void ApplyRegisterSwitches(const QCommandLineParser &p, TSimRegister &reg);
// The fault switches, --seed and --line-time (a wrong value ends with code 2).
void ApplyFaultOptions(const QCommandLineParser &p, TSimFaults &f);
// --journal FILE ("-" for standard error) opened for appending; a journal
// that cannot be written ends with code 1.
void OpenJournal(const QCommandLineParser &p, QFile &journal);
