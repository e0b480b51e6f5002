#pragma once

// The catalogue file: 784-byte TMatiere records back to back, no header.

#include "Matiere.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

inline constexpr const char *CatalogueFileName = "matiere.ref";

// A file error: a code and the message the user sees ("File not found",
// "File access denied", "Read beyond end of file", "Disk full", "I/O error 32"...).
class FileError : public std::runtime_error
{
public:
    FileError(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

    // The file error for a system error number (errno).
    static FileError fromErrno(int error);

private:
    int m_code;
};

// Reads the file at `path`, handing each complete record to `receiver` in file
// order. Returns false, raising nothing, when the file cannot be opened. A file
// that ends inside a record throws FileError 100 "Read beyond end of file" after
// the complete records were handed on.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver);

// Reads from an open file descriptor, as POSIX read() does: the count read, 0 at
// the end, or -1 with errno set. Tests put one in that fails part-way.
using ReadStep = std::function<long(int fd, void *data, std::size_t size)>;

// The same, reading through `read` instead of the system's read(). A read error
// throws its FileError after every complete record read before it was handed on.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver, const ReadStep &read);

// Writes bytes to an open file descriptor, as POSIX write() does: the count
// written, or -1 with errno set. Tests put one in that fails part-way.
using WriteStep = std::function<long(int fd, const void *data, std::size_t size)>;

// Writes `records` as the whole content of the file at `path` ("matiere.ref" in
// the current working directory by default). The old file is replaced only once
// the new content is complete on disk: on any failure it stays as it was and a
// FileError is thrown. An existing file that may not be written (read-only,
// immutable) is refused with 5 "File access denied"; the new file keeps the old
// one's permission bits. When the folder refuses a new file but the file itself
// may be written, it is written in place instead: its old bytes are put back if
// that fails. The Boolean bytes are written as 0 or 1.
void writeCatalogueFile(std::span<const TMatiere> records,
                        const std::filesystem::path &path = CatalogueFileName);

// The same, writing through `write` instead of the system's write().
void writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path,
                        const WriteStep &write);
