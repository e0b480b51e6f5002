#pragma once

// The few file steps that every writer of a catalogue folder shares: a
// descriptor closed on every path out, reading to the end, writing in full, and
// the temporary file of a save.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

// Writes bytes to an open file descriptor, as POSIX write() does: the count
// written, or -1 with errno set. Tests put one in that fails part-way.
using WriteStep = std::function<long(int fd, const void *data, std::size_t size)>;

// Closes the descriptor on every path out; close() reports a failure where it counts.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor();
    int get() const { return m_fd; }
    // Throws FileError when the system reports the close failed.
    void close();

private:
    int m_fd;
};

// A temporary file's name, removed on every path out unless cleared once the
// file is in place.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile();
    std::string path;
};

// Creates a new file beside the catalogue file `target`, named as the
// temporary files of saves are, with mode 0666 less the umask as a plain
// creation would give. It stays locked while it is open, so that no cleaning
// removes it while it is written. Returns the descriptor, or -1 with errno set.
int createTemporaryFile(const std::filesystem::path &target, TemporaryFile &temporary);

// Reads the open file to its end, handing on each piece read. Throws FileError.
void readToEnd(int fd, const std::function<void(const char *data, std::size_t size)> &piece);

// Writes all `size` bytes through `write` (the system's write() when empty);
// throws FileError, 101 "Disk full" when nothing more can be written.
void writeFully(int fd, const char *data, std::size_t size, const WriteStep &write = {});
