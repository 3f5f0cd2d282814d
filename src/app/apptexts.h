/*
 * Declares the main window's run-time texts as one X-macro list, each entry a name with its
 * English default. The same list goes to QV27K_DECLARE_TEXTS here and to QV27K_DEFINE_TEXTS in
 * apptexts.cpp, so declaration and definition cannot fall out of step. Callers read a member of
 * AppTexts and fill its %n placeholders with arg.
 */
#pragma once
// The texts of the main window set at run time: status-bar results, file
// dialog titles and filters, the unsaved mark.
// Program-wide, replaced by the language file's section "Main Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// The numbered placeholders are filled in the order the callers pass values, so a translation must
// keep each one. CollectTimes takes the start and then the end. CollectReportsOf takes the fetched
// count and then the total, e.g. "4 of 6". CollectMinutes takes minutes and then seconds, so 125 s
// gives "2 min 5 s". CollectResultReason takes the result word and then the failure reason.
// ProgramFolder takes the cleaned native path.
#define QV27K_APP_TEXTS(X)                                                                                     \
    X(PortStatus, "%1, %2 bit/s")                                                                              \
    X(NoPort, "No port")                                                                                       \
    X(FontTitle, "Font")                                                                                       \
    X(ReportPanelHint, "Open or close the report panel")                                                     \
    X(SettingUnusable, "%1 cannot be used; %2 is used instead.")                                             \
    X(RecyclingReportStep, "Recycling report")                                                                 \
    X(RecyclingReportTaken, "The recycling table now holds the entries of this report (Edit > Undo brings back the previous ones).") \
    X(CollectUnreadable, "Last collection: its record cannot be read")                                          \
    X(CollectNone, "No collection has run yet (none is recorded in %1).")                                       \
    X(CollectTitle, "Last collection")                                                                         \
    X(CollectTimes, "Started %1, ended %2")                                                                    \
    X(CollectRegisterHead, "Register")                                                                         \
    X(CollectReportsHead, "Reports")                                                                           \
    X(CollectStartHead, "Started")                                                                             \
    X(CollectTimeHead, "Time taken")                                                                           \
    X(CollectTriesHead, "Tries")                                                                               \
    X(CollectResultHead, "Result")                                                                             \
    X(CollectReportsOf, "%1 of %2")                                                                            \
    X(CollectMinutes, "%1 min %2 s")                                                                           \
    X(CollectSeconds, "%1 s")                                                                                  \
    X(CollectResultOk, "All reports fetched")                                                                  \
    X(CollectResultFailed, "Failed")                                                                           \
    X(CollectResultCancelled, "Cancelled")                                                                     \
    X(CollectResultReason, "%1: %2")                                                                           \
    X(CollectFindingsHead, "Archive check found:")                                                            \
    X(ProgramFolder, "Program folder: %1")

// The same list produces the type TAppTexts and the object AppTexts. The object is defined in
// apptexts.cpp.
QV27K_DECLARE_TEXTS(TAppTexts, AppTexts, QV27K_APP_TEXTS)
