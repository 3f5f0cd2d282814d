#include "transfer/transfertexts.h"

// TTransferTextsSection() is in transfertextsection.cpp, beside the dialogs.
TTransferTexts TransferTexts;
