// Record image speed: decoding all 3000 PLU records of an upload (or a PLU
// report file) into the PLU grid model must take under 20 ms; the reverse,
// building the write forms of all 3000 rows, is measured beside it.

#include "common/benchcodec.h"
#include "base/textcodec.h"
#include "images/plurec.h"
#include "items/itemtables.h"

#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// 3000 read-form records with names, prices, barcodes and counters.
QByteArray RegisterPLUs(bool stockEnabled)
{
    // Records are laid end to end, PLUReadSize bytes each, in one zero-filled buffer, so any byte
    // no field writes stays zero.
    const int size = PLUReadSize(stockEnabled);
    QByteArray bytes(size * PLUCount, '\0');
    auto *p = reinterpret_cast<quint8 *>(bytes.data());
    // p moves one record per PLU, and the fields sit at fixed offsets: name at 0, department at
    // 12, price BCD at 13, barcode BCD at 17, then the counters from 25.
    for (int no = 1; no <= PLUCount; ++no, p += size) {
        const TNameBytes name = NameToWire(QStringLiteral("PLU-%1").arg(no), BenchCodec());
        CopyBytes(p, name.data(), NameSize);
        // Departments cycle 1 to 8, e.g. PLU 9 gives 9 % 8 + 1 = 2.
        p[12] = quint8(no % 8 + 1);
        PutBcd(p + 13, PriceDigits, no * 1000);
        PutBcd(p + 17, BarcodeDigits, 1234567890000LL + no);
        int at = 25;
        // With stock enabled the stock field takes offset 25 and pushes quantity and total
        // StockSize bytes later.
        if (stockEnabled) {
            StockToWire(no * 1.5, p + at);
            at += StockSize;
        }
        PutBcd(p + at, QuantityDigits, no * 250);
        PutBcd(p + at + QuantitySize, TotalDigits, qint64(no) * 2500);
    }
    return bytes;
}

void BM_DecodeAllPLUsIntoGrid(benchmark::State &state)
{
    // Registered with Arg(0) and Arg(1), so both record layouts, without and with stock, are
    // timed.
    const bool stockEnabled = state.range(0) != 0;
    const QByteArray bytes = RegisterPLUs(stockEnabled);
    const auto *src = reinterpret_cast<const quint8 *>(bytes.constData());
    const int size = PLUReadSize(stockEnabled);
    TItemTableModel grid(igPLU);
    for (auto _ : state) {
        for (int no = 1; no <= PLUCount; ++no)
            PLURecToGrid(DecodePLU(src + size * (no - 1), no, stockEnabled), grid, no, 2);
        // Keeps the writes into the grid from being dropped as unused.
        benchmark::ClobberMemory();
    }
    // Counting PLUCount items per iteration makes the reported rate per record.
    state.SetItemsProcessed(state.iterations() * PLUCount);
}
BENCHMARK(BM_DecodeAllPLUsIntoGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodeAllPLUsFromGrid(benchmark::State &state)
{
    TItemTableModel grid(igPLU);
    TItemTableModel dept(igDepartment);
    ResetTable(grid);
    FillSampleData(grid, dept);
    // One buffer sized for the largest write form, PLUWriteSize(true, true), is reused for every
    // row.
    quint8 out[PLUWriteSize(true, true)];
    for (auto _ : state) {
        for (int no = 1; no <= PLUCount; ++no) {
            const TPLURec rec = GridToPLURec(grid, no, 2);
            benchmark::DoNotOptimize(EncodePLU(rec, out, true, true));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PLUCount);
}
BENCHMARK(BM_EncodeAllPLUsFromGrid)->Unit(benchmark::kMillisecond);

} // namespace
