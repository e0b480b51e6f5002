#include "CatalogueTable.h"

#include <system_error>

namespace {

std::filesystem::path absolutePath(const std::filesystem::path &path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

} // namespace

LoadResult TCatalogueTable::loadCatalogue(const std::filesystem::path &path,
                                          const std::function<void(const TMatiere &)> &appended)
{
    NbMatieres = 0;
    Surplus.clear();
    tidyCatalogueFolder(path);

    const std::filesystem::path absolute = absolutePath(path);
    Known.reset();
    FileStamp stamp;
    const auto receiver = [&](const TMatiere &m) {
        // The count is 8-bit: a 256th material would wrap it to 0.
        if (NbMatieres == MaxMatieres) {
            Surplus.push_back(m);
            return;
        }
        Matieres[NbMatieres] = m;
        ++NbMatieres;
        if (appended)
            appended(m);
    };
    bool opened = false;
    try {
        opened = readCatalogueFile(path, receiver, {}, &stamp);
    } catch (const FileError &e) {
        // A file cut inside a record was still read to its end: what it holds is known.
        if (e.code() == FileErrorCode::ReadBeyondEnd)
            Known = KnownFile{absolute, stamp};
        throw;
    }
    if (!opened) {
        // No file at all: a later save may create it, unless another program did meanwhile.
        bool missing = false;
        try {
            missing = !pathInfo(path, Links::Own);
        } catch (const FileError &) {
            // Something is there that cannot be looked at: not known to be missing.
        }
        if (missing)
            Known = KnownFile{absolute, std::nullopt};
        return {};
    }
    Known = KnownFile{absolute, stamp};
    CatalogueCharge = true;
    return {true, static_cast<int>(Surplus.size())};
}

std::optional<int> TCatalogueTable::findMatiere(std::string_view nameUtf8) const
{
    for (int i = NbMatieres - 1; i >= 0; --i) {
        if (shortTextToUtf8(Matieres[i].Reference) == nameUtf8)
            return i;
    }
    return std::nullopt;
}

void TCatalogueTable::addMatiere(const TMatiere &matiere)
{
    if (NbMatieres == MaxMatieres)
        throw CatalogueError(CatalogueFullMessage);
    Matieres[NbMatieres] = matiere;
    ++NbMatieres;
    IndexMatiere = static_cast<std::uint8_t>(NbMatieres - 1);
}

void TCatalogueTable::storeMatiere(const TMatiere &matiere)
{
    if (!hasCurrent())
        throw CatalogueError(NoCurrentToStoreMessage);
    Matieres[IndexMatiere] = matiere;
}

DeleteListChange TCatalogueTable::deleteMatiere()
{
    if (!hasCurrent())
        throw CatalogueError(NoCurrentToDeleteMessage);
    const int c = IndexMatiere;
    const int n = NbMatieres;
    DeleteListChange change;
    if (c != n - 1) {
        // A copy: slot n-1 keeps its content, which the page may read later.
        Matieres[c] = Matieres[n - 1];
        change.renamedEntry = c;
    }
    NbMatieres = static_cast<std::uint8_t>(n - 1);
    IndexMatiere = static_cast<std::uint8_t>(c == 0 ? 1 : c - 1);
    CatalogueModifie = true;
    return change;
}

void TCatalogueTable::saveCatalogue(const std::filesystem::path &path, bool overwriteOtherChanges)
{
    std::vector<TMatiere> records(Matieres.begin(), Matieres.begin() + NbMatieres);
    records.insert(records.end(), Surplus.begin(), Surplus.end());
    const std::filesystem::path absolute = absolutePath(path);
    SaveOptions options;
    if (!overwriteOtherChanges && Known && Known->path == absolute)
        options.expected = Known->stamp;
    const FileStamp written = writeCatalogueFile(records, path, options);
    Known = KnownFile{absolute, written};
}
