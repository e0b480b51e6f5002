/*
 * Reads the command line into a decision for the caller, and sets up the workshop folder.
 * readStartOptions prints nothing and ends nothing: it fills action, text and workshop, and the
 * caller acts on them. It can run before the application exists, with Qt's own options declared as
 * known, and again once Qt has removed them. enterWorkshopFolder is a separate step, which takes
 * its starter file from starterCatalogueBeside.
 */
#include "StartOptions.h"

#include "CatalogueFile.h"
#include "HandlerGuard.h"
#include "UserFolders.h"
#include "WorkshopFolder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>

namespace {

// Where --atelier works (UserFolders.h's workshopParentFolder).
#ifdef Q_OS_WIN
#define WORKSHOP_PARENT_TEXT "dossier Documents"
#else
// A macro and not a constant, because the compiler has to join it to the literals around it inside
// QStringLiteral.
#define WORKSHOP_PARENT_TEXT "dossier personnel (~/Ovarel)"
#endif

// The options that QApplication takes out of the command line on Linux (the
// xcb ones with the xcb platform), with or without a value.
void addQtOptions(QCommandLineParser &parser)
{
    // These must be declared with a value: in "-platform offscreen" the second word then belongs
    // to the option and is not taken for an argument of its own.
    static const char *const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "geometry",
                                            "qwindowicon",
                                            "icon",
                                            "qwindowtitle",
                                            "title",
                                            "session",
                                            "style",
                                            "stylesheet",
                                            "display",
                                            "name",
                                            "visual",
                                            "qmljsdebugger"};
    static const char *const flags[] = {"reverse", "testability", "widgetcount", "nograb",
                                        "dograb",  "qdevel",      "qdebug"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        // Accepted, but kept out of the --help text.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

// The order of the tests sets the priority: help, then version, then the error. "--help --foo"
// therefore shows the help, although --foo is unknown.
StartOptions readStartOptions(const QStringList &arguments, bool qtOptionsRemoved)
{
    QCommandLineParser parser;
    // "-platform" and its kin are words, not bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Calcule les grammes de A et de B à peser pour la coulée sous vide des résines "
        "bicomposants."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version du programme."));
    const QCommandLineOption workshop(
        QStringLiteral("atelier"),
        QStringLiteral("Travaille dans le dossier Ovarel du " WORKSHOP_PARENT_TEXT " : le "
                       "crée au premier lancement et y copie le catalogue de départ ; un "
                       "catalogue existant n'est jamais remplacé. Sans cette option, le "
                       "programme travaille dans le dossier courant."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(workshop);
    // Before the application exists Qt's own options are still in the list:
    // known here, so that only an unknown option is refused, with a display or not.
    if (!qtOptionsRemoved)
        addQtOptions(parser);

    // parse() only reports; process() would print the message and end the program itself. After an
    // unknown option it still records the others, which is why isSet can be asked before
    // `understood` is looked at.
    const bool understood = parser.parse(arguments);
    // "/usr/bin/ovarel" is shortened to "ovarel"; the fixed name serves when the list is empty.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("ovarel") : QFileInfo(arguments.first()).fileName();

    StartOptions options;
    if (parser.isSet(help)) {
        options.action = StartOptions::Action::Answer;
        options.text = parser.helpText();
        // Qt names the program by its full path, or by a placeholder while no
        // application exists; the usage line shows the command as typed.
        const QString named = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                           : QStringLiteral("<executable_name>");
        // indexOf finds an empty string at position 0, so an empty name has to be ruled out or the
        // program's name would be inserted before the help. With a real one, "Usage:
        // /usr/bin/ovarel [options]" becomes "Usage: ovarel [options]".
        const int at = named.isEmpty() ? -1 : options.text.indexOf(named);
        if (at >= 0)
            options.text.replace(at, named.size(), program);
    } else if (parser.isSet(version)) {
        options.action = StartOptions::Action::Answer;
        // Both are static and can be read while no application exists.
        options.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                       QCoreApplication::applicationVersion() + QLatin1Char('\n');
    } else if (!understood) {
        options.action = StartOptions::Action::Refuse;
        options.text = program + QStringLiteral(": ") + parser.errorText() +
                       QStringLiteral("\nEssayez « ") + program +
                       QStringLiteral(" --help » pour la liste des options.\n");
    }
    // Filled in whatever the action, but of use only when the program goes on to run.
    options.workshop = parser.isSet(workshop);
    return options;
}

// "/usr/bin" gives "/usr/share/ovarel/" and the catalogue's name. cleanPath works on the text
// alone: it removes the ".." without looking at the disk, so the file returned need not exist.
QString starterCatalogueBeside(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/ovarel/") +
                           QString::fromLatin1(CatalogueFileName));
}

void enterWorkshopFolder(const QString &home, const QString &programFolder)
{
    const QString folder = QDir(home).filePath(QString::fromLatin1(WorkshopFolderName));
    guarded([&] {
        try {
            // No starter installed: the catalogue is asked for, as in any folder.
            prepareWorkshopFolder(fsPath(folder), fsPath(starterCatalogueBeside(programFolder)));
        } catch (const FileError &e) {
            // Only a FileError is reworded, to name the folder in the system's own notation;
            // another exception reaches guarded as it is.
            throw std::runtime_error(
                QStringLiteral("Le dossier de l'atelier « %1 » n'a pas pu être préparé : %2")
                    .arg(QDir::toNativeSeparators(folder), QString::fromUtf8(e.what()))
                    .toStdString());
        }
    });
    QDir::setCurrent(folder);
}
