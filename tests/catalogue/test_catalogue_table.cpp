/*
 * Exercises a material table that holds at most 255 records, through its load, search, add, store,
 * delete and save calls, on files written raw to a temporary folder. The shared fixture owns the
 * table, the file path and the list of names reported while loading, and the parameterised suites
 * derive from it, so each test starts from a fresh table. Most tests fill the table, choose the
 * current slot by hand, make one call, then compare the names, counters and flags or the raw
 * bytes. Slots beyond the count keep old content, and several tests rely on that. Records beyond
 * the limit are held apart and written back on save.
 */
#include "CatalogueTable.h"
#include "SystemHelpers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the order of the names and accepts duplicates, which the search tests need.
std::vector<TMatiere> namedRecords(const std::vector<std::string> &names)
{
    std::vector<TMatiere> records;
    for (std::size_t i = 0; i < names.size(); ++i)
        records.push_back(sampleMatiere(names[i], static_cast<int>(i)));
    return records;
}

// The names are M0, M1 and so on, so a record that lands in the wrong slot shows by its name.
std::vector<TMatiere> countedRecords(int count)
{
    std::vector<TMatiere> records;
    for (int i = 0; i < count; ++i)
        records.push_back(sampleMatiere("M" + std::to_string(i), i));
    return records;
}

class CatalogueTable : public ::testing::Test
{
protected:
    // Must stay declared before file: members are initialised in declaration order and file is
    // built from folder.
    TempFolder folder;
    fs::path file = folder / "matiere.ref";
    TCatalogueTable table;
    // Names in the order the load reported them. Nothing here empties the list, so a second load
    // in one test adds to it.
    std::vector<std::string> appended;

    // Loads through the callback form and records each reported name. An exception passes through
    // to the test, and the names reported before it stay in appended.
    LoadResult load(const fs::path &path)
    {
        return table.loadCatalogue(
            path, [this](const TMatiere &m) { appended.push_back(shortTextToUtf8(m.Reference)); });
    }

    // Goes through addMatiere, so the last name added ends up as the current one. Tests that need
    // another current slot set IndexMatiere after this call, not before. Records already in the
    // table are kept.
    void fill(const std::vector<std::string> &names)
    {
        for (const TMatiere &m : namedRecords(names))
            table.addMatiere(m);
    }

    // Stops at NbMatieres, so stale slots are left out. Tests that care about those read Matieres
    // directly.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < table.NbMatieres; ++i)
            out.push_back(shortTextToUtf8(table.Matieres[i].Reference));
        return out;
    }

    // Copies the bytes of the object itself, with an explicit length so that zero bytes do not end
    // the string. Of a member that keeps its elements on the heap, just the handle is compared,
    // not the elements. Meant for before and after checks on the same table.
    std::string snapshot() const { return {reinterpret_cast<const char *>(&table), sizeof table}; }
};

// --- loadCatalogue -----------------------------------------------------------

struct LoadCase
{
    // Becomes part of the test name, so it must be unique within the suite and made of plain
    // letters, digits or underscores, as GoogleTest requires.
    const char *name;
    int records;
    // Expected count and expectedNotRead add up to records: 300 in the file gives 255 in the table
    // and 45 aside.
    int expectedCount;
    int expectedNotRead;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const LoadCase &row, std::ostream *os)
{
    *os << row.name;
}

class LoadSizes : public CatalogueTable, public ::testing::WithParamInterface<LoadCase>
{
};

// Covers the sizes around the limit. The file is a plain run of records with no header, which is
// why offsets are multiples of sizeof(TMatiere).
TEST_P(LoadSizes, LoadsAtMost255AndCountsTheRest)
{
    const std::vector<TMatiere> records = countedRecords(GetParam().records);
    writeBytes(file, bytesOf(records));
    // Both values are set beforehand to show that a load leaves them alone. Index 7 lies beyond
    // the count for the empty and three-record files and is still kept.
    table.IndexMatiere = 7;
    table.CatalogueModifie = true;
    const std::string before = readBytes(file);

    const LoadResult result = load(file);

    // True means that the file was opened and read to its end, even when some records did not fit;
    // recordsNotRead tells that part.
    EXPECT_TRUE(result);
    EXPECT_EQ(result.recordsNotRead, GetParam().expectedNotRead);
    EXPECT_EQ(table.NbMatieres, GetParam().expectedCount);
    EXPECT_TRUE(table.CatalogueCharge);
    EXPECT_EQ(table.IndexMatiere, 7);
    EXPECT_TRUE(table.CatalogueModifie);
    // An assertion, not an expectation, because the loop below indexes appended.
    ASSERT_EQ(appended.size(), static_cast<std::size_t>(GetParam().expectedCount));
    for (int i = 0; i < table.NbMatieres; ++i) {
        // Compares the whole record byte for byte, not just its name.
        EXPECT_EQ(std::memcmp(&table.Matieres[i], &records[i], sizeof(TMatiere)), 0) << i;
        EXPECT_EQ(appended[i], "M" + std::to_string(i));
    }
    // The records beyond the 255th are kept aside as read, in file order.
    ASSERT_EQ(table.Surplus.size(), static_cast<std::size_t>(GetParam().expectedNotRead));
    // With 300 records the tail starts at byte 255 * sizeof(TMatiere) and holds 45 records. When
    // everything fitted, the offset equals the file size and substr gives an empty string rather
    // than throwing.
    EXPECT_EQ(bytesOf(table.Surplus), before.substr(table.NbMatieres * sizeof(TMatiere)));
    EXPECT_EQ(readBytes(file), before); // loading writes nothing
}

// 255 is the last size that fits whole and 256 the first that leaves a record over, so an
// off-by-one in the limit fails one of the two.
INSTANTIATE_TEST_SUITE_P(Files, LoadSizes,
                         ::testing::Values(LoadCase{"Empty", 0, 0, 0}, LoadCase{"Three", 3, 3, 0},
                                           LoadCase{"Exactly255", 255, 255, 0},
                                           LoadCase{"OneTooMany", 256, 255, 1},
                                           LoadCase{"Many", 300, 255, 45}),
                         [](const auto &info) { return std::string(info.param.name); });

// Pins the exact text, accents and spacing included. A change of the limit must change this
// wording too.
TEST_F(CatalogueTable, TooManyMaterialsMessageIsFrench)
{
    EXPECT_STREQ(TooManyMaterialsMessage,
                 "Le fichier contient plus de 255 matières : seules les 255 premières sont "
                 "affichées ; les suivantes sont conservées telles quelles dans le fichier.");
}

TEST_F(CatalogueTable, FileThatCannotBeOpenedLeavesAnEmptyTable)
{
    // Two materials are present beforehand, so the zero count below must come from the failed load
    // itself. The file has not been created, and that is reported by a false result, not by an
    // exception.
    fill({"P", "Q"});
    const LoadResult result = load(file);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.recordsNotRead, 0);
    EXPECT_EQ(table.NbMatieres, 0);
    EXPECT_FALSE(table.CatalogueCharge);
    EXPECT_TRUE(appended.empty());
    // The slots are not cleared: the page shows slot 0 after such a load.
    EXPECT_EQ(shortTextToUtf8(table.Matieres[0].Reference), "P");
}

// The load overwrites slots 0 and 1 and sets the count to 2, while R and S stay readable in slots
// 2 and 3. Code that walks the slots must therefore stop at the count.
TEST_F(CatalogueTable, LoadingDoesNotClearTheSlotsBeyondTheCount)
{
    fill({"P", "Q", "R", "S"});
    writeBytes(file, bytesOf(namedRecords({"X", "Y"})));
    EXPECT_TRUE(load(file));
    EXPECT_EQ(names(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(shortTextToUtf8(table.Matieres[2].Reference), "R");
    EXPECT_EQ(shortTextToUtf8(table.Matieres[3].Reference), "S");
}

TEST_F(CatalogueTable, FileErrorKeepsWhatWasReadAndLeavesTheFlags)
{
    const std::string bytes = bytesOf(countedRecords(3));
    // One byte short of three records: two are whole and the third is cut.
    writeBytes(file, bytes.substr(0, bytes.size() - 1));
    table.IndexMatiere = 2;
    try {
        load(file);
        // Reached when load returns normally. The try block is used instead of EXPECT_THROW
        // because the error code is checked as well.
        ADD_FAILURE() << "no error for a file that ends inside a record";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 100);
    }
    // The two whole records are counted and were reported, so after an error the table is partly
    // loaded rather than restored. CatalogueCharge stays clear because the end of the file was not
    // reached properly.
    EXPECT_EQ(table.NbMatieres, 2);
    EXPECT_EQ(appended, (std::vector<std::string>{"M0", "M1"}));
    EXPECT_FALSE(table.CatalogueCharge);
    EXPECT_EQ(table.IndexMatiere, 2);
    EXPECT_FALSE(table.CatalogueModifie);
}

// The cut falls in the 260th record, past what the table can hold. The error still appears, which
// shows that the surplus records are really read and not skipped.
TEST_F(CatalogueTable, FileErrorAfter255KeepsThe255)
{
    const std::string bytes = bytesOf(countedRecords(260));
    writeBytes(file, bytes.substr(0, bytes.size() - 10));
    EXPECT_THROW(load(file), FileError);
    EXPECT_EQ(table.NbMatieres, 255);
    EXPECT_FALSE(table.CatalogueCharge);
}

// The flag tells that some load has succeeded, not that the table holds anything now: after the
// second, failed load the count is 0 and the flag is still set.
TEST_F(CatalogueTable, CatalogueChargeIsNeverCleared)
{
    writeBytes(file, bytesOf(countedRecords(2)));
    ASSERT_TRUE(load(file));
    fs::remove(file);
    EXPECT_FALSE(load(file));
    EXPECT_TRUE(table.CatalogueCharge);
    EXPECT_EQ(table.NbMatieres, 0);
}

// --- findMatiere -------------------------------------------------------------

struct FindCase
{
    const char *name;
    std::string wanted;
    // Slot expected from the search, or nullopt when no counted slot has that name.
    std::optional<int> index;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const FindCase &row, std::ostream *os)
{
    *os << row.name;
}

class FindMatiere : public CatalogueTable, public ::testing::WithParamInterface<FindCase>
{
protected:
    void SetUp() override
    {
        // Fills slots 0 to 5. Silicone is in slots 0 and 3, and the two spellings of Résine PU
        // differ by one blank.
        fill({"Silicone", "Résine PU", "silicone", "Silicone", "Résine  PU", "€uro"});
        // A stale slot beyond the count is never found.
        table.Matieres[6] = sampleMatiere("Fantôme");
    }
};

// With duplicates the highest slot wins: Silicone gives 3, not 0. Case, accents and blanks all
// count, and a prefix is no match.
TEST_P(FindMatiere, FindsTheLastExactMatch)
{
    EXPECT_EQ(table.findMatiere(GetParam().wanted), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindMatiere,
    ::testing::Values(FindCase{"LastOfTwo", "Silicone", 3}, FindCase{"CaseCounts", "silicone", 2},
                      FindCase{"Accented", "Résine PU", 1},
                      FindCase{"BlanksCount", "Résine  PU", 4},
                      FindCase{"TrailingBlankCounts", "Silicone ", std::nullopt},
                      FindCase{"AccentCounts", "Resine PU", std::nullopt},
                      FindCase{"Prefix", "Sili", std::nullopt}, FindCase{"EuroSign", "€uro", 5},
                      FindCase{"Empty", "", std::nullopt},
                      FindCase{"StaleSlot", "Fantôme", std::nullopt},
                      // The character is stored as "?" elsewhere: it must not match "?".
                      FindCase{"Unmappable", "Āuro", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty name is searched like any other and is found in slot 1 here. The Empty row above gives
// nullopt because no counted slot there has an empty name.
TEST_F(CatalogueTable, EmptyNameFindsAnEmptyName)
{
    fill({"A", ""});
    EXPECT_EQ(table.findMatiere(""), 1);
}

// --- addMatiere, storeMatiere ------------------------------------------------

TEST_F(CatalogueTable, AddAppendsAndMakesCurrent)
{
    fill({"P", "Q"});
    // Moves the current slot away from the end, so the index 2 checked below has to come from the
    // add.
    table.IndexMatiere = 0;
    table.addMatiere(newMatiere());
    EXPECT_EQ(names(), (std::vector<std::string>{"P", "Q", "New Réf."}));
    EXPECT_EQ(table.IndexMatiere, 2);
    EXPECT_FALSE(table.CatalogueModifie);
    EXPECT_FALSE(table.CatalogueCharge);
}

TEST_F(CatalogueTable, AddReaches255ThenRefuses)
{
    // 254 records leave one free slot. The next add takes index 254, the last valid one, and the
    // one after it must be refused.
    for (const TMatiere &m : countedRecords(254))
        table.addMatiere(m);
    table.addMatiere(sampleMatiere("Last"));
    EXPECT_EQ(table.NbMatieres, 255);
    EXPECT_EQ(table.IndexMatiere, 254);

    // An index other than 254 lets the snapshot show whether a refused add moved the current slot
    // before throwing.
    table.IndexMatiere = 10;
    const std::string before = snapshot();
    try {
        table.addMatiere(sampleMatiere("One too many"));
        ADD_FAILURE() << "a 256th material was added";
    } catch (const CatalogueError &e) {
        EXPECT_STREQ(e.what(), CatalogueFullMessage);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_STREQ(CatalogueFullMessage,
                 "Le catalogue est plein : il ne peut pas contenir plus de 255 matières.");
}

TEST_F(CatalogueTable, StoreOverwritesTheCurrentOnly)
{
    fill({"P", "Q", "R"});
    table.IndexMatiere = 1;
    const TMatiere stored = sampleMatiere("Q2", 42);
    table.storeMatiere(stored);
    EXPECT_EQ(names(), (std::vector<std::string>{"P", "Q2", "R"}));
    // The whole record must have been replaced, not just the name.
    EXPECT_EQ(std::memcmp(&table.Matieres[1], &stored, sizeof stored), 0);
    EXPECT_EQ(table.NbMatieres, 3);
    EXPECT_EQ(table.IndexMatiere, 1);
    // Storing leaves the flag alone, unlike deleting, which sets it.
    EXPECT_FALSE(table.CatalogueModifie);
}

// Store and delete with no current material: refused, nothing changes.
struct RefusalCase
{
    const char *name;
    int count;
    // Converted to the 8-bit IndexMatiere in SetUp, so it must stay within 0 to 255.
    int index;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const RefusalCase &row, std::ostream *os)
{
    *os << row.name;
}

class NoCurrentMaterial : public CatalogueTable, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    void SetUp() override
    {
        for (const TMatiere &m : countedRecords(GetParam().count))
            table.addMatiere(m);
        // Puts a plausible record just past the count. In the IndexAtCount row the index points at
        // it, so the refusal has to come from comparing index and count, not from an empty slot.
        table.Matieres[GetParam().count] = sampleMatiere("Stale");
        // Set after the adds, since each of them moves the index.
        table.IndexMatiere = static_cast<std::uint8_t>(GetParam().index);
    }
};

// The message is checked as well as the type, because storing and deleting throw the same
// exception class with different texts.
TEST_P(NoCurrentMaterial, StoreIsRefused)
{
    const std::string before = snapshot();
    try {
        table.storeMatiere(sampleMatiere("New"));
        ADD_FAILURE() << "stored with no current material";
    } catch (const CatalogueError &e) {
        EXPECT_STREQ(e.what(), NoCurrentToStoreMessage);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(NoCurrentMaterial, DeleteIsRefused)
{
    const std::string before = snapshot();
    try {
        table.deleteMatiere();
        ADD_FAILURE() << "deleted with no current material";
    } catch (const CatalogueError &e) {
        EXPECT_STREQ(e.what(), NoCurrentToDeleteMessage);
    }
    EXPECT_EQ(snapshot(), before);
}

// A current material exists when the index is below the count. Each row breaks that: 0 and 1
// against a count of 0, then 2 and 200 against a count of 2.
INSTANTIATE_TEST_SUITE_P(Tables, NoCurrentMaterial,
                         ::testing::Values(RefusalCase{"EmptyIndex0", 0, 0},
                                           RefusalCase{"EmptyIndex1", 0, 1},
                                           RefusalCase{"IndexAtCount", 2, 2},
                                           RefusalCase{"IndexBeyondCount", 2, 200}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- deleteMatiere -----------------------------------------------------------

struct DeleteCase
{
    const char *name;
    std::vector<std::string> before;
    int current;
    std::vector<std::string> after;
    // One less than the deleted slot, except that deleting slot 0 gives 1. That may equal or
    // exceed the new count, which leaves no current material.
    int newIndex;
    // List entry whose name changes because the last material moved into it, or nullopt when the
    // deleted material was itself the last.
    std::optional<int> renamedEntry;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const DeleteCase &row, std::ostream *os)
{
    *os << row.name;
}

class DeleteMatiere : public CatalogueTable, public ::testing::WithParamInterface<DeleteCase>
{
};

// Deletion does not shift the slots, so the order changes. With P, Q, R, S and index 1, S is
// copied into slot 1, the count drops to 3, the index becomes 0 and entry 1 is reported as
// renamed.
TEST_P(DeleteMatiere, LastTakesThePlaceAndTheIndexMoves)
{
    fill(GetParam().before);
    table.IndexMatiere = static_cast<std::uint8_t>(GetParam().current);
    // Taken from the row, as the table's last slot is outside the count after the deletion.
    const std::string last = GetParam().before.back();

    const DeleteListChange change = table.deleteMatiere();

    EXPECT_EQ(names(), GetParam().after);
    EXPECT_EQ(table.IndexMatiere, GetParam().newIndex);
    EXPECT_EQ(change.renamedEntry, GetParam().renamedEntry);
    EXPECT_TRUE(table.CatalogueModifie);
    // The old last slot keeps its content: the page may show it next.
    EXPECT_EQ(shortTextToUtf8(table.Matieres[table.NbMatieres].Reference), last);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteMatiere,
    ::testing::Values(DeleteCase{"SecondOfFour", {"P", "Q", "R", "S"}, 1, {"P", "S", "R"}, 0, 1},
                      DeleteCase{
                          "LastOfFour", {"P", "Q", "R", "S"}, 3, {"P", "Q", "R"}, 2, std::nullopt},
                      DeleteCase{"FirstOfFour", {"P", "Q", "R", "S"}, 0, {"S", "Q", "R"}, 1, 0},
                      DeleteCase{"FirstOfTwo", {"P", "Q"}, 0, {"Q"}, 1, 0},
                      DeleteCase{"OnlyOne", {"P"}, 0, {}, 1, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The index becomes 1 while the count is also 1, so there is no current material. Slot 1 still
// reads Q, but the search stops at the count and returns the copy in slot 0.
TEST_F(CatalogueTable, AfterDeletingTheFirstOfTwoTheNameFindsSlotZero)
{
    fill({"P", "Q"});
    table.IndexMatiere = 0;
    table.deleteMatiere();
    EXPECT_FALSE(table.hasCurrent());
    EXPECT_EQ(shortTextToUtf8(table.Matieres[1].Reference), "Q");
    EXPECT_EQ(table.findMatiere("Q"), 0);
}

TEST_F(CatalogueTable, DeletingTheOnlyMaterialRefusesUntilAnAdd)
{
    fill({"P"});
    table.IndexMatiere = 0;
    table.deleteMatiere();
    EXPECT_EQ(table.NbMatieres, 0);
    // Index 1 with a count of 0, so both calls below are refused. The add then takes slot 0 and
    // makes it current, and storing works again.
    EXPECT_EQ(table.IndexMatiere, 1);
    EXPECT_THROW(table.storeMatiere(sampleMatiere("X")), CatalogueError);
    EXPECT_THROW(table.deleteMatiere(), CatalogueError);
    table.addMatiere(newMatiere());
    EXPECT_EQ(table.IndexMatiere, 0);
    EXPECT_NO_THROW(table.storeMatiere(sampleMatiere("X")));
}

TEST_F(CatalogueTable, DeletingFromAFullTableFreesASlot)
{
    for (const TMatiere &m : countedRecords(255))
        table.addMatiere(m);
    // Already 254 after the last add; written out to show that the last slot is the one deleted.
    table.IndexMatiere = 254;
    table.deleteMatiere();
    EXPECT_EQ(table.NbMatieres, 254);
    EXPECT_NO_THROW(table.addMatiere(newMatiere()));
    EXPECT_EQ(table.NbMatieres, 255);
}

// --- Flags -------------------------------------------------------------------

enum class Flag
{
    // Expects the starting value, whichever it was. There is no value for a cleared flag, since
    // none of the events below clears one.
    Unchanged,
    Set
};

struct FlagCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the rows must not capture anything; the table
    // and the path come in as arguments.
    void (*event)(TCatalogueTable &, const fs::path &file);
    Flag charge;
    Flag modifie;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const FlagCase &row, std::ostream *os)
{
    *os << row.name;
}

class Flags : public CatalogueTable,
              public ::testing::WithParamInterface<std::tuple<FlagCase, bool>>
{
};

// Run from both starting states, so that a flag cleared or set by mistake shows.
TEST_P(Flags, FollowTheEvent)
{
    const auto &[row, start] = GetParam();
    // Written for every row, though just the load reads it. Index 1 of three materials gives the
    // delete and the store a current slot.
    writeBytes(file, bytesOf(countedRecords(3)));
    fill({"P", "Q", "R"});
    table.IndexMatiere = 1;
    // Set after fill, right before the event, so that nothing but the event can change the flags.
    table.CatalogueCharge = start;
    table.CatalogueModifie = start;
    row.event(table, file);
    // For LoadToTheEnd starting from clear flags, CatalogueCharge must become true and
    // CatalogueModifie stay false.
    EXPECT_EQ(table.CatalogueCharge, row.charge == Flag::Set ? true : start);
    EXPECT_EQ(table.CatalogueModifie, row.modifie == Flag::Set ? true : start);
}

INSTANTIATE_TEST_SUITE_P(Events, Flags,
                         ::testing::Combine(
                             ::testing::Values(FlagCase{"LoadToTheEnd",
                                                        [](TCatalogueTable &t, const fs::path &f) {
                                                            // Called without a callback, which is optional.
                                                            t.loadCatalogue(f);
                                                        },
                                                        Flag::Set, Flag::Unchanged},
                                               FlagCase{"Delete",
                                                        [](TCatalogueTable &t, const fs::path &) {
                                                            t.deleteMatiere();
                                                        },
                                                        Flag::Unchanged, Flag::Set},
                                               FlagCase{"Add",
                                                        [](TCatalogueTable &t, const fs::path &) {
                                                            t.addMatiere(newMatiere());
                                                        },
                                                        Flag::Unchanged, Flag::Unchanged},
                                               // The page clears CatalogueModifie once the save
                                               // succeeded; the table does not.
                                               FlagCase{"StoreAndSave",
                                                        [](TCatalogueTable &t, const fs::path &f) {
                                                            t.storeMatiere(newMatiere());
                                                            t.saveCatalogue(f);
                                                        },
                                                        Flag::Unchanged, Flag::Unchanged}),
                             ::testing::Bool()),
                         [](const auto &info) {
                             // Combine runs each of the four events from both starting values,
                             // eight tests in all, with names such as Delete_FromSet.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_FromSet" : "_FromClear");
                         });

// --- saveCatalogue -----------------------------------------------------------

TEST_F(CatalogueTable, SaveWritesTheCountedSlotsInOrder)
{
    // After Q is deleted the counted slots are P, S, R, and the old S is still in slot 3. Reading
    // back 3 records shows that this stale slot was not written.
    fill({"P", "Q", "R", "S"});
    table.IndexMatiere = 1;
    table.deleteMatiere();
    table.saveCatalogue(file);

    TCatalogueTable again;
    ASSERT_TRUE(again.loadCatalogue(file));
    ASSERT_EQ(again.NbMatieres, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&again.Matieres[i], &table.Matieres[i], sizeof(TMatiere)), 0);
}

TEST_F(CatalogueTable, SaveGoesToTheWorkingFolderByDefault)
{
    fill({"P"});
    const fs::path previous = fs::current_path();
    // The default name is relative, so the file must appear in the temporary folder under the same
    // name as file.
    fs::current_path(folder.path());
    table.saveCatalogue();
    // The working folder belongs to the whole process, so it is put back before the check and
    // before other tests run.
    fs::current_path(previous);
    EXPECT_EQ(readBytes(file), bytesOf({table.Matieres[0]}));
}

// The records beyond the 255th are not shown, but a save writes them back after
// the table's materials, byte for byte: no material of the file is lost.
TEST_F(CatalogueTable, SaveAfterALoadOfMoreThan255KeepsTheRest)
{
    const std::string all = bytesOf(noisyRecords(300));
    writeBytes(file, all);
    ASSERT_EQ(load(file).recordsNotRead, 45);
    table.saveCatalogue(file);
    EXPECT_EQ(readBytes(file), all);

    // After a deletion the rest still follows the table's materials.
    table.IndexMatiere = 254;
    // Slot 254 is the last one shown. The file must lose that record alone, leaving 254 from the
    // table and then the 45 kept aside, 299 in all.
    table.deleteMatiere();
    table.saveCatalogue(file);
    EXPECT_EQ(readBytes(file),
              all.substr(0, 254 * sizeof(TMatiere)) + all.substr(255 * sizeof(TMatiere)));
}

TEST_F(CatalogueTable, EachLoadForgetsTheRestOfThePreviousFile)
{
    writeBytes(file, bytesOf(noisyRecords(300)));
    ASSERT_TRUE(load(file));
    const fs::path other = folder / "other.ref";
    const std::string three = bytesOf(countedRecords(3));
    writeBytes(other, three);
    ASSERT_EQ(load(other).recordsNotRead, 0);
    // Saved over the 300-record file on purpose: had the 45 surplus records survived the second
    // load, they would follow the three.
    table.saveCatalogue(file);
    EXPECT_EQ(readBytes(file), three);

    // The failed load sets the count to 0 and leaves no surplus, so the save that follows
    // truncates the file to nothing.
    ASSERT_FALSE(load(folder / "missing.ref"));
    table.saveCatalogue(file);
    EXPECT_EQ(readBytes(file), "");
}

TEST_F(CatalogueTable, FailedSaveKeepsTheFileAndTheTable)
{
    fill({"P", "Q"});
    table.saveCatalogue(file);
    const std::string old = readBytes(file);
    table.IndexMatiere = 0;
    // Makes the table differ from the file, so a save that wrote part of it would show in the
    // comparison with old.
    table.storeMatiere(sampleMatiere("P2"));
    const std::string before = snapshot();
    {
        ImmutableFlag immutable(file);
        // Without the flag the save would succeed and the test would prove nothing. The skip
        // returns from the test, so the checks after the block do not run either.
        if (!immutable.ok())
            GTEST_SKIP() << "the immutable flag cannot be set here";
        try {
            table.saveCatalogue(file);
            ADD_FAILURE() << "an immutable file was written";
        } catch (const FileError &e) {
            EXPECT_EQ(e.code(), 5);
        }
    }
    EXPECT_EQ(readBytes(file), old);
    // A failed save must not alter the table, so that the user's change is still there for another
    // try.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
