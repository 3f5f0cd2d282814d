#pragma once
// A fleet file: the registers of a shop (or of a chain), one INI section a
// register, named after it, with its line and its own program folder:
//
//     [Till1]
//     Port=/dev/ttyUSB0
//     ProgramDir=till1
//
// Port is a device path or "COMn" (resolved as --com and [Platform] COMn
// resolve it); a relative ProgramDir is taken from the fleet file's folder.

#include "base/errors.h"

#include <QList>
#include <QString>

// A fleet file that cannot be used: the message names the file and what is
// wrong with it.
class EFleetFileError : public EAppError {
public:
    using EAppError::EAppError;
};

struct TFleetRegister {
    QString Name;        // the section name
    QString Port;        // as written: a device path or COMn
    QString Device;      // the device the port opens
    QString ProgramDir;  // absolute
};

// Whether a section's name is a register name: letters, digits, spaces,
// '-', '_' and '.', not beginning with '.' or a space. It becomes part of
// file names, so nothing that names another folder ('/', '\\', "..") is.
class TRunContext;

bool IsRegisterName(const QString &name);

// Reads the registers in file order. Throws EFleetFileError when the file is
// missing or holds no register, a section lacks Port or ProgramDir (or has
// them empty), a register's name appears twice (names are compared without
// regard to case, as the INI sections are), two registers share a device or
// a program folder (their exchanges and files would collide), there are
// keys before the first section, or a section's name is no register name.
QList<TFleetRegister> ReadFleetFile(const QString &path, const TRunContext &context);
