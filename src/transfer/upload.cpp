/*
 * Reads PLUs, departments and recycling entries from the register and turns each answer into rows
 * of the item grids or into the recycling table. AddUploadSteps queues one step for each chosen
 * kind on a TExchange. Each step reads through the exchange's link and takes the price decimals
 * and the stock mode from its status. UploadData builds the exchange, runs it and returns the
 * result, and UploadSummary words the status-bar line for a successful run.
 */
#include "transfer/upload.h"

#include "base/runcontext.h"

#include "base/protocol.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "items/itemtables.h"
#include "link/vornibus.h"
#include "transfer/progresssink.h"
#include "transfer/steptexts.h"
#include "transfer/transfertexts.h"

#include <vector>


QString UploadStepText(TItemKind kind)
{
    return StepTexts.Upload + UploadItemNames.value(kind);
}

void PLUAnswerToGrid(const quint8 *answer, qint32 first, int count, TItemTableModel &grid,
                     int decimals, bool stockEnabled)
{
    // The answer holds the records back to back, so record j starts at j × recordSize; its size
    // depends on stock mode.
    const int recordSize = PLUReadSize(stockEnabled);
    std::vector<QStringList> rows;
    rows.reserve(count);
    for (int j = 0; j < count; ++j) {
        const TPLURec rec = DecodePLU(answer + j * recordSize, first + j, stockEnabled);
        rows.push_back(PLURecToTexts(rec, decimals, grid.Codec()));
    }
    // All rows go to the grid in one call, starting at the PLU number of the first record.
    grid.SetRows(first, std::move(rows));
}

bool UploadPLU(TExchange &exchange, TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo)
{
    TVornIBusComm &link = exchange.Link();
    TProgressSink &progress = exchange.Progress();
    const bool stock = exchange.Status().StockEnabled;
    const int decimals = exchange.Status().Decimals;
    const int perRequest = PLUsPerRequest(stock);
    const qint32 requests = BlockCount(rangeTo - rangeFrom + 1, perRequest);
    progress.SetMargin(requests);
    for (qint32 b = 0; b < requests; ++b) {
        // Progress counts from 1 before each read, so the bar shows the request that is under way.
        progress.SetProgress(b + 1);
        const qint32 first = rangeFrom + b * perRequest;
        // Only the last request can be short: for PLUs 1 to 20 at 7 a request, b = 2 gives first =
        // 15 and count = min(7, 20 − 15 + 1) = 6.
        const int count = int(qMin<qint32>(perRequest, rangeTo - first + 1));
        TLinkBlock request{};
        PLUReadRequest(request.data(), first, count);
        const std::optional<TLinkBlock> answer = link.ReadBlock(ItemCommand, PLUReadAddress, request);
        // A failed read ends the step, but the rows filled by earlier requests stay in the grid.
        if (!answer)
            return false;
        PLUAnswerToGrid(answer->data(), first, count, grid, decimals, stock);
    }
    return true;
}

bool UploadDepartments(TExchange &exchange, TItemTableModel &grid)
{
    // A single read answers for every department; department d's record starts at DeptReadSize ×
    // (d − 1).
    const std::optional<TLinkBlock> answer = exchange.Link().ReadBlock(ItemCommand, DeptReadAddress);
    if (!answer)
        return false;
    std::vector<QStringList> rows;
    rows.reserve(DeptmentCount);
    for (int d = 1; d <= DeptmentCount; ++d) {
        const TDeptRec rec = DecodeDept(answer->data() + DeptReadSize * (d - 1), d);
        rows.push_back(DeptRecToTexts(rec, exchange.Status().Decimals, grid.Codec()));
    }
    grid.SetRows(1, std::move(rows));
    return true;
}

bool UploadRecycling(TExchange &exchange, TRecyTable &table)
{
    TProgressSink &progress = exchange.Progress();
    progress.SetMargin(RecyMemoryBlockCount);
    // The blocks are collected first and decoded only once all of them have arrived, so a failed
    // read returns before the table is touched. The block index a serves as the read address.
    QByteArray memory;
    memory.reserve(RecyMemorySize);
    for (int a = 0; a < RecyMemoryBlockCount; ++a) {
        progress.SetProgress(a + 1);
        const std::optional<TLinkBlock> answer = exchange.Link().ReadBlock(RecyReadCommand, quint16(a));
        if (!answer)
            return false;
        memory.append(reinterpret_cast<const char *>(answer->data()), int(answer->size()));
    }
    DecodeRecyMemory(memory, table, exchange.Status().Decimals, exchange.Link().Context().Codec);
    return true;
}

void AddUploadSteps(TExchange &exchange, TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                    const TUploadTarget &target)
{
    if (selection.Contains(ikPLU)) {
        // The range is checked while steps are added, before Run, so an invalid range throws
        // before the register is contacted.
        if (!ValidPLURange(rangeFrom, rangeTo))
            throw EAppError(QStringLiteral("Invalid PLU range"));
        // The lambda copies target, but TUploadTarget holds references, so the step writes into
        // the caller's own tables.
        exchange.Steps << TExchangeStep{UploadStepText(ikPLU), [target, rangeFrom, rangeTo](TExchange &e) {
            return UploadPLU(e, target.PLU, rangeFrom, rangeTo);
        }};
    }
    if (selection.Contains(ikDepartment))
        exchange.Steps << TExchangeStep{UploadStepText(ikDepartment), [target](TExchange &e) {
            return UploadDepartments(e, target.Department);
        }};
    if (selection.Contains(ikRecycling))
        exchange.Steps << TExchangeStep{UploadStepText(ikRecycling), [target](TExchange &e) {
            return UploadRecycling(e, target.Recycling);
        }};
}

TExchangeResult UploadData(TVornIBusComm &link, TProgressSink &progress, TItemKinds selection,
                           qint32 rangeFrom, qint32 rangeTo, const TUploadTarget &target, QString *resultLine)
{
    TExchange exchange(link, progress, UploadPlan);
    AddUploadSteps(exchange, selection, rangeFrom, rangeTo, target);
    const TExchangeResult result = exchange.Run();
    // Only the exchange's own line is written here; on erDone the caller builds its line with
    // UploadSummary.
    if (resultLine)
        *resultLine = exchange.ResultLine(TransferTexts.UploadCommand, result);
    return result;
}

QString UploadSummary(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo)
{
    QStringList parts;
    if (selection.Contains(ikPLU))
        parts << TransferTexts.UploadPLUs.arg(rangeFrom).arg(rangeTo);
    if (selection.Contains(ikDepartment))
        parts << TransferTexts.UploadDepartments;
    if (selection.Contains(ikRecycling))
        parts << TransferTexts.UploadRecycling;
    // For three kinds, "PLU 1-3000, departments, recycling table" becomes "PLU 1-3000, departments
    // and recycling table". A single part has no separator and stays as it is. An empty selection
    // passes an empty list to UploadSummary.
    QString list = parts.join(QStringLiteral(", "));
    const int last = list.lastIndexOf(QStringLiteral(", "));
    if (last >= 0)
        list.replace(last, 2, TransferTexts.ListLastJoin);
    return TransferTexts.UploadSummary.arg(list);
}
