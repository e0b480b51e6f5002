#pragma once

// The catalogue file: 784-byte TMatiere records back to back, no header.

#include "CatalogueError.h"
#include "FileError.h"
#include "FileIo.h"
#include "FileStamp.h"
#include "Matiere.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

inline constexpr const char *CatalogueFileName = "matiere.ref";

// Reads the file at `path`, handing each complete record to `receiver` in file
// order. Returns false, raising nothing, when the file cannot be opened or is
// not a regular file (a FIFO, a device, a folder). A file that ends inside a
// record throws FileError 100 "Read beyond end of file" after the complete
// records were handed on.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver);

// The same, reading through `read` (when set) instead of readSome. A read error
// throws its FileError after every complete record read before it was handed on.
// Once the file was read to its end, `stamp` (when given) receives the stamp of
// what was read, before a partial last record is reported.
bool readCatalogueFile(const std::filesystem::path &path,
                       const std::function<void(const TMatiere &)> &receiver, const ReadStep &read,
                       FileStamp *stamp = nullptr);

// The file changed since this program last read or wrote it: another program
// saved it. Nothing was written.
class CatalogueChanged : public CatalogueError
{
public:
    CatalogueChanged();
};

struct SaveOptions
{
    WriteStep write; // empty: writeSome
    // When set, the file must still be as this program last saw it (the stamp of
    // its content, or nullopt when there was none); otherwise CatalogueChanged
    // is thrown and nothing is written. Unset: the file is replaced whatever it holds.
    std::optional<std::optional<FileStamp>> expected;
    // Where a save that must write the file in place keeps a copy of the old
    // bytes first; empty: the user's state folder ($XDG_STATE_HOME/ovarel, by
    // default ~/.local/state/ovarel).
    std::filesystem::path backupFolder;
    // How long a save waits for another program's save of the same file.
    std::chrono::milliseconds lockWait{10000};
    // On Windows, how long a save waits for a file that another program holds
    // for a moment (an antivirus, an indexer, a reader): the old file's open and
    // its replace are each tried again for up to this long. After that an open
    // fails ("I/O error 32"), and a replace is refused as a file it may not replace.
    std::chrono::milliseconds heldWait{5000};
};

// Writes `records` as the whole content of the file at `path` ("matiere.ref" in
// the current working directory by default) and returns the stamp of what it
// wrote. Saves of the same file take turns under its lock (CatalogueLock.h).
// The old file is replaced only once the new content is complete on disk: on
// any failure it stays as it was and a FileError is thrown. An existing file
// that may not be written (read-only, immutable, not a regular file) is refused
// with 5 "File access denied"; the new file keeps the old one's permission bits
// and group (and owner, where the system allows). A link is followed; a link to
// nothing is refused. When the file may be written but not replaced (a folder
// closed to new files, or a sticky folder and another owner's file), it is
// written in place: a copy of its old bytes is kept in the backup folder first,
// they are put back if the write fails, and the error then says where the copy
// is. A save that succeeds removes its own copy and the file's copies beyond
// the newest 5 that interrupted saves left (BackupCopies.h). The Boolean bytes
// are written as 0 or 1.
FileStamp writeCatalogueFile(std::span<const TMatiere> records,
                             const std::filesystem::path &path = CatalogueFileName,
                             const SaveOptions &options = {});

// The same, writing through `write` instead of writeSome.
FileStamp writeCatalogueFile(std::span<const TMatiere> records, const std::filesystem::path &path,
                             const WriteStep &write);

// Removes the temporary files that killed saves left beside the catalogue file
// at `path`, unless a save of it is running now. Never fails.
void tidyCatalogueFolder(const std::filesystem::path &path);
