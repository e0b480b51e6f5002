// Any bytes as a catalogue file: the reader must not crash, must hand on every
// complete record exactly as it lies in the file, and must report an incomplete
// last record with error 100.

#include "CatalogueFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// One temporary file for the whole run, removed at exit.
class TempFile
{
public:
    TempFile()
    {
        char pattern[] = "/tmp/ovarel-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0)
            std::abort();
        ::close(fd);
        path = pattern;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string &tempPath()
{
    static const TempFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = tempPath();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    const std::size_t complete = size / sizeof(TMatiere);
    std::size_t handed = 0;
    bool failed = false;
    try {
        const bool opened = readCatalogueFile(path, [&](const TMatiere &m) {
            if (handed >= complete ||
                std::memcmp(&m, data + handed * sizeof(TMatiere), sizeof(TMatiere)) != 0)
                std::abort();
            ++handed;
        });
        if (!opened)
            std::abort();
    } catch (const FileError &e) {
        if (e.code() != FileErrorCode::ReadBeyondEnd)
            std::abort();
        failed = true;
    }
    if (handed != complete || failed != (size % sizeof(TMatiere) != 0))
        std::abort();
    return 0;
}
