/*
 * Registers and parses the command-line choice of one item file set and one table, for commands
 * that work on a single table, and reads the chosen set into tables of their own.
 * AddTableChoiceOptions must run on the parser before ParseTableChoice reads it. ParseTableChoice
 * checks for exactly one path, a valid PLU range and exactly one of --plu, --dept and --recy, and
 * throws ECliUsage on any failure. The resulting TTableChoice describes itself for messages
 * through What and Option, and gives its kind as a selection. LoadTableChoice fills a TLoadedSet
 * from its Path.
 */
#include "cli/tablechoice.h"

#include "cli/clicommand.h"
#include "items/itemfiles.h"

#include <QCommandLineParser>
#include <QFileInfo>

// verb is placed at the start of each help text, so "Write" gives "Write the 8 departments.".
void AddTableChoiceOptions(QCommandLineParser &parser, const QString &verb)
{
    parser.addOption({QStringLiteral("plu"),
                      QStringLiteral("%1 the PLUs FROM to TO (1-3000), e.g. --plu 1-3000.").arg(verb),
                      QStringLiteral("FROM-TO")});
    parser.addOption({QStringLiteral("dept"), QStringLiteral("%1 the 8 departments.").arg(verb)});
    parser.addOption({QStringLiteral("recy"), QStringLiteral("%1 the 50 recycling entries.").arg(verb)});
    parser.addPositionalArgument(QStringLiteral("FILE.PLU"), QStringLiteral("The item file set."));
}

// The selection holds only the chosen kind, so the transfer code acts on one table even though
// TItemKinds can hold several.
TItemKinds TTableChoice::Selection() const
{
    TItemKinds kinds;
    kinds.Include(Kind);
    return kinds;
}

QString TTableChoice::What() const
{
    // Only a PLU choice carries a range. Other kinds take their display name from
    // DownloadItemNames, and value() gives an empty string for a kind the map lacks.
    return Kind == ikPLU ? QStringLiteral("PLU %1-%2").arg(From).arg(To) : DownloadItemNames.value(Kind);
}

QString TTableChoice::Option() const
{
    switch (Kind) {
    case ikPLU: return QStringLiteral("--plu %1-%2").arg(From).arg(To);
    case ikDepartment: return QStringLiteral("--dept");
    // Every kind other than PLU and department is shown as --recy. ParseTableChoice only ever sets
    // these three kinds.
    default: return QStringLiteral("--recy");
    }
}

TTableChoice ParseTableChoice(const QCommandLineParser &args, const QString &command)
{
    const QStringList files = args.positionalArguments();
    // No path and two or more paths both fail, each with its own message.
    if (files.size() != 1)
        throw ECliUsage(files.isEmpty() ? QStringLiteral("%1: name the item file set FILE.PLU").arg(command)
                                        : QStringLiteral("%1: one item file set only").arg(command));
    TTableChoice choice;
    // The path is made absolute before the existence check, so later messages name the full path.
    choice.Path = QFileInfo(files.first()).absoluteFilePath();
    // chosen counts the table options given. With --dept and --recy both set, the later one would
    // overwrite Kind, but the count refuses the pair.
    int chosen = 0;
    if (args.isSet(QStringLiteral("plu"))) {
        ++chosen;
        choice.Kind = ikPLU;
        // ParsePLURange fills From and To. The message states its rule: both lie within 1 to
        // PLUCount, and FROM is not above TO.
        if (!ParsePLURange(args.value(QStringLiteral("plu")), choice.From, choice.To))
            throw ECliUsage(QStringLiteral("Invalid PLU range \"%1\": give FROM-TO within 1-%2, FROM not above TO")
                                .arg(args.value(QStringLiteral("plu")))
                                .arg(PLUCount));
    }
    for (const auto &[name, kind] : {std::pair{"dept", ikDepartment}, std::pair{"recy", ikRecycling}})
        if (args.isSet(QString::fromLatin1(name))) {
            ++chosen;
            choice.Kind = kind;
        }
    // No table option gives 0 and --plu with --dept gives 2; both are refused.
    if (chosen != 1)
        throw ECliUsage(QStringLiteral("%1: choose one table: --plu FROM-TO, --dept or --recy").arg(command));
    // The file check comes after the option checks, so option errors are reported first. isFile
    // also refuses a directory.
    if (!QFileInfo(choice.Path).isFile())
        throw ECliUsage(QStringLiteral("%1: no item file %2").arg(command, choice.Path));
    return choice;
}

void LoadTableChoice(const TTableChoice &choice, TLoadedSet &set)
{
    // NewTables prepares both tables before the set at choice.Path is read into them. This is the
    // same order that upload uses.
    NewTables(set.PLU, set.Department);
    LoadTables(set.PLU, set.Department, choice.Path);
}
