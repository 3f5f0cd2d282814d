#pragma once
// The texts of the report pages beside ReportTexts: the report list's columns,
// results of Upload and Print, errors of unreadable reports.
// Program-wide, replaced by the language file's section "Report Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

#define QV27K_REPORT_PAGE_TEXTS(X)

QV27K_DECLARE_TEXTS(TReportPageTexts, ReportPageTexts, QV27K_REPORT_PAGE_TEXTS)
