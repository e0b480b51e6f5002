#pragma once

// A file error: a code and the message the user sees ("File not found",
// "File access denied", "Read beyond end of file", "Disk full", "I/O error 32"...).

#include "CatalogueError.h"

#include <string>

// The codes the program gives a meaning to. Any other code is the system's
// error number, shown as "I/O error <code>".
namespace FileErrorCode {
inline constexpr int NotFound = 2;         // "File not found"
inline constexpr int InvalidName = 3;      // "Invalid filename", also a missing folder
inline constexpr int TooManyOpenFiles = 4; // "Too many open files"
inline constexpr int AccessDenied = 5;     // "File access denied", also anything but a regular file
inline constexpr int IsAFolder = 21;       // "I/O error 21": a folder where a file was to be read
inline constexpr int LockTimeout = 32;     // "I/O error 32": another save kept the lock too long
inline constexpr int ReadBeyondEnd = 100;  // "Read beyond end of file": a file cut inside a record
inline constexpr int DiskFull = 101;       // "Disk full"
} // namespace FileErrorCode

class FileError : public CatalogueError
{
public:
    // The error of `code` with its own message.
    explicit FileError(int code);
    FileError(int code, const std::string &message) : CatalogueError(message), m_code(code) {}
    int code() const { return m_code; }

    // The file error for a system error number (errno), as <cerrno> names them.
    static FileError fromErrno(int error);

    // The system's own error number, shown as "I/O error <number>" even where it
    // equals a named code.
    static FileError unnamed(int systemCode);

private:
    int m_code;
};
