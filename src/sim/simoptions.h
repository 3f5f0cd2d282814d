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
// The journal path ("-" for standard error; empty: none) opened for
// appending; a journal that cannot be written ends with code 1.
void OpenJournal(const QString &journalPath, QFile &journal);

// --count N, --fleet FILE, --silent-register K, --ignore-hellos-register K: a shop of N registers (a
// wrong value ends with code 2).
struct TSimShopOptions {
    int Count = 1;
    QString FleetFile;       // empty: none written
    int SilentRegister = 0;  // 1..Count, 0: none
    int IgnoreHellosRegister = 0;  // 1..Count: only this one ignores hellos; 0: every one does
};
TSimShopOptions ShopOptions(const QCommandLineParser &p);
// Register k's file of a shop of count registers: the path itself for one
// register, else "-k" before the suffix (shop.json: shop-1.json, ...).
// Empty stays empty.
QString ShopFileName(const QString &path, int k, int count);
// Writes the fleet file of the shop: a section RegisterK a register, with
// its Port and a ProgramDir "RegisterK" beside the fleet file (throws
// EFileError).
void WriteShopFleetFile(const QString &path, const QStringList &devices);
