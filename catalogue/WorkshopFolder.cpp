#include "WorkshopFolder.h"

#include "CatalogueFile.h"
#include "CatalogueLock.h"
#include "FileError.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The copy under its temporary name, removed on every path out: once linked into
// place, the catalogue keeps the data under its own name.
class TemporaryName
{
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName &) = delete;
    TemporaryName &operator=(const TemporaryName &) = delete;
    ~TemporaryName()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    std::string path;
};

// A new file beside `catalogue`, named as the temporary files of saves are, mode
// 0666 less the umask as a plain creation would give. It is locked while it is
// written: a save that tidies the folder removes it only once its writer is gone
// (killed), never while the copy is being written.
int createTemporary(const std::filesystem::path &catalogue, TemporaryName &name)
{
    const std::string stem = "starter-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            tempFileNameOf(catalogue, stem + std::to_string(attempt)).string();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name.path = candidate;
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            throw FileError::fromErrno(errno);
    }
    throw FileError::fromErrno(EEXIST);
}

void copyAll(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                throw FileError::fromErrno(errno);
            }
            if (put == 0)
                throw FileError(101, "Disk full");
            done += put;
        }
    }
}

// Gives the complete copy its final name without ever replacing what bears it.
// Hard links are refused by a few file systems; an exclusive rename serves there.
bool linkIntoPlace(const std::string &from, const std::filesystem::path &to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        throw FileError::fromErrno(errno);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw FileError::fromErrno(errno);
}

} // namespace

StarterCopy prepareWorkshopFolder(const std::filesystem::path &folder,
                                  const std::filesystem::path &starter)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw FileError::fromErrno(error.value());
    if (!std::filesystem::is_directory(folder))
        throw FileError::fromErrno(ENOTDIR);

    const std::filesystem::path catalogue = folder / CatalogueFileName;
    struct stat status;
    if (::lstat(catalogue.c_str(), &status) == 0)
        return StarterCopy::KeptExisting;
    if (errno != ENOENT)
        throw FileError::fromErrno(errno);

    Descriptor in(::open(starter.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT)
            return StarterCopy::NoStarter;
        throw FileError::fromErrno(errno);
    }

    TemporaryName temporary;
    Descriptor out(createTemporary(catalogue, temporary));
    copyAll(in.get(), out.get());
    if (::fsync(out.get()) != 0)
        throw FileError::fromErrno(errno);
    // Still open, so still locked: a tidying save cannot take the copy away
    // before it has its name. The bytes are on disk; closing only unlocks.
    return linkIntoPlace(temporary.path, catalogue) ? StarterCopy::Copied
                                                    : StarterCopy::KeptExisting;
}
