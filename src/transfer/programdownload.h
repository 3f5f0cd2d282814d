#pragma once
// Program download: a program image sent block by block into the register
// in its program mode. The exchange (run with ProgramPlan) opens with two
// wake-up bursts and a hello in program mode; the program start carries the
// image word, one more wake-up burst follows, then the blocks from the first
// program block on, and the program end with the image checksum stands in
// for the goodbye. No goodbye frame is sent, not even after a failure.
//
//     TProgramImage image;
//     if (!image.Open(path))
//         ...  // beep and "Not a valid file!"
//     TProgramDownload download(image, FirstProgramBlock);
//     TExchange x(link, progress, ProgramPlan);
//     download.Prepare(x);
//     x.Run();

#include "transfer/programimage.h"

#include <QString>

class TExchange;

// The fixed texts of the program download.
inline QString NotValidFileText() { return QStringLiteral("Not a valid file!"); }
inline QString WaitOneSecondText() { return QStringLiteral("Wait 1 second"); }  // shown with "..."
inline QString DownloadProgramText() { return QStringLiteral("Download Program"); }

class TProgramDownload {
public:
    // image: open and valid; firstBlock: the first file block sent
    // ([Address] Update).
    TProgramDownload(TProgramImage &image, int firstBlock) : FImage(image), FFirst(firstBlock) {}

    // Sets the exchange's opening, steps and closing.
    void Prepare(TExchange &exchange);

    // Blocks to send: the file's blocks from the first program block on
    // (0 when the file ends before it).
    int BlocksToSend() const { return qMax(0, FImage.BlockCount() - FFirst); }
    int BlocksSent() const { return FSent; }

private:
    bool SendBlocks(TExchange &e);

    TProgramImage &FImage;
    int FFirst;
    int FSent = 0;
};
