#pragma once
// Download data: writes one item table into the register (a range of the
// PLU table, the department table or the recycling table), or the machine
// parameter block, in one register exchange.
//
// A run: the name checks (no connection yet), the exchange with its status
// check, the refusals (changes report pending, reports not cleared, a
// department VAT index the register does not use), the step of the chosen
// kind, and the goodbye carrying the end code: 0 when neither the PLU nor
// the department table was chosen, 3 when one of them was, 2 once a changed
// PLU block (usual mode) or a changed department has been written.
//
// In the usual mode the PLUs of the range are read back first and only the
// changed ones are written, two to a block with their change record texts;
// in stock mode the whole range is written, eight to a block. Changed
// departments are written one a block with their change record texts and
// counters. The recycling table and the parameters are written whole.

#include "images/recyimage.h"
#include "transfer/downloadkinds.h"
#include "transfer/exchange.h"

#include <QString>

#include <array>

class TItemTableModel;
class TPrompter;
class TProgressSink;
class TVornIBusComm;
struct TEcrStatus;

// The refusal after a failed department tax check.
extern const QString InvalidTaxText;  // "Invalid tax"
// What the step "Download " names while the parameter block is written.
extern const QString ParameterItemName;  // "parameters"

// The step text "Download " + the item name of the kind.
QString DownloadStepText(TItemKind kind);

// --- checks -------------------------------------------------------------
// Each shows its message through the prompter and returns false at the
// first fault; true when the rows pass.

// When row is given, a failed check puts the first row it names there.

// Two equal names (column 1, compared exactly) among the rows first..last:
// "PLU name repeat: No. %d and No. %d" with the first such pair. Empty names
// never clash; rows outside the range take no part.
bool CheckPLUNames(const TItemTableModel &grid, int first, int last, TPrompter &prompter,
                   int *row = nullptr);
// The same for departments: "Dept name repeat: No. %d and No. %d".
bool CheckDeptNames(const TItemTableModel &grid, int first, int last, TPrompter &prompter,
                    int *row = nullptr);
// Two recycling entries with the same PLU #: shows "Recycling PLU # n repeat:
// No. a and No. b" and returns false.
bool CheckRecyNumbers(const TRecyTable &table, TPrompter &prompter, int *row = nullptr);
// Every row with a name and a tax cell (column 3) must name a VAT index
// 1..9 the register uses: otherwise "Invalid tax: %d at No.%d". A tax cell
// that is not a number raises EConvertError.
bool CheckDeptTaxes(const TItemTableModel &grid, int first, int last, const TEcrStatus &status,
                    TPrompter &prompter, int *row = nullptr);

// --- steps ----------------------------------------------------------------
// Each returns false when a read or write failed. Decimals and stock mode
// come from EcrStatus.

// PLUs from..to; endCode becomes 2 once a changed-PLU block was written.
// written, when given, counts the PLU records written.
bool DownloadPLU(TExchange &exchange, const TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo,
                 int &endCode, int *written = nullptr);
// The changed departments; endCode becomes 2 after each write. A named
// department whose Limitation, Flag or Unit price is not a number raises
// EConvertError.
bool DownloadDepartments(TExchange &exchange, const TItemTableModel &grid, int &endCode,
                         int *written = nullptr);
// The recycling write image in five chunks.
bool DownloadRecycling(TExchange &exchange, const TRecyTable &table);
// The parameter block built from section [Default] of SYSTEM.CFG.
bool DownloadParameters(TVornIBusComm &link);

// --- the command ----------------------------------------------------------

// What a download writes from.
struct TDownloadSource {
    const TItemTableModel &PLU;
    const TItemTableModel &Department;
    const TRecyTable &Recycling;
};

// Where a download's input check found its fault: the table and the first
// row the message names.
struct TInputFault {
    TItemKind Kind = ikPLU;
    int Row = 0;
};

class TDownload {
public:
    TDownload(TItemKinds selection, qint32 rangeFrom, qint32 rangeTo, const TDownloadSource &source,
              TPrompter &prompter);

    // The name checks before the exchange opens; false when a check failed
    // (its message was shown): nothing is to be sent then.
    bool CheckNames();
    // Adds the refusals, the step of each selected kind and the end code to
    // an exchange of DownloadPlan.
    void AddSteps(TExchange &exchange);
    // Runs the command body: the name checks, then the exchange. Returns
    // erFailed without a connection when a name check failed.
    TExchangeResult Run(TVornIBusComm &link, TProgressSink &progress);

    // The end code of the last run (the goodbye's code when it got there).
    int EndCode() const { return FEndCode; }
    // The run stopped at the user's input: a name clash, an invalid tax or a
    // cell that is not a number.
    bool InputError() const { return FInputError; }
    // The table and row (1..) an input error named; Row 0 when none did.
    const TInputFault &InputFault() const { return FFault; }
    // What the last run wrote, for the status bar after a success:
    // "Download data: 12 PLUs written, departments unchanged".
    QString Summary() const;

private:
    bool RefusalStep(TExchange &exchange);
    bool KindStep(TExchange &exchange, TItemKind kind);

    TItemKinds FSelection;
    qint32 FRangeFrom;
    qint32 FRangeTo;
    TDownloadSource FSource;
    TPrompter &FPrompter;
    int FEndCode = 0;
    bool FInputError = false;
    TInputFault FFault;
    std::array<int, 4> FWritten{};  // records written, by TItemKind
};

// The command body of "Download data" (and of the parameter command, with
// the selection {ikParameters}).
// fault, when given, receives the row an input error named; summary what
// was written.
TExchangeResult DownloadData(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                             TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                             const TDownloadSource &source, TInputFault *fault = nullptr,
                             QString *summary = nullptr);
