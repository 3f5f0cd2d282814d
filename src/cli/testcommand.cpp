// qv27k test: hello, identification read and goodbye, as the manager's Test.

#include "base/settings.h"
#include "cli/cli.h"
#include "link/vornibus.h"
#include "transfer/exchange.h"

#include <QCommandLineParser>

extern const TCliCommand TestCommand = {
    "test",
    "",
    "hello, identification read, goodbye",
    "Tests the line to the register: says hello with the rate search, reads the\n"
    "register's identification page and says goodbye, as the manager's Test\n"
    "does. The port is SYSTEM.CFG [Comm] Port (or --port), the rate [Comm]\n"
    "BaudRate (or --baud). DEBUG.LOG in the program folder receives every frame.",
    nullptr,
    [](TCli &cli, const QCommandLineParser &) -> int {
        // The exchange runs TestPlan over the command's link and reports through the command's
        // progress.
        TExchange exchange(cli.Link(), cli.Progress(), TestPlan);
        // RunExchange gives the exit status. Only ceOk prints the success line; any other status
        // is returned unchanged.
        const int status = cli.RunExchange(exchange);
        if (status == ceOk)
            cli.Out() << "Test OK: the register answered on " << cli.PortDescription(exchange.PortName())
                      << ", " << BaudRateValue(cli.Link().BaudRate()) << " bit/s.\n";
        return status;
    }};
