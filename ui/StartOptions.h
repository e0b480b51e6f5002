#pragma once

// The program's command line and the workshop folder it may start in.

#include <QString>
#include <QStringList>

struct StartOptions
{
    enum class Action
    {
        Run,    // start the program
        Answer, // print `text` on the standard output and end with 0 (--help, --version)
        Refuse  // print `text` on the standard error and end with 1 (an unknown option)
    };
    Action action = Action::Run;
    bool workshop = false; // --atelier
    QString text;
};

// Reads `arguments`, the program's path first. The first reading happens before
// the application exists, so that --help, --version and an unknown option are
// answered without a display; Qt's own options (-platform, -style...) are still
// in the list then, and taken as known. Once the application has taken its own
// options out (`qtOptionsRemoved`), what is left of them is refused too: an
// option Qt took on one platform only (-display without xcb).
StartOptions readStartOptions(const QStringList &arguments, bool qtOptionsRemoved);

// The starter catalogue installed with the program: share/ovarel beside the
// folder of the executable (bin/), wherever the whole was installed or unpacked.
QString starterCatalogueBeside(const QString &programFolder);

// Makes "Ovarel" in `home` the working folder: creates it and copies the starter
// catalogue found beside `programFolder` there unless a catalogue is already
// there (never replaced). A failure is shown in the error box, and the program
// then stays in the folder where it was started.
void enterWorkshopFolder(const QString &home, const QString &programFolder);
