#include "FileIo.h"

#include "CatalogueLock.h"
#include "FileError.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileDescriptor::close()
{
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw FileError::fromErrno(errno);
}

TemporaryFile::~TemporaryFile()
{
    if (!path.empty())
        ::unlink(path.c_str());
}

namespace {

std::string randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'x');
    for (char &c : s)
        c = Letters[generator() % (sizeof Letters - 1)];
    return s;
}

} // namespace

int createTemporaryFile(const std::filesystem::path &target, TemporaryFile &temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            tempFileNameOf(target, std::to_string(::getpid()) + "-" + randomSuffix()).string();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary.path = candidate;
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void readToEnd(int fd, const std::function<void(const char *data, std::size_t size)> &piece)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (r == 0)
            return;
        piece(buffer, static_cast<std::size_t>(r));
    }
}

void writeFully(int fd, const char *data, std::size_t size, const WriteStep &write)
{
    std::size_t done = 0;
    while (done < size) {
        errno = 0;
        const long w =
            write ? write(fd, data + done, size - done) : ::write(fd, data + done, size - done);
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
