#pragma once
// The program folder and the settings file SYSTEM.CFG in it.

#include "base/inifile.h"

#include <QList>
#include <QMap>
#include <QString>

// The program folder of ProgramContext() (see base/runcontext.h), for the
// desktop shell and the command line's top level; core code takes the
// context it is given. Folder of the executable, ending with a path
// separator; --program-dir overrides it.
QString ProgramDir();
void SetProgramDir(const QString &dir);
// ProgramDir() followed by name.
QString ProgramFile(const QString &name);

// The settings file in the program folder.
TIniFile SettingsFile();

// Values read once at program start by LoadStartSettings():
// [Version] CompanyName, the owner line of the About box (default empty), and
// [Address] Update, the first 256-byte block of a program image that the
// program download sends (default 16).
extern QString CompanyName;
extern int FirstProgramBlock;
void LoadStartSettings();

// Edition of the program: the Parameter command is offered only in edition 1.
extern unsigned char EditionCode;

// [Comm] Port and BaudRate: the serial port number (0 = none, 1..4 =
// COM1..COM4) and the rate ordinal of every register exchange.
extern int PortNumber;
extern int BaudRateIndex;
void ReadCommSettings();

// "COM" followed by the number: the name every exchange opens.
QString ComPortName(int number);
// ProgramContext().ResolvePortDevice: the device a "COMn" name opens. On Windows the name itself; elsewhere the
// device of a --com override, else [Platform] COMn, else /dev/ttyS(n-1).
// Names that are not "COMn" are taken as device paths.
QString ResolvePortDevice(const QString &portName);
// --com N=DEVICE for this run.
void SetComOverride(int number, const QString &device);
// Takes "N=DEVICE" (N 1 or more, DEVICE not empty) as a --com option; false
// when the text is not of that form.
bool ApplyComOverride(const QString &mapping);
void ClearComOverrides();

// What the manager remembers between runs in SYSTEM.CFG section [Manager]:
// the folder an open or save dialog of a kind was last used in (key
// what + "Folder", e.g. "ItemFolder"; empty when none) and the widths of
// movable window parts (key name, def when none). A write that fails is
// reported to the caller as EFileError.
QString ReadRememberedFolder(const QString &what);
void WriteRememberedFolder(const QString &what, const QString &folder);
int ReadRememberedSize(const QString &name, int def);
void WriteRememberedSize(const QString &name, int value);

// Applies [Platform] CodePage to the text conversions.
void ApplyPlatformSettings();

// A setting of SYSTEM.CFG that could not be used as written, and what the
// program uses in its place.
struct TSettingWarning {
    QString Section, Key, Value, UsedInstead;
    bool operator==(const TSettingWarning &) const = default;
};
// The warnings of ReadCommSettings and ApplyPlatformSettings not taken yet;
// each is given once in a run, however often the settings are read again.
QList<TSettingWarning> TakeSettingWarnings();
// "SYSTEM.CFG [Comm] BaudRate=99": where the setting is, as a message names it.
QString SettingPlace(const TSettingWarning &warning);
