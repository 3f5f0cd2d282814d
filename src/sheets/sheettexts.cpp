/*
 * Defines SheetTexts, the texts of QV27K_SHEET_TEXTS under the section "Sheet Texts".
 */
#include "sheets/sheettexts.h"

QV27K_DEFINE_TEXTS(TSheetTexts, SheetTexts, "Sheet Texts", QV27K_SHEET_TEXTS)
