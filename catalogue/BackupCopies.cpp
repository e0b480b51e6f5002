/*
 * Keeps copies of a catalogue's bytes under names that carry the catalogue's identity, the local
 * time and the process number, and later finds old ones by those names. Both kinds of copy go
 * through newCopyName and writeCopy but part on failure: a save gets an empty SaveCopy, an import
 * gets the exception. A SaveCopy holds the lock through its file handle, and pruneSaveCopies
 * passes over a copy still held. The name format binds nowText, newCopyName and isSaveCopyTail, so
 * a change to one must reach the others.
 */
#include "BackupCopies.h"

#include "FileIo.h"
#include "FileStamp.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SaveSuffix = ".bak";
constexpr std::string_view ImportSuffix = ".import.bak";
constexpr std::size_t TimeLength = 17; // "2026-12-16_174631"

// "<file name>.<hash of the full path>": the part of the names of a
// catalogue's copies that tells that catalogue from any other.
std::string stemOf(const fs::path &target)
{
    // The path is made absolute and its links resolved before hashing, so that one catalogue
    // reached by two paths finds the same copies. If either step fails, the path is hashed as
    // given.
    std::error_code ec;
    fs::path full = fs::absolute(target, ec);
    if (!ec)
        full = fs::weakly_canonical(full, ec);
    if (ec)
        full = target;
    const std::string text = utf8Of(full.lexically_normal());
    ContentHash hash;
    hash.update(text.data(), text.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash.value()));
    return utf8Of(full.filename()) + "." + hex;
}

std::string nowText()
{
    char when[32];
    const std::tm local = localTime(std::time(nullptr));
    // Fixed width, largest unit first, 10 + 1 + 6 = 17 characters: TimeLength counts on it, and
    // comparing two such texts as strings compares their times.
    std::strftime(when, sizeof when, "%Y-%m-%d_%H%M%S", &local);
    return when;
}

fs::path newCopyName(const fs::path &folder, const fs::path &target, std::string_view suffix)
{
    std::string name = stemOf(target) + "." + nowText() + "." + std::to_string(currentProcessId());
    name += suffix;
    return folder / pathFromUtf8(name);
}

// Makes the folder and a new file of the user's alone there, with `bytes` on
// disk. Throws FileError; a file begun is removed.
FileHandle writeCopy(const fs::path &folder, const fs::path &copy, const std::string &bytes)
{
    if (folder.empty())
        throw FileError(FileErrorCode::NotFound);
    std::error_code ec;
    fs::create_directories(folder, ec);
    OpenOptions options;
    options.access = Access::Write;
    options.creation = Creation::NewOnly;
    options.privateFile = true;
    Opened opened = openFile(copy, options);
    if (!opened)
        throw *opened.error;
    // Locked at once: a pruning save leaves it alone while it is written and used.
    (void)tryLockFile(opened.file);
    try {
        writeFully(opened.file, bytes.data(), bytes.size());
        syncFile(opened.file);
    } catch (const FileError &) {
        removeFile(copy);
        throw;
    }
    // The std::move is needed: a member of a local variable is not moved implicitly on return.
    return std::move(opened.file);
}

// "<time>.<process>.bak" after the stem: the name of a save's copy.
bool isSaveCopyTail(std::string_view tail)
{
    // The strict bound leaves room for at least one process digit: 17 + 1 + 4 = 22 characters are
    // refused. It also keeps the indexing and the substr calls below in range.
    if (tail.size() <= TimeLength + 1 + SaveSuffix.size() || !tail.ends_with(SaveSuffix))
        return false;
    const std::string_view when = tail.substr(0, TimeLength);
    for (const char c : when) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    if (tail[TimeLength] != '.')
        return false;
    const std::string_view process =
        tail.substr(TimeLength + 1, tail.size() - TimeLength - 1 - SaveSuffix.size());
    // The digits-only test keeps import copies out of pruning: a tail ending in ".123.import.bak"
    // also ends in ".bak", but its process part reads "123.import".
    return !process.empty() && std::all_of(process.begin(), process.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

std::filesystem::path defaultBackupFolder()
{
    const fs::path state = userStateFolder();
    if (state.empty())
        return {};
    return state / "ovarel";
}

void SaveCopy::remove()
{
    // The path decides, so a second call, or one on a copy that was not made, removes nothing. The
    // handle is given up last, after the removal.
    if (!m_path.empty())
        removeFile(m_path);
    m_path.clear();
    m_file = FileHandle();
}

SaveCopy keepSaveCopy(const fs::path &folder, const fs::path &target, const std::string &bytes)
{
    const fs::path copy = newCopyName(folder, target, SaveSuffix);
    try {
        return SaveCopy(writeCopy(folder, copy, bytes), copy);
    } catch (const FileError &) {
        return {};
    }
}

void pruneSaveCopies(const fs::path &folder, const fs::path &target)
{
    if (folder.empty())
        return;
    const std::string head = stemOf(target) + ".";
    struct Copy
    {
        std::string name;
        std::int64_t modifiedNs;
    };
    std::vector<Copy> copies;
    std::error_code ec;
    // A missing or unreadable folder sets ec and ends the loop without an exception. Even after a
    // listing cut short, a copy is removed below only if SaveCopiesKept newer ones were seen.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8Of(it->path().filename());
        if (!name.starts_with(head) || !isSaveCopyTail(std::string_view(name).substr(head.size())))
            continue;
        try {
            const std::optional<FileInfo> info = pathInfo(it->path(), Links::Own);
            if (info && info->kind == FileKind::Regular)
                copies.push_back({name, info->modifiedNs});
        } catch (const FileError &) {
        }
    }
    if (copies.size() <= SaveCopiesKept)
        return;
    // Newest first: by the time in the name, then by the file's own time.
    std::sort(copies.begin(), copies.end(), [&head](const Copy &a, const Copy &b) {
        const std::string_view ta = std::string_view(a.name).substr(head.size(), TimeLength);
        const std::string_view tb = std::string_view(b.name).substr(head.size(), TimeLength);
        if (ta != tb)
            return ta > tb;
        if (a.modifiedNs != b.modifiedNs)
            return a.modifiedNs > b.modifiedNs;
        return a.name > b.name;
    });
    for (std::size_t i = SaveCopiesKept; i < copies.size(); ++i) {
        const fs::path path = folder / pathFromUtf8(copies[i].name);
        // A held copy past the limit is passed over, so more than SaveCopiesKept may remain until
        // a later pruning.
        if (noWriterHolds(path))
            removeFile(path);
    }
}

fs::path keepImportCopy(const fs::path &folder, const fs::path &target)
{
    const Opened opened = openFile(target);
    if (!opened)
        throw *opened.error;
    // Asked of the open file rather than of the path, so that the check and the reading concern
    // the same file.
    if (fileInfo(opened.file).kind != FileKind::Regular)
        throw FileError(FileErrorCode::AccessDenied);
    std::string bytes;
    readToEnd(opened.file,
              [&bytes](const char *data, std::size_t size) { bytes.append(data, size); });
    const fs::path copy = newCopyName(folder, target, ImportSuffix);
    writeCopy(folder, copy, bytes).close();
    return copy;
}
