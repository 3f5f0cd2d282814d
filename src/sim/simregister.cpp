/*
 * Answers the manager's requests against in-memory images of the register's memory. Handle pads
 * each request's data to one 256-byte block and dispatches on command and address: hello and
 * goodbye pass at any time, every other request needs a session, and program mode admits only
 * memory reads and program frames. Readers copy records out of FPLUs, FDepartments, FRecycling and
 * the page maps into one zero-padded reply block. Writers overwrite only the write-form bytes of
 * each record, keep the rest, and log any change texts into Changes. A program download collects
 * blocks between a begin and an end frame and commits them to ROM only when the end frame's
 * checksum matches.
 */
#include "sim/simregister.h"

#include "base/errors.h"
#include "images/codecs.h"
#include "images/deptrec.h"
#include "images/paraimage.h"
#include "images/plurec.h"
#include "sim/simrecords.h"

namespace {

constexpr int kBlock = LinkDataSize;
constexpr int kRecyBlocks = RecyReadBlocks;
// A PLU write entry is a 2-byte index, then the write form, then the change text if any: 2 + 25 +
// 98 = 125 bytes with change records, 2 + 29 = 31 with stock and no text.
constexpr int kPLUWriteForm = 25;      // name .. flag
constexpr int kPLUStockWriteForm = 29; // with the stock field
constexpr int kPLUFlag = 24;           // after name, department, price and barcode
constexpr int kPLUChangeText = 98;
constexpr int kPLUEntry = 2 + kPLUWriteForm + kPLUChangeText; // 125
constexpr int kStockEntry = 2 + kPLUStockWriteForm;           // 31
constexpr int kDeptWriteForm = 19;
constexpr int kDeptChangeText = 120;
constexpr int kRecyChunk = 230;
constexpr int kRecySlot = 23;

const unsigned char *U(const QByteArray &bytes) { return reinterpret_cast<const unsigned char *>(bytes.constData()); }
unsigned char *U(QByteArray &bytes) { return reinterpret_cast<unsigned char *>(bytes.data()); }

// 16-bit value stored low byte first: bytes 0x34 0x12 give 0x1234.
int Word(const QByteArray &data, int at) { return U(data)[at] | (U(data)[at + 1] << 8); }

TSimReply Ack(const QString &note) { return {TSimReply::rAck, {}, note}; }
TSimReply Refuse(const QString &note) { return {TSimReply::rRefuse, {}, QStringLiteral("refused: ") + note}; }
// The bytes cut or zero-filled to one 256-byte block.
QByteArray Block256(const QByteArray &data)
{
    // Cuts longer data to 256 bytes and zero-fills shorter data, so callers may index any offset
    // below 256 without a size check.
    QByteArray block = data.left(kBlock);
    block.append(QByteArray(kBlock - block.size(), '\0'));
    return block;
}

TSimReply Frame(const QByteArray &data, const QString &note) { return {TSimReply::rFrame, Block256(data), note}; }

// Factory content of a ROM page: an identification text on page 0 and a
// fixed pseudo-random pattern elsewhere, so that dumps look like code and
// differ from page to page.
QByteArray FactoryRom(int page)
{
    QByteArray bytes(kBlock, '\0');
    // Each byte is the top 8 bits of a multiply-add state seeded from the page number, so a page
    // always gives the same bytes and different pages give different ones.
    quint32 x = 0x9E3779B9u ^ quint32(page) * 2654435761u;
    for (int i = 0; i < kBlock; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    // The identification text overwrites the start of page 0's pattern and is not zero-terminated.
    if (page == 0) {
        const QByteArray id("QV27K ECR simulator ROM 2.81");
        bytes.replace(0, id.size(), id);
    }
    return bytes;
}

// Content of a RAM page never written: all zeros, with an identification text at the start of page
// 0.
QByteArray DefaultRam(int page)
{
    QByteArray bytes(kBlock, '\0');
    if (page == 0) {
        const QByteArray id("QV27K ECR simulator");
        bytes.replace(0, id.size(), id);
    }
    return bytes;
}

// The first byte of Int64ToBcd's two-digit form of the value, used for the date and time bytes of
// the status block.
int Bcd2(int value) { return Int64ToBcd(2, value)[0]; }

// Where a payload offset lies in the request's data block.
constexpr int InData(int payloadOffset) { return payloadOffset - PayloadData; }

} // namespace

TSimRegister::TSimRegister()
    : FPLUs(PLUCount * PLUSize, '\0'), FDepartments(DeptCount * DeptSize, '\0'),
      FRecycling(kRecyBlocks * kBlock, '\0')
{
    // Departments without a name carry tax 10 ("no VAT index"), as the
    // manager writes them.
    for (int d = 1; d <= DeptCount; ++d)
        FDepartments[(d - 1) * DeptSize + DeptTaxOffset] = NoTax;
}

// Record numbers count from 1, so PLU no starts at byte (no - 1) * 38: PLU 2 starts at byte 38.
QByteArray TSimRegister::PLU(int no) const { return FPLUs.mid((no - 1) * PLUSize, PLUSize); }
// Only the first PLUSize bytes of the given record are taken.
void TSimRegister::SetPLU(int no, const QByteArray &record) { FPLUs.replace((no - 1) * PLUSize, PLUSize, record.left(PLUSize)); }
QByteArray TSimRegister::Department(int no) const { return FDepartments.mid((no - 1) * DeptSize, DeptSize); }
void TSimRegister::SetDepartment(int no, const QByteArray &record) { FDepartments.replace((no - 1) * DeptSize, DeptSize, record.left(DeptSize)); }
QByteArray TSimRegister::Recycling(int no) const { return FRecycling.mid((no - 1) * RecySize, RecySize); }
void TSimRegister::SetRecycling(int no, const QByteArray &entry) { FRecycling.replace((no - 1) * RecySize, RecySize, entry.left(RecySize)); }

QByteArray TSimRegister::RamPage(int page) const
{
    // Pages outside 0..RamPages-1 read as 0xFF bytes; pages in range but never stored read as
    // DefaultRam.
    return page >= 0 && page < RamPages ? FRam.value(page, DefaultRam(page)) : QByteArray(kBlock, char(0xFF));
}

QByteArray TSimRegister::RomPage(int page) const
{
    return page >= 0 && page < RomPages ? FRom.value(page, FactoryRom(page)) : QByteArray(kBlock, char(0xFF));
}

// Pages are stored cut or zero-filled to 256 bytes, whatever length is given.
void TSimRegister::SetRamPage(int page, const QByteArray &bytes) { FRam.insert(page, Block256(bytes)); }
void TSimRegister::SetRomPage(int page, const QByteArray &bytes) { FRom.insert(page, Block256(bytes)); }

int TSimRegister::PriceScale() const { return ::PriceScale(Status.Decimals); }

// Builds the 256-byte status block from Status; bytes no field names stay zero.
QByteArray TSimRegister::StatusBlock() const
{
    QByteArray block(kBlock, '\0');
    unsigned char *s = U(block);
    const TSimStatus &st = Status;
    s[StatusDecimals] = static_cast<unsigned char>(st.Decimals);
    s[StatusReportState] = static_cast<unsigned char>(st.ReportState);
    s[StatusWordHigh] = static_cast<unsigned char>((st.StatusWord >> 8) & 0xFF);
    s[StatusWordLow] = static_cast<unsigned char>(st.StatusWord & 0xFF);
    for (int k = 0; k < StatusVatRateCount; ++k)
        PutBcd(s + StatusVatRates + 2 * k, RateDigits, st.VatRates[k]);
    for (int d = 0; d < DeptCount; ++d)
        CounterToWire(st.TaxChangeCount[d], s + StatusTaxChanges + 2 * d);
    s[StatusTaxFreeIndex] = static_cast<unsigned char>(st.TaxFreeIndex);
    s[StatusChangesReport] = st.ChangesReportPending ? 1 : 0;
    s[StatusStockMode] = st.StockMode ? 1 : 0;
    // An invalid date or time leaves its three bytes zero.
    if (st.ReportDate.isValid()) {
        s[StatusReportDate] = static_cast<unsigned char>(Bcd2(st.ReportDate.year() % 100));
        s[StatusReportDate + 1] = static_cast<unsigned char>(Bcd2(st.ReportDate.month()));
        s[StatusReportDate + 2] = static_cast<unsigned char>(Bcd2(st.ReportDate.day()));
    }
    if (st.ReportTime.isValid()) {
        s[StatusReportTime] = static_cast<unsigned char>(Bcd2(st.ReportTime.hour()));
        s[StatusReportTime + 1] = static_cast<unsigned char>(Bcd2(st.ReportTime.minute()));
        s[StatusReportTime + 2] = static_cast<unsigned char>(Bcd2(st.ReportTime.second()));
    }
    PutBcd(s + StatusReportNo, 6, st.ReportNo);
    s[StatusFooterLetter] = static_cast<unsigned char>(st.FooterLetter);
    return block;
}

// Clears the session and any unfinished program download; the PLU write count used by
// CorruptPLUWrite, the session rate and all memory are kept.
void TSimRegister::Drop()
{
    FConnected = false;
    FProgramMode = false;
    FProgramStarted = false;
    FProgramBlocks.clear();
}

TSimReply TSimRegister::Handle(const TSimRequest &request)
{
    TSimRequest r = request;
    // The request is padded to 256 data bytes once here, so every handler below can read fixed
    // offsets.
    r.Data = Block256(r.Data);
    const int cmd = r.Command, addr = r.Address;

    // Hello and goodbye are handled before the session check so that a session can be opened, or
    // ended, in any state.
    if (cmd == ItemCommand && addr == HelloAddress)
        return Hello(r);
    if (cmd == ItemCommand && addr == GoodbyeAddress)
        return Goodbye(r);
    if (!FConnected)
        return Refuse(QStringLiteral("no session (hello first)"));
    if (FProgramMode) {
        // The hello's identification read (a memory page) is answered in
        // program mode too; everything else but the program frames is refused.
        if (cmd == ItemCommand && addr == MemoryReadAddress)
            return ReadMemory(r);
        if (cmd != ProgramFrameCommand)
            return Refuse(QStringLiteral("register is in program mode"));
        return Program(r);
    }
    // A known command with the wrong address breaks out of the switch and is refused as unknown.
    switch (cmd) {
    case StatusCommand:
        if (addr != StatusAddress)
            break;
        return Frame(StatusBlock(), QStringLiteral("status block"));
    case ParameterCommand:
        if (addr != ParameterAddress)
            break;
        return WriteParameters(r);
    case RecyReadCommand:
        return ReadRecycling(r);
    case RecyWriteCommand:
        return WriteRecycling(r);
    case ItemCommand:
        switch (addr) {
        case PLUReadAddress: return ReadPLUs(r);
        case PLUChangeAddress: return WritePLUs(r);
        case DeptReadAddress: return ReadDepartments();
        case DeptWriteAddress: return WriteDepartment(r);
        case PLUStockAddress: return WriteStockPLUs(r);
        case MemoryReadAddress: return ReadMemory(r);
        default: break;
        }
        break;
    case ProgramFrameCommand:
        return Refuse(QStringLiteral("program frame outside program mode"));
    default:
        break;
    }
    return Refuse(QStringLiteral("unknown command %1 address %2").arg(cmd).arg(addr));
}

TSimReply TSimRegister::Hello(const TSimRequest &r)
{
    const unsigned char *d = U(r.Data);
    quint64 station = 0;
    const unsigned char *st = d + InData(HelloStation);
    // The station number arrives with its low byte first; it is reversed so GetBcd reads its 8
    // digits from the most significant pair.
    const unsigned char be[StationBytesCount] = {st[3], st[2], st[1], st[0]};
    sim::GetBcd(be, 8, station);
    const int ordinal = d[InData(HelloRate)];
    // The rate ordinal is checked before Drop, so a refused hello leaves any open session as it
    // was.
    if (ordinal >= LineRateCount)
        return Refuse(QStringLiteral("hello asks for rate ordinal %1").arg(ordinal));
    const bool program = d[InData(HelloMode)] == HelloProgramMode;
    Drop();
    FConnected = true;
    FProgramMode = program;
    FSessionRate = LineRates[ordinal];
    // The date and time bytes are BCD, so printing them in base 16 shows their decimal digits:
    // byte 0x25 prints as "25".
    return Ack(QStringLiteral("hello from station %1, date %2.%3.%4 %5:%6:%7, session at %8 bit/s%9")
                   .arg(station)
                   .arg(d[InData(HelloDay)], 2, 16, QLatin1Char('0'))
                   .arg(d[InData(HelloMonth)], 2, 16, QLatin1Char('0'))
                   .arg(d[InData(HelloYear)], 2, 16, QLatin1Char('0'))
                   .arg(d[InData(HelloHour)], 2, 16, QLatin1Char('0'))
                   .arg(d[InData(HelloMinute)], 2, 16, QLatin1Char('0'))
                   .arg(d[InData(HelloSecond)], 2, 16, QLatin1Char('0'))
                   .arg(FSessionRate)
                   .arg(program ? QStringLiteral(", program mode") : QString()));
}

TSimReply TSimRegister::Goodbye(const TSimRequest &r)
{
    const int code = U(r.Data)[InData(GoodbyeCode)];
    // Goodbye is acknowledged even without a session; the note then says so, and the code is
    // recorded either way.
    const bool was = FConnected;
    Drop();
    LastGoodbyeCode = code;
    return Ack(QStringLiteral("goodbye, code %1%2").arg(code).arg(was ? QString() : QStringLiteral(" (no session)")));
}

TSimReply TSimRegister::ReadPLUs(const TSimRequest &r)
{
    const int n = U(r.Data)[ItemRequestCount];
    const int most = PLUsPerRequest(Status.StockMode);
    if (n < 1 || n > most)
        return Refuse(QStringLiteral("PLU read of %1 records (1..%2)").arg(n).arg(most));
    QByteArray answer;
    QStringList numbers;
    for (int j = 0; j < n; ++j) {
        // Indexes count from 0 and are 16-bit words, low byte first; index 0 is PLU 1.
        const int index = Word(r.Data, ItemRequestFirst + PLUIndexBytes * j);
        if (index >= PLUCount)
            return Refuse(QStringLiteral("PLU index %1 (PLU numbers 1..%2)").arg(index).arg(PLUCount));
        QByteArray rec = PLU(index + 1);
        // Without stock mode the four stock bytes 25..28 are left out, so each record goes on the
        // wire as 34 bytes.
        if (!Status.StockMode)
            rec.remove(25, 4);
        answer += rec;
        numbers << QString::number(index + 1);
    }
    return Frame(answer, QStringLiteral("PLU %1 read").arg(numbers.join(QLatin1Char(','))));
}

TSimReply TSimRegister::WritePLUs(const TSimRequest &r)
{
    if (Status.StockMode)
        return Refuse(QStringLiteral("PLU write with change records in stock mode"));
    return WritePLUEntries(r, PLUChangeEntries, kPLUEntry, kPLUWriteForm, QStringLiteral("with change records"));
}

TSimReply TSimRegister::WriteStockPLUs(const TSimRequest &r)
{
    if (!Status.StockMode)
        return Refuse(QStringLiteral("stock PLU write outside stock mode"));
    return WritePLUEntries(r, PLUStockEntries, kStockEntry, kPLUStockWriteForm, QStringLiteral("with stock"));
}

// Entries of an index, the write form and, where the entry has room for it,
// the change record text; the sales counters of the records stay.
TSimReply TSimRegister::WritePLUEntries(const TSimRequest &r, int most, int entrySize, int formSize, const QString &how)
{
    // Both kinds of PLU write share this routine; entrySize and formSize choose between the
    // change-record form and the stock form.
    const int n = U(r.Data)[ItemRequestCount];
    if (n < 1 || n > most)
        return Refuse(QStringLiteral("PLU write of %1 records (1..%2)").arg(n).arg(most));
    // Every index is checked before anything is written, so a refused request leaves all PLUs
    // unchanged.
    for (int k = 0; k < n; ++k)
        if (Word(r.Data, ItemRequestFirst + entrySize * k) >= PLUCount)
            return Refuse(QStringLiteral("PLU index %1").arg(Word(r.Data, ItemRequestFirst + entrySize * k)));
    QStringList numbers;
    int corrupted = 0;
    for (int k = 0; k < n; ++k) {
        const int at = ItemRequestFirst + entrySize * k;
        const int no = Word(r.Data, at) + 1;
        QByteArray rec = PLU(no);
        rec.replace(0, formSize, r.Data.mid(at + 2, formSize));
        // The count runs over the whole run and Drop does not reset it; with CorruptPLUWrite 3,
        // the third record written has bit 0 of its flag byte flipped, yet the write is still
        // acknowledged.
        if (++FPLURecordsWritten == CorruptPLUWrite) {
            rec[kPLUFlag] = char(rec[kPLUFlag] ^ 1);
            corrupted = no;
        }
        SetPLU(no, rec);
        // With change records this is 125 - 2 - 25 = 98 bytes of text; with stock it is 31 - 2 -
        // 29 = 0, so stock writes add no change record.
        const int textSize = entrySize - 2 - formSize;
        if (textSize > 0)
            Changes.append({QStringLiteral("PLU"), no, 0, r.Data.mid(at + 2 + formSize, textSize)});
        numbers << QString::number(no);
    }
    return Ack(QStringLiteral("PLU %1 written %2%3")
                   .arg(numbers.join(QLatin1Char(',')), how,
                        corrupted ? QStringLiteral(" (fault: PLU %1 stored with its flag changed)").arg(corrupted)
                                  : QString()));
}

TSimReply TSimRegister::ReadDepartments()
{
    // The eight 28-byte records make 224 bytes; Frame zero-fills the block to 256.
    return Frame(FDepartments, QStringLiteral("departments 1..8 read"));
}

TSimReply TSimRegister::WriteDepartment(const TSimRequest &r)
{
    const unsigned char *d = U(r.Data);
    if (d[ItemRequestCount] != 1)
        return Refuse(QStringLiteral("department write of %1 records (1)").arg(d[ItemRequestCount]));
    // The index byte counts from 0, so index 0 is department 1.
    const int no = d[ItemRequestFirst] + 1;
    if (no > DeptCount)
        return Refuse(QStringLiteral("department index %1").arg(d[ItemRequestFirst]));
    int counter = 0;
    if (!sim::GetBcdCounter(d + DeptBlockCounter, counter))
        return Refuse(QStringLiteral("change counter %1 %2 is not BCD")
                          .arg(d[DeptBlockCounter], 2, 16, QLatin1Char('0'))
                          .arg(d[DeptBlockCounter + 1], 2, 16, QLatin1Char('0')));
    QByteArray rec = Department(no);
    // The record follows its index byte.
    constexpr int form = DeptBlockRecord + 1;
    // The VAT byte is compared before the record is overwritten; only a changed VAT index stores
    // the counter in Status.TaxChangeCount.
    const bool taxChanged = U(rec)[DeptTaxOffset] != d[form + DeptTaxOffset];
    // Only the 19-byte write form is replaced; bytes 19..27 of the stored record keep their
    // values.
    rec.replace(0, kDeptWriteForm, r.Data.mid(form, kDeptWriteForm));
    SetDepartment(no, rec);
    if (taxChanged)
        Status.TaxChangeCount[no - 1] = counter;
    // Every accepted department write logs its 120-byte change text, whether or not the VAT index
    // changed.
    Changes.append({QStringLiteral("department"), no, counter, r.Data.mid(DeptBlockText, kDeptChangeText)});
    return Ack(QStringLiteral("department %1 written, change counter %2%3")
                   .arg(no)
                   .arg(counter)
                   .arg(taxChanged ? QStringLiteral(", VAT index changed") : QString()));
}

TSimReply TSimRegister::ReadRecycling(const TSimRequest &r)
{
    // For recycling commands the address is the block number, 0..6, and each block is a 256-byte
    // slice of FRecycling.
    if (r.Address >= kRecyBlocks)
        return Refuse(QStringLiteral("recycling block %1 (0..6)").arg(r.Address));
    return Frame(FRecycling.mid(r.Address * kBlock, kBlock), QStringLiteral("recycling block %1 read").arg(r.Address));
}

TSimReply TSimRegister::WriteRecycling(const TSimRequest &r)
{
    if (r.Address >= RecyWriteChunks)
        return Refuse(QStringLiteral("recycling chunk %1 (0..4)").arg(r.Address));
    // Chunk c carries the 23-byte slots 10c .. 10c+9; a slot lands on the
    // first 23 bytes of its memory entry, the sales counters stay.
    const int perChunk = kRecyChunk / kRecySlot;
    // perChunk is 230 / 23 = 10, so chunk 2 fills entries 21..30.
    for (int i = 0; i < perChunk; ++i) {
        const int no = r.Address * perChunk + i + 1;
        QByteArray entry = Recycling(no);
        entry.replace(0, kRecySlot, r.Data.mid(i * kRecySlot, kRecySlot));
        SetRecycling(no, entry);
    }
    return Ack(QStringLiteral("recycling entries %1..%2 written")
                   .arg(r.Address * perChunk + 1)
                   .arg(r.Address * perChunk + perChunk));
}

TSimReply TSimRegister::WriteParameters(const TSimRequest &r)
{
    const unsigned char *d = U(r.Data);
    const int taxFree = d[ParaTaxFree];
    std::array<int, 8> rates{};
    // The rates are read only when the tax-free index is 1..9; all eight are parsed into a local
    // array first, so a non-BCD rate refuses the block without changing Status.
    if (taxFree >= 1 && taxFree <= 9) {
        for (int k = 0; k < 8; ++k) {
            quint64 v = 0;
            const unsigned char *rate = d + ParaVatRates + RateSize * k;
            if (!sim::GetBcd(rate, RateDigits, v))
                return Refuse(QStringLiteral("VAT rate bytes %1 %2 are not BCD")
                                  .arg(rate[0], 2, 16, QLatin1Char('0'))
                                  .arg(rate[1], 2, 16, QLatin1Char('0')));
            rates[k] = int(v);
        }
        Status.TaxFreeIndex = taxFree;
        Status.VatRates = rates;
    }
    // The whole block is kept even when its tax-free index was ignored.
    Parameters = r.Data;
    // Index 1 shows as VAT A and index 9 as VAT I.
    return Ack(taxFree >= 1 && taxFree <= 9
                   ? QStringLiteral("parameters written, tax-free VAT %1").arg(QChar(char16_t('A' + taxFree - 1)))
                   : QStringLiteral("parameters written, tax-free index %1 ignored").arg(taxFree));
}

TSimReply TSimRegister::ReadMemory(const TSimRequest &r)
{
    const unsigned char *d = U(r.Data);
    // The page number is a 16-bit word, low byte first; pages out of range read as 0xFF bytes.
    const int page = d[MemoryRequestPage] | (d[MemoryRequestPage + 1] << 8);
    const quint8 area = d[MemoryRequestArea];
    if (area == RomAreaByte)
        return Frame(RomPage(page), QStringLiteral("ROM page %1 read").arg(page));
    if (area == RamAreaByte)
        return Frame(RamPage(page), page == DailyPage ? QStringLiteral("RAM page %1 (daily block) read").arg(page)
                                                       : QStringLiteral("RAM page %1 read").arg(page));
    return Refuse(QStringLiteral("memory area %1 (00 ROM, 10 RAM)").arg(area, 2, 16, QLatin1Char('0')));
}

TSimReply TSimRegister::Program(const TSimRequest &r)
{
    // Each program frame carries a 16-bit word, low byte first, in its first two data bytes: the
    // image word in the begin frame, the checksum in the end frame.
    const quint16 word = quint16(Word(r.Data, 0));
    // A begin frame restarts the download, dropping any blocks collected so far.
    if (r.Address == ProgramBeginAddress) {
        FProgramStarted = true;
        FPendingWord = word;
        FProgramBlocks.clear();
        return Ack(QStringLiteral("program download begins, image word %1").arg(word, 4, 16, QLatin1Char('0')));
    }
    if (!FProgramStarted)
        return Refuse(QStringLiteral("program frame before the program start"));
    if (r.Address == ProgramEndAddress) {
        // The last block carries the image checksum in its bytes 254-255;
        // the end frame must announce the same.
        if (!FProgramBlocks.isEmpty()) {
            // FProgramBlocks is ordered by page, so this is the block with the highest page
            // number, not the one received last.
            const QByteArray &last = FProgramBlocks.last();
            const quint16 carried = quint16(Word(last, 254));
            if (carried != word)
                return Refuse(QStringLiteral("program end checksum %1, last block carries %2")
                                  .arg(word, 4, 16, QLatin1Char('0'))
                                  .arg(carried, 4, 16, QLatin1Char('0')));
        }
        // Collected blocks reach ROM only here, after the checksum check; a refused end frame
        // leaves ROM and the collected blocks as they were.
        for (auto it = FProgramBlocks.cbegin(); it != FProgramBlocks.cend(); ++it)
            SetRomPage(it.key(), it.value());
        ProgramWord = FPendingWord;
        ProgramChecksum = word;
        ProgramBlocks = int(FProgramBlocks.size());
        // A completed download ends the session, so the manager must send a new hello before
        // anything else.
        Drop();
        return Ack(QStringLiteral("program download complete: %1 blocks, checksum %2")
                       .arg(ProgramBlocks)
                       .arg(word, 4, 16, QLatin1Char('0')));
    }
    if (r.Address >= RomPages)
        return Refuse(QStringLiteral("program block %1 beyond the ROM (%2 pages)").arg(r.Address).arg(RomPages));
    // A block sent twice for the same page replaces the earlier one.
    FProgramBlocks.insert(r.Address, r.Data);
    return Ack(QStringLiteral("program block %1 stored").arg(r.Address));
}
