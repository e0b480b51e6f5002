/*
 * Fingerprints file content so that two states can be compared. ContentHash takes pieces of any
 * size, mixes full 32-byte steps into its lanes and holds the remainder in a tail until more bytes
 * or value() come. The two stamp functions feed it from memory or from an open file.
 */
#include "FileStamp.h"

#include "FileIo.h"

#include <cstring>

namespace {

std::uint64_t loadWord(const unsigned char *bytes)
{
    std::uint64_t word;
    // Copied because `bytes` may not be aligned for a 64-bit read.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t mixLane(std::uint64_t lane, std::uint64_t word)
{
    lane ^= word * 0xBF58476D1CE4E5B9ull;
    // Multiplication carries only towards higher bits; the rotation by 31 brings high bits down so
    // that they affect the whole word.
    return (lane << 31 | lane >> 33) * 0x94D049BB133111EBull;
}

} // namespace

void ContentHash::mixStep(const unsigned char *bytes)
{
    for (int i = 0; i < 4; ++i)
        m_lanes[i] = mixLane(m_lanes[i], loadWord(bytes + 8 * i));
}

void ContentHash::update(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    m_length += size;
    // Completes a step left over from earlier calls first. After 20 bytes, another 20 give 12 to
    // the tail, which is mixed and emptied, and the last 8 start a new tail.
    while (size > 0 && m_tailSize > 0) {
        m_tail[m_tailSize++] = *bytes++;
        --size;
        if (m_tailSize == StepSize) {
            mixStep(m_tail);
            m_tailSize = 0;
        }
    }
    for (; size >= StepSize; bytes += StepSize, size -= StepSize)
        mixStep(bytes);
    for (; size > 0; --size)
        m_tail[m_tailSize++] = *bytes++;
}

std::uint64_t ContentHash::value() const
{
    // Finishing works on a copy, so update() may still be called afterwards.
    ContentHash last = *this;
    unsigned char step[StepSize] = {};
    std::memcpy(step, m_tail, m_tailSize);
    last.mixStep(step);
    // The tail is padded with zeros, so the length is mixed in to tell content from the same
    // content with zero bytes added.
    std::uint64_t h = m_length;
    for (const std::uint64_t lane : last.m_lanes)
        h = mixLane(h, lane);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

bool sameContent(const FileStamp &a, const FileStamp &b)
{
    return a.size == b.size && a.hash == b.hash;
}

FileStamp stampOfBytes(const char *data, std::size_t size, std::int64_t modifiedNs)
{
    FileStamp stamp;
    stamp.size = size;
    stamp.modifiedNs = modifiedNs;
    ContentHash hash;
    hash.update(data, size);
    stamp.hash = hash.value();
    return stamp;
}

std::optional<FileStamp> stampOfFile(const std::filesystem::path &path)
{
    // Without waiting: a FIFO in the file's place must not hang the save.
    const Opened opened = openFile(path);
    if (!opened) {
        // Only a missing file gives nullopt; other failures are thrown, so they cannot pass for
        // absence.
        if (opened.error->code() == FileErrorCode::NotFound)
            return std::nullopt;
        throw *opened.error;
    }
    const FileInfo info = fileInfo(opened.file);
    if (info.kind != FileKind::Regular)
        throw FileError(FileErrorCode::AccessDenied);

    FileStamp stamp;
    stamp.modifiedNs = info.modifiedNs;
    ContentHash hash;
    readToEnd(opened.file, [&](const char *data, std::size_t size) {
        hash.update(data, size);
        // Counted from the bytes read, not taken from `info`, so size and hash describe the same
        // bytes.
        stamp.size += size;
    });
    stamp.hash = hash.value();
    return stamp;
}
