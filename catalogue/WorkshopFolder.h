#pragma once

// The workshop folder of a program started from the desktop menu: "Ovarel" in the
// home folder (the Documents folder on Windows), where the workshop's catalogue
// lives.

#include <filesystem>
#include <string>

inline constexpr const char *WorkshopFolderName = "Ovarel";

enum class StarterCopy
{
    Copied,       // the folder had no catalogue: the starter was copied there
    KeptExisting, // something named "matiere.ref" was already there: left as it was
    NoStarter     // no starter catalogue is installed: nothing was copied
};

// Makes `folder` (and any missing parent) and, when it holds nothing named
// "matiere.ref" yet, copies the starter catalogue `starter` there.
//
// An existing "matiere.ref" (file, link or folder) is never replaced nor touched:
// it is the workshop's only data. The copy appears whole or not at all: it is
// written beside under a temporary name and linked into place once complete on
// disk, and the link fails rather than replace a catalogue that appeared in the
// meantime. A starter that does not exist gives NoStarter. Any other failure
// throws FileError and leaves no file behind (the folder may remain).
StarterCopy prepareWorkshopFolder(const std::filesystem::path &folder,
                                  const std::filesystem::path &starter);

// The workshop folder of the user running the command: "Ovarel" in the home
// folder, $HOME or, where that is unset or empty, the account's home; in the
// Documents folder on Windows (FileSystem.h's userDocumentsFolder). Nothing is
// created. Empty when no such folder is known.
std::filesystem::path userWorkshopFolder();

// What a command tells when it cannot work in `folder`, the workshop folder of
// its --atelier: no home folder known, no such folder, or something else in its
// place. Empty when `folder` is a folder.
std::string workshopFolderProblem(const std::filesystem::path &folder);
