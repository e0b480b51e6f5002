#include "FileStamp.h"

#include "FileError.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t loadWord(const unsigned char *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

void ContentHash::mixWord(std::uint64_t word)
{
    m_state ^= word * 0xBF58476D1CE4E5B9ull;
    m_state = (m_state << 31 | m_state >> 33) * 0x94D049BB133111EBull;
}

void ContentHash::update(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    m_length += size;
    while (size > 0 && m_tailSize > 0) {
        m_tail[m_tailSize++] = *bytes++;
        --size;
        if (m_tailSize == sizeof m_tail) {
            mixWord(loadWord(m_tail));
            m_tailSize = 0;
        }
    }
    for (; size >= 8; bytes += 8, size -= 8)
        mixWord(loadWord(bytes));
    for (; size > 0; --size)
        m_tail[m_tailSize++] = *bytes++;
}

std::uint64_t ContentHash::value() const
{
    ContentHash last = *this;
    unsigned char word[8] = {};
    std::memcpy(word, m_tail, m_tailSize);
    last.mixWord(loadWord(word));
    last.mixWord(m_length);
    std::uint64_t h = last.m_state;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

bool sameContent(const FileStamp &a, const FileStamp &b)
{
    return a.size == b.size && a.hash == b.hash;
}

std::optional<FileStamp> stampOfFile(const std::filesystem::path &path)
{
    // Non-blocking: a FIFO in the file's place must not hang the save.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError::fromErrno(errno);
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        throw FileError::fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(5, "File access denied");

    FileStamp stamp;
    stamp.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    ContentHash hash;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (r == 0)
            break;
        hash.update(buffer, static_cast<std::size_t>(r));
        stamp.size += static_cast<std::uint64_t>(r);
    }
    stamp.hash = hash.value();
    return stamp;
}
