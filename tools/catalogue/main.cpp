// ovarel-catalogue: see CatalogueCommand.h, or run it with --help.

#include "CatalogueCommand.h"
#include "CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    useBinaryStandardStreams();
    const std::vector<std::string> args = commandArguments(argc, argv);
    return runCatalogueCommand(args, std::cout, std::cerr);
}
