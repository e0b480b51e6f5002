#pragma once

// The catalogue in memory: a fixed table of materials with a count, the current
// index and two flags. The material page keeps its drop-down list of names in
// step with it, as each operation tells.

#include "CatalogueError.h"
#include "CatalogueFile.h"
#include "Matiere.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The table holds at most 255 materials: the count is 8-bit, so slot 255 could
// only be counted by a count of 256.
inline constexpr int MaxMatieres = 255;

// The texts the page shows for a refusal or a load that stopped at 255 materials.
inline constexpr const char *CatalogueFullMessage =
    "Le catalogue est plein : il ne peut pas contenir plus de 255 matières.";
inline constexpr const char *NoCurrentToStoreMessage =
    "Aucune matière n'est sélectionnée : enregistrement impossible.";
inline constexpr const char *NoCurrentToDeleteMessage =
    "Aucune matière n'est sélectionnée : suppression impossible.";
inline constexpr const char *TooManyMaterialsMessage =
    "Le fichier contient plus de 255 matières : seules les 255 premières sont affichées ; les "
    "suivantes sont conservées telles quelles dans le fichier.";

// What a load did.
struct LoadResult
{
    bool opened = false;    // the file could be opened (and was read to its end)
    int recordsNotRead = 0; // records beyond the 255th, kept aside in Surplus
    explicit operator bool() const { return opened; }
};

// How the drop-down list follows a deletion: when renamedEntry is set, that entry
// takes the name of the last entry; then the last entry is removed.
struct DeleteListChange
{
    std::optional<int> renamedEntry;
};

class TCatalogueTable
{
public:
    std::array<TMatiere, 256> Matieres{}; // slots 0 .. NbMatieres-1 hold the materials
    std::uint8_t NbMatieres = 0;
    std::uint8_t IndexMatiere = 0; // may stand at or beyond NbMatieres: then no material is current
    bool CatalogueCharge = false;  // a catalogue file has been read to its end
    bool CatalogueModifie = false; // the catalogue may differ from the file
    // The records of the file beyond the 255th, as read and in file order: the
    // table cannot hold them, but a save must not destroy them.
    std::vector<TMatiere> Surplus;

    // The catalogue file as this program last read or wrote it, so that a save
    // can tell another program's change from its own.
    struct KnownFile
    {
        std::filesystem::path path;     // absolute
        std::optional<FileStamp> stamp; // nullopt: there was no such file
    };
    std::optional<KnownFile> Known;

    // Resets the count (and Surplus) and fills the table from the file; the
    // slots beyond the new count keep their old content, as the page may read a
    // stale slot. `appended` runs for each material put in the table (the page
    // appends its name to the list). A file error goes to the caller with the
    // materials read so far left in place and CatalogueCharge unchanged. A file
    // of more than 255 records loads its first 255 into the table and keeps the
    // others in Surplus, counted in recordsNotRead (the page then shows
    // TooManyMaterialsMessage); that load counts as complete. The file's stamp
    // is kept in Known, and temporary files left by killed saves are removed.
    LoadResult loadCatalogue(const std::filesystem::path &path,
                             const std::function<void(const TMatiere &)> &appended = {});

    // The last material whose name is exactly `nameUtf8`.
    std::optional<int> findMatiere(std::string_view nameUtf8) const;

    // Appends and makes it current (the page appends the name to its list).
    // Throws CatalogueError (a refusal, its message French) when the table is
    // full; nothing changes then.
    void addMatiere(const TMatiere &matiere);

    // Overwrites the current material (the page renames list entry IndexMatiere).
    // Throws CatalogueError when no material is current; nothing changes then.
    void storeMatiere(const TMatiere &matiere);

    // Removes the current material, the last one taking its place, and chooses
    // the next current index. Throws CatalogueError when no material is current.
    DeleteListChange deleteMatiere();

    // Writes slots 0 .. NbMatieres-1, then the Surplus records, to `path` (by
    // default "matiere.ref" in the current working directory). Does not touch
    // CatalogueModifie. When this program last read or wrote that same file and
    // another program changed it since, throws CatalogueChanged and writes
    // nothing, unless `overwriteOtherChanges`. A file this program never read or
    // wrote is written without that check.
    void saveCatalogue(const std::filesystem::path &path = CatalogueFileName,
                       bool overwriteOtherChanges = false);

    bool hasCurrent() const { return IndexMatiere < NbMatieres; }
};
