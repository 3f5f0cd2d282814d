/*
 * Builds the field-by-field change lists that a download's preview and verification show. Each
 * Add*Changes function compares a register record with the table's record and passes the verdict
 * to AddItem, which counts the item and, only for a changed item, builds the field texts and
 * appends one TFieldChange per differing field. Table lays the collected changes out in padded
 * columns, and CountLine sums up the counts with the texts from TransferTexts. Every AddItem call
 * overwrites the list's Kind, so the count line names the kind of the last item added.
 */
#include "transfer/downloadchanges.h"

#include "transfer/transfertexts.h"

#include "images/codecs.h"
#include "items/itemtables.h"

#include <algorithm>
#include <cstring>

namespace {

// One field of one item as AddItem receives it: column title, both texts and whether the field
// differs; only pairs with Differs set become changes.
struct TFieldPair {
    QString Field;
    QString Register;
    QString New;
    bool Differs;
};

// Counts the item and adds its differing fields; true when it changed. The
// fields' texts are made only for a changed item.
template <class TFields>
bool AddItem(TChangeList &list, TItemKind kind, qint32 no, bool changed, TFields fieldsOf)
{
    // Set even for an unchanged item, so a list with no changes still names its kind in CountLine.
    list.Kind = kind;
    if (!changed) {
        ++list.UnchangedItems;
        return false;
    }
    ++list.ChangedItems;
    // fieldsOf is only called here, so the texts of an unchanged item are never formatted.
    for (const TFieldPair &f : fieldsOf())
        if (f.Differs)
            list.Changes << TFieldChange{kind, no, f.Field, f.Register, f.New};
    return true;
}

// "1 PLU" or "3 PLUs": the text of one or of many, with the number for %1.
QString Plural(int n, const QString &one, const QString &many)
{
    // For n = 1 the singular text is chosen, otherwise the plural one, and either gets n for %1.
    return (n == 1 ? one : many).arg(n);
}

QString KindName(TItemKind kind, int n)
{
    const TTransferTexts &t = TransferTexts;
    switch (kind) {
    case ikPLU: return Plural(n, t.CountPLUOne, t.CountPLUMany);
    case ikDepartment: return Plural(n, t.CountDeptOne, t.CountDeptMany);
    case ikRecycling: return Plural(n, t.CountRecyOne, t.CountRecyMany);
    // Parameters fall through to the generic item texts below.
    case ikParameters: break;
    }
    return Plural(n, t.CountItemOne, t.CountItemMany);
}

// Compares size bytes at offset at in both arrays; both must hold at least at + size bytes.
bool SameSlotBytes(const QByteArray &a, const QByteArray &b, int at, int size)
{
    return std::memcmp(a.constData() + at, b.constData() + at, size_t(size)) == 0;
}

} // namespace

QString ChangeItemText(TItemKind kind, qint32 no)
{
    switch (kind) {
    case ikPLU: return TransferTexts.ChangePLU.arg(no);
    case ikDepartment: return TransferTexts.ChangeDept.arg(no);
    case ikRecycling: return TransferTexts.ChangeRecy.arg(no);
    case ikParameters: break;
    }
    // Only the parameters get here: the bare number with no kind name.
    return QString::number(no);
}

QString TChangeList::Table() const
{
    // Nothing at all, not even the title line, when there are no changes.
    if (Changes.isEmpty())
        return QString();
    const QStringList titles = {TransferTexts.ItemHead, TransferTexts.FieldHead, TransferTexts.RegisterValueHead,
                                TransferTexts.NewValueHead};
    QList<QStringList> rows{titles};
    for (const TFieldChange &c : Changes)
        rows << QStringList{ChangeItemText(c.Kind, c.No), c.Field, c.Register, c.New};
    // Each column's width is its longest text, the title included.
    QList<qsizetype> widths(titles.size(), 0);
    for (const QStringList &row : rows)
        for (int i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        // A line of spaces alone is dropped, but its line break is still added.
        out += line.trimmed().isEmpty() ? QString() : line;
        out += QLatin1Char('\n');
    }
    return out;
}

QString TChangeList::CountLine(const QString &changed, const QString &same) const
{
    const int fields = int(Changes.size());
    // For 3 changed PLUs with "to change" this gives "3 PLUs to change".
    QString line = QStringLiteral("%1 %2").arg(KindName(Kind, ChangedItems), changed);
    // The field count is the total of all changes in the list, and it is only shown when some item
    // changed.
    if (ChangedItems > 0)
        line += QStringLiteral(" (%1)").arg(Plural(fields, TransferTexts.CountFieldOne, TransferTexts.CountFieldMany));
    // The unchanged count is a bare number without the kind name: ", 97 unchanged".
    return line + QStringLiteral(", %1 %2").arg(UnchangedItems).arg(same);
}

QString TChangeList::PreviewCount() const
{
    return CountLine(TransferTexts.ToChange, TransferTexts.Unchanged);
}

QString TChangeList::VerifyCount() const
{
    return CountLine(TransferTexts.DifferentFromSent, TransferTexts.AsSent);
}

bool AddPLUChanges(TChangeList &list, const TPLURec &registerRec, const TPLURec &newRec, int decimals,
                   bool withStock, const TTextCodec &codec)
{
    // Stock as the register keeps it: in the write form's bytes.
    const auto stockBytes = [](const TPLURec &rec) {
        // Encodes the record into a zero-filled write form and takes the form's last StockSize
        // bytes as its stock, so two stocks that encode to the same bytes compare equal.
        std::array<quint8, PLUWriteSize(false, true)> form{};
        EncodePLU(rec, form.data(), false, true);
        return QByteArray(reinterpret_cast<const char *>(form.data()) + form.size() - StockSize, StockSize);
    };
    // Without withStock the stock never makes an item changed, and its field line is never listed.
    const bool stockDiffers = withStock && stockBytes(registerRec) != stockBytes(newRec);
    return AddItem(list, ikPLU, newRec.No, !SamePLURec(newRec, registerRec) || stockDiffers, [&] {
        const QStringList was = PLURecToTexts(registerRec, decimals, codec);
        const QStringList now = PLURecToTexts(newRec, decimals, codec);
        const auto title = [](int col) { return PLUTitles.value(col); };
        // PLUTitles columns 1 to 6 match the texts 0 to 5; the stock line's Differs is the byte
        // comparison above.
        return QList<TFieldPair>{{title(1), was[0], now[0], registerRec.Name != newRec.Name},
                                 {title(2), was[1], now[1], registerRec.Department != newRec.Department},
                                 {title(3), was[2], now[2], registerRec.Price != newRec.Price},
                                 {title(4), was[3], now[3], registerRec.Barcode != newRec.Barcode},
                                 {title(5), was[4], now[4], registerRec.Flag != newRec.Flag},
                                 {title(6), was[5], now[5], stockDiffers}};
    });
}

bool AddDeptChanges(TChangeList &list, const TDeptRec &registerRec, const TDeptRec &newRec, int decimals,
                    const TTextCodec &codec)
{
    // The department counts as changed exactly when SameDeptRec is false; its five fields map to
    // DeptmentTitles columns 1 to 5.
    return AddItem(list, ikDepartment, newRec.No, !SameDeptRec(newRec, registerRec), [&] {
        const QStringList was = DeptRecToTexts(registerRec, decimals, codec);
        const QStringList now = DeptRecToTexts(newRec, decimals, codec);
        const auto title = [](int col) { return DeptmentTitles.value(col); };
        return QList<TFieldPair>{{title(1), was[0], now[0], registerRec.Name != newRec.Name},
                                 {title(2), was[1], now[1], registerRec.Limitation != newRec.Limitation},
                                 {title(3), was[2], now[2], registerRec.Tax != newRec.Tax},
                                 {title(4), was[3], now[3], registerRec.Flag != newRec.Flag},
                                 {title(5), was[4], now[4], registerRec.Price != newRec.Price}};
    });
}

void AddRecyChanges(TChangeList &list, const TRecyTable &registerTable, const TRecyTable &newTable,
                    int decimals, const TTextCodec &codec)
{
    // Both images are built with the same decimals and separator, so their bytes compare like for
    // like.
    const QByteArray was = RecyWriteImage(registerTable, decimals, codec.DecimalSeparator());
    const QByteArray now = RecyWriteImage(newTable, decimals, codec.DecimalSeparator());
    // The entry of the new table that fills each slot: the last one naming it.
    std::array<const TRecy *, RecyCount> named{};
    for (const TRecy &r : newTable) {
        const qint32 no = StrToIntDef(r.PLUNo, 0);
        if (no >= 1 && no <= RecyCount)
            named[size_t(no - 1)] = &r;
    }
    // A slot that no new entry names shows the texts of a default TRecy.
    const TRecy none;
    constexpr int barcodeAt = NameSize;
    // Within a slot the name comes first, then the barcode, then the package price; slot s starts
    // at RecySlotSize * s.
    constexpr int priceAt = barcodeAt + BarcodeSize;
    for (int s = 0; s < RecyCount; ++s) {
        const int slot = RecySlotSize * s;
        // registerTable is read by slot index, so it must hold RecyCount entries.
        const TRecy &reg = registerTable[size_t(s)];
        const TRecy &add = named[size_t(s)] ? *named[size_t(s)] : none;
        const bool barcode = !SameSlotBytes(was, now, slot + barcodeAt, BarcodeSize);
        const bool price = !SameSlotBytes(was, now, slot + priceAt, PriceSize);
        // The slot is changed when any of its bytes differs, but only the barcode and package
        // price are listed as fields.
        AddItem(list, ikRecycling, s + 1, !SameSlotBytes(was, now, slot, RecySlotSize), [&] {
            return QList<TFieldPair>{{RecyTitles.value(2), reg.BCode, add.BCode, barcode},
                                     {RecyTitles.value(1), reg.PkgPrice, add.PkgPrice, price}};
        });
    }
}
