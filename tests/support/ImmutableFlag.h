#pragma once

// Sets the immutable flag on a file while it lives: even root can then neither
// write, replace nor remove it. ok() is false where the file system or the
// rights do not allow the flag; the caller then skips its test. On Windows the
// flag is the read-only attribute, which refuses the same three to everyone.

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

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
#ifdef _WIN32
    bool change(bool on)
    {
        const DWORD attributes = ::GetFileAttributesW(m_path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        const DWORD changed =
            on ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
        if (!::SetFileAttributesW(m_path.c_str(), changed))
            return false;
        if (!on)
            return true;
        // Wine run as root keeps the attribute but lets the file be written.
        const HANDLE probe = ::CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return true;
        ::CloseHandle(probe);
        ::SetFileAttributesW(m_path.c_str(), attributes);
        return false;
    }
#else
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
#endif

    std::filesystem::path m_path;
    bool m_ok = false;
};
