#pragma once
// TRunContext: what core code needs from its surroundings, handed in rather
// than read from process-wide state: the program folder (SYSTEM.CFG,
// DEBUG.LOG, the report folders), the port an exchange opens and the devices
// "COMn" names stand for, the decimal separator and the clock.
//
// The manager and the command line each build one at start-up from their
// options; a test builds its own, and two contexts in one process never see
// each other's folder or port. The tables shared program-wide on purpose
// (RecyTable, PortNumber, BaudRateIndex, TablesModified) are not part of it.

#include "base/inifile.h"

#include <QChar>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>

class TRunContext {
public:
    // The executable's folder (the current folder without an application
    // object), no port of its own, the locale's decimal separator and the
    // system clock.
    TRunContext();
    // The same with the given program folder.
    explicit TRunContext(const QString &programDir);

    // --- program folder ---
    // Ends with a path separator.
    const QString &ProgramDir() const { return FProgramDir; }
    void SetProgramDir(const QString &dir);
    // ProgramDir() followed by name.
    QString ProgramFile(const QString &name) const { return FProgramDir + name; }
    // SYSTEM.CFG in the program folder.
    TIniFile SettingsFile() const;

    // --- port ---
    // --port DEVICE: the device every exchange opens instead of the
    // configured "COMn" (empty: none).
    QString PortOverride;
    // PortOverride, else "COM" followed by PortNumber.
    QString ExchangePortName() const;
    // --com N=DEVICE: takes "N=DEVICE" (N 1 or more, DEVICE not empty); false
    // when the text is not of that form.
    bool ApplyComOverride(const QString &mapping);
    void SetComOverride(int number, const QString &device) { FComOverrides.insert(number, device); }
    void ClearComOverrides() { FComOverrides.clear(); }
    // The device a "COMn" name opens. On Windows the name itself; elsewhere
    // the device of a --com override, else [Platform] COMn of this folder's
    // SYSTEM.CFG, else /dev/ttyS(n-1). Names that are not "COMn" are taken as
    // device paths.
    QString ResolvePortDevice(const QString &portName) const;

    // --- numbers and time ---
    // The separator numbers with decimals are written and read with.
    QChar DecimalSeparator;
    // Now, as the hello and the report file names see it.
    std::function<QDateTime()> Clock = &QDateTime::currentDateTime;

private:
    QString FProgramDir;
    QMap<int, QString> FComOverrides;
};

// The context of this run of the program: the desktop shell and the command
// line's top level build on it; core code takes the context it is given.
TRunContext &ProgramContext();
