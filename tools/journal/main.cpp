// ovarel-journal: see JournalCommand.h, or run it with --help.

#include "JournalCommand.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    QCoreApplication app(argc, argv);
    return runJournalCommand(args, std::cout, std::cerr);
}
