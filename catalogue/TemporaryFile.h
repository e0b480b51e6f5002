#pragma once

// The temporary files of the catalogue folder: a save writes the new catalogue
// into one beside it ("..matiere.ref.tmp-<process>-<8 letters>", hidden) and
// gives it the catalogue's name once complete; the first start's copy of the
// starter catalogue does the same. This unit names them, creates them and
// removes those that killed writers left behind.

#include "FileSystem.h"

#include <filesystem>

class TemporaryFile
{
public:
    // Creates a new temporary file beside the catalogue file `target`, open for
    // writing, with mode 0666 less the umask as a plain creation gives. It stays
    // locked while it is open, so that no tidying removes it while it is
    // written. When it cannot be made, created() is false and error() says why.
    explicit TemporaryFile(const std::filesystem::path &target);
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    // Removes the file on every path out, unless it was released.
    ~TemporaryFile();

    bool created() const { return m_file.isOpen(); }
    const FileError &error() const { return *m_error; }
    FileHandle &file() { return m_file; }
    const std::filesystem::path &path() const { return m_path; }

    // The file now bears the catalogue's name: nothing is left to remove.
    void release() { m_path.clear(); }

private:
    FileHandle m_file;
    std::filesystem::path m_path;
    std::optional<FileError> m_error;
};

// Removes the temporary files that writers of `target` left behind when they
// were killed. Call it while holding the catalogue's lock. A writer keeps its
// temporary file locked while it writes it, so a file still being written is
// never removed. Files left by earlier versions of the program, which named
// them ".matiere.ref.<process>.<8 letters>" and did not lock them, are removed
// once their process has ended. Nothing is reported: the files are only clutter.
void removeStaleTempFiles(const std::filesystem::path &target);
