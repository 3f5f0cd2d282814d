/*
 * Copies a range of register memory page by page within one exchange step. For each page it builds
 * the request, reads the page and gathers the raw bytes for TEMP.BIN and a hex listing kept in
 * memory. WriteListing saves that listing to TEMP.LOG, and only when the caller calls it.
 */
#include "transfer/uprange.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/runcontext.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"

#include <QDir>

std::array<quint8, MemoryPageSize> MemoryPageRequest(quint32 page, TMemoryArea area)
{
    std::array<quint8, MemoryPageSize> block{};
    // Page 0x1234 gives bytes 0x34 and then 0x12; higher bits are dropped.
    block[MemoryRequestPage] = quint8(page & 0xFF);
    block[MemoryRequestPage + 1] = quint8((page >> 8) & 0xFF);
    block[MemoryRequestArea] = area == maRAM ? RamAreaByte : RomAreaByte;
    return block;
}

QByteArray MemoryListingPage(quint64 page, const quint8 *bytes)
{
    static const char kHex[] = "0123456789abcdef";
    constexpr int kLine = 16;
    QByteArray text;
    // Each line holds 8 address digits and 2 spaces, then 16 × 3 for the hex bytes, 16 characters
    // and CR LF.
    text.reserve(MemoryPageSize / kLine * (10 + 3 * kLine + kLine + 2));
    for (int r = 0; r < MemoryPageSize / kLine; ++r) {
        const quint8 *line = bytes + r * kLine;
        text += QByteArray::number(page * MemoryPageSize + quint64(r * kLine), 16).rightJustified(8, '0');
        text += "  ";
        for (int i = 0; i < kLine; ++i) {
            text += kHex[line[i] >> 4];
            text += kHex[line[i] & 0x0F];
            text += ' ';
        }
        for (int i = 0; i < kLine; ++i)
            text += line[i] < 0x20 ? '.' : char(line[i]);
        text += "\r\n";
    }
    return text;
}

QString MemoryBinFile(const TRunContext &context) { return context.ProgramFile(QStringLiteral("TEMP.BIN")); }
QString MemoryLogFile(const TRunContext &context) { return context.ProgramFile(QStringLiteral("TEMP.LOG")); }

void TMemoryRangeUpload::AddSteps(TExchange &exchange)
{
    exchange.Steps << TExchangeStep{ReceiveDataText(), [this](TExchange &e) { return ReceiveData(e); }};
}

bool TMemoryRangeUpload::ReceiveData(TExchange &e)
{
    // The reset lets the same object run again without keeping pages from an earlier run.
    FListing.clear();
    FPages = 0;
    e.Progress().SetMargin(FRange.Count);
    // TEMP.BIN gets every page read, also the pages before a failed read; it
    // is written whole after the reads, never left half written.
    QByteArray bin;
    TVornIBusComm &link = e.Link();
    for (int k = 0; k < FRange.Count; ++k) {
        e.Progress().SetProgress(k + 1);
        // The page is summed in 64 bits, so StartPage + k cannot wrap. The listing shows the full
        // value; the request carries only its low 16 bits.
        const quint64 page = quint64(FRange.StartPage) + quint64(k);
        const std::optional<TLinkBlock> answer =
            link.ReadBlock(ItemCommand, MemoryReadAddress, MemoryPageRequest(quint32(page), FRange.Area));
        if (!answer) {
            // The listing is dropped on failure, while the pages read so far still go to TEMP.BIN.
            FListing.clear();
            SaveFileWhole(MemoryBinFile(FContext), bin);
            return false;
        }
        bin.append(reinterpret_cast<const char *>(answer->data()), MemoryPageSize);
        FListing += MemoryListingPage(page, answer->data());
        ++FPages;
    }
    SaveFileWhole(MemoryBinFile(FContext), bin);
    return true;
}

void TMemoryRangeUpload::WriteListing() const
{
    SaveFileWhole(MemoryLogFile(FContext), FListing);
}
