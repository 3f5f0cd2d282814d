/*
 * Instantiates the TransferTexts object from the header's text list, under the section name
 * "Transfer Texts".
 */
#include "transfer/transfertexts.h"

QV27K_DEFINE_TEXTS(TTransferTexts, TransferTexts, "Transfer Texts", QV27K_TRANSFER_TEXTS)
