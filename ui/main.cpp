// The program's entry: the application, its three windows, the event loop.

#include "Main.h"
#include "Fonts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title of the task-bar button and the caption of the error box. The
    // display name is left unset: Qt would append it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Ovarel"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0.0"));
    installFontSubstitutes();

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
