/*
 * Hands the item text list to QV27K_DEFINE_TEXTS under the section name "Item Texts".
 */
#include "items/itemtexts.h"

QV27K_DEFINE_TEXTS(TItemTexts, ItemTexts, "Item Texts", QV27K_ITEM_TEXTS)
