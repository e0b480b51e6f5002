#pragma once

#include <stdexcept>
#include <string>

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
