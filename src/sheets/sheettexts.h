#pragma once
// The texts of spreadsheet import and export: the table choice, file filters,
// results and the import's error lists.
// Program-wide, replaced by the language file's section "Sheet Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

#define QV27K_SHEET_TEXTS(X)

QV27K_DECLARE_TEXTS(TSheetTexts, SheetTexts, QV27K_SHEET_TEXTS)
