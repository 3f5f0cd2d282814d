/*
 * Prints a code-page heading and each cell's line, indented, to stderr; an empty list prints
 * nothing.
 */
#include "cli/codepagewarning.h"

#include "cli/cli.h"

void WarnCodePageCells(TCli &cli, const QList<TCodePageCell> &cells)
{
    if (cells.isEmpty())
        return;
    cli.Message(QStringLiteral("Warning: ") + CodePageWarningHeading(cli.Context().Codec));
    for (const QString &line : CodePageCellLines(cells))
        cli.Message(QStringLiteral("  ") + line);
}
