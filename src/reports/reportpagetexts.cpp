/*
 * Defines the program-wide ReportPageTexts from the text list, under the language-file section
 * "Report Texts".
 */
#include "reports/reportpagetexts.h"

QV27K_DEFINE_TEXTS(TReportPageTexts, ReportPageTexts, "Report Texts", QV27K_REPORT_PAGE_TEXTS)
