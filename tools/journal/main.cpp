// ovarel-journal: see JournalCommand.h, or run it with --help.

#include "JournalCommand.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

namespace {

QtMessageHandler g_qtHandler = nullptr;

// Every error of the command is one French line on standard error, written by
// the command itself. Qt's own messages (its SQL drivers' warnings) are not
// for the user's terminal; a fatal one is still shown, and ends the program as
// Qt does.
void keepQtMessagesOffTheTerminal(QtMsgType type, const QMessageLogContext &context,
                                  const QString &message)
{
    if (type != QtFatalMsg)
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
    else
        std::cerr << message.toStdString() << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    g_qtHandler = qInstallMessageHandler(keepQtMessagesOffTheTerminal);
    QCoreApplication app(argc, argv);
    return runJournalCommand(args, std::cout, std::cerr);
}
