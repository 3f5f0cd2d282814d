#pragma once
// FILE.PLU (--plu FROM-TO | --dept | --recy): the item file set and the one
// table that qv27k download and qv27k diff take, and the set read into
// tables of their own.

#include "items/itemtables.h"
#include "transfer/download.h"

#include <QString>

class QCommandLineParser;

// The options and the positional argument; verb says what is done with the
// table ("Write", "Compare").
void AddTableChoiceOptions(QCommandLineParser &parser, const QString &verb);

struct TTableChoice {
    QString Path;         // absolute path of FILE.PLU
    TItemKind Kind = ikPLU;
    qint32 From = 1, To = 1;

    TItemKinds Selection() const;
    // "PLU 1-3000", "department", "recycling".
    QString What() const;
    // The option that chose it: "--plu 1-3000", "--dept", "--recy".
    QString Option() const;
};

// Throws ECliUsage for a missing or second file, a bad range, not exactly
// one table or a set that does not exist. command names the command in the
// messages.
TTableChoice ParseTableChoice(const QCommandLineParser &args, const QString &command);

// The set of a choice, read as the manager opens it.
struct TLoadedSet {
    TItemTableModel PLU{igPLU};
    TItemTableModel Department{igDepartment};
    TDownloadSource Source() const { return {PLU, Department, RecyTable}; }
};
// The set of choice.Path in the codec's code page and separator.
void LoadTableChoice(const TTableChoice &choice, TLoadedSet &set, const TTextCodec &codec);
