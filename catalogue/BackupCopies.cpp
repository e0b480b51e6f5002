#include "BackupCopies.h"

#include "FileIo.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

std::filesystem::path defaultBackupFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::filesystem::path(state) / "ovarel";
    const std::filesystem::path home = homeFolder();
    if (home.empty())
        return {};
    return home / ".local" / "state" / "ovarel";
}

std::filesystem::path keepBackupCopy(const std::filesystem::path &folder,
                                     const std::filesystem::path &target, const std::string &bytes)
{
    std::error_code ec;
    if (folder.empty())
        return {};
    std::filesystem::create_directories(folder, ec);
    char when[32];
    const std::tm local = localTime(std::time(nullptr));
    std::strftime(when, sizeof when, "%Y-%m-%d_%H%M%S", &local);
    const std::filesystem::path copy = folder / (target.filename().string() + "." + when + "." +
                                                 std::to_string(currentProcessId()) + ".bak");
    OpenOptions options;
    options.access = Access::Write;
    options.creation = Creation::NewOnly;
    options.privateFile = true;
    Opened opened = openFile(copy, options);
    if (!opened)
        return {};
    try {
        writeFully(opened.file, bytes.data(), bytes.size());
        syncFile(opened.file);
        opened.file.close();
    } catch (const FileError &) {
        removeFile(copy);
        return {};
    }
    return copy;
}
