/*
 * Checks how the workshop folder gets its first catalogue from an installed starter, and where
 * that folder is looked up. A fixture lays out a home and a starter in a scratch folder; table
 * rows then disturb that layout, call prepareWorkshopFolder and compare the result and the files
 * left behind. Further tests reuse the fixture for a second start, file permissions, a full disk,
 * a copy killed halfway and a refused home. The last part checks userWorkshopFolder, on POSIX by
 * changing HOME, which is restored after each test.
 */
#include "CatalogueFile.h"
#include "FileSystem.h"
#include "SystemHelpers.h"
#include "TempFolder.h"
#include "WorkshopFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What a row's folder holds after the call: the starter's bytes, the bytes that
// were there before, or no catalogue at all.
enum class Afterwards
{
    // Both this state and OldBytes also require that matiere.ref is the only name in the folder.
    StarterBytes,
    OldBytes,
    // Holds for a missing folder as well as for an empty one, since names() gives an empty set for
    // both.
    NoCatalogue,
    Untouched // something other than a file, checked by the row itself
};

struct Place
{
    fs::path home;
    // Not made by the fixture: creating it is left to the call under test or to the row's
    // `arrange`.
    fs::path folder;
    fs::path starter;
};

struct SeedCase
{
    const char *name;
    // May be null, which leaves the fixture's layout as it is.
    std::function<void(const Place &)> arrange;
    std::optional<StarterCopy> result; // nothing: a FileError with `error`
    std::string error;
    Afterwards afterwards;
    // Must be set in each Untouched row: the test body calls it without a check, and calling an
    // empty std::function throws.
    std::function<bool(const Place &)> stillThere = nullptr; // for Untouched
};

void PrintTo(const SeedCase &row, std::ostream *os)
{
    *os << row.name;
}

const std::string OldBytes = "the workshop's own catalogue";

class PrepareWorkshopFolder : public ::testing::TestWithParam<SeedCase>
{
protected:
    // Declared before `place`, whose initialisers build their paths from it.
    TempFolder scratch;
    Place place{scratch / "home", scratch / "home" / WorkshopFolderName,
                scratch / "share" / "matiere.ref"};
    // The checks compare files with this string, so a test that changes the starter on disk
    // through it must assign it first and then write the file.
    std::string starterBytes = bytesOf(noisyRecords(3));

    void SetUp() override
    {
        fs::create_directories(place.home);
        fs::create_directories(place.starter.parent_path());
        writeBytes(place.starter, starterBytes);
    }

    // Every name in the folder, so that a temporary copy left behind shows.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        if (fs::is_directory(place.folder))
            for (const auto &entry : fs::directory_iterator(place.folder))
                found.insert(entry.path().filename().string());
        return found;
    }
};

TEST_P(PrepareWorkshopFolder, CopiesOnlyWhereNoCatalogueIs)
{
    // The same steps serve each row: arrange, call, then look at the folder. Rows without a
    // `result` expect a FileError whose text equals `error`.
    const SeedCase &row = GetParam();
    if (row.arrange)
        row.arrange(place);

    if (row.result) {
        EXPECT_EQ(prepareWorkshopFolder(place.folder, place.starter), *row.result);
    } else {
        try {
            prepareWorkshopFolder(place.folder, place.starter);
            // Reached only if the call returns; it records the failure without throwing, so the
            // handler below is not entered.
            ADD_FAILURE() << "no error raised";
        } catch (const FileError &e) {
            EXPECT_EQ(std::string(e.what()), row.error);
        }
    }

    const fs::path catalogue = place.folder / "matiere.ref";
    switch (row.afterwards) {
    case Afterwards::StarterBytes:
        EXPECT_EQ(readBytes(catalogue), starterBytes);
        EXPECT_EQ(names(), std::set<std::string>{"matiere.ref"});
        break;
    case Afterwards::OldBytes:
        EXPECT_EQ(readBytes(catalogue), OldBytes);
        EXPECT_EQ(names(), std::set<std::string>{"matiere.ref"});
        break;
    case Afterwards::NoCatalogue:
        EXPECT_TRUE(names().empty());
        break;
    case Afterwards::Untouched:
        EXPECT_TRUE(row.stillThere(place));
        break;
    }
    // The starter itself is only ever read.
    if (fs::is_regular_file(place.starter)) {
        // Passed over in the rows that remove the starter or put a folder in its place.
        EXPECT_EQ(readBytes(place.starter), starterBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, PrepareWorkshopFolder,
    ::testing::Values(
        SeedCase{"FirstStart", nullptr, StarterCopy::Copied, "", Afterwards::StarterBytes},
        SeedCase{"HomeNotMadeYet", [](const Place &p) { fs::remove_all(p.home); },
                 StarterCopy::Copied, "", Afterwards::StarterBytes},
        SeedCase{"EmptyFolder", [](const Place &p) { fs::create_directory(p.folder); },
                 StarterCopy::Copied, "", Afterwards::StarterBytes},
        SeedCase{"OwnCatalogue",
                 [](const Place &p) {
                     fs::create_directory(p.folder);
                     writeBytes(p.folder / "matiere.ref", OldBytes);
                 },
                 StarterCopy::KeptExisting, "", Afterwards::OldBytes},
        SeedCase{"EmptyCatalogue",
                 [](const Place &p) {
                     fs::create_directory(p.folder);
                     writeBytes(p.folder / "matiere.ref", "");
                 },
                 StarterCopy::KeptExisting, "", Afterwards::Untouched,
                 [](const Place &p) {
                     return fs::is_regular_file(p.folder / "matiere.ref") &&
                            fs::file_size(p.folder / "matiere.ref") == 0;
                 }},
#ifndef _WIN32
        SeedCase{"LinkToAMissingFile",
                 [](const Place &p) {
                     fs::create_directory(p.folder);
                     // The link's target does not exist, so a test that follows links would report
                     // no catalogue. The name itself counts as taken: the link must stay, and
                     // nothing may be written through it to elsewhere.ref.
                     fs::create_symlink(p.home / "elsewhere.ref", p.folder / "matiere.ref");
                 },
                 StarterCopy::KeptExisting, "", Afterwards::Untouched,
                 [](const Place &p) {
                     return fs::read_symlink(p.folder / "matiere.ref") ==
                                p.home / "elsewhere.ref" &&
                            !fs::exists(p.home / "elsewhere.ref");
                 }},
#endif
        SeedCase{"CatalogueNameTakenByAFolder",
                 [](const Place &p) { fs::create_directories(p.folder / "matiere.ref"); },
                 StarterCopy::KeptExisting, "", Afterwards::Untouched,
                 [](const Place &p) { return fs::is_directory(p.folder / "matiere.ref"); }},
        SeedCase{"NoStarterInstalled", [](const Place &p) { fs::remove(p.starter); },
                 StarterCopy::NoStarter, "", Afterwards::NoCatalogue},
        SeedCase{"StarterIsAFolder",
                 [](const Place &p) {
                     // The file has to go first, because a folder cannot be made under a name that
                     // a file holds. On Linux, 21 is EISDIR, the error for reading a folder as a
                     // file.
                     fs::remove(p.starter);
                     fs::create_directory(p.starter);
                 },
                 std::nullopt, "I/O error 21", Afterwards::NoCatalogue},
        SeedCase{"FolderNameTakenByAFile", [](const Place &p) { writeBytes(p.folder, OldBytes); },
                 std::nullopt, "Invalid filename", Afterwards::Untouched,
                 [](const Place &p) { return readBytes(p.folder) == OldBytes; }}),
    [](const ::testing::TestParamInfo<SeedCase> &info) { return std::string(info.param.name); });

// The fixture's folders, for the cases that are not a table row.
class WorkshopFolderCopy : public PrepareWorkshopFolder
{
};

// Tests of this class run through TEST_F and so have no row: they must not call GetParam().
TEST_F(WorkshopFolderCopy, SecondStartKeepsTheChangedCatalogue)
{
    ASSERT_EQ(prepareWorkshopFolder(place.folder, place.starter), StarterCopy::Copied);
    // Stands for a catalogue changed after the first start. Its bytes differ from the starter's,
    // so a second copy would show.
    writeBytes(place.folder / "matiere.ref", OldBytes);
    EXPECT_EQ(prepareWorkshopFolder(place.folder, place.starter), StarterCopy::KeptExisting);
    EXPECT_EQ(readBytes(place.folder / "matiere.ref"), OldBytes);
    EXPECT_EQ(names(), std::set<std::string>{"matiere.ref"});
}

// The installed starter is read-only; the workshop's copy must be saved later.
TEST_F(WorkshopFolderCopy, CopyIsWritableUnderTheUmask)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and the umask";
#else
    fs::permissions(place.starter,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A new file asked for with 0666 comes out as 0640 under this umask (0666 & ~027), the mode
    // expected below. Taking over the starter's 0444 would leave the owner unable to write.
    const mode_t previous = ::umask(027);
    // Held in a variable so that the umask, which belongs to the whole process, is restored before
    // any ASSERT can leave the function.
    const StarterCopy result = prepareWorkshopFolder(place.folder, place.starter);
    ::umask(previous);
    ASSERT_EQ(result, StarterCopy::Copied);
    EXPECT_EQ(fs::status(place.folder / "matiere.ref").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

TEST_F(WorkshopFolderCopy, FullDiskLeavesNoCatalogue)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a tmpfs mounted for the test";
#else
    const fs::path mountPoint = scratch / "tiny";
    fs::create_directory(mountPoint);
    TinyTmpfs tiny(mountPoint, "64k");
    if (!tiny.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // About 200 kB, well over the 64 kB of the mounted file system, so the copy must run out of
    // room partway.
    starterBytes = bytesOf(noisyRecords(255));
    writeBytes(place.starter, starterBytes);
    // Only the destination moves to the small file system; the starter stays in the scratch
    // folder, where it has room.
    place.folder = mountPoint / WorkshopFolderName;
    try {
        prepareWorkshopFolder(place.folder, place.starter);
        ADD_FAILURE() << "200 kB were copied to a 64 kB file system";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 101);
        EXPECT_STREQ(e.what(), "Disk full");
    }
    // A half copy would load as a truncated catalogue: nothing at all is left.
    EXPECT_TRUE(names().empty());
    // Once there is room, the next start copies it whole.
    starterBytes = bytesOf(noisyRecords(20));
    // With 255 records taking about 200 kB, these 20 take some 16 kB and fit, provided the failed
    // copy no longer holds its space.
    writeBytes(place.starter, starterBytes);
    EXPECT_EQ(prepareWorkshopFolder(place.folder, place.starter), StarterCopy::Copied);
    EXPECT_EQ(readBytes(place.folder / "matiere.ref"), starterBytes);
#endif
}

// A start killed in the middle of the copy leaves only a temporary file, which
// the next save of the catalogue tidies away; while the copy is still being
// written, tidying leaves it alone.
TEST_F(WorkshopFolderCopy, KilledCopyIsTidiedAwayByTheNextSave)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a FIFO holds the copy in the middle";
#else
    // A pipe as the starter: the copy waits for each byte the test hands on.
    fs::remove(place.starter);
    ASSERT_EQ(::mkfifo(place.starter.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing may escape from the child: an exception would carry it into the rest of the test
        // run. _exit then ends it without running the destructors and exit handlers inherited from
        // the parent.
        try {
            prepareWorkshopFolder(place.folder, place.starter);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Opening a FIFO for writing blocks until a reader has it open, so the child has reached the
    // starter once this returns. The descriptor stays open until the child is dead; closed
    // earlier, it would give the child an end of file, and the short copy could pass for a
    // finished one.
    const int pipe = ::open(place.starter.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(::write(pipe, starterBytes.data(), 784), 784);

    // The half copy, once it holds the bytes handed on.
    fs::path half;
    // Polls for 5 seconds or a little more (500 times 10 ms), since the child writes at its own
    // pace. The copy is recognised by its size, the 784 bytes just sent, and not by its name.
    for (int i = 0; i < 500 && half.empty(); ++i) {
        for (const std::string &name : names())
            if (fs::file_size(place.folder / name) == 784)
                half = place.folder / name;
        if (half.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(half.empty()) << "no copy in progress";
    // The child is still alive and waiting for more bytes, so this call must leave its file alone.
    tidyCatalogueFolder(place.folder / "matiere.ref");
    EXPECT_TRUE(fs::exists(half));

    ::kill(child, SIGKILL);
    // waitpid returns once the child has ended, so the second tidying below cannot meet a copy
    // still in progress.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe);
    // SIGKILL cannot be caught, so the child had no chance to remove its own file.
    EXPECT_TRUE(fs::exists(half));
    EXPECT_FALSE(fs::exists(place.folder / "matiere.ref"));

    tidyCatalogueFolder(place.folder / "matiere.ref");
    EXPECT_FALSE(fs::exists(half));
    EXPECT_FALSE(fs::exists(place.folder / "matiere.ref"));

    // The next start copies the whole starter.
    fs::remove(place.starter);
    // A regular file again: reading from the FIFO with no writer would block.
    writeBytes(place.starter, starterBytes);
    EXPECT_EQ(prepareWorkshopFolder(place.folder, place.starter), StarterCopy::Copied);
    EXPECT_EQ(readBytes(place.folder / "matiere.ref"), starterBytes);
#endif
}

using WorkshopFolderDeathTest = WorkshopFolderCopy;

// A home that the user may not write in: the error is the system's, nothing is made.
TEST_F(WorkshopFolderDeathTest, HomeRefusedToAnOrdinaryUser)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: user ids";
#else
    // Another user needs the search right on every folder along the path, hence read and execute
    // for others here and on the folders below.
    fs::permissions(scratch.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Others may enter the home but not write in it, which is what must make the creation of the
    // workshop folder fail.
    fs::permissions(place.home,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(place.starter.parent_path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Readable by others, so that the refusal cannot come from the starter.
    fs::permissions(place.starter, fs::perms::owner_read | fs::perms::others_read);
    // In this style GoogleTest starts the test program afresh for the death test instead of only
    // forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAsNobody([this] {
                    try {
                        prepareWorkshopFolder(place.folder, place.starter);
                        // The exit codes tell the outcomes apart: 0 for the expected error, 1 for
                        // no error, 2 for a FileError with another text.
                        return 1;
                    } catch (const FileError &e) {
                        return std::string(e.what()) == "File access denied" ? 0 : 2;
                    }
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(place.folder));
#endif
}

#ifdef _WIN32

// The workshop folder the commands read: "Ovarel" in the Documents known folder,
// which is there; the lookup creates nothing.
TEST(UserWorkshopFolder, IsOvarelInTheDocumentsFolder)
{
    const fs::path folder = userWorkshopFolder();
    // An empty path would make the checks below meaningless, so the test stops here.
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "Ovarel");
    EXPECT_TRUE(fs::is_directory(folder.parent_path())) << folder;
    EXPECT_EQ(folder.parent_path(), userDocumentsFolder());
}

#else

// The workshop folder the commands read: "Ovarel" in $HOME, or in the account's
// home where $HOME says nothing. The lookup creates nothing.
struct HomeCase
{
    const char *name;
    std::optional<std::string> home; // $HOME; nothing: unset
    // When false, `home` must hold a value, because the test dereferences it to build the expected
    // path.
    bool fromAccount;                // the account's home is expected
};

void PrintTo(const HomeCase &row, std::ostream *os)
{
    *os << row.name;
}

class UserWorkshopFolder : public ::testing::TestWithParam<HomeCase>
{
protected:
    void SetUp() override
    {
        // getenv gives null for an unset variable; `m_home` then stays empty, and TearDown unsets
        // HOME rather than setting it to an empty text.
        if (const char *home = std::getenv("HOME"))
            m_home = home;
    }
    void TearDown() override
    {
        if (m_home)
            ::setenv("HOME", m_home->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> m_home;
};

TEST_P(UserWorkshopFolder, IsOvarelInTheHome)
{
    const HomeCase &row = GetParam();
    if (row.home)
        ::setenv("HOME", row.home->c_str(), 1);
    else
        ::unsetenv("HOME");
    const struct passwd *account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // Built before the call under test, as getpwuid may return static storage that a later lookup
    // overwrites. A trailing slash is not doubled: "/nonexistent/home/atelier/" gives
    // "/nonexistent/home/atelier/Ovarel".
    const fs::path expected =
        fs::path(row.fromAccount ? std::string(account->pw_dir) : *row.home) / "Ovarel";
    EXPECT_EQ(userWorkshopFolder(), expected);
    // Checked only for the invented homes; the account's real home may already hold such a folder.
    EXPECT_FALSE(row.home && !row.fromAccount && fs::exists(expected));
}

// An empty HOME is expected to act like an unset one: both lead to the account's home.
INSTANTIATE_TEST_SUITE_P(
    Homes, UserWorkshopFolder,
    ::testing::Values(HomeCase{"FromHome", "/nonexistent/home/atelier", false},
                      HomeCase{"HomeWithTrailingSlash", "/nonexistent/home/atelier/", false},
                      HomeCase{"HomeEmpty", "", true}, HomeCase{"HomeUnset", std::nullopt, true}),
    [](const auto &info) { return std::string(info.param.name); });

#endif

} // namespace
