#pragma once
// The register status: the 256-byte status block that command 0 returns and
// the record TEcrStatus filled from it. An exchange keeps the block of its
// own status check (TExchange::Status, StatusBlock); a report file begins
// with the block of its exchange.

#include "base/protocol.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The register status record. A status check fills the first seven fields;
// the report decoders fill the rest from stored status blocks (further
// fields go below the first seven, which keep their order).
struct TEcrStatus {
    // Status byte 0: amounts are integers in units of 10^-Decimals.
    std::uint8_t Decimals = 0;
    // Status byte 1 is 0: the register's reports have been cleared.
    bool ReportsCleared = false;
    // Whether tax index i (1..9) may be used; index 0 is always false.
    std::array<bool, 10> VatEnabled{};
    // One 4-digit counter per department, [1..8] (index 0 unused), 0..9999.
    std::array<std::int32_t, 9> TaxChangeCount{};
    // Status byte 37: the index (1..9) of the tax-free rate.
    std::uint8_t TaxFreeIndex = 0;
    // Status byte 38 is 1: the register wants its changes report printed.
    bool ChangesReportPending = false;
    // Status byte 39 is 1: PLU records carry a stock field.
    bool StockEnabled = false;
    // --- filled only from stored status blocks (report files) ---
    // Bytes 3-4: a signed 16-bit value.
    std::int32_t StatusWord = 0;
    // The rates in percent of rate slots 1..8; [0] is always 0. A slot
    // 99 99 (a rate not in use) reads 9999 / price scale.
    std::array<double, 9> VatRate{};
    // "DD-MM-20YY" and "hh:mm:ss" of the report.
    QString ReportDate;
    QString ReportTime;
    std::int32_t ReportNo = 0;
    // The letter the report ends with: 64 + FooterLetter (1 gives "A").
    std::int32_t FooterLetter = 0;

    // Price scale: 10 to the power Decimals.
    std::int64_t PriceScale() const;
};

constexpr int EcrStatusBlockSize = LinkDataSize;

// Fills the first seven fields of status from a status block (at least 40
// bytes are read; a shorter block is zero-extended). Further fields are left
// as they are.
void DecodeEcrStatus(const QByteArray &block, TEcrStatus &status);
