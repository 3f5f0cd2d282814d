/*
 * Builds the recycling table's write image and decodes the memory read back. The two layouts
 * differ in size, 23-byte slots against 32-byte entries, but both hold the barcode at offset 12
 * and the price at offset 19.
 */
#include "images/recyimage.h"

#include "images/codecs.h"

QByteArray RecyWriteImage(const TRecyTable &table, int decimals, QChar separator)
{
    QByteArray image(RecyImageSize, '\0');
    auto *bytes = reinterpret_cast<quint8 *>(image.data());
    for (const TRecy &entry : table) {
        const qint32 no = StrToIntDef(entry.PLUNo, 0);
        if (no < 1 || no > RecyCount)
            continue;
        // The PLU number picks the slot, so PLU 3 starts at byte 46.
        quint8 *slot = bytes + RecySlotSize * (no - 1);
        PutBcd(slot + 12, BarcodeDigits, StrToInt64Def(entry.BCode, 0));
        const long double price = FloatOrDefault(entry.PkgPrice, 0, separator);
        if (price >= 0) {
            PutBcd(slot + 19, PriceDigits, RoundToInt64(price * PriceScale(decimals)));
        } else {
            // A negative price is not encoded; only the marker byte and three zero bytes are
            // written.
            slot[19] = NegativePriceMarker;
            slot[20] = slot[21] = slot[22] = 0;
        }
    }
    return image;
}

void DecodeRecyMemory(const QByteArray &memory, TRecyTable &table, int decimals, const TTextCodec &codec)
{
    // bytes missing at the end read as zero
    QByteArray padded = memory.left(RecyEntrySize * RecyCount);
    // Cutting and padding to 1600 bytes gives all 50 entries whatever size the memory has.
    padded.resize(RecyEntrySize * RecyCount, '\0');
    const auto *bytes = reinterpret_cast<const quint8 *>(padded.constData());
    for (int s = 0; s < RecyCount; ++s) {
        const quint8 *entry = bytes + RecyEntrySize * s;
        TRecy &r = table[size_t(s)];
        r.PLUNo = QString::number(s + 1);
        r.BCode = QString::number(BcdToInt64(entry + 12, BarcodeDigits));
        const double price = double(PriceFromWire(entry + 19)) / PriceScale(decimals);
        r.PkgPrice = FormatFloat(price, 2, codec);
        r.SoldQty = RecyQtyFromWire(entry + 23);
        // Totals are computed from the unrounded price.
        r.SoldTotal = r.SoldQty * price;
        r.RtnQty = RecyQtyFromWire(entry + 25);
        r.RtnTotal = r.RtnQty * price;
    }
}
