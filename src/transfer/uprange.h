#pragma once
// Memory range upload: a range of the register's ROM or RAM copied page by
// page into TEMP.BIN (the raw pages) and TEMP.LOG (a hex listing) in the
// program folder.

#include "base/protocol.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>

class TExchange;
class TRunContext;

// Memory areas of the memory page read (the area byte: RomAreaByte, RamAreaByte).
enum TMemoryArea { maROM = 0, maRAM = 1 };

// What the dialog or the command line asks for.
struct TMemoryRange {
    quint32 StartPage = 0;  // the listing shows the full address; only the low 16 bits travel
    int Count = 8;          // pages; 0 or less reads nothing
    TMemoryArea Area = maROM;
};

// The request block of the memory page read (command 14, address 16) for
// the given page: bytes 0 and 1 the low 16 bits of the page, little-endian;
// byte 2 the area x 16; the rest 0.
std::array<quint8, MemoryPageSize> MemoryPageRequest(quint32 page, TMemoryArea area);

// The 16 listing lines of one page, each ended by CR LF: the address
// (page x 256 + 16 x line) as "%8.8x  ", the 16 bytes as "%2.2x ", then the
// 16 bytes as characters ("." below 0x20, otherwise the byte itself in the
// 8-bit code page).
QByteArray MemoryListingPage(quint64 page, const quint8 *bytes);

// The paths of the two output files in the context's program folder.
QString MemoryBinFile(const TRunContext &context);
QString MemoryLogFile(const TRunContext &context);

// The fixed text of the page reading step.
inline QString ReceiveDataText() { return QStringLiteral("Receive Data"); }

// The command's work inside a register exchange run with MemoryRangePlan
// (no status check, one goodbye with code 1 on failure):
//
//     TMemoryRangeUpload upload(range, link.Context());
//     TExchange x(link, progress, MemoryRangePlan);
//     upload.AddSteps(x);
//     if (x.Run() == erDone)
//         upload.WriteListing();
//
// The step "Receive Data" creates TEMP.BIN empty and appends each page as it
// is read, so a failed read keeps the pages read before it; the listing is
// kept in memory and written to TEMP.LOG only after the goodbye succeeded,
// so a failed exchange leaves TEMP.LOG as it was.
class TMemoryRangeUpload {
public:
    // The files go to the context's program folder; it must outlive the upload.
    TMemoryRangeUpload(const TMemoryRange &range, const TRunContext &context) : FRange(range), FContext(context) {}

    void AddSteps(TExchange &exchange);
    // Writes the listing to TEMP.LOG, whole or not at all (throws EFileError).
    void WriteListing() const;

    int PagesRead() const { return FPages; }

private:
    bool ReceiveData(TExchange &exchange);

    TMemoryRange FRange;
    const TRunContext &FContext;
    QByteArray FListing;
    int FPages = 0;
};
