#include "CatalogueFile.h"

#include "BackupCopies.h"
#include "CatalogueLock.h"
#include "TemporaryFile.h"
#include "Utf8Path.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t RecordSize = sizeof(TMatiere);

FileStamp stampOfWritten(const FileHandle &file, const char *data, std::size_t size)
{
    return stampOfBytes(data, size, fileInfo(file).modifiedNs);
}

// The file may be written but not replaced: writing it in place is the only way
// left, and it cannot be atomic. A copy of its old bytes goes to the backup
// folder first; they are also kept in memory and put back (best effort) when
// any step fails, and the error then says where the copy is.
FileStamp writeInPlace(const std::vector<TMatiere> &content, const std::filesystem::path &target,
                       const WriteStep &write, const std::filesystem::path &backupFolder)
{
    OpenOptions options;
    options.access = Access::ReadWrite;
    Opened opened = openFile(target, options);
    if (!opened)
        throw *opened.error;
    const FileHandle &file = opened.file;

    std::string old;
    readToEnd(file, [&old](const char *data, std::size_t size) { old.append(data, size); });
    SaveCopy copy = keepSaveCopy(backupFolder, target, old);

    const char *data = reinterpret_cast<const char *>(content.data());
    const std::size_t size = content.size() * RecordSize;
    FileStamp stamp;
    try {
        seekToStart(file);
        writeFully(file, data, size, write);
        setFileSize(file, size);
        syncFile(file);
        stamp = stampOfWritten(file, data, size);
    } catch (const FileError &e) {
        try {
            seekToStart(file);
            writeFully(file, old.data(), old.size());
            try {
                setFileSize(file, old.size());
            } catch (const FileError &) {
            }
            syncFile(file);
        } catch (const FileError &) {
            // The first error is the one the user sees.
        }
        if (!copy.made())
            throw;
        throw FileError(e.code(), std::string(e.what()) +
                                      ". Une copie de l'ancien fichier est conservée dans \"" +
                                      utf8Of(copy.path()) + "\"");
    }
    opened.file.close();
    copy.remove();
    return stamp;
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
            throw FileError(FileErrorCode::NotFound, FileError(FileErrorCode::NotFound).what() +
                                                         std::string(": \"") + utf8Of(path) +
                                                         "\" est un lien vers \"" + utf8Of(named) +
                                                         "\", qui n'existe pas");
        }
    }
    // Only a regular file is a catalogue; nothing is locked or made beside anything else.
    std::optional<FileInfo> info;
    try {
        info = pathInfo(target, Links::Follow);
    } catch (const FileError &) {
        // Looked at again, and reported, once the save holds the lock.
    }
    if (info && info->kind != FileKind::Regular)
        throw FileError(FileErrorCode::AccessDenied);
    return target;
}

// The system refuses the change, as it does to a folder closed to new files.
bool refusedAccess(const FileError &error)
{
    return error.code() == FileErrorCode::AccessDenied;
}

} // namespace

CatalogueChanged::CatalogueChanged()
    : CatalogueError("Le fichier des matières a été modifié par un autre poste depuis son "
                     "chargement.")
{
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
    return readCatalogueFile(path, receiver, {});
}

// Opened for reading only: a read-only catalogue loads (a save then fails).
// Opened without waiting: a FIFO in the file's place must not hang the start.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver,
                       const ReadStep &readStep, FileStamp *stamp)
{
    const ReadStep read = readStep ? readStep : ReadStep(readSome);
    Opened opened = openFile(path);
    if (!opened)
        return false;
    const FileHandle &file = opened.file;
    FileInfo info;
    try {
        info = fileInfo(file);
    } catch (const FileError &) {
        return false;
    }
    // Only a regular file is a catalogue: a device such as /dev/zero never ends.
    if (info.kind != FileKind::Regular)
        return false;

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
        const std::size_t r = read(file, bytes + got, blockSize - got);
        if (r == 0)
            break;
        hash.update(bytes + got, r);
        total += r;
        got += r;
        for (; (handed + 1) * RecordSize <= got; ++handed)
            receiver(block[handed]);
        if (got == blockSize)
            got = handed = 0;
    }
    if (stamp != nullptr) {
        stamp->size = total;
        stamp->modifiedNs = info.modifiedNs;
        stamp->hash = hash.value();
    }
    if (got % RecordSize != 0)
        throw FileError(FileErrorCode::ReadBeyondEnd);
    opened.file.close();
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

    const CatalogueLock lock(target, options.lockWait);
    if (lock.held())
        removeStaleTempFiles(target);

    // The old file must be writable, as the in-place write required: opening it
    // for writing without truncating asks the system (root included, and an
    // immutable file refuses even root). Only a regular file is a catalogue.
    FileHandle existing;
    if (const std::optional<FileInfo> old = pathInfo(target, Links::Follow)) {
        if (old->kind != FileKind::Regular)
            throw FileError(FileErrorCode::AccessDenied);
        OpenOptions probe;
        probe.access = Access::Write;
        probe.heldWait = options.heldWait;
        Opened opened = openFile(target, probe);
        if (!opened)
            throw *opened.error;
        existing = std::move(opened.file);
    }
    const bool exists = existing.isOpen();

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

    // A save that succeeds leaves no copy beyond the newest kept.
    const auto saveInPlace = [&] {
        const FileStamp written = writeInPlace(content, target, write, backupFolder);
        pruneSaveCopies(backupFolder, target);
        return written;
    };

    TemporaryFile temp(target);
    if (!temp.created()) {
        const FileError &error = temp.error();
        // A folder closed to new files does not stop a save that the file itself
        // allows, as writing it in place always did.
        if (exists && refusedAccess(error))
            return saveInPlace();
        // A missing folder is a bad name, not a missing file.
        if (error.code() == FileErrorCode::NotFound)
            throw FileError(FileErrorCode::InvalidName);
        throw error;
    }
    // The owner and group stay, so that the others who shared the file still
    // may write it.
    if (exists)
        keepOwnerAndMode(existing, temp.file());
    existing = FileHandle();

    const char *data = reinterpret_cast<const char *>(content.data());
    const std::size_t size = content.size() * RecordSize;
    writeFully(temp.file(), data, size, write);
    syncFile(temp.file());
    const FileStamp stamp = stampOfWritten(temp.file(), data, size);

    if (const std::optional<FileError> error = replaceFile(temp.path(), target, options.heldWait)) {
        // A sticky folder lets nobody but the owner replace a file, yet the file
        // itself may be open to all: it is then written in place, as it always could be.
        if (exists && refusedAccess(*error)) {
            temp.file().close();
            return saveInPlace();
        }
        throw *error;
    }
    // Closed only now, with no error to report: the content is on disk and in place.
    temp.release();
    syncFolder(folderOf(target));
    pruneSaveCopies(backupFolder, target);
    return stamp;
}
