// ovarel-catalogue: see CatalogueCommand.h, or run it with --help.

#include "CatalogueCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runCatalogueCommand(args, std::cout, std::cerr);
}
