/*
 * Collects every text shown by the item tables, grids, item files, paste reports and code page
 * warnings in one X-macro list. The same list yields the declaration here and the definition in
 * itemtexts.cpp, so the two cannot drift apart. Each entry pairs the identifier that code reads
 * with the English text used until the language file supplies another.
 */
#pragma once
// The texts of the item tables, grids, item files, paste and code page lists.
// Program-wide, replaced by the language file's section "Item Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

// QV27K_ITEM_TEXTS(X) expands X(identifier, default text) once per entry, in the order listed.
// Every line but the last ends in a backslash, so a new last entry needs one added to the line
// before it. Renaming an identifier breaks each place that reads it, while the quoted English can
// change without touching code. The %1 to %5 markers are numbered placeholders, so a translation
// may reorder them in its sentence but must keep each number. An ampersand, as in &Go on, marks
// the letter Qt uses as the button's keyboard shortcut.
#define QV27K_ITEM_TEXTS(X)                                                                                    \
    X(OpenTitle, "Open")                                                                                       \
    X(SaveAsTitle, "Save as")                                                                                  \
    X(ItemFileFilter, "PLU files (*.PLU)")                                                                     \
    X(SaveChanges, "File has not been saved,save it now?")                                                     \
    X(FileMissing, "Cannot open file \"%1\". The file does not exist.")                                        \
    X(FileOpenError, "Cannot open file \"%1\". %2")                                                            \
    X(FileReadError, "Cannot read file \"%1\". %2")                                                            \
    X(OpenedResult, "Opened %1 (PLUs: %2, departments: %3, recycling packages: %4)")                              \
    X(SavedResult, "Saved %1 (PLUs: %2, departments: %3, recycling packages: %4)")                                \
    X(PastedResult, "Pasted cells: %1, from row %2, column \"%3\"")                           \
    X(PasteCutOff, "left out beyond the table's edge: %1")                                        \
    X(PasteRefused, "Nothing was pasted: these cells do not take the pasted text.")                           \
    X(PasteFaultLine, "Row %1, %2: \"%3\" - %4 (takes %5)")                                                   \
    X(MoreLines, "... and %1 more")                                                                            \
    X(RefusedTooLong, "longer than %1 characters")                                                             \
    X(RefusedControl, "holds a control character")                                                             \
    X(RefusedEmpty, "empty: a named department needs a value here")                                              \
    X(RefusedChar, "'%1' is not taken")                                                                        \
    X(RefusedInvalid, "not valid")                                                                             \
    X(CellHint, "%1: %2")                                                                                      \
    X(HintRange, "%1 to %2")                                                                                   \
    X(HintWholeNumber, "a whole number of up to %1 digits")                                                    \
    X(HintNumberRange, "a number from %1 to %2, %3")                                                           \
    X(HintNumberUpTo, "a number up to %1, %2")                                                                 \
    X(HintNumber, "a number %1")                                                                               \
    X(HintDecimals, "with %1 decimals")                                                                        \
    X(HintDigits, "up to %1 digits")                                                                           \
    X(HintCharacters, "up to %1 characters")                                                                   \
    X(CodePageTablePLU, "PLU")                                                                                 \
    X(CodePageTableDepartment, "Department")                                                                   \
    X(CodePageTableRecycling, "Recycling")                                                                     \
    X(CodePageCellLine, "%1 %2, %3: \"%4\" - %5")                                                             \
    X(CodePageWarning, "The code page %1 cannot hold some characters of these cells; they would be written as '?':") \
    X(CodePageTitle, "Characters outside the code page")                                                       \
    X(CodePageGoOn, "&Go on")                                                                                  \
    X(CodePageGoBack, "Go &back")

QV27K_DECLARE_TEXTS(TItemTexts, ItemTexts, QV27K_ITEM_TEXTS)
