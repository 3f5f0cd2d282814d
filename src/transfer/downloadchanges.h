#pragma once
// What a download changes in the register, field by field: the list the
// preview shows before a download and the verification after it. The
// download itself decides with the same comparisons (SamePLURec,
// SameDeptRec, the recycling slots' bytes), so the list and what is written
// can never disagree.

#include "images/deptrec.h"
#include "images/plurec.h"
#include "images/recyimage.h"
#include "transfer/downloadkinds.h"

#include <QList>
#include <QString>

// One field of one item whose register value differs from the table's.
struct TFieldChange {
    TItemKind Kind = ikPLU;
    qint32 No = 0;        // PLU 1..3000, department 1..8, recycling PLU # 1..50
    QString Field;        // the column title, e.g. "Unit price"
    QString Register;     // the register's value
    QString New;          // the table's value, the one the download writes
    bool operator==(const TFieldChange &) const = default;
};

struct TChangeList {
    QList<TFieldChange> Changes;
    int ChangedItems = 0;
    int UnchangedItems = 0;
    TItemKind Kind = ikPLU;  // of the items counted

    bool IsEmpty() const { return ChangedItems == 0; }
    void Clear() { *this = TChangeList(); }
    // The changes in readable columns under a title line, one field a line:
    //   Item      Field       Register      New
    //   PLU 12    Unit price  2.50          2.60
    // Empty when nothing changes.
    QString Table() const;
    // "3 PLUs to change (5 fields), 97 unchanged": the changed items with
    // changed ("to change", "different"), the others with same.
    QString CountLine(const QString &changed, const QString &same) const;
    // The preview's: "3 PLUs to change (5 fields), 97 unchanged".
    QString PreviewCount() const;
    // The verification's: "1 PLU different from what was sent (1 field), 99 as sent".
    QString VerifyCount() const;
};

// The item as the list names it: "PLU 12", "department 3", "recycling 7".
QString ChangeItemText(TItemKind kind, qint32 no);

// Each compares the register's record with the table's, counts the item as
// changed or unchanged and adds a line for every field that differs.
// Returns true when the item changed: for PLUs exactly when SamePLURec is
// false (or, with stock, the stock differs too), for departments exactly
// when SameDeptRec is false. The texts are written with the codec's
// separator and code page.
bool AddPLUChanges(TChangeList &list, const TPLURec &registerRec, const TPLURec &newRec, int decimals,
                   bool withStock, const TTextCodec &codec);
bool AddDeptChanges(TChangeList &list, const TDeptRec &registerRec, const TDeptRec &newRec, int decimals,
                    const TTextCodec &codec);
// The 50 slots of the recycling write images (RecyWriteImage) of the
// register's table and of the new one; a slot changed when its barcode or
// package price bytes differ. The texts come from the tables: the register's
// entry s + 1, and the last entry of the new table naming PLU # s + 1.
void AddRecyChanges(TChangeList &list, const TRecyTable &registerTable, const TRecyTable &newTable,
                    int decimals, const TTextCodec &codec);
