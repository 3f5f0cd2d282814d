/*
 * Fills a TExchange for program mode: a double wake-up before connecting, the program start and
 * one more burst, the block loop, and the program end in place of the goodbye.
 */
#include "transfer/programdownload.h"

#include "base/protocol.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"

#include <QCoreApplication>

void TProgramDownload::Prepare(TExchange &exchange)
{
    exchange.BeforeConnect = [](TExchange &e) {
        e.ShowStep(WaitOneSecondText());
        return e.Link().DoubleWakeUp();  // fails only when cancelled
    };
    // Still under the step "Connect": the program start, then one burst.
    exchange.Steps << TExchangeStep{QString(), [this](TExchange &e) {
                                        // The && stops at a failed program start, so no wake-up
                                        // burst follows it.
                                        return e.Link().BeginProgram(FImage.ImageWord()) && e.Link().WakeUp();
                                    }};
    exchange.Steps << TExchangeStep{DownloadProgramText(), [this](TExchange &e) { return SendBlocks(e); }};
    exchange.Goodbye = [this](TExchange &e) { return e.Link().EndProgram(FImage.Checksum()); };
}

bool TProgramDownload::SendBlocks(TExchange &e)
{
    FSent = 0;
    const int count = BlocksToSend();
    e.Progress().SetMargin(count);
    // Example: an image of 10 blocks with first block 2 sends blocks 2 to 9, with progress running
    // from 1 to 8.
    for (int i = 0; i < count; ++i) {
        e.Progress().SetProgress(i + 1);
        const int b = FFirst + i;
        // The first failed write ends the step; FSent then holds only the blocks that went
        // through.
        if (!e.Link().WriteBlock(ProgramFrameCommand, quint16(b), FImage.ImageBlock(b)))
            return false;
        ++FSent;
        // Lets the dialog redraw and its Cancel be handled between blocks.
        QCoreApplication::processEvents();
    }
    return true;
}
