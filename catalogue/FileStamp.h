#pragma once

// What this program knows of a catalogue file's content, to tell whether another
// program changed it since this one last read or wrote it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

// A 64-bit hash of a byte stream, fed in pieces of any size. It detects
// changes, it does not resist forgery.
class ContentHash
{
public:
    void update(const void *data, std::size_t size);
    std::uint64_t value() const;

private:
    // Four independent lanes, 32 bytes a step: a catalogue is hashed at every
    // save, and one lane would wait on its own multiplications.
    static constexpr std::size_t StepSize = 32;
    void mixStep(const unsigned char *bytes);

    std::uint64_t m_lanes[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                0x27D4EB2F165667C5ull};
    std::uint64_t m_length = 0;
    unsigned char m_tail[StepSize] = {};
    std::size_t m_tailSize = 0;
};

struct FileStamp
{
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    std::uint64_t hash = 0;      // ContentHash of the whole content
};

// The same content: size and hash. A file whose time alone changed (touched, or
// rewritten with the same bytes) holds nothing that a save would lose.
bool sameContent(const FileStamp &a, const FileStamp &b);

// The stamp of `size` bytes at `data`, a file's whole content, with its time.
FileStamp stampOfBytes(const char *data, std::size_t size, std::int64_t modifiedNs);

// The stamp of the file at `path` as it is now; nullopt when there is none.
// Throws FileError when it exists but cannot be read, or is not a regular file.
std::optional<FileStamp> stampOfFile(const std::filesystem::path &path);
