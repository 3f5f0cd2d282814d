// The register's answer blocks, decoded on upload and on a download's read
// back: a PLU read (7 records, 6 in stock mode), the department table and
// the recycling memory. Byte 0 of the input is the price decimals of the
// register's status (0..MaxReportDecimals), byte 1 its stock mode (low
// bit); the rest is the answer. Besides memory errors and undefined
// behaviour it checks that
// - every record lands in its grid row, as wide as the grid;
// - what the grid then holds is sent as a record that reads back the same
//   (name, department or tax, price, barcode, flag), so a read-back after a
//   download compares like with like;
// - the recycling table comes out numbered 1..50 and its write image whole.

#include "fuzztargets.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "base/textcodec.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "images/recyimage.h"
#include "items/itemtables.h"
#include "reports/reportrecords.h"
#include "transfer/upload.h"

#include <array>
#include <cstring>

namespace {

struct TAnswer {
    int Decimals = 0;
    bool Stock = false;
    std::array<quint8, LinkDataSize> Answer{};
    QByteArray Rest;  // everything after the two status bytes
};

TAnswer ReadAnswer(const uint8_t *data, size_t size)
{
    TAnswer a;
    a.Decimals = size > 0 ? data[0] % (MaxReportDecimals + 1) : 2;
    a.Stock = size > 1 && (data[1] & 1) != 0;
    if (size > 2) {
        a.Rest = FuzzBytes(data + 2, size - 2);
        std::memcpy(a.Answer.data(), a.Rest.constData(), std::min<size_t>(size_t(a.Rest.size()), a.Answer.size()));
    }
    return a;
}

// Offsets in the read forms (images/plurec.h, images/deptrec.h).
constexpr int PLUPriceOffset = NameSize + 1;
constexpr int PLUBarcodeOffset = PLUPriceOffset + PriceSize;
constexpr int DeptPriceOffset = NameSize + 3;

bool ValidBcd(const quint8 *p, int n)
{
    for (int i = 0; i < n; ++i)
        if ((p[i] >> 4) > 9 || (p[i] & 0x0F) > 9)
            return false;
    return true;
}

// Whether the grid's price text holds the wire's price exactly: the grid
// shows two decimals, so a register of more price decimals has its prices
// rounded there (and its largest ones round up beyond the 8 digits a record
// holds); digits above 9 are no price the register writes.
bool PriceHeldByGrid(const quint8 *price, int decimals)
{
    return decimals <= 2 && (price[0] == NegativePriceMarker || ValidBcd(price, PriceSize));
}

} // namespace

int FuzzAnswerPLU(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    static TItemTableModel grid(igPLU);
    grid.SetCodec(FuzzCodec());
    const int count = PLUsPerRequest(a.Stock);
    const qint32 first = 1;
    PLUAnswerToGrid(a.Answer.data(), first, count, grid, a.Decimals, a.Stock);

    for (int j = 0; j < count; ++j) {
        const int row = first + j;
        const TPLURec fromGrid = GridToPLURec(grid, row, a.Decimals);
        FUZZ_CHECK(fromGrid.No == row);
        // The write form without the index is the read form's start.
        std::array<quint8, 64> wire{};
        FUZZ_CHECK(EncodePLU(fromGrid, wire.data(), false, a.Stock) == PLUWriteSize(false, a.Stock));
        const TPLURec readBack = DecodePLU(wire.data(), row, a.Stock);
        const quint8 *record = a.Answer.data() + PLUReadSize(a.Stock) * j;
        FUZZ_CHECK(readBack.Name == fromGrid.Name);
        FUZZ_CHECK(readBack.Department == fromGrid.Department);
        FUZZ_CHECK(readBack.Flag == fromGrid.Flag);
        if (ValidBcd(record + PLUBarcodeOffset, BarcodeSize))
            FUZZ_CHECK(readBack.Barcode == fromGrid.Barcode);
        if (PriceHeldByGrid(record + PLUPriceOffset, a.Decimals))
            FUZZ_CHECK(readBack.Price == fromGrid.Price);
    }
    return 0;
}

int FuzzAnswerDept(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    static TItemTableModel grid(igDepartment);
    grid.SetCodec(FuzzCodec());
    std::vector<QStringList> rows;
    for (int d = 1; d <= DeptmentCount; ++d) {
        const TDeptRec rec = DecodeDept(a.Answer.data() + DeptReadSize * (d - 1), d);
        FUZZ_CHECK(rec.No == d);
        rows.push_back(DeptRecToTexts(rec, a.Decimals, FuzzCodec()));
        FUZZ_CHECK(rows.back().size() == grid.ColCount() - 1);
    }
    grid.SetRows(1, std::move(rows));

    for (int d = 1; d <= DeptmentCount; ++d) {
        TDeptRec fromGrid;
        try {
            fromGrid = GridToDeptRec(grid, d, a.Decimals);
        } catch (const EConvertError &) {
            continue;  // a cell the download refuses with its message
        }
        std::array<quint8, DeptReadSize> wire{};
        FUZZ_CHECK(EncodeDept(fromGrid, wire.data(), false) == DeptWriteSize(false));
        const TDeptRec readBack = DecodeDept(wire.data(), d);
        FUZZ_CHECK(readBack.Name == fromGrid.Name);
        FUZZ_CHECK(readBack.Limitation == fromGrid.Limitation);
        FUZZ_CHECK(readBack.Tax == fromGrid.Tax);
        FUZZ_CHECK(readBack.Flag == fromGrid.Flag);
        if (PriceHeldByGrid(a.Answer.data() + DeptReadSize * (d - 1) + DeptPriceOffset, a.Decimals))
            FUZZ_CHECK(readBack.Price == fromGrid.Price);
    }
    return 0;
}

int FuzzAnswerRecy(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    TRecyTable table;
    DecodeRecyMemory(a.Rest.left(RecyMemorySize), table, a.Decimals, FuzzCodec());
    for (int i = 0; i < RecyCount; ++i)
        FUZZ_CHECK(table[size_t(i)].PLUNo == QString::number(i + 1));
    FUZZ_CHECK(RecyWriteImage(table, a.Decimals, QLatin1Char('.')).size() == RecyImageSize);
    return 0;
}
