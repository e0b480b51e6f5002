#include "CatalogueFile.h"

#include "CatalogueLock.h"
#include "FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileError FileError::fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileError(2, "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return FileError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return FileError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError(5, "File access denied");
    case ENOSPC:
    case EDQUOT:
        return FileError(101, "Disk full");
    default:
        return FileError(error, "I/O error " + std::to_string(error));
    }
}

namespace {

constexpr std::size_t RecordSize = sizeof(TMatiere);

long systemRead(int fd, void *data, std::size_t size)
{
    return ::read(fd, data, size);
}

FileStamp stampOfWritten(int fd, const char *data, std::size_t size)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        throw FileError::fromErrno(errno);
    FileStamp stamp;
    stamp.size = size;
    stamp.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    ContentHash hash;
    hash.update(data, size);
    stamp.hash = hash.value();
    return stamp;
}

// A copy of the old bytes in `folder`, made before an in-place write: the path
// of the copy, or empty when none could be made (the save goes on: the bytes
// are also kept in memory).
std::filesystem::path keepCopy(const std::filesystem::path &folder, const std::string &name,
                               const std::string &bytes)
{
    std::error_code ec;
    if (folder.empty())
        return {};
    std::filesystem::create_directories(folder, ec);
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%d_%H%M%S", &local);
    const std::filesystem::path copy =
        folder / (name + "." + when + "." + std::to_string(::getpid()) + ".bak");
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    FileDescriptor file(fd);
    try {
        writeFully(file.get(), bytes.data(), bytes.size());
        if (::fsync(file.get()) != 0)
            throw FileError::fromErrno(errno);
        file.close();
    } catch (const FileError &) {
        ::unlink(copy.c_str());
        return {};
    }
    return copy;
}

// The file may be written but not replaced: writing it in place is the only way
// left, and it cannot be atomic. A copy of its old bytes goes to the backup
// folder first; they are also kept in memory and put back (best effort) when
// any step fails, and the error then says where the copy is.
FileStamp writeInPlace(const std::vector<TMatiere> &content, const std::filesystem::path &target,
                       const WriteStep &write, const std::filesystem::path &backupFolder)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError::fromErrno(errno);
    FileDescriptor file(fd);

    std::string old;
    readToEnd(file.get(), [&old](const char *data, std::size_t size) { old.append(data, size); });
    const std::filesystem::path copy = keepCopy(backupFolder, target.filename().string(), old);

    const char *data = reinterpret_cast<const char *>(content.data());
    const std::size_t size = content.size() * RecordSize;
    FileStamp stamp;
    try {
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            throw FileError::fromErrno(errno);
        writeFully(file.get(), data, size, write);
        if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0 || ::fsync(file.get()) != 0)
            throw FileError::fromErrno(errno);
        stamp = stampOfWritten(file.get(), data, size);
    } catch (const FileError &e) {
        try {
            if (::lseek(file.get(), 0, SEEK_SET) == 0) {
                writeFully(file.get(), old.data(), old.size());
                (void)!::ftruncate(file.get(), static_cast<off_t>(old.size()));
                (void)!::fsync(file.get());
            }
        } catch (const FileError &) {
            // The first error is the one the user sees.
        }
        if (copy.empty())
            throw;
        throw FileError(e.code(), std::string(e.what()) +
                                      ". Une copie de l'ancien fichier est conservée dans \"" +
                                      copy.string() + "\"");
    }
    file.close();
    if (!copy.empty())
        ::unlink(copy.c_str());
    return stamp;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL): the content is on disk already, so that is no failure.
void syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    FileDescriptor dir(fd);
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throw FileError::fromErrno(errno);
}

// The file a save of `path` writes: a link is followed to the file it names.
// A link to nothing is refused: saving would put a new file in the link's place
// and leave the file the user meant untouched.
std::filesystem::path saveTarget(const std::filesystem::path &path)
{
    std::error_code ec;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, ec)) {
        target = std::filesystem::canonical(path, ec);
        if (ec) {
            const std::filesystem::path named = std::filesystem::read_symlink(path, ec);
            throw FileError(2, "File not found: \"" + path.string() + "\" est un lien vers \"" +
                                   named.string() + "\", qui n'existe pas");
        }
    }
    // Only a regular file is a catalogue; nothing is locked or made beside anything else.
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileError(5, "File access denied");
    return target;
}

bool refusedAccess(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

CatalogueChanged::CatalogueChanged()
    : std::runtime_error("Le fichier des matières a été modifié par un autre poste depuis son "
                         "chargement.")
{
}

std::filesystem::path defaultBackupFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::filesystem::path(state) / "ovarel";
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd *user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return {};
    return std::filesystem::path(home) / ".local" / "state" / "ovarel";
}

void tidyCatalogueFolder(const std::filesystem::path &path)
{
    try {
        const std::filesystem::path target = saveTarget(path);
        const CatalogueLock lock(target, CatalogueLock::TryOnly{});
        if (lock.held())
            removeStaleTempFiles(target);
    } catch (const std::exception &) {
        // Only clutter is left: the next save tries again.
    }
}

bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver)
{
    return readCatalogueFile(path, receiver, systemRead);
}

// Opened for reading only: a read-only catalogue loads (a save then fails).
// Opened without waiting: a FIFO in the file's place must not hang the start.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver,
                       const ReadStep &readStep, FileStamp *stamp)
{
    const ReadStep read = readStep ? readStep : ReadStep(systemRead);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    FileDescriptor file(fd);
    struct stat st
    {
    };
    // Only a regular file is a catalogue: a device such as /dev/zero never ends.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    (void)::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

    // Read in blocks of whole records; each record is handed on as soon as it
    // is complete, so that a read error loses none of those already read.
    std::vector<TMatiere> block(64);
    auto *const bytes = reinterpret_cast<char *>(block.data());
    const std::size_t blockSize = block.size() * RecordSize;
    std::size_t got = 0;    // bytes of the block filled
    std::size_t handed = 0; // records of the block handed on
    ContentHash hash;
    std::uint64_t total = 0;
    for (;;) {
        errno = 0;
        const long r = read(file.get(), bytes + got, blockSize - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno);
        }
        if (r == 0)
            break;
        hash.update(bytes + got, static_cast<std::size_t>(r));
        total += static_cast<std::uint64_t>(r);
        got += static_cast<std::size_t>(r);
        for (; (handed + 1) * RecordSize <= got; ++handed)
            receiver(block[handed]);
        if (got == blockSize)
            got = handed = 0;
    }
    if (stamp != nullptr) {
        stamp->size = total;
        stamp->modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        stamp->hash = hash.value();
    }
    if (got % RecordSize != 0)
        throw FileError(100, "Read beyond end of file");
    file.close();
    return true;
}

FileStamp writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path,
                             const WriteStep &write)
{
    SaveOptions options;
    options.write = write;
    return writeCatalogueFile(records, path, options);
}

FileStamp writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path,
                             const SaveOptions &options)
{
    const WriteStep &write = options.write;
    const std::filesystem::path target = saveTarget(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    const CatalogueLock lock(target, options.lockWait);
    if (lock.held())
        removeStaleTempFiles(target);

    // The old file must be writable, as the in-place write required: opening it
    // for writing without truncating asks the system (root included, and an
    // immutable file refuses even root). Only a regular file is a catalogue.
    struct stat old
    {
    };
    bool exists = false;
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            throw FileError(5, "File access denied");
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0)
            throw FileError::fromErrno(errno);
        FileDescriptor existing(probe);
        if (::fstat(existing.get(), &old) != 0)
            throw FileError::fromErrno(errno);
        exists = true;
    } else if (errno != ENOENT) {
        throw FileError::fromErrno(errno);
    }

    if (options.expected) {
        const std::optional<FileStamp> now = stampOfFile(target);
        const std::optional<FileStamp> &expected = *options.expected;
        const bool same =
            now.has_value() == expected.has_value() && (!now || sameContent(*now, *expected));
        if (!same)
            throw CatalogueChanged();
    }

    std::vector<TMatiere> content(records.begin(), records.end());
    for (TMatiere &m : content) {
        m.Transparent = m.Transparent != 0 ? 1 : 0;
        m.AEnHaut = m.AEnHaut != 0 ? 1 : 0;
    }
    const std::filesystem::path backupFolder =
        options.backupFolder.empty() ? defaultBackupFolder() : options.backupFolder;

    TemporaryFile temp;
    const int fd = createTemporaryFile(target, temp);
    if (fd < 0) {
        const int error = errno;
        // A folder closed to new files does not stop a save that the file itself
        // allows, as writing it in place always did.
        if (exists && refusedAccess(error))
            return writeInPlace(content, target, write, backupFolder);
        // A missing folder is a bad name, not a missing file.
        if (error == ENOENT)
            throw FileError(3, "Invalid filename");
        throw FileError::fromErrno(error);
    }
    FileDescriptor file(fd);
    if (exists) {
        // The owner and group stay, so that the others who shared the file still
        // may write it. Only root may give a file away; a member of the file's
        // group may still give the new file that group.
        if (::fchown(file.get(), old.st_uid, old.st_gid) != 0)
            (void)!::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            throw FileError::fromErrno(errno);
    }

    const char *data = reinterpret_cast<const char *>(content.data());
    const std::size_t size = content.size() * RecordSize;
    writeFully(file.get(), data, size, write);
    if (::fsync(file.get()) != 0)
        throw FileError::fromErrno(errno);
    const FileStamp stamp = stampOfWritten(file.get(), data, size);

    if (::rename(temp.path.c_str(), target.c_str()) != 0) {
        const int error = errno;
        // A sticky folder lets nobody but the owner replace a file, yet the file
        // itself may be open to all: it is then written in place, as it always could be.
        if (exists && refusedAccess(error)) {
            file.close();
            return writeInPlace(content, target, write, backupFolder);
        }
        throw FileError::fromErrno(error);
    }
    // Closed only now, with no error to report: the content is on disk and in place.
    temp.path.clear();
    syncFolder(folder);
    return stamp;
}
