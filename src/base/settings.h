#pragma once
// Values of SYSTEM.CFG in a context's program folder that the programs read
// where they use them (the port, rate and code page are the context's own:
// base/runcontext.h).

#include "base/runcontext.h"

#include <QString>

// [Version] CompanyName: the owner line of the About box (default empty).
QString ReadCompanyName(const TRunContext &context);
// [Address] Update: the first 256-byte block of a program image that the
// program download sends (default 16).
int ReadFirstProgramBlock(const TRunContext &context);

// What the manager remembers between runs in SYSTEM.CFG section [Manager]:
// the folder an open or save dialog of a kind was last used in (key
// what + "Folder", e.g. "ItemFolder"; empty when none) and the widths of
// movable window parts (key name, def when none). A write that fails is
// reported to the caller as EFileError.
QString ReadRememberedFolder(const TRunContext &context, const QString &what);
void WriteRememberedFolder(const TRunContext &context, const QString &what, const QString &folder);
int ReadRememberedSize(const TRunContext &context, const QString &name, int def);
void WriteRememberedSize(const TRunContext &context, const QString &name, int value);
