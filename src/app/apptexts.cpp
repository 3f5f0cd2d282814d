/*
 * Defines the program-wide AppTexts from the list, under section "Main Texts".
 */
#include "app/apptexts.h"

QV27K_DEFINE_TEXTS(TAppTexts, AppTexts, "Main Texts", QV27K_APP_TEXTS)
