// The catalogue's file steps on POSIX systems (FileSystem.h): the only unit of
// the catalogue that calls the system. Descriptors are the handles and errno
// numbers become FileErrors.

#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fdOf(const FileHandle &file)
{
    return static_cast<int>(file.native());
}

// Call it straight after the failed call, since any other call in between may change errno.
FileError lastError()
{
    return FileError::fromErrno(errno);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    // Sockets end here, and so do symbolic links, which only lstat or a descriptor on the link
    // itself can show.
    return FileKind::Other;
}

FileInfo infoOf(const struct stat &st)
{
    FileInfo info;
    info.kind = kindOf(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    // Widened before the multiplication, so a 32-bit time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    info.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return info;
}

int openFlags(const OpenOptions &options)
{
    // A program started later through exec does not inherit the descriptor.
    int flags = O_CLOEXEC;
    switch (options.access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY;
        break;
    case Access::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    // With O_EXCL the system checks and creates in one step: an existing name, even a dangling
    // link, fails with EEXIST, which openFile reports as nameTaken.
    if (options.creation == Creation::IfMissing)
        flags |= O_CREAT;
    else if (options.creation == Creation::NewOnly)
        flags |= O_CREAT | O_EXCL;
    // Concerns the last part of the path only; links among its parent folders are still followed.
    if (!options.followLink)
        flags |= O_NOFOLLOW;
    // Opening a FIFO for reading would otherwise block until a writer appears.
    if (!options.wait)
        flags |= O_NONBLOCK;
    return flags;
}

} // namespace

void FileHandle::closeNative(std::intptr_t native) noexcept
{
    ::close(static_cast<int>(native));
}

void FileHandle::close()
{
    const int fd = fdOf(*this);
    // Marked closed before the call, so that the handle does not close the same number again when
    // this throws. After EINTR Linux has already released the descriptor, and a second close could
    // hit a file opened meanwhile.
    m_native = Closed;
    if (::close(fd) != 0 && errno != EINTR)
        throw lastError();
}

Opened openFile(const std::filesystem::path &path, const OpenOptions &options)
{
    Opened opened;
    // The mode matters only when the open creates the file, and the umask is taken off it: 0666
    // under umask 022 gives 0644.
    const mode_t mode = options.privateFile ? 0600 : 0666;
    const int fd = ::open(path.c_str(), openFlags(options), mode);
    if (fd < 0) {
        opened.nameTaken = errno == EEXIST && options.creation == Creation::NewOnly;
        opened.error = lastError();
        return opened;
    }
    opened.file = FileHandle(fd);
    // Without waiting only for the open: a regular file then reads as usual.
    struct stat st
    {
    };
    if (!options.wait && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

FileInfo fileInfo(const FileHandle &file)
{
    struct stat st
    {
    };
    if (::fstat(fdOf(file), &st) != 0)
        throw lastError();
    return infoOf(st);
}

std::optional<FileInfo> pathInfo(const std::filesystem::path &path, Links links)
{
    struct stat st
    {
    };
    // lstat describes the link itself, so with Links::Own a dangling link counts as present; stat
    // reports it as missing.
    const int result =
        links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (result == 0)
        return infoOf(st);
    // Only ENOENT means absent. Other failures, such as a parent folder that may not be searched,
    // throw, so that an unreadable name is not taken for a free one.
    if (errno == ENOENT)
        return std::nullopt;
    throw lastError();
}

std::size_t readSome(const FileHandle &file, void *data, std::size_t size)
{
    for (;;) {
        const ssize_t r = ::read(fdOf(file), data, size);
        // 0 means the end of the file, and fewer bytes than asked for is a normal result; a caller
        // that needs more must call again.
        if (r >= 0)
            return static_cast<std::size_t>(r);
        if (errno != EINTR)
            throw lastError();
    }
}

std::size_t writeSome(const FileHandle &file, const void *data, std::size_t size)
{
    for (;;) {
        const ssize_t w = ::write(fdOf(file), data, size);
        // The count may be below size, so a caller must go on from there with the rest.
        if (w >= 0)
            return static_cast<std::size_t>(w);
        if (errno != EINTR)
            throw lastError();
    }
}

void syncFile(const FileHandle &file)
{
    if (::fsync(fdOf(file)) != 0)
        throw lastError();
}

void seekToStart(const FileHandle &file)
{
    // lseek returns the new offset, so success here is exactly 0.
    if (::lseek(fdOf(file), 0, SEEK_SET) != 0)
        throw lastError();
}

void setFileSize(const FileHandle &file, std::uint64_t size)
{
    // A smaller size cuts the end off; a larger one adds bytes that read as 0.
    if (::ftruncate(fdOf(file), static_cast<off_t>(size)) != 0)
        throw lastError();
}

void keepOwnerAndMode(const FileHandle &from, const FileHandle &to)
{
    struct stat old
    {
    };
    if (::fstat(fdOf(from), &old) != 0)
        throw lastError();
    // Giving a file to another owner usually needs privileges. When that is refused, the group
    // alone is tried, -1 leaving the owner as it is, and a second refusal is accepted.
    if (::fchown(fdOf(to), old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fdOf(to), static_cast<uid_t>(-1), old.st_gid);
    // Done after fchown, which may clear the set-user-ID and set-group-ID bits. The mask drops the
    // file type: 0100644 becomes 0644.
    if (::fchmod(fdOf(to), old.st_mode & 07777) != 0)
        throw lastError();
}

void syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is left unsynced without an error.
    if (fd < 0)
        return;
    // Owns the descriptor, so it is closed when the sync below throws too.
    FileHandle dir(fd);
    // Some file systems cannot sync a folder (EINVAL): the content is on disk already.
    if (::fsync(fd) != 0 && errno != EINVAL)
        throw lastError();
}

std::optional<FileError> replaceFile(const std::filesystem::path &from,
                                     const std::filesystem::path &to, std::chrono::milliseconds)
{
    // rename swaps the name in one step: others see the old file or the new one, never neither. An
    // open file does not hinder it, so the waiting time goes unused.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastError();
    return std::nullopt;
}

// Hard links are refused by a few file systems; an exclusive rename serves there.
bool linkWithoutReplacing(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // On success both names lead to the same file, so removing `from` afterwards leaves `to`
    // whole.
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        throw lastError();
    // Here `from` is gone after success. The flag makes an existing `to` fail with EEXIST, where a
    // plain rename would replace it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw lastError();
}

void removeFile(const std::filesystem::path &path) noexcept
{
    ::unlink(path.c_str());
}

LockResult tryLockFile(const FileHandle &file)
{
    for (;;) {
        // The lock belongs to the open file, not to the process: a second open of the same file is
        // refused even within this program. Closing the last descriptor of that open releases it.
        if (::flock(fdOf(file), LOCK_EX | LOCK_NB) == 0)
            return LockResult::Locked;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Unsupported;
    }
}

long currentProcessId()
{
    return static_cast<long>(::getpid());
}

bool processIsGone(long processId)
{
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it runs under
    // another user, so it is not gone. The number must be positive, as 0 and negative ones address
    // groups of processes.
    return ::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
}

std::filesystem::path userDocumentsFolder()
{
    const char *home = std::getenv("HOME");
    // An unset, empty or relative HOME falls back to the account entry of the effective user,
    // which must be an absolute path as well.
    if (home == nullptr || home[0] != '/') {
        const passwd *user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return {};
    return home;
}

std::filesystem::path userStateFolder()
{
    // A relative value is ignored, as the base directory rules say.
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return state;
    const std::filesystem::path home = userDocumentsFolder();
    if (home.empty())
        return {};
    return home / ".local" / "state";
}

std::tm localTime(std::time_t when)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

FileError fileErrorOf(const std::error_code &error)
{
    // The default condition turns a system error into its portable errno value where one exists,
    // the numbering fromErrno takes.
    return FileError::fromErrno(error.default_error_condition().value());
}
