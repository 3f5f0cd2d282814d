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

// The PLU and department tables of a command, in the run's code page and
// decimal separator (the codec), and the set of a choice read into them as
// the manager opens it.
struct TLoadedSet {
    explicit TLoadedSet(const TTextCodec &codec)
    {
        PLU.SetCodec(codec);
        Department.SetCodec(codec);
    }
    TItemTableModel PLU{igPLU};
    TItemTableModel Department{igDepartment};
    TDownloadSource Source() const { return {PLU, Department, RecyTable}; }
};
void LoadTableChoice(const TTableChoice &choice, TLoadedSet &set);
