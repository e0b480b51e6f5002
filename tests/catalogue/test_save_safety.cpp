// Saves under faults and competition: killed saves, two programs saving at
// once, another program's change, shared and sticky folders, links and special
// files in the catalogue's place.

#include "BackupCopies.h"
#include "CatalogueFile.h"
#include "CatalogueLock.h"
#include "CatalogueTable.h"
#include "ChildProcess.h"
#include "SystemHelpers.h"
#include "TempFolder.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::vector<TMatiere> catalogueOf(int count, int seed)
{
    std::vector<TMatiere> records;
    for (int i = 0; i < count; ++i)
        records.push_back(
            sampleMatiere("Matière " + std::to_string(seed) + "-" + std::to_string(i), seed + i));
    return records;
}

// The temporary files of saves left in `folder`.
int tempFilesIn(const fs::path &folder)
{
    int count = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".matiere.ref.tmp-", 0) == 0)
            ++count;
    }
    return count;
}

#ifndef _WIN32
// Runs `body` in a child process as `uid`:`gid` with the extra `groups`; the
// child exits with body's result (99 when the rights cannot be dropped).
pid_t spawnAs(uid_t uid, gid_t gid, const std::vector<gid_t> &groups,
              const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    return pid;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// The exit code of a child saving `records` as root and catching a file error's code.
int saveInChild(uid_t uid, gid_t gid, const std::vector<gid_t> &groups,
                const std::vector<TMatiere> &records, const fs::path &file,
                const fs::path &backup = {})
{
    return exitCodeOf(spawnAs(uid, gid, groups, [&] {
        SaveOptions options;
        options.backupFolder = backup;
        try {
            writeCatalogueFile(records, file, options);
        } catch (const FileError &e) {
            return e.code() % 200 + 1;
        }
        return 0;
    }));
}

// A write step that writes `limit` bytes, then finds the disk full.
WriteStep diskFullAfter(std::size_t limit)
{
    auto written = std::make_shared<std::size_t>(0);
    return [written, limit](const FileHandle &handle, const void *data, std::size_t size) {
        if (*written >= limit)
            throw FileError::fromErrno(ENOSPC);
        const std::size_t w = writeSome(handle, data, std::min(size, limit - *written));
        *written += w;
        return w;
    };
}

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr uid_t Operator1 = 4101; // two workshop operators, members of the group below
constexpr uid_t Operator2 = 4102;
constexpr gid_t Workshop = 4100;
#endif

const std::vector<TMatiere> BigCatalogue = catalogueOf(255, 1);
const std::vector<TMatiere> SmallCatalogue = catalogueOf(100, 7);

// Saves the big and the small catalogue in turn into args[0] until killed;
// args[1] is made once the first save is complete.
const ChildRole SaveLoop("save-loop", [](const std::vector<std::string> &args) {
    for (int i = 0;; ++i) {
        writeCatalogueFile(i % 2 == 0 ? BigCatalogue : SmallCatalogue, args[0]);
        if (i == 0)
            touchFile(args[1]);
    }
    return 0;
});

// Holds the lock of the catalogue args[0], makes args[1], and keeps the lock
// until args[2] exists.
const ChildRole LockHolder("hold-lock", [](const std::vector<std::string> &args) {
    OpenOptions options;
    options.access = Access::ReadWrite;
    options.creation = Creation::IfMissing;
    const Opened opened = openFile(lockFileOf(args[0]), options);
    if (!opened || tryLockFile(opened.file) != LockResult::Locked)
        return 1;
    touchFile(args[1]);
    return waitForFile(args[2]) ? 0 : 2;
});

class SaveSafety : public ::testing::Test
{
protected:
    TempFolder folder;
    fs::path file = folder / "matiere.ref";
    const std::vector<TMatiere> &big = BigCatalogue;
    const std::vector<TMatiere> &small = SmallCatalogue;

    void SetUp() override
    {
#ifndef _WIN32
        // Children that drop their rights must reach the folder.
        fs::permissions(folder.path(), static_cast<fs::perms>(0777), fs::perm_options::replace);
#endif
    }
};

// --- Interrupted saves -------------------------------------------------------

// A save killed at any moment leaves the old or the new catalogue, never a torn
// one, and at most its own temporary file, which the next save removes.
TEST_F(SaveSafety, KilledSavesLeaveAWholeFileAndNoClutter)
{
    // The kills fall within two saves' time after the child's first: where
    // saves are slow (Wine on a busy machine) a fixed window would end before
    // the next save reaches its temporary file.
    const auto before = std::chrono::steady_clock::now();
    writeCatalogueFile(big, file);
    writeCatalogueFile(small, file);
    const auto twoSaves = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - before);
    const auto killWindow = std::max<std::int64_t>(8000, twoSaves.count());
    const std::string bigBytes = bytesOf(big);
    const std::string smallBytes = bytesOf(small);
    std::mt19937 random(12345);
    int torn = 0;
    int tooManyLeftovers = 0;
    int leftBehind = 0;
#ifdef _WIN32
    constexpr int Rounds = 40; // each child is a program started anew, far slower
#else
    constexpr int Rounds = 200;
#endif
    // On a busy machine kills may miss every save for a while: more rounds
    // then, until one hits.
    for (int round = 0; round < Rounds || (leftBehind == 0 && round < 3 * Rounds); ++round) {
        // The kill's moment is counted from the child's first complete save, so
        // that a slow start on a busy machine does not leave every save untouched.
        const fs::path started = folder / ("started-" + std::to_string(round));
        ChildProcess child("save-loop", {utf8Of(file), utf8Of(started)});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(waitForFile(started)) << "the saving child did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % killWindow));
        child.kill();
        const std::string now = readBytes(file);
        if (now != bigBytes && now != smallBytes)
            ++torn;
        const int leftovers = tempFilesIn(folder.path());
        if (leftovers > 1)
            ++tooManyLeftovers;
        leftBehind += leftovers;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(tooManyLeftovers, 0);
    // Some kill must have hit a save in the middle, or the test showed nothing.
    EXPECT_GT(leftBehind, 0) << "no kill interrupted a save";

    writeCatalogueFile(small, file);
    EXPECT_EQ(tempFilesIn(folder.path()), 0);
}

// A temporary file is removed only when its writer is gone: one that a running
// save holds locked stays, as do files of other names.
TEST_F(SaveSafety, StaleTemporaryFilesGoAndLiveOnesStay)
{
    writeCatalogueFile(small, file);
    const fs::path stale = folder / ".matiere.ref.tmp-123-abcdefgh";
    const fs::path live = folder / ".matiere.ref.tmp-456-ijklmnop";
    const fs::path oldVersionStale = folder / ".matiere.ref.999999999.abcd1234";
    const fs::path oldVersionLive =
        folder / (".matiere.ref." + std::to_string(currentProcessId()) + ".efgh5678");
    const fs::path unrelated = folder / "matiere.ref.bak";
    for (const fs::path &p : {stale, live, oldVersionStale, oldVersionLive, unrelated})
        writeBytes(p, "partial");
    Opened liveFile = openFile(live);
    ASSERT_TRUE(liveFile);
    ASSERT_EQ(tryLockFile(liveFile.file), LockResult::Locked); // a save still writing it

    // At start, the load cleans as a save does.
    TCatalogueTable table;
    ASSERT_TRUE(table.loadCatalogue(file));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(oldVersionStale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(oldVersionLive));
    EXPECT_TRUE(fs::exists(unrelated));

    liveFile.file.close(); // its writer ends
    writeCatalogueFile(big, file);
    EXPECT_FALSE(fs::exists(live));
    EXPECT_TRUE(readBytes(file) == bytesOf(big));
}

// --- Two programs saving at once ---------------------------------------------

struct RaceCase
{
    const char *name;
    bool inPlace; // the folder is closed to the savers: the file is written in place
};

void PrintTo(const RaceCase &row, std::ostream *os)
{
    *os << row.name;
}

class SaveRace : public SaveSafety, public ::testing::WithParamInterface<RaceCase>
{
};

// Two savers start together and save a few times each, one 255 materials, the
// other 100: the file is always wholly one of the two.
TEST_P(SaveRace, LeavesOneWholeCatalogue)
{
#ifdef _WIN32
    GTEST_SKIP()
        << "POSIX only: the savers run as another user, so that the folder can be closed to them";
#else
    writeCatalogueFile(small, file);
    fs::permissions(file, static_cast<fs::perms>(0666), fs::perm_options::replace);
    if (GetParam().inPlace)
        fs::permissions(folder.path(), static_cast<fs::perms>(0755), fs::perm_options::replace);
    const std::string bigBytes = bytesOf(big);
    const std::string smallBytes = bytesOf(small);
    int torn = 0;
    int failed = 0;
    constexpr int Rounds = 40;
    constexpr int SavesEach = 1;
    for (int round = 0; round < Rounds; ++round) {
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> savers;
        for (const std::vector<TMatiere> *records : {&big, &small}) {
            savers.push_back(spawnAs(Nobody, NoGroup, {}, [&, records] {
                char c;
                ::close(go[1]);
                if (::read(go[0], &c, 1) < 0)
                    return 98;
                SaveOptions options;
                options.backupFolder = "/nonexistent";
                // A slow disk: the writes come in pieces, far apart.
                options.write = [](const FileHandle &handle, const void *data, std::size_t size) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    return writeSome(handle, data,
                                     std::min<std::size_t>(size, 16 * sizeof(TMatiere)));
                };
                try {
                    for (int save = 0; save < SavesEach; ++save)
                        writeCatalogueFile(*records, file, options);
                } catch (const FileError &e) {
                    return e.code() % 200 + 1;
                }
                return 0;
            }));
        }
        ::close(go[0]);
        ::close(go[1]); // both start now
        for (const pid_t saver : savers)
            failed += exitCodeOf(saver) != 0 ? 1 : 0;
        const std::string now = readBytes(file);
        if (now != bigBytes && now != smallBytes)
            ++torn;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(tempFilesIn(folder.path()), 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveRace,
                         ::testing::Values(RaceCase{"Replaced", false}, RaceCase{"InPlace", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A save waits for the lock; one held longer than its wait is reported and
// nothing is written.
TEST_F(SaveSafety, LockHeldByAnotherProgramIsWaitedForThenReported)
{
    writeCatalogueFile(small, file);
    const fs::path holding = folder / "holding", release = folder / "release";
    ChildProcess holder("hold-lock", {utf8Of(file), utf8Of(holding), utf8Of(release)});
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(waitForFile(holding)) << "the other program did not take the lock";

    SaveOptions options;
    options.lockWait = std::chrono::milliseconds(200);
    try {
        writeCatalogueFile(big, file, options);
        ADD_FAILURE() << "the save did not wait for the lock";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 32);
        EXPECT_STREQ(e.what(), "I/O error 32");
    }
    EXPECT_TRUE(readBytes(file) == bytesOf(small));

    // Released while a save waits: that save goes on.
    std::thread releasing([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        touchFile(release);
    });
    options.lockWait = std::chrono::seconds(10);
    writeCatalogueFile(big, file, options);
    releasing.join();
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_TRUE(readBytes(file) == bytesOf(big));
}

#ifdef _WIN32
// A program that holds the catalogue open without letting it be deleted (an
// antivirus, an indexer) refuses its replacement for a moment, and one that
// does not let it be written refuses its open too: the save tries again, and
// replaces the file once it is free.
TEST_F(SaveSafety, FileHeldForAMomentIsReplacedOnceFreed)
{
    for (const DWORD sharing :
         {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(sharing);
        writeCatalogueFile(small, file);
        const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread releasing([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::CloseHandle(held);
        });
        const auto start = std::chrono::steady_clock::now();
        writeCatalogueFile(big, file);
        const auto waited = std::chrono::steady_clock::now() - start;
        releasing.join();
        EXPECT_TRUE(readBytes(file) == bytesOf(big));
        EXPECT_EQ(tempFilesIn(folder.path()), 0);
        // The save was refused while the file was held, not done through it.
        EXPECT_GE(waited, std::chrono::milliseconds(250));
    }
}

// Held past the save's patience, the file is waited for no longer. A holder
// that lets others write gets the file written in place, as when a replace is
// refused (its own handle then reads the new bytes); one that does not lets
// the save open nothing, which fails with "I/O error 32" and leaves the old
// file whole. No temporary file is left.
struct HeldCase
{
    const char *name;
    DWORD sharing;       // what the holder lets others do
    bool writtenInPlace; // false: the save fails
};

void PrintTo(const HeldCase &row, std::ostream *os)
{
    *os << row.name;
}

class FileHeldTooLong : public SaveSafety, public ::testing::WithParamInterface<HeldCase>
{
};

TEST_P(FileHeldTooLong, EndsTheWaitAndKeepsTheFileWhole)
{
    writeCatalogueFile(small, file);
    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, GetParam().sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SaveOptions options;
    options.heldWait = std::chrono::milliseconds(300);
    options.backupFolder = folder / "copies";
    const auto start = std::chrono::steady_clock::now();
    std::optional<FileError> error;
    try {
        writeCatalogueFile(big, file, options);
    } catch (const FileError &e) {
        error = e;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    std::string seen(bytesOf(big).size() + 1, '\0');
    DWORD got = 0;
    ASSERT_TRUE(::ReadFile(held, seen.data(), static_cast<DWORD>(seen.size()), &got, nullptr));
    seen.resize(got);
    ::CloseHandle(held);

    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(4)) << "the default wait was taken";
    if (GetParam().writtenInPlace) {
        EXPECT_FALSE(error) << error->what();
        EXPECT_TRUE(seen == bytesOf(big));
    } else {
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "I/O error 32");
        EXPECT_TRUE(seen == bytesOf(small));
    }
    EXPECT_TRUE(readBytes(file) == seen);
    EXPECT_EQ(tempFilesIn(folder.path()), 0);
}

INSTANTIATE_TEST_SUITE_P(Holders, FileHeldTooLong,
                         ::testing::Values(HeldCase{"ReaderLettingOthersWrite",
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, true},
                                           HeldCase{"ReaderAlone", FILE_SHARE_READ, false}),
                         [](const auto &info) { return std::string(info.param.name); });
#endif

// --- Another program's change ------------------------------------------------

TEST_F(SaveSafety, AnotherProgramsSaveIsNotOverwrittenUnasked)
{
    writeCatalogueFile(small, file);
    TCatalogueTable table;
    ASSERT_TRUE(table.loadCatalogue(file));
    table.storeMatiere(sampleMatiere("Mine", 50));

    // Its own saves never count as changes.
    table.saveCatalogue(file);
    table.saveCatalogue(file);
    const std::string mine = readBytes(file);

    writeCatalogueFile(big, file); // another operator saves
    EXPECT_THROW(table.saveCatalogue(file), CatalogueChanged);
    EXPECT_TRUE(readBytes(file) == bytesOf(big));

    table.saveCatalogue(file, true); // the user said to overwrite
    EXPECT_TRUE(readBytes(file) == mine);
    table.saveCatalogue(file);
}

struct ChangeCase
{
    const char *name;
    std::function<void(const fs::path &)> change;
    bool asks;
};

void PrintTo(const ChangeCase &row, std::ostream *os)
{
    *os << row.name;
}

class OtherChange : public SaveSafety, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(OtherChange, AsksOnlyWhenTheContentChanged)
{
    writeCatalogueFile(small, file);
    TCatalogueTable table;
    ASSERT_TRUE(table.loadCatalogue(file));
    GetParam().change(file);
    const std::string before = fs::exists(file) ? readBytes(file) : std::string("(none)");
    if (GetParam().asks) {
        EXPECT_THROW(table.saveCatalogue(file), CatalogueChanged);
        EXPECT_TRUE((fs::exists(file) ? readBytes(file) : std::string("(none)")) == before);
    } else {
        EXPECT_NO_THROW(table.saveCatalogue(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OtherChange,
    ::testing::Values(ChangeCase{"SameBytesRewritten",
                                 [](const fs::path &f) { writeBytes(f, readBytes(f)); }, false},
                      ChangeCase{"OneByteChanged",
                                 [](const fs::path &f) {
                                     std::string bytes = readBytes(f);
                                     bytes[776] ^= 1;
                                     writeBytes(f, bytes);
                                 },
                                 true},
                      // As two saves in one 2 s step of FAT leave it: the same size and
                      // time. Only the content tells.
                      ChangeCase{"OneByteChangedTimeKept",
                                 [](const fs::path &f) {
                                     const auto time = fs::last_write_time(f);
                                     std::string bytes = readBytes(f);
                                     bytes[776] ^= 1;
                                     writeBytes(f, bytes);
                                     fs::last_write_time(f, time);
                                 },
                                 true},
                      ChangeCase{"RecordAdded",
                                 [](const fs::path &f) {
                                     writeBytes(f, readBytes(f) + bytesOf(catalogueOf(1, 3)));
                                 },
                                 true},
                      ChangeCase{"Removed", [](const fs::path &f) { fs::remove(f); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A catalogue saved for the first time never asks; one that another program
// created meanwhile does.
TEST_F(SaveSafety, FirstSaveAsksOnlyWhenTheFileAppearedMeanwhile)
{
    TCatalogueTable table;
    ASSERT_FALSE(table.loadCatalogue(file));
    table.addMatiere(sampleMatiere("Première", 1));
    table.saveCatalogue(file);
    EXPECT_TRUE(fs::exists(file));

    TCatalogueTable late;
    fs::remove(file);
    ASSERT_FALSE(late.loadCatalogue(file));
    late.addMatiere(sampleMatiere("Tardive", 2));
    writeCatalogueFile(small, file);
    EXPECT_THROW(late.saveCatalogue(file), CatalogueChanged);
    EXPECT_TRUE(readBytes(file) == bytesOf(small));
}

// --- Shared and sticky folders -------------------------------------------------

// Two operators of one group share a catalogue: whoever saves, the file keeps
// its group and mode, so the other can still save.
TEST_F(SaveSafety, SaveByAGroupMemberKeepsTheGroup)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: user and group ids";
#else
    fs::permissions(folder.path(), static_cast<fs::perms>(0775), fs::perm_options::replace);
    ASSERT_EQ(::chown(folder.path().c_str(), 0, Workshop), 0);
    writeCatalogueFile(small, file);
    ASSERT_EQ(::chown(file.c_str(), 0, Workshop), 0);
    fs::permissions(file, static_cast<fs::perms>(0664), fs::perm_options::replace);

    EXPECT_EQ(saveInChild(Operator1, Operator1, {Workshop}, big, file), 0);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, Workshop);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_TRUE(readBytes(file) == bytesOf(big));

    EXPECT_EQ(saveInChild(Operator2, Operator2, {Workshop}, small, file), 0);
    EXPECT_TRUE(readBytes(file) == bytesOf(small));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, Workshop);
#endif
}

// In a folder open to all but sticky, nobody but its owner may replace a file;
// a file open to all is then written in place, under the lock.
TEST_F(SaveSafety, StickyFolderFileOfAnotherOwnerIsWrittenInPlace)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: sticky folders and user ids";
#else
    fs::permissions(folder.path(), static_cast<fs::perms>(01777), fs::perm_options::replace);
    writeCatalogueFile(small, file);
    ASSERT_EQ(::chown(file.c_str(), Operator2, Operator2), 0);
    fs::permissions(file, static_cast<fs::perms>(0666), fs::perm_options::replace);
    struct stat before
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(saveInChild(Operator1, Operator1, {}, big, file, folder / "copies"), 0);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_TRUE(readBytes(file) == bytesOf(big));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, Operator2);
    EXPECT_EQ(tempFilesIn(folder.path()), 0);
    // A save that succeeds leaves no copy behind.
    EXPECT_TRUE(!fs::exists(folder / "copies") || fs::is_empty(folder / "copies"));
#endif
}

// An in-place write that fails puts the old bytes back and says where a copy of
// them is kept.
TEST_F(SaveSafety, FailedInPlaceWriteTellsWhereTheCopyIs)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a folder closed to an ordinary user";
#else
    writeCatalogueFile(small, file);
    fs::permissions(file, static_cast<fs::perms>(0666), fs::perm_options::replace);
    const fs::path copies = folder / "copies";
    fs::create_directory(copies);
    fs::permissions(copies, static_cast<fs::perms>(0777), fs::perm_options::replace);
    fs::permissions(folder.path(), static_cast<fs::perms>(0755), fs::perm_options::replace);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int code = exitCodeOf(spawnAs(Nobody, NoGroup, {}, [&] {
        ::close(pipeFds[0]);
        SaveOptions options;
        options.backupFolder = copies;
        options.write = diskFullAfter(1000);
        try {
            writeCatalogueFile(big, file, options);
        } catch (const FileError &e) {
            const std::string message = e.what();
            (void)!::write(pipeFds[1], message.data(), message.size());
            return e.code() == FileErrorCode::DiskFull ? 0 : 1;
        }
        return 2;
    }));
    ::close(pipeFds[1]);
    std::string message(4096, '\0');
    const ssize_t got = ::read(pipeFds[0], message.data(), message.size());
    ::close(pipeFds[0]);
    message.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(code, 0);

    EXPECT_TRUE(readBytes(file) == bytesOf(small));
    std::vector<fs::path> kept;
    for (const auto &entry : fs::directory_iterator(copies))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(readBytes(kept[0]) == bytesOf(small));
    EXPECT_EQ(message.rfind("Disk full. ", 0), 0u) << message;
    EXPECT_NE(message.find(kept[0].string()), std::string::npos) << message;
#endif
}

#ifndef _WIN32
// The save copies that in-place saves of `catalogue` left in `folder`.
std::set<std::string> saveCopiesIn(const fs::path &folder, const std::string &catalogue)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(catalogue + ".") && name.ends_with(".bak") &&
            !name.ends_with(".import.bak") && name.size() > catalogue.size() + 30)
            names.insert(name);
    }
    return names;
}

// An in-place save of `records` by an ordinary user whose write fails after
// 1000 bytes: the old file stays and so does the copy of it, as after a kill.
int failedInPlaceSave(const fs::path &file, const fs::path &copies,
                      const std::vector<TMatiere> &records)
{
    return exitCodeOf(spawnAs(Nobody, NoGroup, {}, [&] {
        SaveOptions options;
        options.backupFolder = copies;
        options.write = diskFullAfter(1000);
        try {
            writeCatalogueFile(records, file, options);
        } catch (const FileError &e) {
            return e.code() == FileErrorCode::DiskFull ? 0 : 1;
        }
        return 2;
    }));
}

#endif

// Interrupted in-place saves leave copies; the next save that succeeds keeps
// the newest 5 of that catalogue's and removes the others, except one that a
// running save still holds. Another catalogue's copies, import copies and
// copies named as earlier versions named them stay.
TEST_F(SaveSafety, InterruptedInPlaceSavesKeepTheNewestFiveCopies)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a folder closed to an ordinary user";
#else
    const fs::path other = folder / "autre.ref";
    for (const fs::path &f : {file, other}) {
        writeCatalogueFile(small, f);
        fs::permissions(f, static_cast<fs::perms>(0666), fs::perm_options::replace);
    }
    const fs::path copies = folder / "copies";
    fs::create_directory(copies);
    fs::permissions(copies, static_cast<fs::perms>(0777), fs::perm_options::replace);
    fs::permissions(folder.path(), static_cast<fs::perms>(0755), fs::perm_options::replace);

    std::vector<std::string> made; // oldest first
    for (int i = 0; i < 8; ++i) {
        const std::set<std::string> before = saveCopiesIn(copies, "matiere.ref");
        ASSERT_EQ(failedInPlaceSave(file, copies, big), 0);
        std::set<std::string> now = saveCopiesIn(copies, "matiere.ref");
        ASSERT_EQ(now.size(), before.size() + 1) << "the failed save left no copy";
        for (const std::string &name : before)
            now.erase(name);
        made.push_back(*now.begin());
    }
    ASSERT_EQ(failedInPlaceSave(other, copies, big), 0);
    const std::set<std::string> othersCopies = saveCopiesIn(copies, "autre.ref");
    ASSERT_EQ(othersCopies.size(), 1u);
    const fs::path importCopy = keepImportCopy(copies, file);
    const fs::path earlierVersion = copies / "matiere.ref.2020-01-01_000000.99.bak";
    writeBytes(earlierVersion, "old");
    EXPECT_TRUE(readBytes(file) == bytesOf(small));

    // The oldest copy is still held by a save that runs.
    const int held = ::open((copies / made[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(saveInChild(Nobody, NoGroup, {}, big, file, copies), 0);
    EXPECT_TRUE(readBytes(file) == bytesOf(big));
    EXPECT_EQ(saveCopiesIn(copies, "matiere.ref"),
              (std::set<std::string>{made[0], made[3], made[4], made[5], made[6], made[7]}));
    EXPECT_EQ(saveCopiesIn(copies, "autre.ref"), othersCopies);
    EXPECT_TRUE(fs::exists(importCopy));
    EXPECT_TRUE(fs::exists(earlierVersion));

    // Its save has ended: the next save removes it.
    ::close(held);
    EXPECT_EQ(saveInChild(Nobody, NoGroup, {}, small, file, copies), 0);
    EXPECT_EQ(saveCopiesIn(copies, "matiere.ref"),
              (std::set<std::string>{made[3], made[4], made[5], made[6], made[7]}));
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(readBytes(copies / made[i]) == bytesOf(small)) << made[i];
#endif
}

// --- Links and special files -------------------------------------------------

TEST_F(SaveSafety, LinkToNothingIsRefusedAndStaysALink)
{
    if (!makeSymlink(folder / "elsewhere" / "matiere.ref", file))
        GTEST_SKIP() << "symbolic links are refused here (Windows needs a privilege)";
    try {
        writeCatalogueFile(small, file);
        ADD_FAILURE() << "a dangling link was saved over";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 2);
        EXPECT_NE(std::string(e.what()).find("elsewhere"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

struct SpecialCase
{
    const char *name;
    std::function<void(const fs::path &)> make;
};

void PrintTo(const SpecialCase &row, std::ostream *os)
{
    *os << row.name;
}

class SpecialFile : public SaveSafety, public ::testing::WithParamInterface<SpecialCase>
{
};

// A FIFO would block the start forever and /dev/zero never ends: anything but a
// regular file is refused at once, and stays as it was.
TEST_P(SpecialFile, IsNeitherReadNorReplaced)
{
    GetParam().make(file);
    const auto type = fs::symlink_status(file).type();
    TCatalogueTable table;
    EXPECT_FALSE(table.loadCatalogue(file));
    EXPECT_EQ(table.NbMatieres, 0);
    try {
        writeCatalogueFile(small, file);
        ADD_FAILURE() << "a special file was saved over";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_EQ(fs::symlink_status(file).type(), type);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFile,
    ::testing::Values(
#ifndef _WIN32
        SpecialCase{"Fifo", [](const fs::path &f) { ASSERT_EQ(::mkfifo(f.c_str(), 0666), 0); }},
        SpecialCase{"LinkToDevZero", [](const fs::path &f) { fs::create_symlink("/dev/zero", f); }},
#endif
        SpecialCase{"Folder", [](const fs::path &f) { fs::create_directory(f); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
