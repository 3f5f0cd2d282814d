#include "transfer/transfertexts.h"

#include "items/codepagedlg.h"

// The section "Transfer Texts": the register commands' texts, then those of
// the code page list that the download shows before it writes.
TProgramTextSection TTransferTextsSection()
{
    [[maybe_unused]] TTransferTexts &qv27kTexts = TransferTexts;
    TProgramTextSection section{"Transfer Texts", {QV27K_TRANSFER_TEXTS(QV27K_TEXT_KEY)}};
    section.Keys.append(TCodePageDlgTextsSection().Keys);
    return section;
}
