#include "WorkshopFolder.h"

#include "CatalogueFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every path out; close() checks it where it counts.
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

// A new file in `folder`, mode 0666 less the umask as a plain creation would give.
int createTemporary(const std::filesystem::path &folder, TemporaryName &name)
{
    const std::string stem =
        (folder / ("." + std::string(CatalogueFileName) + ".starter." + std::to_string(::getpid())))
            .string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = stem + "." + std::to_string(attempt);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name.path = candidate;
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
    Descriptor out(createTemporary(folder, temporary));
    copyAll(in.get(), out.get());
    if (::fsync(out.get()) != 0)
        throw FileError::fromErrno(errno);
    out.close();

    return linkIntoPlace(temporary.path, catalogue) ? StarterCopy::Copied
                                                    : StarterCopy::KeptExisting;
}
