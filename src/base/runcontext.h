#pragma once
// TRunContext: what the programs' code needs from its surroundings, handed in
// rather than read from process-wide state: the program folder (SYSTEM.CFG,
// DEBUG.LOG, the report folders, the language file), the port and rate an
// exchange uses and the devices "COMn" names stand for, the code page and
// decimal separator of 8-bit text and numbers, and the clock.
//
// The manager and the command line each build one in main() from their
// options and SYSTEM.CFG and hand it down; a test builds its own, and two
// contexts in one process never see each other's folder, port or code page.

#include "base/inifile.h"
#include "base/textcodec.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// A setting of SYSTEM.CFG that could not be used as written, and what the
// program uses in its place.
struct TSettingWarning {
    QString Section, Key, Value, UsedInstead;
    bool operator==(const TSettingWarning &) const = default;
};
// "SYSTEM.CFG [Comm] BaudRate=99": where the setting is, as a message names it.
QString SettingPlace(const TSettingWarning &warning);

// "COM" followed by the number: the name every exchange opens.
QString ComPortName(int number);

// Where a run's program folder is when --program-dir does not name one.
// Where the executable's folder may be written (a portable copy, the build
// folder, Windows) it is that folder. An installed copy, whose folder the
// user may not write or which sits beside the package's shared folder
// (<exe folder>/../share/qv27k), uses the user's data folder instead:
// $XDG_DATA_HOME/qv27k, or ~/.local/share/qv27k when that is not set (or is
// not an absolute path).
struct TProgramFolder {
    QString Path;
    // The user's data folder: the run makes it, with its work folders.
    bool UserData = false;
};
// exeDirWritable: whether the run may write in exeDir; env gives HOME and
// XDG_DATA_HOME.
TProgramFolder ChooseProgramFolder(const QString &exeDir, const QProcessEnvironment &env, bool exeDirWritable);
// The folder of this run: the executable's folder (the current folder
// without an application object), the process's environment and whether
// the executable's folder is writable.
TProgramFolder StartProgramFolder();
// Makes the folder and those above it where missing; EFileError naming the
// folder and the system's reason when it cannot.
void MakeProgramFolder(const QString &dir);
// The package's shared language folder beside the executable's folder:
// <exeDir>/../share/qv27k/lang.
QString SharedLanguageFolder(const QString &exeDir);

class TRunContext {
public:
    // The program folder of StartProgramFolder() (not made here), no port of
    // its own, the locale's decimal separator and the system clock.
    TRunContext();
    // The same with the given program folder.
    explicit TRunContext(const QString &programDir);

    // --- program folder ---
    // Ends with a path separator.
    const QString &ProgramDir() const { return FProgramDir; }
    // Another program folder (--program-dir): no longer the user's data folder.
    void SetProgramDir(const QString &dir);
    // Whether the program folder is the user's data folder of an installed
    // copy, which the run makes (MakeProgramFolder) before it uses it.
    bool ProgramFolderIsUserData() const { return FUserDataFolder; }
    // ProgramDir() followed by name.
    QString ProgramFile(const QString &name) const { return FProgramDir + name; }
    // SYSTEM.CFG in the program folder, read in the context's code page.
    TIniFile SettingsFile() const;
    // The language file's name without ".LNG" (see base/languagefile.h).
    QString LanguageBase = QStringLiteral("qv27k-manager");
    // Where a language file missing from the program folder is looked for
    // next (SharedLanguageFolder of the executable's folder; empty: nowhere).
    QString SharedLanguageDir;

    // --- settings read from SYSTEM.CFG ---
    // [Comm] Port and BaudRate: the serial port number (0 = none, 1..4 =
    // COM1..COM4) and the rate ordinal of every register exchange. A rate
    // that is no number reads as 0; one outside 0..4 is kept as it stands
    // (the port dialog writes it back unchanged) and the exchanges use the
    // nearest rate (LineRateIndex()). Either is warned about once.
    void ReadCommSettings();
    int PortNumber = 2;
    int BaudRateIndex = 0;
    // BaudRateIndex within the rates a line has.
    int LineRateIndex() const;
    // [Platform] CodePage, when set, becomes the codec's code page; an
    // unknown or multi-byte one is warned about once and the code page kept.
    void ApplyPlatformSettings();
    // The warnings of ReadCommSettings and ApplyPlatformSettings not taken
    // yet; each is given once in the context's life, however often the
    // settings are read again.
    QList<TSettingWarning> TakeSettingWarnings();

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

    // --- text, numbers and time ---
    // The code page of 8-bit text and the separator numbers with decimals
    // are written and read with (the locale's unless set).
    TTextCodec Codec;
    // Now, as the hello and the report file names see it.
    std::function<QDateTime()> Clock = &QDateTime::currentDateTime;

private:
    void WarnSetting(const TSettingWarning &warning);

    explicit TRunContext(const TProgramFolder &folder);

    QString FProgramDir;
    bool FUserDataFolder = false;
    QMap<int, QString> FComOverrides;
    QList<TSettingWarning> FWarnings, FWarningsGiven;
};
