#include "CatalogueLock.h"

#include "FileError.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path folderOf(const fs::path &target)
{
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// ".<name><suffix>", the names of the files a save keeps beside the catalogue.
// (Appended piece by piece: GCC 12 warns falsely on "." + std::string.)
std::string hiddenName(std::string_view name, std::string_view suffix)
{
    std::string hidden(".");
    hidden.append(name).append(suffix);
    return hidden;
}

std::string tempPrefixOf(const fs::path &target)
{
    return hiddenName(target.filename().string(), ".tmp-");
}

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// ".matiere.ref.<pid>.<8 lowercase letters or digits>": the process number, or
// 0 when the name is not of that form.
pid_t writerOfOldTempName(std::string_view name, std::string_view catalogueName)
{
    const std::string head = hiddenName(catalogueName, ".");
    if (name.size() <= head.size() || name.substr(0, head.size()) != head)
        return 0;
    name.remove_prefix(head.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return 0;
    const std::string_view pid = name.substr(0, dot);
    const std::string_view suffix = name.substr(dot + 1);
    if (!allDigits(pid) || pid.size() > 9 || suffix.size() != 8)
        return 0;
    for (const char c : suffix) {
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// The regular file `path` is free of any writer's lock: its writer is gone.
bool writerIsGone(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool gone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

} // namespace

fs::path lockFileOf(const fs::path &target)
{
    return folderOf(target) / hiddenName(target.filename().string(), ".lock");
}

fs::path tempFileNameOf(const fs::path &target, const std::string &uniquePart)
{
    return folderOf(target) / (tempPrefixOf(target) + uniquePart);
}

CatalogueLock::CatalogueLock(const fs::path &target, std::chrono::milliseconds wait)
{
    if (!open(target))
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!tryLock()) {
        if (m_fd < 0)
            return; // no locks on this file system: unlocked, as before
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            m_fd = -1;
            throw FileError(32, "I/O error 32");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

CatalogueLock::CatalogueLock(const fs::path &target, TryOnly)
{
    if (open(target) && !tryLock() && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CatalogueLock::~CatalogueLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool CatalogueLock::open(const fs::path &target)
{
    const fs::path lockFile = lockFileOf(target);
    // Read access is enough for a lock: others may use a lock file they cannot write.
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        m_fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

// True when locked. A file system without locks closes the descriptor.
bool CatalogueLock::tryLock()
{
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(m_fd);
            m_fd = -1;
        }
        return false;
    }
}

void removeStaleTempFiles(const fs::path &target)
{
    const std::string prefix = tempPrefixOf(target);
    const std::string catalogueName = target.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool stale = false;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            stale = writerIsGone(it->path());
        } else if (const pid_t pid = writerOfOldTempName(name, catalogueName); pid > 0) {
            stale = ::kill(pid, 0) != 0 && errno == ESRCH && !it->is_symlink(ec);
        }
        if (stale)
            ::unlink(it->path().c_str());
    }
}
