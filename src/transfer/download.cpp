/*
 * Checks the item tables, then writes them into the register over the link, reading the register's
 * records first where a step needs them. A TDownload holds the run's state: the work record, the
 * end code, the counts written and the fault found. Run calls CheckNames before any connection,
 * then AddSteps queues the refusal step, one step per selected kind, the verify steps and the
 * goodbye step on a TExchange that runs them in that order. KindStep sets FWork's Write flag and
 * BeforeWrite hook, and GoOnWriting reads them after each read-back to decide whether the step
 * goes on to write.
 */
#include "transfer/download.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "images/codecs.h"
#include "images/deptrec.h"
#include "images/paraimage.h"
#include "images/plurec.h"
#include "items/gridrules.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "items/itemtexts.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/downloadbackup.h"
#include "transfer/steptexts.h"
#include "transfer/transfertexts.h"
#include "transfer/upload.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <vector>

const QString InvalidTaxText = QStringLiteral("Invalid tax");
const QString ParameterItemName = QStringLiteral("parameters");

namespace {

// CheckNames sets 3 before the PLU or department name check, even when that check then fails; a
// step that writes a changed record raises it to 2, and the goodbye step sends whichever was set
// last.
constexpr int EndCodeChecked = 3;  // a PLU or department table was chosen
constexpr int EndCodeWritten = 2;  // changed records were written

// The first pair of rows a < b within first..last whose names (column 1)
// are equal and not empty, a as small as it can be and b the next row
// with that name; false when there is none.
bool FindNameRepeat(const TItemTableModel &grid, int first, int last, int &a, int &b)
{
    // One pass over the rows: firstRow keeps the first row of each name, and secondRow keeps only
    // that row's first repeat. For rows 1 "A", 2 "B", 3 "A", 4 "B", 5 "A" this gives A->1 and
    // B->2, then 1->3 and 2->4; row 5 is ignored because row 1 already has its repeat.
    QHash<QString, int> firstRow;       // name -> the first row that has it
    QHash<int, int> secondRow;          // first row -> the next row with its name
    for (int row = first; row <= last; ++row) {
        const QString name = grid.Cell(1, row);
        if (name.isEmpty())
            continue;
        const auto found = firstRow.constFind(name);
        if (found == firstRow.cend())
            firstRow.insert(name, row);
        else if (!secondRow.contains(*found))
            secondRow.insert(*found, row);
    }
    if (secondRow.isEmpty())
        return false;
    // QHash iteration order is arbitrary, so the smallest first row is searched for; last + 1 is
    // above every key, and a non-empty secondRow always sets both a and b. In the example a = 1
    // and b = 3.
    a = last + 1;
    for (auto it = secondRow.cbegin(); it != secondRow.cend(); ++it)
        if (it.key() < a) {
            a = it.key();
            b = it.value();
        }
    return true;
}

bool CheckNames(const TItemTableModel &grid, int first, int last, const QString &pattern,
                TPrompter &prompter, int *row)
{
    int a = 0, b = 0;
    if (!FindNameRepeat(grid, first, last, a, b))
        return true;
    // The pattern's first %1 takes a and the next takes b, so the message names the earlier row
    // first.
    prompter.Information(pattern.arg(a).arg(b));
    if (row)
        *row = a;
    return false;
}

} // namespace

QString DownloadStepText(TItemKind kind)
{
    // The parameter kind takes ParameterItemName instead of its entry in DownloadItemNames.
    return StepTexts.Download + (kind == ikParameters ? ParameterItemName : DownloadItemNames.value(kind));
}

QString VerifyStepText(TItemKind kind) { return QStringLiteral("Verify ") + DownloadItemNames.value(kind); }

bool CheckPLUNames(const TItemTableModel &grid, int first, int last, TPrompter &prompter, int *row)
{
    return CheckNames(grid, first, last, QStringLiteral("PLU name repeat: No. %1 and No. %2"), prompter,
                      row);
}

bool CheckDeptNames(const TItemTableModel &grid, int first, int last, TPrompter &prompter, int *row)
{
    return CheckNames(grid, first, last, QStringLiteral("Dept name repeat: No. %1 and No. %2"), prompter,
                      row);
}

bool CheckRecyNumbers(const TRecyTable &table, TPrompter &prompter, int *row)
{
    // The register keeps a package in the slot of its PLU #: two entries with
    // one PLU # would overwrite each other, and one of them would be lost.
    std::array<int, RecyCount + 1> firstEntry{};
    for (int entry = 1; entry <= RecyCount; ++entry) {
        const qint32 no = StrToIntDef(table[size_t(entry - 1)].PLUNo, 0);
        // A PLU # that does not parse becomes 0 through StrToIntDef, so it and any number outside
        // 1..RecyCount are skipped and never clash. If entries 2 and 5 both hold 7, the message
        // reads "Recycling PLU # 7 repeat: No. 2 and No. 5" and row becomes 2.
        if (no < 1 || no > RecyCount)
            continue;
        if (firstEntry[size_t(no)] != 0) {
            prompter.Information(QStringLiteral("Recycling PLU # %1 repeat: No. %2 and No. %3")
                                     .arg(no)
                                     .arg(firstEntry[size_t(no)])
                                     .arg(entry));
            if (row)
                *row = firstEntry[size_t(no)];
            return false;
        }
        firstEntry[size_t(no)] = entry;
    }
    return true;
}

bool CheckDeptTaxes(const TItemTableModel &grid, int first, int last, const TEcrStatus &status,
                    TPrompter &prompter, int *faultRow)
{
    for (int row = first; row <= last; ++row) {
        const QString tax = grid.Cell(3, row);
        // Rows with no name or no tax cell are not checked.
        if (grid.Cell(1, row).isEmpty() || tax.isEmpty())
            continue;
        const qint32 t = StrToIntStrict(tax);
        // The range test comes first, so VatEnabled is only indexed with 1..9.
        if (t < 1 || t > 9 || !status.VatEnabled[std::size_t(t)]) {
            prompter.Information(QStringLiteral("Invalid tax: %1 at No.%2").arg(t).arg(row));
            if (faultRow)
                *faultRow = row;
            return false;
        }
    }
    return true;
}

namespace {

// At most this many faults are listed; the rest are only counted.
constexpr int MaxHeldLines = 20;

// "R.DEP, line 3, column 2 (Limitation)" from the item file the tables were
// read from; line k of a PLU or department file is item k.
QString FileCellLine(TItemKind kind, const THeldFault &f, const QString &sourceFile,
                     const std::array<int, RecyCount> &recyLines)
{
    // PLU faults name the source file itself, and department and recycling faults name its
    // companion files with the .DEP or .RCY suffix.
    const QString file = kind == ikPLU          ? sourceFile
                         : kind == ikDepartment ? CompanionName(sourceFile, QStringLiteral(".DEP"))
                                                : CompanionName(sourceFile, QStringLiteral(".RCY"));
    // For recycling, an entry number is mapped to its file line through recyLines, and the file
    // column is one more than the table column.
    const int line = kind == ikRecycling ? recyLines[size_t(f.Row - 1)] : f.Row;
    const int column = kind == ikRecycling ? f.Col + 1 : f.Col;
    const QString title = kind == ikPLU          ? PLUTitles.value(f.Col)
                          : kind == ikDepartment ? DeptmentTitles.value(f.Col)
                                                 : RecyTitles.value(f.Col);
    return TransferTexts.HeldFileCell.arg(QFileInfo(file).fileName())
        .arg(line)
        .arg(column)
        .arg(title, QuotedCellText(f.Value), f.Reason);
}

// "PLU 12, Name" in the grids.
QString GridCellLine(TItemKind kind, const THeldFault &f)
{
    const QString table = kind == ikPLU          ? ItemTexts.CodePageTablePLU
                          : kind == ikDepartment ? ItemTexts.CodePageTableDepartment
                                                 : ItemTexts.CodePageTableRecycling;
    const QString title = kind == ikPLU          ? PLUTitles.value(f.Col)
                          : kind == ikDepartment ? DeptmentTitles.value(f.Col)
                                                 : RecyTitles.value(f.Col);
    return ItemTexts.CodePageCellLine.arg(table)
        .arg(f.Row)
        .arg(title, QuotedCellText(f.Value), f.Reason);
}

} // namespace

bool CheckHeldCells(TItemKind kind, qint32 from, qint32 to, const TItemTableModel &plu,
                    const TItemTableModel &dept, const TRecyTable &recy, const QString &sourceFile,
                    TPrompter &prompter, int *row)
{
    // PLUs are checked only in the chosen range, departments in all DeptmentCount rows and
    // recycling over the whole table; the parameter kind has no cells, so it always passes.
    const QList<THeldFault> faults = kind == ikPLU          ? HeldGridFaults(plu, from, to)
                                     : kind == ikDepartment ? HeldGridFaults(dept, 1, DeptmentCount)
                                     : kind == ikRecycling  ? HeldRecyFaults(recy, plu.DecimalSeparator())
                                                            : QList<THeldFault>();
    if (faults.isEmpty())
        return true;
    // The recycling file is read for line numbers only when file lines will be shown; in every
    // other case the zero array is not consulted.
    const std::array<int, RecyCount> recyLines =
        kind == ikRecycling && !sourceFile.isEmpty() ? RecyFileLines(CompanionName(sourceFile, QStringLiteral(".RCY")), plu.Codec())
                                                     : std::array<int, RecyCount>{};
    // The message is a heading, then up to 20 fault lines, then a count of the rest. With 25
    // faults it has 20 lines followed by MoreLines with 5.
    QStringList lines{TransferTexts.HeldRefused.arg(DownloadItemNames.value(kind))};
    for (const THeldFault &f : faults.mid(0, MaxHeldLines))
        lines << (sourceFile.isEmpty() ? GridCellLine(kind, f) : FileCellLine(kind, f, sourceFile, recyLines));
    if (faults.size() > MaxHeldLines)
        lines << ItemTexts.MoreLines.arg(faults.size() - MaxHeldLines);
    prompter.Error(lines.join(QLatin1Char('\n')));
    // row receives the first fault's row, which is the one listed first.
    if (row)
        *row = faults.first().Row;
    return false;
}

bool ReadRegisterPLUs(TExchange &exchange, qint32 rangeFrom, qint32 rangeTo, bool stockEnabled,
                      std::vector<TPLURec> &records)
{
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    // The range splits into requests of per records. With per = 7, the range 1..20 takes three
    // requests holding 7, 7 and 6 records.
    const qint32 n = rangeTo - rangeFrom + 1;
    const int per = PLUsPerRequest(stockEnabled);
    // records is filled with defaults first so each decoded record can be stored at its own index;
    // a failed read returns false with the later records still default.
    records.assign(static_cast<std::size_t>(n), TPLURec());
    progress.SetMargin(BlockCount(n, per));
    for (qint32 b = 0; b * per < n; ++b) {
        progress.SetProgress(b + 1);
        const int count = int(qMin<qint32>(per, n - b * per));
        TLinkBlock request{};
        PLUReadRequest(request.data(), rangeFrom + b * per, count);
        // Each record in the answer starts PLUReadSize(stockEnabled) bytes after the one before
        // it, and the record at slot j is numbered rangeFrom + b * per + j.
        const std::optional<TLinkBlock> answer = link.ReadBlock(ItemCommand, PLUReadAddress, request);
        if (!answer)
            return false;
        for (int j = 0; j < count; ++j) {
            const qint32 i = b * per + j;
            records[std::size_t(i)] =
                DecodePLU(answer->data() + PLUReadSize(stockEnabled) * j, rangeFrom + i, stockEnabled);
        }
    }
    return true;
}

bool ReadRegisterDepts(TExchange &exchange, std::vector<TDeptRec> &records)
{
    // A single read holds every department; they are decoded at DeptReadSize offsets and numbered
    // 1..DeptmentCount.
    const std::optional<TLinkBlock> answer = exchange.Link().ReadBlock(ItemCommand, DeptReadAddress);
    if (!answer)
        return false;
    // The vector is cleared first so a reused vector holds exactly DeptmentCount records.
    records.clear();
    for (int d = 1; d <= DeptmentCount; ++d)
        records.push_back(DecodeDept(answer->data() + DeptReadSize * (d - 1), d));
    return true;
}

namespace {

// After the read-back and the comparison: false when the step ends here,
// done is then its result (true for a preview, false when the backup failed).
bool GoOnWriting(TExchange &exchange, TDownloadWork *work, bool &done)
{
    // Without work a step just writes. A preview ends here with done true; a BeforeWrite hook that
    // returns false, such as a failed backup, ends it with done false before any block is sent.
    if (!work)
        return true;
    work->ReadBack = true;
    if (!work->Write) {
        done = true;
        return false;
    }
    if (work->BeforeWrite && !work->BeforeWrite(exchange, *work)) {
        done = false;
        return false;
    }
    return true;
}

// "Upload " + the item name: the read-back before the writes.
QString ReadBackStepText(TItemKind kind) { return StepTexts.Upload + DownloadItemNames.value(kind); }

// Shows the step unless it is the running one already (a preview's step is
// the read-back).
void ShowPhase(TExchange &exchange, const QString &text)
{
    // In a preview the step is already named by ReadBackStepText (see AddSteps), so it is not
    // shown a second time.
    if (exchange.CurrentStep() != text)
        exchange.ShowStep(text);
}

// Whether a step that writes its table whole reads the register's first.
bool ReadsFirst(const TDownloadWork *work) { return work && (!work->Write || work->BeforeWrite); }

} // namespace

bool DownloadPLU(TExchange &exchange, const TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo,
                 int &endCode, int *written, TDownloadWork *work)
{
    int dummy = 0;
    // dummy gives writtenCount something to refer to when the caller passes no counter.
    int &writtenCount = written ? *written : dummy;
    writtenCount = 0;
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const qint32 n = rangeTo - rangeFrom + 1;
    const int decimals = exchange.Status().Decimals;
    const bool stock = exchange.Status().StockEnabled;

    std::vector<TPLURec> records;
    records.reserve(std::size_t(n));
    // The grid is converted for each PLU number of the range, in order, so records[i] is PLU
    // rangeFrom + i.
    for (qint32 no = rangeFrom; no <= rangeTo; ++no)
        records.push_back(GridToPLURec(grid, no, decimals));

    // The register's records of the range, seven a request (in stock mode,
    // which writes the range whole, only for a preview or a backup).
    TDownloadWork local;
    // The local work gives the read-back somewhere to store the register's records and changes
    // when the caller passes none.
    TDownloadWork &w = work ? *work : local;
    // changed starts at 1 for every PLU. Only the usual mode reads it, and the usual mode always
    // reads back and sets every entry first.
    std::vector<char> changed(std::size_t(n), 1);
    // The usual mode always reads back, because only changed PLUs are written and their change
    // records need the register's old values; stock mode reads only when the work asks for a
    // preview or a backup.
    if (!stock || ReadsFirst(work)) {
        ShowPhase(exchange, ReadBackStepText(ikPLU));
        if (!ReadRegisterPLUs(exchange, rangeFrom, rangeTo, stock, w.RegisterPLUs))
            return false;
        for (qint32 i = 0; i < n; ++i)
            changed[std::size_t(i)] =
                AddPLUChanges(w.Changes, w.RegisterPLUs[std::size_t(i)], records[std::size_t(i)], decimals, stock,
                              link.Context().Codec);
        bool done = false;
        if (!GoOnWriting(exchange, work, done))
            return done;
        // After the read-back the step text returns to the download.
        exchange.ShowStep(DownloadStepText(ikPLU));
    }

    // Stock mode writes the whole range and leaves endCode as it was.
    if (stock) {
        // The whole range, eight PLUs with their stock a block.
        progress.SetMargin(BlockCount(n, PLUStockEntries));
        // Blocks start at rangeFrom + b * PLUStockEntries. With 8 entries a block, the range 1..20
        // gives blocks of 8, 8 and 4; the last block's unused slots stay zero because block is
        // value-initialised.
        for (qint32 b = 0; rangeFrom + b * PLUStockEntries <= rangeTo; ++b) {
            progress.SetProgress(b + 1);
            TLinkBlock block{};
            int entries = 0;
            for (int j = 0; j < PLUStockEntries; ++j) {
                const qint32 i = b * PLUStockEntries + j;
                if (rangeFrom + i > rangeTo)
                    break;
                PutPLUStockEntry(block.data(), j, records[std::size_t(i)]);
                ++entries;
            }
            if (!link.WriteBlock(ItemCommand, PLUStockAddress, block))
                return false;
            writtenCount += entries;
        }
        return true;
    }

    // The changed ones, two a block with their change record texts.
    progress.SetMargin(n);
    // k counts the entries in the block being filled. The block is sent when it is full, or at the
    // last number of the range when it holds at least one entry.
    int k = 0;
    TLinkBlock block{};
    for (qint32 i = 0; i < n; ++i) {
        progress.SetProgress(i + 1);
        const qint32 no = rangeFrom + i;
        if (changed[std::size_t(i)]) {
            PutPLUChangeEntry(block.data(), k, records[std::size_t(i)], w.RegisterPLUs[std::size_t(i)], decimals,
                              link.Context().Codec);
            ++k;
        }
        // With two entries a block and PLUs 3, 4 and 9 changed in 1..10, blocks {3,4} and {9} are
        // sent, the second at no = 10. block.fill(0) clears slots left from the previous block.
        if (k == PLUChangeEntries || (k > 0 && no == rangeTo)) {
            if (!link.WriteBlock(ItemCommand, PLUChangeAddress, block))
                return false;
            endCode = EndCodeWritten;
            writtenCount += k;
            k = 0;
            block.fill(0);
        }
    }
    return true;
}

bool DownloadDepartments(TExchange &exchange, const TItemTableModel &grid, int &endCode, int *written,
                         TDownloadWork *work)
{
    int dummy = 0;
    int &writtenCount = written ? *written : dummy;
    writtenCount = 0;
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const int decimals = exchange.Status().Decimals;
    TDownloadWork local;
    TDownloadWork &w = work ? *work : local;
    // Departments are always read first: the change comparison, the write blocks and the counters
    // all need the register's current values.
    if (!ReadRegisterDepts(exchange, w.RegisterDepts))
        return false;
    std::vector<TDeptRec> records;
    std::vector<char> changed;
    for (int d = 1; d <= DeptmentCount; ++d) {
        // GridToDeptRec can raise EConvertError partway through the loop, before anything is
        // written; KindStep catches it.
        records.push_back(GridToDeptRec(grid, d, decimals));
        changed.push_back(AddDeptChanges(w.Changes, w.RegisterDepts[std::size_t(d - 1)], records.back(), decimals,
                                          link.Context().Codec));
    }
    bool done = false;
    if (!GoOnWriting(exchange, work, done))
        return done;
    progress.SetMargin(DeptmentCount);
    for (int d = 1; d <= DeptmentCount; ++d) {
        progress.SetProgress(d);
        if (!changed[std::size_t(d - 1)])
            continue;
        const TDeptRec &rec = records[std::size_t(d - 1)];
        const TDeptRec &was = w.RegisterDepts[std::size_t(d - 1)];
        // The change counter takes the status check's TaxChangeCount for this department, indexed
        // from 1.
        const qint32 counter = DeptChangeCounter(rec, was, exchange.Status().TaxChangeCount[std::size_t(d)]);
        TLinkBlock block;
        DeptWriteBlock(rec, was, counter, block.data(), decimals, link.Context().Codec);
        if (!link.WriteBlock(ItemCommand, DeptWriteAddress, block))
            return false;
        // The end code becomes 2 with the first department written.
        endCode = EndCodeWritten;
        ++writtenCount;
    }
    return true;
}

bool DownloadRecycling(TExchange &exchange, const TRecyTable &table, TDownloadWork *work)
{
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const int decimals = exchange.Status().Decimals;
    // Without a work record, or in a plain download with no backup hook, the table is written
    // straight away without reading the register's table.
    if (ReadsFirst(work)) {
        // The table is written whole; the register's is read only to show
        // or keep what the write replaces.
        ShowPhase(exchange, ReadBackStepText(ikRecycling));
        if (!UploadRecycling(exchange, work->RegisterRecy))
            return false;
        AddRecyChanges(work->Changes, work->RegisterRecy, table, decimals, link.Context().Codec);
        bool done = false;
        if (!GoOnWriting(exchange, work, done))
            return done;
        exchange.ShowStep(DownloadStepText(ikRecycling));
    }
    // The write image is sent in RecyChunkCount chunks of RecyChunkSize bytes each, and chunk c
    // goes to address c.
    const QByteArray image = RecyWriteImage(table, decimals, link.Context().Codec.DecimalSeparator());
    progress.SetMargin(RecyChunkCount);
    for (int c = 0; c < RecyChunkCount; ++c) {
        progress.SetProgress(c + 1);
        TLinkBlock block{};
        CopyBytes(block.data(), reinterpret_cast<const quint8 *>(image.constData()) + RecyChunkSize * c,
                  RecyChunkSize);
        if (!link.WriteBlock(RecyWriteCommand, quint16(c), block))
            return false;
    }
    return true;
}

bool DownloadParameters(TVornIBusComm &link)
{
    const TRunContext &context = link.Context();
    TLinkBlock block;
    // The settings file is read again on every call, so the block reflects the file as it stands
    // when the step runs.
    BuildParameterBlock(ReadParaSettings(context.SettingsFile(), context.Codec.DecimalSeparator()), block.data(),
                        context.Codec);
    return link.WriteBlock(ParameterCommand, ParameterAddress, block);
}

TDownload::TDownload(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo, const TDownloadSource &source,
                     TPrompter &prompter, const TDownloadOptions &options)
    : FSelection(selection), FRangeFrom(rangeFrom), FRangeTo(rangeTo), FSource(source), FPrompter(prompter),
      FOptions(options)
{
}

bool TDownload::CheckNames()
{
    // Every per-run result is reset first, so the same object can be run again.
    FEndCode = 0;
    FInputError = false;
    FFault = {};
    FWritten.fill(0);
    FWork = TDownloadWork();
    FBackupPath.clear();
    FVerified = false;
    FDifferences.Clear();
    // What no record can hold is neither sent nor compared.
    for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling})
        if (FSelection.Contains(kind)
            && !CheckHeldCells(kind, FRangeFrom, FRangeTo, FSource.PLU, FSource.Department, FSource.Recycling,
                               FOptions.SourceFile, FPrompter, &FFault.Row)) {
            FFault.Kind = kind;
            FInputError = true;
            return false;
        }
    if (FOptions.Preview)
        return true;  // nothing is written: the names cannot clash in the register
    if (FSelection.Contains(ikPLU)) {
        // The end code is set before the check, so it is already 3 if the check fails.
        FEndCode = EndCodeChecked;
        if (!CheckPLUNames(FSource.PLU, FRangeFrom, FRangeTo, FPrompter, &FFault.Row)) {
            FFault.Kind = ikPLU;
            FInputError = true;
            return false;
        }
    }
    if (FSelection.Contains(ikDepartment)) {
        FEndCode = EndCodeChecked;
        if (!CheckDeptNames(FSource.Department, 1, DeptmentCount, FPrompter, &FFault.Row)) {
            FFault.Kind = ikDepartment;
            FInputError = true;
            return false;
        }
    }
    // The recycling check leaves the end code alone.
    if (FSelection.Contains(ikRecycling) && !CheckRecyNumbers(FSource.Recycling, FPrompter, &FFault.Row)) {
        FFault.Kind = ikRecycling;
        FInputError = true;
        return false;
    }
    return true;
}

bool TDownload::RefusalStep(TExchange &exchange)
{
    // A preview writes nothing, so it is never refused.
    if (FOptions.Preview)
        return true;
    const TEcrStatus &status = exchange.Status();
    // The refusals are tried in this order, and the first that applies ends the run through
    // exchange.Refuse.
    if (status.ChangesReportPending)
        return exchange.Refuse(StepTexts.ChangesPrinting);
    if (!status.ReportsCleared)
        return exchange.Refuse(StepTexts.ReportNotClear);
    if (FSelection.Contains(ikDepartment)) {
        bool passed = false;
        try {
            // FFault.Kind is set only when the check returns. If it throws, passed stays false,
            // the conversion error is shown, and the run is still refused as an invalid tax.
            passed = CheckDeptTaxes(FSource.Department, 1, DeptmentCount, status, FPrompter, &FFault.Row);
            FFault.Kind = ikDepartment;
        } catch (const EConvertError &e) {
            FPrompter.Error(e.Message());
        }
        if (!passed) {
            FInputError = true;
            return exchange.Refuse(InvalidTaxText);
        }
    }
    return true;
}

bool TDownload::WriteBackup(TExchange &exchange, TItemKind kind, const TDownloadWork &work)
{
    try {
        // The set is named after BackupTime, or after the current time when BackupTime is null.
        FBackupPath = SaveBackupSet(work, kind, FRangeTo, exchange.Status().Decimals,
                                    FOptions.BackupTime.isNull() ? QDateTime::currentDateTime()
                                                                 : FOptions.BackupTime,
                                    exchange.Link().Context());
    } catch (const EFileError &e) {
        // Nothing is written without the backup the user relies on.
        return exchange.Refuse(BackupFailedText + e.Message());
    }
    return true;
}

bool TDownload::KindStep(TExchange &exchange, TItemKind kind)
{
    // FWork is shared by every kind step of the run. Only Write and BeforeWrite are reset here, so
    // Changes collects the comparisons of each kind in turn.
    FWork.Write = !FOptions.Preview;
    FWork.BeforeWrite = nullptr;
    // The parameter step never gets a backup hook. The hook captures this, which holds because Run
    // keeps both the TDownload and the exchange alive.
    if (FOptions.Backup && !FOptions.Preview && kind != ikParameters)
        FWork.BeforeWrite = [this, kind](TExchange &e, const TDownloadWork &work) {
            return WriteBackup(e, kind, work);
        };
    switch (kind) {
    case ikPLU:
        return DownloadPLU(exchange, FSource.PLU, FRangeFrom, FRangeTo, FEndCode, &FWritten[ikPLU], &FWork);
    case ikDepartment:
        // A conversion error ends only the department step; departments written before it stay
        // written.
        try {
            return DownloadDepartments(exchange, FSource.Department, FEndCode, &FWritten[ikDepartment], &FWork);
        } catch (const EConvertError &e) {
            // The department step fails; the departments before stay written.
            FPrompter.Error(e.Message());
            FInputError = true;
            return false;
        }
    case ikRecycling: {
        const bool done = DownloadRecycling(exchange, FSource.Recycling, &FWork);
        // Recycling is written whole, so it counts as one write, and only when the step succeeded
        // and was not a preview.
        FWritten[ikRecycling] = done && !FOptions.Preview ? 1 : 0;
        return done;
    }
    case ikParameters:
        FWritten[ikParameters] = DownloadParameters(exchange.Link()) ? 1 : 0;
        return FWritten[ikParameters] == 1;
    }
    // Only reached for a kind value outside the four cases.
    return false;
}

bool TDownload::VerifyStep(TExchange &exchange, TItemKind kind)
{
    FDifferences.Clear();
    const int decimals = exchange.Status().Decimals;
    switch (kind) {
    case ikPLU: {
        const bool stock = exchange.Status().StockEnabled;
        std::vector<TPLURec> now;
        // The verification reads the register again after the writes and compares it with records
        // freshly converted from the grid, the same way the download built them.
        if (!ReadRegisterPLUs(exchange, FRangeFrom, FRangeTo, stock, now))
            return false;
        for (qint32 no = FRangeFrom; no <= FRangeTo; ++no)
            AddPLUChanges(FDifferences, now[std::size_t(no - FRangeFrom)], GridToPLURec(FSource.PLU, no, decimals),
                          decimals, stock, exchange.Link().Context().Codec);
        break;
    }
    case ikDepartment: {
        std::vector<TDeptRec> now;
        if (!ReadRegisterDepts(exchange, now))
            return false;
        for (int d = 1; d <= DeptmentCount; ++d)
            AddDeptChanges(FDifferences, now[std::size_t(d - 1)], GridToDeptRec(FSource.Department, d, decimals),
                           decimals, exchange.Link().Context().Codec);
        break;
    }
    case ikRecycling: {
        TRecyTable now{};
        if (!UploadRecycling(exchange, now))
            return false;
        AddRecyChanges(FDifferences, now, FSource.Recycling, decimals, exchange.Link().Context().Codec);
        break;
    }
    case ikParameters:
        // Parameters are not read back, and FVerified is left as it was.
        return true;
    }
    // FVerified is set only when a read-back and its comparison finish.
    FVerified = true;
    return true;
}

void TDownload::AddSteps(TExchange &exchange)
{
    // The refusal step has an empty text and runs before any kind step.
    exchange.Steps << TExchangeStep{QString(), [this](TExchange &e) { return RefusalStep(e); }};
    // Kind steps follow this fixed order whatever order the selection was built in.
    for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling, ikParameters})
        if (FSelection.Contains(kind))
            exchange.Steps << TExchangeStep{FOptions.Preview ? ReadBackStepText(kind) : DownloadStepText(kind),
                                            [this, kind](TExchange &e) { return KindStep(e, kind); }};
    // Verification is skipped for previews and never covers parameters.
    if (FOptions.Verify && !FOptions.Preview)
        for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling})
            if (FSelection.Contains(kind))
                exchange.Steps << TExchangeStep{VerifyStepText(kind),
                                                [this, kind](TExchange &e) { return VerifyStep(e, kind); }};
    // The goodbye carries the end code; a failure before it sends code 1.
    // A preview has written nothing and says so.
    exchange.Steps << TExchangeStep{QString(), [this](TExchange &e) {
                                        // The goodbye step is added last, so it sends the end code
                                        // the earlier steps left.
                                        e.SetGoodbyeCode(quint8(FOptions.Preview ? 0 : FEndCode));
                                        return true;
                                    }};
}

TExchangeResult TDownload::Run(TVornIBusComm &link, TProgressSink &progress)
{
    FResultLine.clear();
    // A failed check returns before the exchange is built, so the link is never used.
    if (!CheckNames()) {
        FResultLine = TransferTexts.NothingSent.arg(TransferTexts.DownloadCommand);
        return erFailed;
    }
    TExchange exchange(link, progress, DownloadPlan);
    AddSteps(exchange);
    // The exchange runs the steps AddSteps queued, in order.
    const TExchangeResult result = exchange.Run();
    FResultLine = exchange.ResultLine(TransferTexts.DownloadCommand, result);
    return result;
}

QString TDownload::Summary() const
{
    QStringList parts;
    if (FSelection.Contains(ikPLU)) {
        const int n = FWritten[ikPLU];
        // Counts of 0, 1 and more each pick their own text.
        parts << (n == 0 ? TransferTexts.PLUsUnchanged
                         : n == 1 ? TransferTexts.OnePLUWritten : TransferTexts.PLUsWritten.arg(n));
    }
    if (FSelection.Contains(ikDepartment)) {
        const int n = FWritten[ikDepartment];
        parts << (n == 0 ? TransferTexts.DeptsUnchanged
                         : n == 1 ? TransferTexts.OneDeptWritten : TransferTexts.DeptsWritten.arg(n));
    }
    // Recycling and parameters are reported as written whenever they are selected. DownloadData
    // only asks for the summary after erDone.
    if (FSelection.Contains(ikRecycling))
        parts << TransferTexts.RecyWritten;
    if (FSelection.Contains(ikParameters))
        parts << TransferTexts.ParamsWritten;
    if (FVerified)
        parts << (FDifferences.IsEmpty() ? TransferTexts.Verified
                                         : TransferTexts.VerifyFailed.arg(FDifferences.VerifyCount()));
    // Any backup note follows the summary and shows the set's path with native separators.
    QString text = TransferTexts.DownloadSummary.arg(parts.join(QStringLiteral(", ")));
    if (!FBackupPath.isEmpty())
        text += TransferTexts.BackupNote.arg(QDir::toNativeSeparators(FBackupPath));
    return text;
}

TExchangeResult DownloadData(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                             TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                             const TDownloadSource &source, const TDownloadOptions &options,
                             TDownloadOutcome *outcome)
{
    TDownload download(selection, rangeFrom, rangeTo, source, prompter, options);
    const TExchangeResult result = download.Run(link, progress);
    if (outcome) {
        outcome->Fault = download.InputFault();
        // The summary is filled only when the exchange finished; the failure line is always
        // copied.
        outcome->Summary = result == erDone ? download.Summary() : QString();
        outcome->Failure = download.ResultLine();
        outcome->BackupPath = download.BackupPath();
        outcome->Verified = download.Verified();
        outcome->Differences = download.Differences();
    }
    return result;
}

TExchangeResult PreviewDownload(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                                TItemKind kind, qint32 rangeFrom, qint32 rangeTo,
                                const TDownloadSource &source, TChangeList &changes)
{
    TItemKinds selection;
    // A preview covers exactly one kind; its options leave Backup and Verify off, and Preview
    // skips the name checks and refusals.
    selection.Include(kind);
    TDownloadOptions options;
    options.Preview = true;
    TDownload preview(selection, rangeFrom, rangeTo, source, prompter, options);
    const TExchangeResult result = preview.Run(link, progress);
    // changes is replaced in every case: with the read-back's list after erDone, or with an empty
    // list otherwise.
    changes = result == erDone ? preview.Changes() : TChangeList();
    return result;
}
