#pragma once

// The few file steps that every reader and writer of a catalogue folder shares:
// reading to the end, writing in full, and the names of the files a save keeps
// beside the catalogue.

#include "FileSystem.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

// Reads at most `size` bytes from the open file: the count read, 0 at the end;
// throws FileError. readSome by default; tests put in one that fails part-way.
using ReadStep = std::function<std::size_t(const FileHandle &file, void *data, std::size_t size)>;

// Writes at most `size` bytes to the open file: the count written, 0 when
// nothing more can be; throws FileError. writeSome by default; tests put in
// one that fails part-way.
using WriteStep =
    std::function<std::size_t(const FileHandle &file, const void *data, std::size_t size)>;

// Reads the open file to its end, handing on each piece read. Throws FileError.
void readToEnd(const FileHandle &file,
               const std::function<void(const char *data, std::size_t size)> &piece);

// Writes all `size` bytes through `write` (writeSome when empty); throws
// FileError, 101 "Disk full" when nothing more can be written.
void writeFully(const FileHandle &file, const char *data, std::size_t size,
                const WriteStep &write = {});

// The folder of the file `target`: "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path &target);

// ".<name of target><suffix>" beside `target`: the names of the files a save
// keeps beside the catalogue.
std::filesystem::path hiddenBeside(const std::filesystem::path &target, std::string_view suffix);

// True when the regular file `path` (not a link) is free of any writer's lock:
// whoever wrote it is gone. Writers lock their temporary files and copies for
// as long as they may need them.
bool noWriterHolds(const std::filesystem::path &path);
