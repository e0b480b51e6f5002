#include "WorkshopFolder.h"

#include "CatalogueCsv.h"
#include "CatalogueFile.h"
#include "CatalogueLock.h"
#include "FileError.h"
#include "FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void copyAll(int from, int to)
{
    readToEnd(from, [to](const char *data, std::size_t size) { writeFully(to, data, size); });
}

// Gives the complete copy its final name without ever replacing what bears it.
// Hard links are refused by a few file systems; an exclusive rename serves there.
bool linkIntoPlace(const std::string &from, const std::filesystem::path &to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        throw FileError::fromErrno(errno);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw FileError::fromErrno(errno);
}

} // namespace

StarterCopy prepareWorkshopFolder(const std::filesystem::path &folder,
                                  const std::filesystem::path &starter)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw FileError::fromErrno(error.value());
    if (!std::filesystem::is_directory(folder))
        throw FileError::fromErrno(ENOTDIR);

    const std::filesystem::path catalogue = folder / CatalogueFileName;
    struct stat status;
    if (::lstat(catalogue.c_str(), &status) == 0)
        return StarterCopy::KeptExisting;
    if (errno != ENOENT)
        throw FileError::fromErrno(errno);

    FileDescriptor in(::open(starter.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT)
            return StarterCopy::NoStarter;
        throw FileError::fromErrno(errno);
    }

    // Named as the temporary files of saves are, and locked while written: a
    // save that tidies the folder removes it only once its writer is gone.
    TemporaryFile temporary;
    FileDescriptor out(createTemporaryFile(catalogue, temporary));
    if (out.get() < 0)
        throw FileError::fromErrno(errno);
    copyAll(in.get(), out.get());
    if (::fsync(out.get()) != 0)
        throw FileError::fromErrno(errno);
    // Still open, so still locked: a tidying save cannot take the copy away
    // before it has its name. The bytes are on disk; closing only unlocks.
    return linkIntoPlace(temporary.path, catalogue) ? StarterCopy::Copied
                                                    : StarterCopy::KeptExisting;
}

std::filesystem::path userWorkshopFolder()
{
    std::filesystem::path home;
    if (const char *variable = std::getenv("HOME"); variable && *variable) {
        home = variable;
    } else {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        struct passwd entry;
        struct passwd *found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? home : home / WorkshopFolderName;
}

std::string workshopFolderProblem(const std::filesystem::path &folder)
{
    if (folder.empty())
        return "--atelier : aucun dossier personnel connu (HOME est vide)";
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return {};
    return "pas de dossier de l'atelier « " + printableText(folder.string()) + " » : " +
           (std::filesystem::exists(folder, ec) ? "ce n'est pas un dossier"
                                                : "ovarel --atelier le crée à son premier "
                                                  "lancement");
}
