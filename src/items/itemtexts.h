#pragma once
// The texts of the item tables, grids, item files, paste and code page lists.
// Program-wide, replaced by the language file's section "Item Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

#define QV27K_ITEM_TEXTS(X)

QV27K_DECLARE_TEXTS(TItemTexts, ItemTexts, QV27K_ITEM_TEXTS)
