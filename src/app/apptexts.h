#pragma once
// The texts of the main window set at run time: status-bar results, file
// dialog titles and filters, the unsaved mark.
// Program-wide, replaced by the language file's section "Main Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

#define QV27K_APP_TEXTS(X)                                                                                     \
    X(PortStatus, "%1, %2 bit/s")                                                                              \
    X(NoPort, "No port")                                                                                       \
    X(FontTitle, "Font")                                                                                       \
    X(ReportPanelHint, "Open or close the report panel")                                                     \
    X(SettingUnusable, "%1 cannot be used; %2 is used instead.")                                             \
    X(RecyclingReportStep, "Recycling report")                                                                 \
    X(RecyclingReportTaken, "The recycling table now holds the entries of this report (Edit > Undo brings back the previous ones).")

QV27K_DECLARE_TEXTS(TAppTexts, AppTexts, QV27K_APP_TEXTS)
