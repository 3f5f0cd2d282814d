#include "transfer/ecrstatus.h"

#include "base/protocol.h"


std::int64_t TEcrStatus::PriceScale() const
{
    std::int64_t scale = 1;
    for (int i = 0; i < Decimals; ++i)
        scale *= 10;
    return scale;
}

void DecodeEcrStatus(const QByteArray &block, TEcrStatus &status)
{
    const auto byte = [&block](int i) -> int {
        return i < block.size() ? static_cast<quint8>(block.at(i)) : 0;
    };
    status.Decimals = static_cast<std::uint8_t>(byte(StatusDecimals));
    status.ReportsCleared = byte(StatusReportState) == 0;
    status.VatEnabled[0] = false;
    status.TaxFreeIndex = static_cast<std::uint8_t>(byte(StatusTaxFreeIndex));
    status.ChangesReportPending = byte(StatusChangesReport) == 1;
    status.StockEnabled = byte(StatusStockMode) == 1;

    // The tax-free index uses no rate pair; the other indices take the pairs
    // from StatusVatRates on, in order. A pair 99 99 marks a rate not in use.
    const int taxFree = status.TaxFreeIndex;
    for (int i = 1; i <= 9; ++i) {
        status.VatEnabled[i] = true;
        if (i == taxFree)
            continue;
        const int k = i < taxFree ? i - 1 : i - 2;
        if (byte(StatusVatRates + 2 * k) == StatusUnusedRate && byte(StatusVatRates + 2 * k + 1) == StatusUnusedRate)
            status.VatEnabled[i] = false;
    }

    // Two bytes of packed BCD per department, the low pair of digits first.
    // The nibbles are taken as they are, digits above 9 included.
    for (int d = 1; d <= 8; ++d) {
        const int lo = byte(StatusTaxChanges + 2 * (d - 1));
        const int hi = byte(StatusTaxChanges + 2 * (d - 1) + 1);
        status.TaxChangeCount[d] =
            ((hi >> 4) * 10 + (hi & 0x0F)) * 100 + (lo >> 4) * 10 + (lo & 0x0F);
    }
}
