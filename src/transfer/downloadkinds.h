#pragma once
// The kinds of item data that travel to and from the register, the sets of
// kinds the download and upload dialogs choose, and the item names their
// lists and step texts use.

#include <QStringList>
#include <QtGlobal>

enum TItemKind { ikPLU, ikDepartment, ikRecycling, ikParameters };

// A set of item kinds, one bit per kind (bit k = kind k) in one byte.
struct TItemKinds {
    quint8 Bits = 0;
    bool Contains(TItemKind kind) const { return Bits & (1u << kind); }
    void Include(TItemKind kind) { Bits = quint8(Bits | (1u << kind)); }
    void Clear() { Bits = 0; }
    bool IsEmpty() const { return Bits == 0; }
    bool operator==(const TItemKinds &) const = default;
};

// Names of the first three kinds ("PLU", "department", "recycling") in the
// download dialog's list and in the step texts "Download " + name. The
// language file replaces them (section "DownloadItem Tips").
extern QStringList DownloadItemNames;
// The same for the upload dialog (section "UploadItem Tips").
extern QStringList UploadItemNames;

// Whether from..to is a PLU range of the register (1..3000, not reversed).
bool ValidPLURange(qint32 from, qint32 to);
// A range written "FROM-TO" (or one PLU number) as the command line takes
// it; false when the text is not a valid range.
bool ParsePLURange(const QString &text, qint32 &from, qint32 &to);

