// The catalogue's file steps on Windows (FileSystem.h): the only unit of the
// catalogue that calls the system there. Handles are the system's HANDLEs, names
// go to the system as UTF-16, and GetLastError codes become FileErrors of the
// program's table, never the system's own (localised) text.

#include "FileSystem.h"

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <system_error>
#include <thread>

#include <windows.h>

#include <shlobj.h>

namespace {

HANDLE handleOf(const FileHandle &file)
{
    return reinterpret_cast<HANDLE>(file.native());
}

// Every open shares reading, writing and deleting: another save may read the
// catalogue while this one holds it, and a name held open can still be
// replaced or removed, as on POSIX. Exclusion is the lock's work, not the open's.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The byte the locks take: far past the end of any catalogue, so that a lock
// held on a file (a temporary file while it is written) never stops anyone from
// reading or writing its content, as Windows' locks otherwise would.
constexpr ULONGLONG LockOffset = ULONGLONG{1} << 62;

// An open or a replace refused because another program holds the file is
// tried again this often.
constexpr auto HeldRetryStep = std::chrono::milliseconds(50);

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers do not name.
constexpr DWORD DiskQuotaExceeded = 1295;

FileError fromWindows(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return FileError(FileErrorCode::NotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return FileError(FileErrorCode::InvalidName);
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileError(FileErrorCode::TooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return FileError(FileErrorCode::AccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DiskQuotaExceeded:
        return FileError(FileErrorCode::DiskFull);
    default:
        // The system's number as it is: a sharing violation is "I/O error 32".
        return FileError::unnamed(static_cast<int>(error));
    }
}

FileError lastError()
{
    return fromWindows(::GetLastError());
}

std::int64_t nanosecondsOf(const FILETIME &time)
{
    // 100-nanosecond steps since 1601-01-01; the epoch is 11644473600 s later.
    const std::int64_t steps =
        static_cast<std::int64_t>((ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return (steps - 116444736000000000LL) * 100;
}

// A named pipe ("\\.\pipe\name"): asking what it is by opening it would
// connect to it as a client.
bool isPipeName(const std::filesystem::path &path)
{
    const std::wstring &name = path.native();
    return name.size() > 9 &&
           (name.compare(0, 4, L"\\\\.\\") == 0 || name.compare(0, 4, L"\\\\?\\") == 0) &&
           ::_wcsnicmp(name.c_str() + 4, L"pipe\\", 5) == 0;
}

bool isLinkTag(DWORD tag)
{
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Opened only to be read, a folder opens too, as on POSIX: fileInfo then tells
// what it is. Not inherited by a program started later (no security attributes).
HANDLE openHandle(const std::filesystem::path &path, DWORD access, DWORD disposition, DWORD flags)
{
    const bool writes = (access & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    return ::CreateFileW(path.c_str(), access, ShareAll, nullptr, disposition,
                         flags | (writes ? 0 : FILE_FLAG_BACKUP_SEMANTICS), nullptr);
}

} // namespace

void FileHandle::closeNative(std::intptr_t native) noexcept
{
    ::CloseHandle(reinterpret_cast<HANDLE>(native));
}

void FileHandle::close()
{
    const HANDLE handle = handleOf(*this);
    m_native = Closed;
    if (!::CloseHandle(handle))
        throw lastError();
}

Opened openFile(const std::filesystem::path &path, const OpenOptions &options)
{
    DWORD access = 0;
    switch (options.access) {
    case Access::Read:
        access = GENERIC_READ;
        break;
    case Access::Write:
        access = GENERIC_WRITE;
        break;
    case Access::ReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    if (options.creation == Creation::IfMissing)
        disposition = OPEN_ALWAYS;
    else if (options.creation == Creation::NewOnly)
        disposition = CREATE_NEW;
    // A link in the name's place is opened itself: fileInfo then tells it is
    // not a regular file. privateFile needs nothing more: the program's private
    // files go to the user's own local folder, closed to others.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (options.followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);

    Opened opened;
    const auto deadline = std::chrono::steady_clock::now() + options.heldWait;
    HANDLE handle = openHandle(path, access, disposition, flags);
    while (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(HeldRetryStep);
        handle = openHandle(path, access, disposition, flags);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        opened.nameTaken = options.creation == Creation::NewOnly &&
                           (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
        opened.error = fromWindows(error);
        return opened;
    }
    opened.file = FileHandle(reinterpret_cast<std::intptr_t>(handle));
    return opened;
}

FileInfo fileInfo(const FileHandle &file)
{
    const HANDLE handle = handleOf(file);
    FileInfo info;
    ::SetLastError(NO_ERROR);
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        info.kind = FileKind::Device;
        return info;
    case FILE_TYPE_PIPE:
        info.kind = FileKind::Fifo;
        return info;
    default:
        if (::GetLastError() != NO_ERROR)
            throw lastError();
        return info;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data))
        throw lastError();
    info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    info.modifiedNs = nanosecondsOf(data.ftLastWriteTime);
    // A link opened as itself is neither a file nor a folder; other reparse
    // points (a file of a synchronised cloud folder) are what they hold.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        isLinkTag(tag.ReparseTag))
        info.kind = FileKind::Other;
    else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.kind = FileKind::Folder;
    else
        info.kind = FileKind::Regular;
    return info;
}

std::optional<FileInfo> pathInfo(const std::filesystem::path &path, Links links)
{
    if (isPipeName(path)) {
        if (!::WaitNamedPipeW(path.c_str(), 1) && ::GetLastError() == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        FileInfo info;
        info.kind = FileKind::Fifo;
        return info;
    }
    const DWORD flags = links == Links::Own ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    const HANDLE handle = openHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        throw fromWindows(error);
    }
    const FileHandle file(reinterpret_cast<std::intptr_t>(handle));
    return fileInfo(file);
}

std::size_t readSome(const FileHandle &file, void *data, std::size_t size)
{
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : (DWORD{1} << 30));
    if (::ReadFile(handleOf(file), data, want, &got, nullptr))
        return got;
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
        return 0;
    // A folder cannot be read, as POSIX's EISDIR says.
    if (error == ERROR_INVALID_FUNCTION && fileInfo(file).kind == FileKind::Folder)
        throw FileError(FileErrorCode::IsAFolder);
    throw fromWindows(error);
}

std::size_t writeSome(const FileHandle &file, const void *data, std::size_t size)
{
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : (DWORD{1} << 30));
    if (!::WriteFile(handleOf(file), data, want, &written, nullptr))
        throw lastError();
    return written;
}

void syncFile(const FileHandle &file)
{
    if (!::FlushFileBuffers(handleOf(file)))
        throw lastError();
}

void seekToStart(const FileHandle &file)
{
    if (!::SetFilePointerEx(handleOf(file), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        throw lastError();
}

void setFileSize(const FileHandle &file, std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end))
        throw lastError();
}

// Windows has no owner and mode to give: the new file takes the folder's
// inherited permissions, as any new file there. The attributes that describe
// the file (hidden, system, archive, not indexed) are kept; read-only cannot
// be there, since the old file had to open for writing.
void keepOwnerAndMode(const FileHandle &from, const FileHandle &to)
{
    BY_HANDLE_FILE_INFORMATION old{};
    if (!::GetFileInformationByHandle(handleOf(from), &old))
        throw lastError();
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = old.dwFileAttributes & Kept;
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(handleOf(to), FileBasicInfo, &basic, sizeof basic))
        throw lastError();
}

// The replace is written through (MOVEFILE_WRITE_THROUGH): nothing is left to sync.
void syncFolder(const std::filesystem::path &)
{
}

std::optional<FileError> replaceFile(const std::filesystem::path &from,
                                     const std::filesystem::path &to,
                                     std::chrono::milliseconds heldWait)
{
    const auto deadline = std::chrono::steady_clock::now() + heldWait;
    for (;;) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return std::nullopt;
        const DWORD error = ::GetLastError();
        // A file held open by another program refuses its replacement as a
        // sharing violation or as access denied, for as long as it is held.
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_ACCESS_DENIED;
        if (!held || std::chrono::steady_clock::now() >= deadline)
            return fromWindows(error);
        std::this_thread::sleep_for(HeldRetryStep);
    }
}

// A file system without hard links (FAT) gets a move that does not replace.
bool linkWithoutReplacing(const std::filesystem::path &from, const std::filesystem::path &to)
{
    if (::CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return true;
    DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_TOO_MANY_LINKS)
        throw fromWindows(error);
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    throw fromWindows(error);
}

void removeFile(const std::filesystem::path &path) noexcept
{
    ::DeleteFileW(path.c_str());
}

LockResult tryLockFile(const FileHandle &file)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(LockOffset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(LockOffset >> 32);
    if (::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at))
        return LockResult::Locked;
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockResult::Busy
                                                                      : LockResult::Unsupported;
}

long currentProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

bool processIsGone(long processId)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                         static_cast<DWORD>(processId));
    if (process == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

namespace {

std::filesystem::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR known = nullptr;
    std::filesystem::path folder;
    if (::SHGetKnownFolderPath(id, 0, nullptr, &known) == S_OK)
        folder = known;
    ::CoTaskMemFree(known);
    return folder;
}

} // namespace

// The known folder, as QStandardPaths finds it for the window: a Documents
// folder moved elsewhere (to a server, to a synchronised cloud folder) is
// followed. No variable names it.
std::filesystem::path userDocumentsFolder()
{
    return knownFolder(FOLDERID_Documents);
}

std::filesystem::path userStateFolder()
{
    // The variable first, as the user's environment says; the known folder when unset.
    if (const wchar_t *local = ::_wgetenv(L"LOCALAPPDATA")) {
        const std::filesystem::path folder(local);
        if (folder.is_absolute())
            return folder;
    }
    return knownFolder(FOLDERID_LocalAppData);
}

std::tm localTime(std::time_t when)
{
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}

FileError fileErrorOf(const std::error_code &error)
{
    if (error.category() == std::system_category())
        return fromWindows(static_cast<DWORD>(error.value()));
    return FileError::fromErrno(error.value());
}
