/*
 * Keeps the default texts of the register commands as one X-macro list, from which both the
 * TTransferTexts object and its language-file section are generated. Each entry is X(Name, default
 * text): the name becomes a member read as TransferTexts.Name, and the same list is expanded again
 * with QV27K_TEXT_KEY to give the section's keys. Texts with %1, %2 and so on are filled by
 * chained QString::arg calls, each filling the lowest-numbered marker left, so a replacement text
 * should keep every marker of its default. Several entries come as pairs for a count of one and
 * for other counts.
 */
#pragma once
// The texts of the register commands: the download's preview, verify and fleet
// dialogs, failed connections, the results of Test, Upload and Download.
// Program-wide, replaced by the language file's section "Transfer Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// An entry added here appears in the type, in the object and in the section's key list, because
// TTransferTextsSection expands this same list. A trace of the markers:
// UploadPLUs.arg(1).arg(3000) gives "PLU 1-3000", and UploadSummary puts the joined list into its
// own %1, giving "Upload data: PLU 1-3000 and departments". ListLastJoin keeps its spaces, " and
// ", because UploadSummary splices it into the list in place of the last ", ". The strings in the
// parity and port entries are shown texts only; the code chooses among them by entry name, never
// by text.
#define QV27K_TRANSFER_TEXTS(X)                                                                             \
    X(PreviewTitle, "Preview changes: %1")                                                                  \
    X(VerifyTitle, "Verify: the register does not hold what was sent")                                      \
    X(ItemHead, "Item")                                                                                     \
    X(FieldHead, "Field")                                                                                   \
    X(RegisterValueHead, "Register")                                                                        \
    X(NewValueHead, "New")                                                                                  \
    X(CloseButton, "Close")                                                                                 \
    X(CancelButton, "Cancel")                                                                               \
    X(FleetTitle, "Download to the fleet")                                                                  \
    X(FleetRegisterHead, "Register")                                                                        \
    X(FleetProgressHead, "Progress")                                                                        \
    X(FleetTimeHead, "Time")                                                                                \
    X(FleetFileHead, "File")                                                                                \
    X(FleetSummary, "Download to %1 registers: %2 OK, %3 failed")                                           \
    X(ThisRegister, "this register")                                                                        \
    X(FleetFileTitle, "Fleet file")                                                                         \
    X(FleetFileFilter, "Fleet files (*.ini);;All files (*)")                                                \
    X(InvalidRange, "Invalid PLU range")                                                                    \
    X(StoppedAnswering, "The register stopped answering after block %1 of this step.")                   \
    X(StoppedAnsweringFirst, "The register stopped answering at the first block of this step.")          \
    X(HeldRefused, "Nothing was sent: these cells of the %1 table cannot go to the register.")            \
    X(HeldFileCell, "%1, line %2, column %3 (%4): \"%5\" - %6")                                          \
    X(TickToPreview, "Tick the table to preview")                                                           \
    X(DownloadUnfinished, "The download did not finish. What the register held before it is kept in %1")    \
    X(ErrorTitle, "Error")                                                                                  \
    X(InformationTitle, "Information")                                                                      \
    X(WarningTitle, "Warning")                                                                              \
    X(TestCommand, "Test")                                                                                  \
    X(UploadCommand, "Upload data")                                                                         \
    X(DownloadCommand, "Download data")                                                                     \
    X(ProgramCommand, "Program download")                                                                   \
    X(DumpCommand, "Memory dump")                                                                           \
    X(CommandFailed, "%1 failed: %2")                                                                       \
    X(CommandCancelled, "%1 cancelled")                                                                     \
    X(NothingSent, "%1: nothing sent")                                                                      \
    X(TestOk, "Test OK on %1")                                                                              \
    X(ProgramResult, "Program download: %1 blocks sent on %2")                                              \
    X(DumpResult, "Memory dump: %1 pages in %2")                                                            \
    X(ProgramFilter, "Binary Files (*.hex)")                                                                \
    X(ProgramFileTitle, "Program image")                                                                    \
    X(DumpRangeTitle, "Upload data range")                                                                  \
    X(NoAnswer, "No answer from the register on %1: %2 attempts at %3 bit/s.")                              \
    X(AnsweredButRefused, "The register on %1 answered but did not take the connection (%2 attempts at %3 bit/s).") \
    X(NoAnswerOnce, "No answer from the register on %1: %2 attempt at %3 bit/s.")                           \
    X(AnsweredButRefusedOnce, "The register on %1 answered but did not take the connection (%2 attempt at %3 bit/s).") \
    X(ConnectHint, "Check that the cable is plugged in at both ends, that the register is switched on and in "  \
                   "PC mode, and that this is its port: Communication > Detect port finds it.")              \
    X(UploadSummary, "Upload data: %1 read")                                                                \
    X(UploadPLUs, "PLU %1-%2")                                                                              \
    X(UploadDepartments, "departments")                                                                     \
    X(UploadRecycling, "recycling table")                                                                   \
    X(ListLastJoin, " and ")                                                                                \
    X(DownloadSummary, "Download data: %1")                                                                 \
    X(PLUsUnchanged, "PLUs unchanged")                                                                      \
    X(OnePLUWritten, "1 PLU written")                                                                       \
    X(PLUsWritten, "%1 PLUs written")                                                                       \
    X(DeptsUnchanged, "departments unchanged")                                                              \
    X(OneDeptWritten, "1 department written")                                                               \
    X(DeptsWritten, "%1 departments written")                                                               \
    X(RecyWritten, "recycling table written")                                                               \
    X(ParamsWritten, "parameters written")                                                                  \
    X(Verified, "verified")                                                                                 \
    X(VerifyFailed, "VERIFY FAILED: %1")                                                                    \
    X(BackupNote, "; backup: %1")                                                                           \
    X(FindPlaceholder, "Find (Ctrl+F, Enter for the next)")                                                 \
    X(CannotRead, "Cannot read %1: %2")                                                                     \
    X(PortNone, "None")                                                                                     \
    X(BadStatusDecimals, "The register's status block gives %1 price decimals, where a register has 0 to %2.")   \
    X(ParityNone, "None")                                                                                   \
    X(ParityOdd, "Odd")                                                                                     \
    X(ParityEven, "Even")                                                                                   \
    X(ParityMark, "Mark")                                                                                   \
    X(ParitySpace, "Space")                                                                                 \
    X(NoPortDevice, "No port: exchanges cannot open a port.")                                               \
    X(PortOpens, "%1 opens %2")                                                                             \
    X(ChangePLU, "PLU %1")                                                                                  \
    X(ChangeDept, "department %1")                                                                          \
    X(ChangeRecy, "recycling %1")                                                                           \
    X(CountPLUOne, "%1 PLU")                                                                                \
    X(CountPLUMany, "%1 PLUs")                                                                              \
    X(CountDeptOne, "%1 department")                                                                        \
    X(CountDeptMany, "%1 departments")                                                                      \
    X(CountRecyOne, "%1 recycling entry")                                                                   \
    X(CountRecyMany, "%1 recycling entries")                                                                \
    X(CountItemOne, "%1 item")                                                                              \
    X(CountItemMany, "%1 items")                                                                            \
    X(CountFieldOne, "%1 field")                                                                            \
    X(CountFieldMany, "%1 fields")                                                                          \
    X(ToChange, "to change")                                                                                \
    X(Unchanged, "unchanged")                                                                               \
    X(DifferentFromSent, "different from what was sent")                                                    \
    X(AsSent, "as sent")                                                                                    \
    X(FleetOk, "OK")                                                                                        \
    X(FleetCancelled, "cancelled")                                                                                        \
    X(FleetNoFolder, "cannot create the program folder %1")                                                 \
    X(FleetNoEnd, "no end within %1 s")                                                                     \
    X(FleetCrashed, "the command crashed")                                                                  \
    X(FleetExitStatus, "failed (exit status %1)")                                                           \
    X(FleetCannotStart, "cannot start %1: %2")

// Expands the list into the TTransferTexts type and the TransferTexts object used as
// TransferTexts.UploadCommand and the like. The object itself is defined in transfertexts.cpp.
// TTransferTextsSection appends the code page dialog's keys after these keys, so one language-file
// section covers both sets of texts.
QV27K_DECLARE_TEXTS(TTransferTexts, TransferTexts, QV27K_TRANSFER_TEXTS)
