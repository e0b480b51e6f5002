#pragma once

// The catalogue's only words with the operating system: open files, their
// reading, writing and locking, names given and taken, the processes and the
// user's folders. Nothing here speaks of one system: a file is a FileHandle and
// a failure a FileError. posix/FileSystem.cpp implements it for POSIX and
// windows/FileSystem.cpp for Windows; nothing else calls the system. Paths are
// the system's own (UTF-16 on Windows): make them from text with pathFromUtf8.

#include "FileError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

// An open file, closed on every path out. The native value is the system's
// handle (a descriptor on POSIX, a HANDLE on Windows); only the implementation
// reads it.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(std::intptr_t native) : m_native(native) {}
    FileHandle(FileHandle &&other) noexcept : m_native(std::exchange(other.m_native, Closed)) {}
    FileHandle &operator=(FileHandle &&other) noexcept
    {
        if (this != &other) {
            if (isOpen())
                closeNative(m_native);
            m_native = std::exchange(other.m_native, Closed);
        }
        return *this;
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle()
    {
        if (isOpen())
            closeNative(m_native);
    }

    bool isOpen() const { return m_native != Closed; }
    std::intptr_t native() const { return m_native; }
    // Throws FileError when the system reports the close failed; closed either way.
    void close();

private:
    // Closes the system's handle, saying nothing of a failure.
    static void closeNative(std::intptr_t native) noexcept;

    static constexpr std::intptr_t Closed = -1;
    std::intptr_t m_native = Closed;
};

enum class FileKind
{
    Regular,
    Folder,
    Fifo,
    Device,
    Other, // a socket, or what the system does not say
};

struct FileInfo
{
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
};

enum class Access
{
    Read,
    Write,
    ReadWrite,
};

enum class Creation
{
    None,      // the file must exist
    IfMissing, // opened, or made when missing
    NewOnly,   // made new; nameTaken when something bears the name already
};

struct OpenOptions
{
    Access access = Access::Read;
    Creation creation = Creation::None;
    bool privateFile = false; // a file made new: the user's alone, not 0666 less the umask
    bool followLink = true;   // false: a link in the name's place is not opened
    bool wait = false;        // true: a FIFO waits for its other end, as a plain open does
    // On Windows, an open refused because another program holds the file
    // without sharing it is tried again for up to this long; POSIX never refuses so.
    std::chrono::milliseconds heldWait{0};
};

// An open that may fail in a way the caller acts on.
struct Opened
{
    FileHandle file;                // closed when the open failed
    std::optional<FileError> error; // why it failed
    bool nameTaken = false;         // Creation::NewOnly found the name taken
    explicit operator bool() const { return file.isOpen(); }
};

// Opens `path`. A regular file opened without waiting reads and writes as
// usual; no handle is inherited by a program started later.
Opened openFile(const std::filesystem::path &path, const OpenOptions &options = {});

FileInfo fileInfo(const FileHandle &file);

enum class Links
{
    Follow, // what a link names
    Own,    // the link itself
};

// What bears `path` now; nullopt when nothing does. Throws any other failure.
std::optional<FileInfo> pathInfo(const std::filesystem::path &path, Links links);

// Reads at most `size` bytes: the count read, 0 at the end. Throws FileError.
std::size_t readSome(const FileHandle &file, void *data, std::size_t size);

// Writes at most `size` bytes: the count written, 0 when nothing more could be.
// Throws FileError.
std::size_t writeSome(const FileHandle &file, const void *data, std::size_t size);

// Puts the file's content on disk. Throws FileError.
void syncFile(const FileHandle &file);

// The next read or write starts at the first byte. Throws FileError.
void seekToStart(const FileHandle &file);

// Cuts or extends the file to `size` bytes. Throws FileError.
void setFileSize(const FileHandle &file, std::uint64_t size);

// Gives `to` the owner, group and permission bits of `from`, as far as the
// user may: only root gives a file away, a member of the group may give it
// the group. Throws FileError when the permission bits cannot be set.
void keepOwnerAndMode(const FileHandle &from, const FileHandle &to);

// Puts the folder's entries (a rename) on disk; a file system that cannot
// sync a folder is no failure. Throws FileError.
void syncFolder(const std::filesystem::path &folder);

// Gives the file `from` the name `to` in its place, replacing what bore it.
// Returns the failure, or nothing. On Windows a replace refused because another
// program holds `to` open for a moment (an antivirus, an indexer, a reader) is
// tried again for up to `heldWait`; POSIX never refuses it so.
std::optional<FileError> replaceFile(const std::filesystem::path &from,
                                     const std::filesystem::path &to,
                                     std::chrono::milliseconds heldWait);

// Gives the file `from` the name `to` as well, never replacing what bears it:
// false when something does. Throws any other failure.
bool linkWithoutReplacing(const std::filesystem::path &from, const std::filesystem::path &to);

// Removes the name; a failure is left unsaid.
void removeFile(const std::filesystem::path &path) noexcept;

enum class LockResult
{
    Locked,
    Busy,        // another open file holds it
    Unsupported, // the file system has no locks
};

// Takes the exclusive advisory lock of the open file without waiting. It is
// held while the handle is open.
LockResult tryLockFile(const FileHandle &file);

long currentProcessId();

// True only when no process bears the number any more.
bool processIsGone(long processId);

// The folder where the user keeps their files, which holds the workshop folder:
// the home folder on POSIX ($HOME when absolute, else the account's home), the
// Documents folder on Windows (where users look for their files, and where the
// window's --atelier works). Empty when none is known.
std::filesystem::path userDocumentsFolder();

// The folder of the user's own state files, where a program keeps them in a
// folder of its own: $XDG_STATE_HOME when absolute, else ~/.local/state on
// POSIX; %LOCALAPPDATA% on Windows. Empty when none is known.
std::filesystem::path userStateFolder();

// The local time of `when`.
std::tm localTime(std::time_t when);

// The file error for a failure of the standard library's file functions.
FileError fileErrorOf(const std::error_code &error);
