#pragma once

// ovarel-journal: the casting journal listed as a table or exported as CSV,
// for scripts and audits, and the shop server's schema made or migrated
// (migrer, with the owner role). The command's main only hands its arguments and
// streams to runJournalCommand, so that the tests run it as the shell would.
// It never adds, changes nor removes an entry, and never creates a workstation
// journal.

#include <ostream>
#include <string>
#include <vector>

enum JournalCommandStatus : int
{
    JournalCommandSucceeded = 0,
    JournalCommandUnreadable = 1, // the journal cannot be read (or the output written)
    JournalCommandWrongCall = 2,
};

// `args` are the arguments after the program's name. Needs a QCoreApplication
// (Qt SQL loads its driver through it).
int runJournalCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
