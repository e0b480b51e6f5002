#pragma once

// Saves of one catalogue file, by this program or another one on the same or
// another machine, take turns: each holds an advisory lock on a lock file that
// lives beside the catalogue (".matiere.ref.lock") for the whole save. The lock
// file stays there: removing it would let two saves lock two files.

#include "FileSystem.h"

#include <chrono>
#include <filesystem>

class CatalogueLock
{
public:
    // Locks the saves of `target` (a catalogue file, links already followed),
    // waiting at most `wait` for another save to end; throws FileError 32
    // "I/O error 32" when another program keeps the lock longer. Where no lock
    // file can be made or opened (a folder closed to new files, before anyone
    // made one there) the catalogue file itself is locked instead; where
    // neither can be opened, or the file system has no locks, the save goes on
    // unlocked, as saves always did.
    CatalogueLock(const std::filesystem::path &target, std::chrono::milliseconds wait);

    // Takes the lock only when it is free at once; held() tells whether it was.
    struct TryOnly
    {
    };
    CatalogueLock(const std::filesystem::path &target, TryOnly);

    bool held() const { return m_file.isOpen(); }

private:
    bool open(const std::filesystem::path &target);
    bool tryLock();

    FileHandle m_file; // the lock is released when it closes
};

// The lock file of the catalogue file `target`.
std::filesystem::path lockFileOf(const std::filesystem::path &target);
