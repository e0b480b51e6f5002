/*
 * Takes an advisory lock on a file beside the catalogue, or on the catalogue itself when that one
 * cannot be opened. Both constructors call open(), then tryLock(), and leave the outcome in
 * m_file: open means locked, closed means no lock is held.
 */
#include "CatalogueLock.h"

#include "FileIo.h"

#include <thread>

namespace fs = std::filesystem;

fs::path lockFileOf(const fs::path &target)
{
    return hiddenBeside(target, ".lock");
}

CatalogueLock::CatalogueLock(const fs::path &target, std::chrono::milliseconds wait)
{
    if (!open(target))
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is tried before the clock is read, so a wait of 0 still gets one try; with 12 ms,
    // tries fall near 0, 5, 10 and 15 ms.
    while (!tryLock()) {
        if (!m_file.isOpen())
            return; // no locks on this file system: unlocked, as before
        if (std::chrono::steady_clock::now() >= deadline) {
            m_file = FileHandle();
            throw FileError(FileErrorCode::LockTimeout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

CatalogueLock::CatalogueLock(const fs::path &target, TryOnly)
{
    // Busy leaves m_file open, and held() would then answer true without a lock.
    if (open(target) && !tryLock())
        m_file = FileHandle();
}

bool CatalogueLock::open(const fs::path &target)
{
    const fs::path lockFile = lockFileOf(target);
    OpenOptions options;
    options.access = Access::ReadWrite;
    options.creation = Creation::IfMissing;
    options.followLink = false;
    options.wait = true;
    Opened opened = openFile(lockFile, options);
    if (!opened) {
        // Read access is enough for a lock: others may use a lock file they cannot write.
        options.access = Access::Read;
        options.creation = Creation::None;
        opened = openFile(lockFile, options);
    }
    if (!opened)
        opened = openFile(target);
    if (!opened)
        return false;
    m_file = std::move(opened.file);
    try {
        if (fileInfo(m_file).kind == FileKind::Regular)
            return true;
    } catch (const FileError &) {
    }
    m_file = FileHandle();
    return false;
}

// True when locked. A file system without locks closes the handle.
bool CatalogueLock::tryLock()
{
    switch (tryLockFile(m_file)) {
    case LockResult::Locked:
        return true;
    case LockResult::Busy:
        return false;
    case LockResult::Unsupported:
        break;
    }
    // The closed handle lets the waiting loop tell this case from Busy, which it retries until the
    // deadline.
    m_file = FileHandle();
    return false;
}
