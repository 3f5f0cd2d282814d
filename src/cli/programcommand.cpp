// qv27k program: program image download, as the manager's Ctrl+Alt+F8.

#include "base/settings.h"
#include "cli/cli.h"
#include "transfer/exchange.h"
#include "transfer/programdownload.h"

#include <QCommandLineParser>
#include <QDir>

// Table entry for the program command: name, synopsis, summary, help text, a lambda that adds the
// FILE.hex argument and a lambda that sends the image.
extern const TCliCommand ProgramCommand = {
    "program",
    "FILE.hex",
    "program image download",
    "Sends the program image FILE.hex into the register in its program mode:\n"
    "two wake-up bursts one second apart, the hello in program mode, the program\n"
    "start with the image word, one more wake-up burst, the file's 256-byte\n"
    "blocks from block SYSTEM.CFG [Address] Update (default 16) on, and the\n"
    "program end with the image checksum. No goodbye is sent. The file must be a\n"
    "whole number of 256-byte blocks ending in the trailer \"MZ\" or \"PL\", the\n"
    "image word and two bytes that the checksum replaces in transmission.\n"
    "A transfer broken off leaves the register in program mode: run it again.",
    [](QCommandLineParser &parser) {
        parser.addPositionalArgument(QStringLiteral("FILE.hex"), QStringLiteral("The program image to send."));
    },
    [](TCli &cli, const QCommandLineParser &args) -> int {
        const QStringList files = args.positionalArguments();
        // Exactly one file is required. Zero files or two files is a usage error.
        if (files.size() != 1)
            throw ECliUsage(QStringLiteral("program needs one FILE.hex"));
        TProgramImage image;
        // A file that cannot be opened as an image is a usage error that shows its native path and
        // NotValidFileText.
        if (!image.Open(files.first()))
            throw ECliUsage(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files.first()), NotValidFileText()));
        // The first block number comes from the settings, which the help text gives as [Address]
        // Update with a default of 16.
        const int firstBlock = ReadFirstProgramBlock(cli.Context());
        TProgramDownload download(image, firstBlock);
        TExchange exchange(cli.Link(), cli.Progress(), ProgramPlan);
        // The download adds its steps to the exchange before the exchange runs.
        download.Prepare(exchange);
        const int status = cli.RunExchange(exchange);
        if (status == ceOk)
            cli.Out() << "Program sent: " << download.BlocksSent() << " blocks from block " << firstBlock
                      << ", image word " << QStringLiteral("%1").arg(image.ImageWord(), 4, 16, QLatin1Char('0'))
                      << ", checksum " << QStringLiteral("%1").arg(image.Checksum(), 4, 16, QLatin1Char('0'))
                      << ".\n";
        return status;
    }};
