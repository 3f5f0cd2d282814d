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
//
// The same run, with writing switched off, is the preview: the read-back
// and the comparison that choose what to write produce the list of changes
// (downloadchanges.h) and nothing is written. Before the first write the
// run can keep what it read back as a backup set (downloadbackup.h), and
// after the writes it can read the records again and compare them with what
// was sent.

#include "images/recyimage.h"
#include "transfer/downloadchanges.h"
#include "transfer/downloadkinds.h"
#include "transfer/exchange.h"

#include <QString>

#include <QDateTime>

#include <array>
#include <functional>
#include <vector>

class TItemTableModel;
class TPrompter;
class TProgressSink;
class TVornIBusComm;
struct TEcrStatus;

// The cells of a table that the register's record cannot take (control
// characters, numbers that do not parse or are out of range, an empty
// required field): false, with the error shown, listing the first 20 and how
// many more. sourceFile as in TDownloadOptions.
bool CheckHeldCells(TItemKind kind, qint32 from, qint32 to, const TItemTableModel &plu,
                    const TItemTableModel &dept, const TRecyTable &recy, const QString &sourceFile,
                    TPrompter &prompter, int *row = nullptr);

// The refusal after a failed department tax check.
extern const QString InvalidTaxText;  // "Invalid tax"
// What the step "Download " names while the parameter block is written.
extern const QString ParameterItemName;  // "parameters"

// The step text "Download " + the item name of the kind.
QString DownloadStepText(TItemKind kind);
// The step text of the read-back after the writes: "Verify " + item name.
QString VerifyStepText(TItemKind kind);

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
// come from the exchange's status check.

// What a step does besides writing, and what it found. Without one a step
// writes as it always did.
struct TDownloadWork {
    // false: the preview; the step reads back and compares, and writes nothing.
    bool Write = true;
    // Called after the read-back, before the first block is written, with
    // the register's records below; false ends the step with nothing written.
    // Set, it makes the stock-mode PLU step and the recycling step read the
    // register's records first too.
    std::function<bool(TExchange &, const TDownloadWork &)> BeforeWrite;

    // The register's records against the table's (filled by the read-back).
    TChangeList Changes;
    // What the register held before: the PLUs of the range (in order), the
    // 8 departments, or the recycling table; only the chosen kind's.
    std::vector<TPLURec> RegisterPLUs;
    std::vector<TDeptRec> RegisterDepts;
    TRecyTable RegisterRecy{};
    bool ReadBack = false;  // the records above were read
};

// PLUs from..to; endCode becomes 2 once a changed-PLU block was written.
// written, when given, counts the PLU records written.
bool DownloadPLU(TExchange &exchange, const TItemTableModel &grid, qint32 rangeFrom, qint32 rangeTo,
                 int &endCode, int *written = nullptr, TDownloadWork *work = nullptr);
// The changed departments; endCode becomes 2 after each write. A named
// department whose Limitation, Flag or Unit price is not a number raises
// EConvertError.
bool DownloadDepartments(TExchange &exchange, const TItemTableModel &grid, int &endCode,
                         int *written = nullptr, TDownloadWork *work = nullptr);
// The recycling write image in five chunks.
bool DownloadRecycling(TExchange &exchange, const TRecyTable &table, TDownloadWork *work = nullptr);

// The read-backs, shared by the download, its preview and its verification.
// The register's PLUs from..to, 7 a request (6 with stock).
bool ReadRegisterPLUs(TExchange &exchange, qint32 rangeFrom, qint32 rangeTo, bool stockEnabled,
                      std::vector<TPLURec> &records);
// The register's 8 departments.
bool ReadRegisterDepts(TExchange &exchange, std::vector<TDeptRec> &records);
// The parameter block built from section [Default] of SYSTEM.CFG.
bool DownloadParameters(TVornIBusComm &link);

// --- the command ----------------------------------------------------------

// How a download runs besides writing.
struct TDownloadOptions {
    // Read and compare only (the preview): no name checks, no refusals,
    // nothing written, the goodbye carries code 0.
    bool Preview = false;
    // Keep what the register held as a set in the program folder's Backup
    // folder before the first write (the commands take BackupEnabled()).
    bool Backup = false;
    // Read the records back after writing and compare them with what was sent.
    bool Verify = false;
    // The time the backup set is named after; null: now.
    QDateTime BackupTime;
    // The PLU file of the item set the tables were read from as they are
    // (the command line): a refused cell is named by its file, line and
    // column. Empty: by the table's item and column title (the grids).
    QString SourceFile;
};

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
              TPrompter &prompter, const TDownloadOptions &options = {});

    // The checks before the exchange opens: every cell of the chosen table
    // must be one the register's record can take (also for the preview), and
    // names must not repeat. False when a check failed (its message was
    // shown): nothing is to be sent then.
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
    // "Download data: 12 PLUs written, departments unchanged", with the
    // backup set and the verification when there were.
    QString Summary() const;

    // The register's records against the table's, as the read-back found
    // them: the preview's result, and what a download wrote.
    const TChangeList &Changes() const { return FWork.Changes; }
    // The backup set's PLU file; empty when none was written.
    const QString &BackupPath() const { return FBackupPath; }
    // After Run: the status-bar line of a failed or cancelled download
    // (TExchange::ResultLine; "Download data: nothing sent" when a check
    // stopped it before the exchange), empty when it was done.
    const QString &ResultLine() const { return FResultLine; }
    // The verification: whether it ran to the end, and the records that
    // differ from what was sent.
    bool Verified() const { return FVerified; }
    const TChangeList &Differences() const { return FDifferences; }

private:
    bool RefusalStep(TExchange &exchange);
    bool KindStep(TExchange &exchange, TItemKind kind);
    bool WriteBackup(TExchange &exchange, TItemKind kind, const TDownloadWork &work);
    bool VerifyStep(TExchange &exchange, TItemKind kind);

    TItemKinds FSelection;
    qint32 FRangeFrom;
    qint32 FRangeTo;
    TDownloadSource FSource;
    TPrompter &FPrompter;
    int FEndCode = 0;
    bool FInputError = false;
    TInputFault FFault;
    std::array<int, 4> FWritten{};  // records written, by TItemKind
    TDownloadOptions FOptions;
    TDownloadWork FWork;
    QString FBackupPath;
    QString FResultLine;
    bool FVerified = false;
    TChangeList FDifferences;
};

// What DownloadData found besides its result.
struct TDownloadOutcome {
    TInputFault Fault;         // the row an input error named
    QString Summary;           // what a successful download wrote
    QString Failure;           // the status-bar line when it did not succeed
    QString BackupPath;        // the backup set written, if any
    bool Verified = false;     // the verification ran
    TChangeList Differences;   // what it found different
};

// The command body of "Download data" (and of the parameter command, with
// the selection {ikParameters}).
TExchangeResult DownloadData(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                             TItemKinds selection, qint32 rangeFrom, qint32 rangeTo,
                             const TDownloadSource &source, const TDownloadOptions &options = {},
                             TDownloadOutcome *outcome = nullptr);
// The preview: the download's read-back and comparison of one kind, with
// nothing written. changes receives the list when the exchange got through.
TExchangeResult PreviewDownload(TVornIBusComm &link, TProgressSink &progress, TPrompter &prompter,
                                TItemKind kind, qint32 rangeFrom, qint32 rangeTo,
                                const TDownloadSource &source, TChangeList &changes);
