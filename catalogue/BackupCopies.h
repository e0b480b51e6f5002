#pragma once

// Copies of a catalogue's old bytes in the user's state folder, kept before a
// save that cannot be atomic writes the file in place.

#include <filesystem>
#include <string>

// The folder where the copies go by default: $XDG_STATE_HOME/ovarel, else
// ~/.local/state/ovarel; empty when no home folder is known.
std::filesystem::path defaultBackupFolder();

// Writes `bytes`, the old content of the catalogue file `target`, to a new
// file of the user's alone in `folder` (made when missing), on disk before it
// returns: the path of the copy, or empty when none could be made.
std::filesystem::path keepBackupCopy(const std::filesystem::path &folder,
                                     const std::filesystem::path &target, const std::string &bytes);
