#include "CatalogueFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileError FileError::fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileError(2, "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return FileError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return FileError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError(5, "File access denied");
    case ENOSPC:
    case EDQUOT:
        return FileError(101, "Disk full");
    default:
        return FileError(error, "I/O error " + std::to_string(error));
    }
}

namespace {

constexpr std::size_t RecordSize = sizeof(TMatiere);

// Closes the descriptor on every path out; close() checks it where it counts.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw FileError::fromErrno(errno);
    }

private:
    int m_fd;
};

long systemRead(int fd, void *data, std::size_t size)
{
    return ::read(fd, data, size);
}

long systemWrite(int fd, const void *data, std::size_t size)
{
    return ::write(fd, data, size);
}

void writeFully(const WriteStep &write, int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        errno = 0;
        const long w = write(fd, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (w == 0)
            throw FileError(101, "Disk full");
        done += static_cast<std::size_t>(w);
    }
}

// Removes the temporary file unless it was renamed into place.
class TempFile
{
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    std::string path;
};

std::string randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'x');
    for (char &c : s)
        c = Letters[generator() % (sizeof Letters - 1)];
    return s;
}

// A new file beside the target, created with mode 0666 less the umask, as a
// plain creation of the target would be; -1 with errno set when it cannot be.
int createTempFile(const std::filesystem::path &folder, const std::string &name, TempFile &temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            (folder / ("." + name + "." + std::to_string(::getpid()) + "." + randomSuffix()))
                .string();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The folder refuses new files but the file itself may be written: write it in
// place, as the only way left. Its old bytes are kept in memory first and put
// back (best effort) when any step fails.
void writeInPlace(const std::vector<TMatiere> &content, const std::filesystem::path &target,
                  const WriteStep &write)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError::fromErrno(errno);
    Fd file(fd);

    std::string old;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t r = ::read(file.get(), buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (r == 0)
            break;
        old.append(buffer, static_cast<std::size_t>(r));
    }

    const std::size_t size = content.size() * RecordSize;
    try {
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            throw FileError::fromErrno(errno);
        writeFully(write, file.get(), reinterpret_cast<const char *>(content.data()), size);
        if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0 || ::fsync(file.get()) != 0)
            throw FileError::fromErrno(errno);
    } catch (const FileError &) {
        try {
            if (::lseek(file.get(), 0, SEEK_SET) == 0) {
                writeFully(systemWrite, file.get(), old.data(), old.size());
                (void)!::ftruncate(file.get(), static_cast<off_t>(old.size()));
                (void)!::fsync(file.get());
            }
        } catch (const FileError &) {
            // The first error is the one the user sees.
        }
        throw;
    }
    file.close();
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL): the content is on disk already, so that is no failure.
void syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    Fd dir(fd);
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throw FileError::fromErrno(errno);
}

} // namespace

bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver)
{
    return readCatalogueFile(path, receiver, systemRead);
}

// Opened for reading only: a read-only catalogue loads (a save then fails).
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver, const ReadStep &read)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Fd file(fd);
    struct stat st
    {
    };
    if (::fstat(file.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;

    // Read in blocks of whole records; each record is handed on as soon as it
    // is complete, so that a read error loses none of those already read.
    std::vector<TMatiere> block(64);
    auto *const bytes = reinterpret_cast<char *>(block.data());
    const std::size_t blockSize = block.size() * RecordSize;
    std::size_t got = 0;    // bytes of the block filled
    std::size_t handed = 0; // records of the block handed on
    for (;;) {
        errno = 0;
        const long r = read(file.get(), bytes + got, blockSize - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
        for (; (handed + 1) * RecordSize <= got; ++handed)
            receiver(block[handed]);
        if (got == blockSize)
            got = handed = 0;
    }
    if (got % RecordSize != 0)
        throw FileError(100, "Read beyond end of file");
    file.close();
    return true;
}

void writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path)
{
    writeCatalogueFile(records, path, systemWrite);
}

void writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path,
                        const WriteStep &write)
{
    // A link is followed: the file it names is the one replaced.
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec))
        target = std::filesystem::weakly_canonical(target, ec);
    if (ec)
        target = path;

    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // The old file must be writable, as the in-place write required: opening it
    // for writing without truncating asks the system (root included, and an
    // immutable file refuses even root).
    struct stat old
    {
    };
    bool exists = false;
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe >= 0) {
        Fd existing(probe);
        if (::fstat(existing.get(), &old) != 0)
            throw FileError::fromErrno(errno);
        exists = true;
    } else if (errno == EISDIR) {
        // A folder of that name: opening it for writing is refused.
        throw FileError(5, "File access denied");
    } else if (errno != ENOENT) {
        throw FileError::fromErrno(errno);
    }

    std::vector<TMatiere> content(records.begin(), records.end());
    for (TMatiere &m : content) {
        m.Transparent = m.Transparent != 0 ? 1 : 0;
        m.AEnHaut = m.AEnHaut != 0 ? 1 : 0;
    }

    TempFile temp;
    const int fd = createTempFile(folder, target.filename().string(), temp);
    if (fd < 0) {
        const int error = errno;
        // A folder closed to new files does not stop a save that the file itself
        // allows, as writing it in place always did.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            writeInPlace(content, target, write);
            return;
        }
        // A missing folder is a bad name, not a missing file.
        if (error == ENOENT)
            throw FileError(3, "Invalid filename");
        throw FileError::fromErrno(error);
    }
    Fd file(fd);
    if (exists) {
        // Best effort for the owner: only root may give a file away.
        (void)!::fchown(file.get(), old.st_uid, old.st_gid);
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            throw FileError::fromErrno(errno);
    }

    writeFully(write, file.get(), reinterpret_cast<const char *>(content.data()),
               content.size() * RecordSize);
    if (::fsync(file.get()) != 0)
        throw FileError::fromErrno(errno);
    file.close();

    if (::rename(temp.path.c_str(), target.c_str()) != 0)
        throw FileError::fromErrno(errno);
    temp.path.clear();
    syncFolder(folder);
}
