#pragma once

// Saves of one catalogue file, by this program or another one on the same or
// another machine, take turns: each holds an advisory lock (flock) on a lock
// file that lives beside the catalogue (".matiere.ref.lock") for the whole save.
// The lock file stays there: removing it would let two saves lock two files.

#include <chrono>
#include <filesystem>
#include <string>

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

    CatalogueLock(const CatalogueLock &) = delete;
    CatalogueLock &operator=(const CatalogueLock &) = delete;
    ~CatalogueLock();

    bool held() const { return m_fd >= 0; }

private:
    bool open(const std::filesystem::path &target);
    bool tryLock();

    int m_fd = -1;
};

// The lock file of the catalogue file `target`.
std::filesystem::path lockFileOf(const std::filesystem::path &target);

// The name of a new temporary file for a save of `target`, beside it.
std::filesystem::path tempFileNameOf(const std::filesystem::path &target,
                                     const std::string &uniquePart);

// Removes the temporary files that saves of `target` left behind when they were
// killed. Call it while holding the lock. A save keeps its temporary file
// locked while it writes it, so a file still being written is never removed.
// Files left by earlier versions of the program, which named them
// ".matiere.ref.<process>.<8 letters>" and did not lock them, are removed once
// their process has ended. Nothing is reported: the files are only clutter.
void removeStaleTempFiles(const std::filesystem::path &target);
