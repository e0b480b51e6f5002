#pragma once

// Copies of a catalogue's old bytes in the user's state folder: the copy a save
// that cannot be atomic keeps while it writes the file in place, and the copy
// an import keeps of the catalogue it replaces. Each is named after its
// catalogue, "<file name>.<16 hexadecimal digits of its full path's hash>.
// <local time>.<process>", then ".bak" for a save's copy and ".import.bak" for
// an import's, so that the copies of two catalogues never mix.

#include "FileSystem.h"

#include <cstddef>
#include <filesystem>
#include <string>

// The folder where the copies go by default: $XDG_STATE_HOME/ovarel, else
// ~/.local/state/ovarel (%LOCALAPPDATA%\ovarel on Windows); empty when no home
// folder is known.
std::filesystem::path defaultBackupFolder();

// A save's copy of the old bytes, locked while this object holds it: no
// pruning removes it while its save may still need it.
class SaveCopy
{
public:
    SaveCopy() = default;
    SaveCopy(FileHandle file, std::filesystem::path path)
        : m_file(std::move(file)), m_path(std::move(path))
    {
    }
    bool made() const { return !m_path.empty(); }
    const std::filesystem::path &path() const { return m_path; }
    // Removes the copy: the save it served succeeded.
    void remove();

private:
    FileHandle m_file;
    std::filesystem::path m_path;
};

// Writes `bytes`, the old content of the catalogue file `target`, to a new file
// of the user's alone in `folder` (made when missing), on disk before it
// returns. When none can be made the save goes on without: made() is false.
SaveCopy keepSaveCopy(const std::filesystem::path &folder, const std::filesystem::path &target,
                      const std::string &bytes);

// The number of a catalogue's save copies that pruning keeps.
inline constexpr std::size_t SaveCopiesKept = 5;

// Removes the save copies of `target` in `folder` but the newest
// SaveCopiesKept; a copy still locked by its save stays. Copies of other
// catalogues, import copies and names of any other form are never touched.
// Call it once a save succeeded, holding the catalogue's lock. Never fails.
void pruneSaveCopies(const std::filesystem::path &folder, const std::filesystem::path &target);

// Copies the catalogue file `target` as it is now, byte for byte, to a new
// file of the user's alone in `folder` (made when missing), on disk before it
// returns, and returns its path. The copy stays: it is the way back from an
// import. Throws FileError when it cannot be made (an empty folder means no
// state folder is known: NotFound); a target that is not a regular file is
// AccessDenied.
std::filesystem::path keepImportCopy(const std::filesystem::path &folder,
                                     const std::filesystem::path &target);
