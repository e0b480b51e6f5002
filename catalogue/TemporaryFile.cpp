/*
 * Creates a uniquely named hidden file beside a target, removes it again unless it was released,
 * and clears away those that dead writers left. Creation and tidying build their names from the
 * same suffix constant, so a change to it changes both. The lock taken on creation is what the
 * tidying goes by for these names; the older name form is judged by the process number inside it.
 */
#include "TemporaryFile.h"

#include "FileIo.h"
#include "Utf8Path.h"

#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TempSuffix = ".tmp-";

std::string randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'x');
    // sizeof counts the closing NUL, so 37 - 1 = 36 characters can be drawn.
    for (char &c : s)
        c = Letters[generator() % (sizeof Letters - 1)];
    return s;
}

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// ".matiere.ref.<pid>.<8 lowercase letters or digits>": the process number, or
// 0 when the name is not of that form.
long writerOfOldTempName(std::string_view name, const fs::path &target)
{
    const std::string head = utf8Of(hiddenBeside(target, ".").filename());
    if (name.size() <= head.size() || name.substr(0, head.size()) != head)
        return 0;
    name.remove_prefix(head.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return 0;
    const std::string_view pid = name.substr(0, dot);
    const std::string_view suffix = name.substr(dot + 1);
    // Nine digits give at most 999999999, which fits a 32-bit long, so std::stol below cannot
    // throw.
    if (!allDigits(pid) || pid.size() > 9 || suffix.size() != 8)
        return 0;
    for (const char c : suffix) {
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    }
    return std::stol(std::string(pid));
}

} // namespace

TemporaryFile::TemporaryFile(const fs::path &target)
{
    OpenOptions options;
    options.access = Access::Write;
    options.creation = Creation::NewOnly;
    const std::string unique = std::to_string(currentProcessId()) + "-";
    // Only a name already taken is worth another draw; any other failure ends the loop at once,
    // with its error kept.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            hiddenBeside(target, std::string(TempSuffix) + unique + randomSuffix());
        Opened opened = openFile(candidate, options);
        if (opened) {
            m_file = std::move(opened.file);
            // Set only once the file exists, so the destructor never removes a file that this
            // object did not create.
            m_path = std::move(candidate);
            (void)tryLockFile(m_file);
            return;
        }
        m_error = std::move(opened.error);
        if (!opened.nameTaken)
            return;
    }
}

TemporaryFile::~TemporaryFile()
{
    // The body runs before m_file is destroyed, so a file still open is removed while its lock is
    // held.
    if (!m_path.empty())
        removeFile(m_path);
}

void removeStaleTempFiles(const fs::path &target)
{
    const std::string prefix = utf8Of(hiddenBeside(target, TempSuffix).filename());
    std::error_code ec;
    // A folder that cannot be opened or read further ends the loop without an exception.
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8Of(it->path().filename());
        bool stale = false;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            stale = noWriterHolds(it->path());
        } else if (const long pid = writerOfOldTempName(name, target); pid > 0) {
            // A number since reused by another process counts as alive, and the file stays until a
            // later tidying.
            stale = processIsGone(pid) && !it->is_symlink(ec);
        }
        if (stale)
            removeFile(it->path());
    }
}
