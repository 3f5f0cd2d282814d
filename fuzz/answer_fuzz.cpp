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
    std::array<quint8, LinkDataSize> Block{};
    QByteArray Rest;  // everything after the two status bytes
};

TAnswer ReadAnswer(const uint8_t *data, size_t size)
{
    SetDecimalSeparator('.');
    SetCodePage(QStringLiteral("windows-1250"));
    TAnswer a;
    a.Decimals = size > 0 ? data[0] % (MaxReportDecimals + 1) : 2;
    a.Stock = size > 1 && (data[1] & 1) != 0;
    if (size > 2) {
        a.Rest = FuzzBytes(data + 2, size - 2);
        std::memcpy(a.Block.data(), a.Rest.constData(), std::min<size_t>(size_t(a.Rest.size()), a.Block.size()));
    }
    return a;
}

} // namespace

int FuzzAnswerPLU(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    static TItemTableModel grid(igPLU);
    const int count = PLUsPerRequest(a.Stock);
    const qint32 first = 1;
    PLUAnswerToGrid(a.Block.data(), first, count, grid, a.Decimals, a.Stock);

    for (int j = 0; j < count; ++j) {
        const int row = first + j;
        const TPLURec fromGrid = GridToPLURec(grid, row, a.Decimals);
        FUZZ_CHECK(fromGrid.No == row);
        // The write form without the index is the read form's start.
        std::array<quint8, 64> wire{};
        FUZZ_CHECK(EncodePLU(fromGrid, wire.data(), false, a.Stock) == PLUWriteSize(false, a.Stock));
        const TPLURec readBack = DecodePLU(wire.data(), row, a.Stock);
        FUZZ_CHECK(SamePLURec(readBack, fromGrid));
        FUZZ_CHECK(PLURecToTexts(readBack, a.Decimals).mid(0, 5) == PLURecToTexts(fromGrid, a.Decimals).mid(0, 5));
    }
    return 0;
}

int FuzzAnswerDept(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    static TItemTableModel grid(igDepartment);
    std::vector<QStringList> rows;
    for (int d = 1; d <= DeptmentCount; ++d) {
        const TDeptRec rec = DecodeDept(a.Block.data() + DeptReadSize * (d - 1), d);
        FUZZ_CHECK(rec.No == d);
        rows.push_back(DeptRecToTexts(rec, a.Decimals));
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
        FUZZ_CHECK(SameDeptRec(readBack, fromGrid));
    }
    return 0;
}

int FuzzAnswerRecy(const uint8_t *data, size_t size)
{
    const TAnswer a = ReadAnswer(data, size);
    TRecyTable table;
    DecodeRecyMemory(a.Rest.left(RecyMemorySize), table, a.Decimals);
    for (int i = 0; i < RecyCount; ++i)
        FUZZ_CHECK(table[size_t(i)].PLUNo == QString::number(i + 1));
    FUZZ_CHECK(RecyWriteImage(table, a.Decimals).size() == RecyImageSize);
    return 0;
}
