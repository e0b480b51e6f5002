#pragma once

// What a command's main needs on every system: its arguments as UTF-8 and its
// standard output as bytes.

#include <string>
#include <vector>

// The arguments after the program's name, as UTF-8. On Windows they are taken
// from the wide command line: the narrow argv is in the ANSI code page and
// loses every character outside it.
std::vector<std::string> commandArguments(int argc, char **argv);

// Standard output and error carry the program's bytes as they are: on Windows
// no "\r" is added before "\n", so a CSV keeps its own line ends; a console
// shows the UTF-8 text as UTF-8 (its code page is put back at exit).
void useBinaryStandardStreams();
