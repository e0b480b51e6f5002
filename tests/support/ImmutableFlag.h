#pragma once

// Sets the immutable flag on a file while it lives: even root can then neither
// write, replace nor remove it. ok() is false where the file system or the
// rights do not allow the flag; the caller then skips its test.

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class ImmutableFlag
{
public:
    explicit ImmutableFlag(const std::filesystem::path &path) : m_path(path)
    {
        m_ok = change(true);
    }
    ImmutableFlag(const ImmutableFlag &) = delete;
    ImmutableFlag &operator=(const ImmutableFlag &) = delete;
    ~ImmutableFlag() { release(); }

    bool ok() const { return m_ok; }

    // Makes the file ordinary again before the end of the flag's life.
    void release()
    {
        if (m_ok)
            change(false);
        m_ok = false;
    }

private:
    bool change(bool on)
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path m_path;
    bool m_ok = false;
};
