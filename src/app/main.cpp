// qv27k-manager: the desktop manager of the register's tables and reports.
#include "app/language.h"
#include "app/mainform.h"
#include "base/dialoglook.h"
#include "base/errors.h"
#include "base/languagefile.h"
#include "base/runcontext.h"
#include "base/safefile.h"
#include "base/settings.h"
#include "base/tracing.h"
#include "base/version.h"
#include "items/filecommands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStyle>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qv27k-manager"));
    QApplication::setApplicationVersion(QString::fromLatin1(QV27K_VERSION));
    ShowTracingWarningsOnlyWhenAsked();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "QV27K PLU manager: keeps the register's PLU, department and recycling tables,\n"
        "sends them to the register and reads them back, and fetches its reports."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption programDir(
        QStringLiteral("program-dir"),
        QStringLiteral("Use DIR as the program folder (SYSTEM.CFG, reports, DEBUG.LOG) "
                       "instead of the executable's folder (an installed copy: "
                       "$XDG_DATA_HOME/qv27k, by default ~/.local/share/qv27k)."),
        QStringLiteral("DIR"));
    const QCommandLineOption com(
        QStringLiteral("com"),
        QStringLiteral("Open DEVICE for port COMn in this run, e.g. --com 2=/dev/ttyUSB0. "
                       "May be given more than once."),
        QStringLiteral("N=DEVICE"));
    const QCommandLineOption dumpLanguage(
        QStringLiteral("dump-language"),
        QStringLiteral("Write the built-in English texts as a language file to FILE and end."),
        QStringLiteral("FILE"));
    parser.addOption(programDir);
    parser.addOption(com);
    parser.addOption(dumpLanguage);
    parser.addPositionalArgument(QStringLiteral("FILE.PLU"),
                                 QStringLiteral("Item file set to open at start."),
                                 QStringLiteral("[FILE.PLU]"));
    parser.process(app);

    // The run's context: the program folder, its settings and the ports.
    // An installed copy's folder is the user's data folder, made at the
    // first start (the main window makes the work folders below it).
    TRunContext context;
    if (parser.isSet(programDir))
        context.SetProgramDir(parser.value(programDir));
    for (const QString &mapping : parser.values(com)) {
        if (!context.ApplyComOverride(mapping)) {
            std::fprintf(stderr, "qv27k-manager: --com expects N=DEVICE, e.g. --com 2=/dev/ttyUSB0\n");
            return 2;
        }
    }

    // Program entry: the program folder where it is made at start, the code
    // page of its settings, then the main window (which reads the port and
    // rate), shown maximized.
    // Settings that are there but cannot be read end the program with the
    // file's name and the reason: running on the defaults would talk to the
    // wrong port and write the wrong code page.
    try {
        if (context.ProgramFolderIsUserData())
            MakeProgramFolder(context.ProgramDir());
        context.ApplyPlatformSettings();
    } catch (const EAppError &e) {
        std::fprintf(stderr, "qv27k-manager: %s\n", qPrintable(e.Message()));
        if (!parser.isSet(dumpLanguage))
            ShowMessageBox(nullptr, QMessageBox::Critical, ManagerTitle, e.Message());
        return 1;
    }
    // The language file is named after the executable, in the program folder.
    NameLanguageFileAfter(context, QCoreApplication::applicationFilePath());
    if (!parser.isSet(dumpLanguage))
        InstallQtTranslations(TLanguageFile(LanguageFileName(context), context.Codec));
    TMainForm form(context);
    if (parser.isSet(dumpLanguage)) {
        try {
            SaveFileWhole(parser.value(dumpLanguage), LanguageFileText(LanguageKeys(form), context.Codec));
        } catch (const EAppError &e) {
            std::fprintf(stderr, "qv27k-manager: %s\n", qPrintable(e.Message()));
            return 1;
        }
        return 0;
    }
    // Without a window manager (a bare X server) maximizing does nothing:
    // start with nearly the screen's available area so the window fills it
    // anyway. The geometry is the client area: leave room for a window
    // manager's frame and title bar, or un-maximizing would put the title
    // bar above the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int title = form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        form.setGeometry(screen->availableGeometry().adjusted(4, title + 4, -4, -4));
    }
    form.showMaximized();
    // A set named on the command line (a desktop's file association) opens
    // as Open does, once the window is shown with its language: the title,
    // the result and any error box are those of Open.
    if (!parser.positionalArguments().isEmpty())
        form.FileCommands->OpenFile(parser.positionalArguments().constFirst());
    return app.exec();
}
