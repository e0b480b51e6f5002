#pragma once

// Ways to make the system refuse a file even to root: the immutable flag, a
// child process that runs as "nobody", a tiny file system of its own. Only the
// first exists on Windows (as the read-only attribute).

#include "ImmutableFlag.h"

#ifndef _WIN32
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <unistd.h>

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
#endif
