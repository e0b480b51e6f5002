#pragma once

// Ways to make the system refuse a file even to root: the immutable flag, a
// child process that runs as "nobody", a tiny file system of its own.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// Sets the immutable flag on a file while it lives; ok() is false where the file
// system or the rights do not allow it.
class ImmutableFlag
{
public:
    explicit ImmutableFlag(const std::filesystem::path &path) : m_path(path)
    {
        m_ok = change(true);
    }
    ImmutableFlag(const ImmutableFlag &) = delete;
    ImmutableFlag &operator=(const ImmutableFlag &) = delete;
    ~ImmutableFlag()
    {
        if (m_ok)
            change(false);
    }
    bool ok() const { return m_ok; }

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

// Runs `body` as user and group 65534 ("nobody") and exits with its result, or
// with 99 when the rights cannot be dropped. Meant for EXPECT_EXIT.
[[noreturn]] inline void exitAsNobody(const std::function<int()> &body)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(99);
    ::_exit(body());
}

// A tmpfs of `size` bytes mounted on `folder` while it lives; ok() is false
// when mounting is not permitted here.
class TinyTmpfs
{
public:
    TinyTmpfs(const std::filesystem::path &folder, const std::string &size) : m_folder(folder)
    {
        m_ok = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    TinyTmpfs(const TinyTmpfs &) = delete;
    TinyTmpfs &operator=(const TinyTmpfs &) = delete;
    ~TinyTmpfs()
    {
        if (m_ok)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_folder;
    bool m_ok = false;
};
