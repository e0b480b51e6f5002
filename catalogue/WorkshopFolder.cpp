#include "WorkshopFolder.h"

#include "CatalogueCsv.h"
#include "CatalogueFile.h"
#include "FileSystem.h"
#include "TemporaryFile.h"
#include "Utf8Path.h"

#include <system_error>
#include <vector>

StarterCopy prepareWorkshopFolder(const std::filesystem::path &folder,
                                  const std::filesystem::path &starter)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw fileErrorOf(error);
    if (!std::filesystem::is_directory(folder))
        throw FileError(FileErrorCode::InvalidName);

    const std::filesystem::path catalogue = folder / CatalogueFileName;
    if (pathInfo(catalogue, Links::Own))
        return StarterCopy::KeptExisting;

    OpenOptions reading;
    reading.wait = true;
    const Opened in = openFile(starter, reading);
    if (!in) {
        if (in.error->code() == FileErrorCode::NotFound)
            return StarterCopy::NoStarter;
        throw *in.error;
    }

    // Named as the temporary files of saves are, and locked while written: a
    // save that tidies the folder removes it only once its writer is gone.
    TemporaryFile temporary(catalogue);
    if (!temporary.created())
        throw temporary.error();
    const FileHandle &out = temporary.file();
    readToEnd(in.file, [&out](const char *data, std::size_t size) { writeFully(out, data, size); });
    syncFile(out);
    // Still open, so still locked: a tidying save cannot take the copy away
    // before it has its name. The bytes are on disk; closing only unlocks.
    return linkWithoutReplacing(temporary.path(), catalogue) ? StarterCopy::Copied
                                                             : StarterCopy::KeptExisting;
}

std::filesystem::path userWorkshopFolder()
{
    const std::filesystem::path parent = userDocumentsFolder();
    return parent.empty() ? parent : parent / WorkshopFolderName;
}

std::string workshopFolderProblem(const std::filesystem::path &folder)
{
    if (folder.empty())
#ifdef _WIN32
        return "--atelier : aucun dossier Documents connu";
#else
        return "--atelier : aucun dossier personnel connu (HOME est vide)";
#endif
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return {};
    return "pas de dossier de l'atelier « " + printableText(utf8Of(folder)) + " » : " +
           (std::filesystem::exists(folder, ec) ? "ce n'est pas un dossier"
                                                : "ovarel --atelier le crée à son premier "
                                                  "lancement");
}
