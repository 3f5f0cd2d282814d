/*
 * Keeps every report-page text in one X-macro list of member names and English defaults, so that
 * one list gives both the declaration here and the definition in reportpagetexts.cpp. Callers read
 * the members as strings and fill their numbered placeholders with QString::arg. For example,
 * DecodeDigits builds BadDigits from four values, and SourceName falls back to InMemory. The sheet
 * texts become worksheet names through ReportSheetName.
 */
#pragma once
// The texts of the report pages beside ReportTexts: the report list's columns,
// results of Upload and Print, errors of unreadable reports.
// Program-wide, replaced by the language file's section "Report Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// Each X(Name, Default) line becomes one member with its default, so adding or renaming a line
// changes the member too. Placeholders are filled by number, not by place: arg replaces the
// lowest-numbered %n first. A translation may therefore move %1 to %4 within its sentence, but it
// must keep every number its call site fills. A literal '%' followed by a digit would be taken as
// a placeholder. The '&' in ArchiveFrom, ArchiveTo and ArchiveBy marks the label's shortcut letter
// for Qt.
#define QV27K_REPORT_PAGE_TEXTS(X)                                                                                  \
    X(ListDate, "Date")                                                                                             \
    X(ListTime, "Time")                                                                                             \
    X(ListReportNo, "Register no.")                                                                                 \
    X(ListReportDate, "Register date")                                                                              \
    X(UploadDone, "Report %1 fetched and stored in %2")                                                             \
    X(UploadFailed, "The report was not fetched: %1")                                                               \
    X(UploadCancelled, "Fetching the report was cancelled")                                                         \
    X(PrintDone, "Report %1 printed")                                                                               \
    X(PrintDoneToFile, "Report %1 printed to %2")                                                                   \
    X(PrintCancelled, "Printing cancelled")                                                                         \
    X(ErrorCaption, "Error")                                                                                        \
    X(PdfTitle, "Print to PDF file")                                                                                \
    X(PdfFilter, "PDF files (*.pdf)")                                                                               \
    X(PrintStartError, "Cannot print on \"%1\": the printer could not start the job.")                              \
    X(PrintPageError, "The printer could not start a new page.")                                                    \
    X(PrintEndError, "The printer could not finish the job.")                                                       \
    X(BadDigits, "Report file \"%1\" cannot be read: byte %2 (0x%3) at offset %4 is not two decimal digits.")       \
    X(BadDecimals, "Report file \"%1\" cannot be read: its status block gives %2 price decimals, where a register "  \
                   "has 0 to %3.")                                                                                  \
    X(InMemory, "(in memory)")                                                                                      \
    X(ReadError, "Cannot read file \"%1\". %2")                                                                     \
    X(SkippedLines, "Catalogue \"%1\": line %2 could not be read and was skipped; the other rows are kept. The "    \
                    "file as it was is kept as \"%3\" when the catalogue is next written.")                         \
    X(HeaderUnreadable, "Catalogue \"%1\": its first line \"%2\" does not name the fields as this program "      \
                        "writes them (%3, separated by TAB), so what it does not name is read as empty. The file as "  \
                        "it was is kept as \"%4\" when the catalogue is next written.")                               \
    X(NoFreeId, "Catalogue \"%1\" (\"%2\") has no report ID left after %3: give its rows smaller IDs.")              \
    X(CopyNotWritten, "Warning: %1 (only this copy is missing; the fetch's own result stands)")                     \
    X(PartialKept, "The %1 bytes read before the fetch failed are kept in \"%2\"; no report was stored.")           \
    X(WarningCaption, "Warning")                                                                                    \
    X(PathNotStorable, "The report file \"%1\" cannot be listed in catalogue \"%2\": the code page %3 cannot hold " \
                       "its path and it lies outside the program folder \"%4\". Use a program folder whose path "   \
                       "the code page holds.")                                                                      \
    X(NameWithTab, "A file name cannot hold a TAB or a line break.")                                                \
    X(NoFreeName, "Cannot make a new report file name in \"%1\": files for the coming seconds exist already (is "   \
                  "the clock right?)")                                                                              \
    X(NotFetched, "Not fetched: %1.")                                                                               \
    X(Archived, "archived")                                                                                         \
    X(AlreadyArchived, "already archived")                                                                          \
    X(NotArchived, "not archived: %1")                                                                              \
    X(LastCollection, "Last collection: %1, %2 of %3 registers, %4")                                                \
    X(CollectToday, "today %1")                                                                                     \
    X(CollectYesterday, "yesterday %1")                                                                             \
    X(CollectAllReports, "all reports")                                                                             \
    X(CollectFailed, "not all reports from %1")                                                                     \
    X(CollectFinding, "; archive check: 1 finding")                                                                 \
    X(CollectFindings, "; archive check: %1 findings")                                                              \
    X(SheetPLU, "PLU report")                                                                                       \
    X(SheetDepartment, "Department report")                                                                         \
    X(SheetRecycling, "Recycling report")                                                                           \
    X(SheetDaily, "Daily report")                                                                                   \
    X(SheetCashier, "Cashier report")                                                                               \
    X(SheetCash, "Cash report")                                                                                     \
    X(ArchiveCount, "Fetched reports in the archive: %1 of %2.")                                                    \
    X(SumArchive, "Sum from archive...")                                                                            \
    X(SumArchiveHint, "Add up the daily reports of a date range from the archive (%1)")                             \
    X(ArchiveRangeTitle, "Sum from archive")                                                                        \
    X(ArchiveFrom, "&From:")                                                                                        \
    X(ArchiveTo, "&To:")                                                                                            \
    X(ArchiveBy, "&Group by:")                                                                                      \
    X(ByDay, "Day")                                                                                                 \
    X(ByWeek, "Week")                                                                                               \
    X(ByMonth, "Month")                                                                                             \
    X(ByRegister, "Register")                                                                                       \
    X(ArchivePeriod, "Period")                                                                                      \
    X(ArchiveLabel, "Archive %1: %2 to %3, by %4")                                                                  \
    X(ArchiveNothing, "The archive %1 holds no daily report from %2 to %3.")                                        \
    X(ArchiveUnreadable, "The sums could not be read from the archive: %1")                                        \
    X(ArchiveSummed, "%1 daily reports from %2 to %3 summed from the archive %4")

// Declares TReportPageTexts with one member per list entry, each readable as a QString, and the
// object ReportPageTexts that callers read, such as ReportPageTexts.InMemory; the matching
// definition is in reportpagetexts.cpp.
QV27K_DECLARE_TEXTS(TReportPageTexts, ReportPageTexts, QV27K_REPORT_PAGE_TEXTS)
