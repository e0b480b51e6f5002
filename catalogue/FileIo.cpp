/*
 * Loops over the single-step reads and writes until a whole file or block is done, builds the
 * names of hidden files beside a target, and probes whether a file's lock is free.
 */
#include "FileIo.h"

#include "Utf8Path.h"

#include <string>

void readToEnd(const FileHandle &file,
               const std::function<void(const char *data, std::size_t size)> &piece)
{
    // The buffer is reused for each read, so `piece` must use or copy the data before it returns.
    char buffer[1 << 16];
    for (;;) {
        const std::size_t r = readSome(file, buffer, sizeof buffer);
        if (r == 0)
            return;
        piece(buffer, r);
    }
}

void writeFully(const FileHandle &file, const char *data, std::size_t size, const WriteStep &write)
{
    std::size_t done = 0;
    while (done < size) {
        // A short write goes on where it stopped: if 4 of 10 bytes are taken, the next call offers
        // 6 from offset 4.
        const std::size_t w = write ? write(file, data + done, size - done)
                                    : writeSome(file, data + done, size - done);
        // Without this a write that takes nothing would loop forever.
        if (w == 0)
            throw FileError(FileErrorCode::DiskFull);
        done += w;
    }
}

std::filesystem::path folderOf(const std::filesystem::path &target)
{
    const std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::filesystem::path hiddenBeside(const std::filesystem::path &target, std::string_view suffix)
{
    // Appended piece by piece: GCC 12 warns falsely on "." + std::string.
    std::string hidden(".");
    hidden.append(utf8Of(target.filename())).append(suffix);
    return folderOf(target) / pathFromUtf8(hidden);
}

bool noWriterHolds(const std::filesystem::path &path)
{
    OpenOptions options;
    options.followLink = false;
    const Opened opened = openFile(path, options);
    if (!opened)
        return false;
    try {
        // Busy and Unsupported both give false. A lock obtained here ends when `opened` is
        // destroyed, so the answer describes only this moment.
        return fileInfo(opened.file).kind == FileKind::Regular &&
               tryLockFile(opened.file) == LockResult::Locked;
    } catch (const FileError &) {
        return false;
    }
}
