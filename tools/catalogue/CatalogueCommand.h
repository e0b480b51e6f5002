#pragma once

// ovarel-catalogue: the catalogue file as CSV (export, import) and as a table
// (list), for review, version control and spreadsheets. The command's main
// only hands its arguments and streams to runCatalogueCommand, so that the
// tests run it as the shell would.

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
enum CommandStatus : int
{
    CommandSucceeded = 0,
    CommandBadInput = 1,   // bad arguments, a CSV row refused, a catalogue that cannot round-trip
    CommandFileFailed = 2, // a file that cannot be read or written
};

// `args` are the arguments after the program's name.
int runCatalogueCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
