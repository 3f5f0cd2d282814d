#include "transfer/download.h"

#include "base/errors.h"
#include "base/protocol.h"
#include "base/runcontext.h"
#include "base/settings.h"
#include "images/codecs.h"
#include "images/deptrec.h"
#include "images/paraimage.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "transfer/ecrstatus.h"
#include "transfer/steptexts.h"

#include <QHash>

#include <vector>

const QString InvalidTaxText = QStringLiteral("Invalid tax");
const QString ParameterItemName = QStringLiteral("parameters");

namespace {

constexpr int EndCodeChecked = 3;  // a PLU or department table was chosen
constexpr int EndCodeWritten = 2;  // changed records were written

int Decimals() { return EcrStatus.Decimals; }

// The first pair of rows a < b within first..last whose names (column 1)
// are equal and not empty, a as small as it can be and b the next row
// with that name; false when there is none.
bool FindNameRepeat(const TItemTableModel &grid, int first, int last, int &a, int &b)
{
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
    prompter.Information(pattern.arg(a).arg(b));
    if (row)
        *row = a;
    return false;
}

void ZeroBlock(TVornIBusComm &link) { link.Block.fill(0); }

} // namespace

QString DownloadStepText(TItemKind kind)
{
    return StepTexts.Download + (kind == ikParameters ? ParameterItemName : DownloadItemNames.value(kind));
}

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
        if (grid.Cell(1, row).isEmpty() || tax.isEmpty())
            continue;
        const qint32 t = StrToIntStrict(tax);
        if (t < 1 || t > 9 || !status.VatEnabled[std::size_t(t)]) {
            prompter.Information(QStringLiteral("Invalid tax: %1 at No.%2").arg(t).arg(row));
            if (faultRow)
                *faultRow = row;
            return false;
        }
    }
    return true;
}

bool DownloadPLU(TExchange &exchange, const TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo,
                 int &endCode, int *written)
{
    int dummy = 0;
    int &writtenCount = written ? *written : dummy;
    writtenCount = 0;
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const qint32 n = rangeTo - rangeFrom + 1;
    const int decimals = Decimals();
    quint8 *block = link.Block.data();

    if (EcrStatus.StockEnabled) {
        // The whole range, eight PLUs with their stock a block.
        progress.SetMargin(BlockCount(n, PLUStockEntries));
        for (qint32 b = 0; rangeFrom + b * PLUStockEntries <= rangeTo; ++b) {
            progress.SetProgress(b + 1);
            ZeroBlock(link);
            int entries = 0;
            for (int j = 0; j < PLUStockEntries; ++j) {
                const qint32 no = rangeFrom + b * PLUStockEntries + j;
                if (no > rangeTo)
                    break;
                PutPLUStockEntry(block, j, GridToPLURec(grid, no, decimals));
                ++entries;
            }
            if (!link.WriteBlock(ItemCommand, PLUStockAddress))
                return false;
            writtenCount += entries;
        }
        return true;
    }

    // The register's records of the range, seven a request.
    exchange.ShowStep(StepTexts.Upload + DownloadItemNames.value(ikPLU));
    const int per = PLUsPerRequest(false);
    std::vector<TPLURec> old(static_cast<std::size_t>(n));
    progress.SetMargin(BlockCount(n, per));
    for (qint32 b = 0; b * per < n; ++b) {
        progress.SetProgress(b + 1);
        const int count = int(qMin<qint32>(per, n - b * per));
        ZeroBlock(link);
        PLUReadRequest(block, rangeFrom + b * per, count);
        if (!link.ReadBlock(ItemCommand, PLUReadAddress))
            return false;
        for (int j = 0; j < count; ++j) {
            const qint32 i = b * per + j;
            old[std::size_t(i)] = DecodePLU(block + PLUReadSize(false) * j, rangeFrom + i, false);
        }
    }

    // The changed ones, two a block with their change record texts.
    exchange.ShowStep(DownloadStepText(ikPLU));
    progress.SetMargin(n);
    int k = 0;
    ZeroBlock(link);
    for (qint32 i = 0; i < n; ++i) {
        progress.SetProgress(i + 1);
        const qint32 no = rangeFrom + i;
        const TPLURec rec = GridToPLURec(grid, no, decimals);
        if (!SamePLURec(rec, old[std::size_t(i)])) {
            PutPLUChangeEntry(block, k, rec, old[std::size_t(i)], decimals);
            ++k;
        }
        if (k == PLUChangeEntries || (k > 0 && no == rangeTo)) {
            if (!link.WriteBlock(ItemCommand, PLUChangeAddress))
                return false;
            endCode = EndCodeWritten;
            writtenCount += k;
            k = 0;
            ZeroBlock(link);
        }
    }
    return true;
}

bool DownloadDepartments(TExchange &exchange, const TItemTableModel &grid, int &endCode, int *written)
{
    int dummy = 0;
    int &writtenCount = written ? *written : dummy;
    writtenCount = 0;
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const int decimals = Decimals();
    ZeroBlock(link);
    if (!link.ReadBlock(ItemCommand, DeptReadAddress))
        return false;
    std::vector<TDeptRec> old;
    for (int d = 1; d <= DeptmentCount; ++d)
        old.push_back(DecodeDept(link.Block.data() + DeptReadSize * (d - 1), d));
    progress.SetMargin(DeptmentCount);
    for (int d = 1; d <= DeptmentCount; ++d) {
        progress.SetProgress(d);
        const TDeptRec rec = GridToDeptRec(grid, d, decimals);
        const TDeptRec &was = old[std::size_t(d - 1)];
        if (SameDeptRec(rec, was))
            continue;
        const qint32 counter = DeptChangeCounter(rec, was, EcrStatus.TaxChangeCount[std::size_t(d)]);
        DeptWriteBlock(rec, was, counter, link.Block.data(), decimals);
        if (!link.WriteBlock(ItemCommand, DeptWriteAddress))
            return false;
        endCode = EndCodeWritten;
        ++writtenCount;
    }
    return true;
}

bool DownloadRecycling(TExchange &exchange, const TRecyTable &table)
{
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const QByteArray image = RecyWriteImage(table, Decimals());
    progress.SetMargin(RecyChunkCount);
    for (int c = 0; c < RecyChunkCount; ++c) {
        progress.SetProgress(c + 1);
        ZeroBlock(link);
        CopyBytes(link.Block.data(), reinterpret_cast<const quint8 *>(image.constData()) + RecyChunkSize * c,
                  RecyChunkSize);
        if (!link.WriteBlock(RecyWriteCommand, quint16(c)))
            return false;
    }
    return true;
}

bool DownloadParameters(TVornIBusComm &link)
{
    BuildParameterBlock(ReadParaSettings(link.Context().SettingsFile()), link.Block.data());
    return link.WriteBlock(ParameterCommand, ParameterAddress);
}

TDownload::TDownload(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo, const TDownloadSource &source,
                     TPrompter &prompter)
    : FSelection(selection), FRangeFrom(rangeFrom), FRangeTo(rangeTo), FSource(source), FPrompter(prompter)
{
}

bool TDownload::CheckNames()
{
    FEndCode = 0;
    FInputError = false;
    FFault = {};
    FWritten.fill(0);
    if (FSelection.Contains(ikPLU)) {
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
    if (FSelection.Contains(ikRecycling) && !CheckRecyNumbers(FSource.Recycling, FPrompter, &FFault.Row)) {
        FFault.Kind = ikRecycling;
        FInputError = true;
        return false;
    }
    return true;
}

bool TDownload::RefusalStep(TExchange &exchange)
{
    if (EcrStatus.ChangesReportPending)
        return exchange.Refuse(StepTexts.ChangesPrinting);
    if (!EcrStatus.ReportsCleared)
        return exchange.Refuse(StepTexts.ReportNotClear);
    if (FSelection.Contains(ikDepartment)) {
        bool passed = false;
        try {
            passed = CheckDeptTaxes(FSource.Department, 1, DeptmentCount, EcrStatus, FPrompter, &FFault.Row);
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

bool TDownload::KindStep(TExchange &exchange, TItemKind kind)
{
    switch (kind) {
    case ikPLU:
        return DownloadPLU(exchange, FSource.PLU, FRangeFrom, FRangeTo, FEndCode, &FWritten[ikPLU]);
    case ikDepartment:
        try {
            return DownloadDepartments(exchange, FSource.Department, FEndCode, &FWritten[ikDepartment]);
        } catch (const EConvertError &e) {
            // The department step fails; the departments before stay written.
            FPrompter.Error(e.Message());
            FInputError = true;
            return false;
        }
    case ikRecycling:
        FWritten[ikRecycling] = DownloadRecycling(exchange, FSource.Recycling) ? 1 : 0;
        return FWritten[ikRecycling] == 1;
    case ikParameters:
        FWritten[ikParameters] = DownloadParameters(exchange.Link()) ? 1 : 0;
        return FWritten[ikParameters] == 1;
    }
    return false;
}

void TDownload::AddSteps(TExchange &exchange)
{
    exchange.Steps << TExchangeStep{QString(), [this](TExchange &e) { return RefusalStep(e); }};
    for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling, ikParameters})
        if (FSelection.Contains(kind))
            exchange.Steps << TExchangeStep{DownloadStepText(kind),
                                            [this, kind](TExchange &e) { return KindStep(e, kind); }};
    // The goodbye carries the end code; a failure before it sends code 1.
    exchange.Steps << TExchangeStep{QString(), [this](TExchange &e) {
                                        e.Link().DisconnectCode = quint8(FEndCode);
                                        return true;
                                    }};
}

TExchangeResult TDownload::Run(TVornIBusComm &link, TProgressSink &progress)
{
    if (!CheckNames())
        return erFailed;
    TExchange exchange(link, progress, DownloadPlan);
    AddSteps(exchange);
    return exchange.Run();
}

QString TDownload::Summary() const
{
    QStringList parts;
    if (FSelection.Contains(ikPLU)) {
        const int n = FWritten[ikPLU];
        parts << (n == 0 ? QStringLiteral("PLUs unchanged")
                         : n == 1 ? QStringLiteral("1 PLU written") : QStringLiteral("%1 PLUs written").arg(n));
    }
    if (FSelection.Contains(ikDepartment)) {
        const int n = FWritten[ikDepartment];
        parts << (n == 0 ? QStringLiteral("departments unchanged")
                         : n == 1 ? QStringLiteral("1 department written")
                                  : QStringLiteral("%1 departments written").arg(n));
    }
    if (FSelection.Contains(ikRecycling))
        parts << QStringLiteral("recycling table written");
    if (FSelection.Contains(ikParameters))
        parts << QStringLiteral("parameters written");
    return QStringLiteral("Download data: ") + parts.join(QStringLiteral(", "));
}

TExchangeResult DownloadData(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                             TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                             const TDownloadSource &source, TInputFault *fault, QString *summary)
{
    TDownload download(selection, rangeFrom, rangeTo, source, prompter);
    const TExchangeResult result = download.Run(link, progress);
    if (fault)
        *fault = download.InputFault();
    if (summary)
        *summary = result == erDone ? download.Summary() : QString();
    return result;
}
