#pragma once
// The qv27k command line: what a command is, and what it gets to work with.
//
// Adding a command: write src/cli/<name>command.cpp defining
//
//     extern const TCliCommand UploadCommand = {
//         "upload", "FILE.PLU [--plu FROM-TO] [--dept] [--recy]",
//         "read tables from the register into an item file set",
//         "Opens the item file set FILE.PLU if it exists, reads ...",
//         [](QCommandLineParser &p) { p.addOption({"plu", "PLUs FROM to TO.", "FROM-TO"}); ... },
//         [](TCli &cli, const QCommandLineParser &args) -> int {
//             ...
//             TExchange x(cli.Link(), cli.Progress(), UploadPlan);
//             x.Steps << ...;
//             return cli.RunExchange(x);
//         }};
//
// and add one line QV27K_CLI_COMMAND(UploadCommand) to src/cli/commandlist.h
// (the table's order is the order of `qv27k --help`). The file is picked up
// by src/cli/CMakeLists.txt without an edit.
//
// Exit statuses: 0 success; 1 the exchange failed (the failed step's text,
// "Connect...Error!", is on stderr, with the device when the port stopped
// working), the port did not open, or the user pressed Ctrl+C (or sent
// SIGTERM); 2 usage and input errors (throw ECliUsage, or EConvertError
// for item text that does not convert). Other EAppError (files) give 1 with
// the message on stderr.

#include "base/errors.h"

#include <QString>

class QCommandLineParser;
class TCli;

// ceChanges: qv27k diff found something a download would change;
// ceFindings: qv27k archive check found something.
// ceLocked: qv27k collect found another collection running on the folder.
enum TCliExit { ceOk = 0, ceFailed = 1, ceUsage = 2, ceChanges = 3, ceFindings = 3, ceLocked = 4 };

// A usage or input error: the message goes to stderr, the exit status is 2.
class ECliUsage : public EAppError {
public:
    using EAppError::EAppError;
};

struct TCliCommand {
    const char *Name;         // "detect"
    const char *Arguments;    // its arguments in the synopsis: "[--apply]"
    const char *Summary;      // one line in `qv27k --help`
    const char *Description;  // the text above the options in `qv27k detect --help`
    // Adds the command's options and positional arguments (may be nullptr).
    void (*AddOptions)(QCommandLineParser &parser);
    // Runs the command; returns the exit status.
    int (*Run)(TCli &cli, const QCommandLineParser &args);
};
