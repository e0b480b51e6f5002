#include "CatalogueTable.h"

LoadResult TCatalogueTable::loadCatalogue(const std::filesystem::path &path,
                                          const std::function<void(const TMatiere &)> &appended)
{
    NbMatieres = 0;
    Surplus.clear();
    const bool opened = readCatalogueFile(path, [&](const TMatiere &m) {
        // The count is 8-bit: a 256th material would wrap it to 0.
        if (NbMatieres == MaxMatieres) {
            Surplus.push_back(m);
            return;
        }
        Matieres[NbMatieres] = m;
        ++NbMatieres;
        if (appended)
            appended(m);
    });
    if (!opened)
        return {};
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

void TCatalogueTable::saveCatalogue(const std::filesystem::path &path) const
{
    std::vector<TMatiere> records(Matieres.begin(), Matieres.begin() + NbMatieres);
    records.insert(records.end(), Surplus.begin(), Surplus.end());
    writeCatalogueFile(records, path);
}
