#pragma once
// Upload data: reads item tables from the register into the PC, a range of
// the PLU table into the PLU grid, the department table into the department
// grid and the recycling table into RecyTable, in any combination, in one
// register exchange. Nothing is saved and the register is not changed.

#include "base/errors.h"
#include "images/recyimage.h"
#include "transfer/downloadkinds.h"
#include "transfer/exchange.h"

class TItemTableModel;
class TProgressSink;
class TVornIBusComm;


// The step texts: "Upload " + the item name of the kind.
QString UploadStepText(TItemKind kind);

// The answer to a PLU read request for PLUs first..first+count-1 into
// those rows of the grid (one change notice).
void PLUAnswerToGrid(const quint8 *answer, qint32 first, int count, TItemTableModel &grid,
                     int decimals, bool stockEnabled);

// The steps; each returns false when one of its reads failed. They take the
// price decimals and the stock mode from the exchange's status check.
//
// PLUs from..to into rows from..to of the PLU grid, 7 a request (6 in stock
// mode); the rows of requests answered before a failure stay filled.
bool UploadPLU(TExchange &exchange, TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo);
// The 8 departments into rows 1..8 of the department grid.
bool UploadDepartments(TExchange &exchange, TItemTableModel &grid);
// The 50 recycling entries; the table changes only when all 7 blocks of the
// recycling memory were read.
bool UploadRecycling(TExchange &exchange, TRecyTable &table);

// What an upload reads and where it puts it.
struct TUploadTarget {
    TItemTableModel &PLU;
    TItemTableModel &Department;
    TRecyTable &Recycling;
};

// Adds the steps of the selected kinds to an exchange (of UploadPlan), in
// kind order: PLU, department, recycling. The target's tables must outlive
// the exchange's Run. Throws EAppError for an invalid PLU range when PLU is
// selected.
void AddUploadSteps(TExchange &exchange, TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                    const TUploadTarget &target);
// The status-bar line after a successful upload:
// "Upload data: PLU 1-3000, departments and recycling table read".
QString UploadSummary(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo);
// The command body: one exchange with the upload steps between the status
// check and the goodbye. resultLine, when given, receives the status-bar
// line of a failed or cancelled exchange (TExchange::ResultLine).
TExchangeResult UploadData(TVornIBusComm &link, TProgressSink &progress, TItemKinds selection,
                           qint32 rangeFrom, qint32 rangeTo, const TUploadTarget &target,
                           QString *resultLine = nullptr);
