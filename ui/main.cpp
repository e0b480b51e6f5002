// The program's entry: the application, its three windows, the event loop.

#include "Main.h"
#include "Fonts.h"
#include "StartOptions.h"
#include "UserFolders.h"
#include "ovarel_version.h"

#include <QApplication>

#include <cstdio>

namespace {

// The command line as the program received it, before Qt takes its own options out.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Ends the program with an answer or a refusal of its command line, if it has one.
bool answered(const StartOptions &options, int &exitCode)
{
    if (options.action == StartOptions::Action::Run)
        return false;
    const bool answer = options.action == StartOptions::Action::Answer;
    std::fputs(options.text.toLocal8Bit().constData(), answer ? stdout : stderr);
    exitCode = answer ? 0 : 1;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The title of the task-bar button and the caption of the error box. The
    // display name is left unset: Qt would append it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Ovarel"));
    QApplication::setApplicationVersion(QStringLiteral(OVAREL_FILE_VERSION));

    // --help and --version answer before the application exists: they need no display.
    int exitCode = 0;
    if (answered(readStartOptions(argumentsOf(argc, argv), false), exitCode))
        return exitCode;

    FontConfigurationWarmer fontConfiguration;
    QApplication app(argc, argv);
    fontConfiguration.join();
    // Ties the windows to the installed desktop entry (its icon, on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(OVAREL_APP_ID));

    const StartOptions options = readStartOptions(QApplication::arguments(), true);
    if (answered(options, exitCode))
        return exitCode;
    // Without --atelier, the working folder is left as it is.
    if (options.workshop)
        enterWorkshopFolder(workshopParentFolder(), QApplication::applicationDirPath());

    // Created in this order, all hidden; the splash's timer starts counting now.
    createWindows();

    // Showing the window first runs the material page's show handler, which
    // loads the catalogue; the first activation then shows the splash.
    MainForm->show();
    MainForm->activateWindow();
    const int result = app.exec();

    destroyWindows();
    return result;
}
