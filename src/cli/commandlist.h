// The commands of qv27k, in the order `qv27k --help` lists them; one line a
// command (see clicommand.h). Included twice by commands.cpp.
QV27K_CLI_COMMAND(TestCommand)
QV27K_CLI_COMMAND(DetectCommand)
QV27K_CLI_COMMAND(UploadCommand)
QV27K_CLI_COMMAND(DownloadCommand)
QV27K_CLI_COMMAND(DiffCommand)
QV27K_CLI_COMMAND(DumpCommand)
QV27K_CLI_COMMAND(ProgramCommand)
QV27K_CLI_COMMAND(ReportCommand)
QV27K_CLI_COMMAND(ReportsCommand)
QV27K_CLI_COMMAND(ShowCommand)
QV27K_CLI_COMMAND(SumCommand)
