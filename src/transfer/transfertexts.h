#pragma once
// The texts of the register commands: the download's preview, verify and fleet
// dialogs, failed connections, the results of Test, Upload and Download.
// Program-wide, replaced by the language file's section "Transfer Texts" at start-up
// (base/programtexts.h); read a text when it is shown.

#include "base/programtexts.h"

#define QV27K_TRANSFER_TEXTS(X)

QV27K_DECLARE_TEXTS(TTransferTexts, TransferTexts, QV27K_TRANSFER_TEXTS)
