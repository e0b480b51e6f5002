#include "CatalogueFile.h"
#include "SystemHelpers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::size_t RecordSize = sizeof(TMatiere);

// --- FileError ---------------------------------------------------------------

struct ErrnoCase
{
    const char *name;
    int error;
    int code;
    std::string message;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const ErrnoCase &row, std::ostream *os)
{
    *os << row.name;
}

class FileErrorFromErrno : public ::testing::TestWithParam<ErrnoCase>
{
};

TEST_P(FileErrorFromErrno, MapsCodeAndMessage)
{
    const FileError e = FileError::fromErrno(GetParam().error);
    EXPECT_EQ(e.code(), GetParam().code);
    EXPECT_EQ(std::string(e.what()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FileErrorFromErrno,
    ::testing::Values(ErrnoCase{"NotFound", ENOENT, 2, "File not found"},
                      ErrnoCase{"NotADirectory", ENOTDIR, 3, "Invalid filename"},
                      ErrnoCase{"NameTooLong", ENAMETOOLONG, 3, "Invalid filename"},
                      ErrnoCase{"Invalid", EINVAL, 3, "Invalid filename"},
                      ErrnoCase{"ProcessFiles", EMFILE, 4, "Too many open files"},
                      ErrnoCase{"SystemFiles", ENFILE, 4, "Too many open files"},
                      ErrnoCase{"Access", EACCES, 5, "File access denied"},
                      ErrnoCase{"NotPermitted", EPERM, 5, "File access denied"},
                      ErrnoCase{"ReadOnlyFileSystem", EROFS, 5, "File access denied"},
                      ErrnoCase{"NoSpace", ENOSPC, 101, "Disk full"},
#ifdef EDQUOT
                      ErrnoCase{"Quota", EDQUOT, 101, "Disk full"},
#endif
                      ErrnoCase{"BrokenPipe", EPIPE, 32, "I/O error 32"},
                      ErrnoCase{"IsDirectory", EISDIR, 21, "I/O error 21"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The system's files, in neutral terms -------------------------------------

struct KindCase
{
    const char *name;
    std::function<void(const fs::path &)> make; // makes `path`, or leaves it missing
    std::optional<FileKind> followed;           // nullopt: nothing bears the name
    std::optional<FileKind> own;
};

void PrintTo(const KindCase &row, std::ostream *os)
{
    *os << row.name;
}

class PathKinds : public ::testing::TestWithParam<KindCase>
{
protected:
    TempFolder folder;
};

std::optional<FileKind> kindAt(const fs::path &path, Links links)
{
    const std::optional<FileInfo> info = pathInfo(path, links);
    return info ? std::optional<FileKind>(info->kind) : std::nullopt;
}

TEST_P(PathKinds, TellWhatBearsTheName)
{
    const fs::path path = folder / "x";
    if (GetParam().make)
        GetParam().make(path);
    EXPECT_EQ(kindAt(path, Links::Follow), GetParam().followed);
    EXPECT_EQ(kindAt(path, Links::Own), GetParam().own);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PathKinds,
    ::testing::Values(KindCase{"Missing", {}, std::nullopt, std::nullopt},
                      KindCase{"Regular", [](const fs::path &p) { writeBytes(p, "x"); },
                               FileKind::Regular, FileKind::Regular},
#ifdef _WIN32
                      KindCase{"Folder", [](const fs::path &p) { fs::create_directory(p); },
                               FileKind::Folder, FileKind::Folder}),
#else
                      KindCase{"Folder", [](const fs::path &p) { fs::create_directory(p); },
                               FileKind::Folder, FileKind::Folder},
                      KindCase{"Fifo",
                               [](const fs::path &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                               FileKind::Fifo, FileKind::Fifo},
                      KindCase{"LinkToDevice",
                               [](const fs::path &p) { fs::create_symlink("/dev/null", p); },
                               FileKind::Device, FileKind::Other},
                      KindCase{"LinkToNothing",
                               [](const fs::path &p) {
                                   fs::create_symlink(p.parent_path() / "none", p);
                               },
                               std::nullopt, FileKind::Other}),
#endif
    [](const auto &info) { return std::string(info.param.name); });

// An open FIFO does not wait for a writer, and tells what it is.
TEST(FileSystem, FifoOpensWithoutWaiting)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: FIFOs";
#else
    TempFolder folder;
    const fs::path fifo = folder / "tube";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Opened opened = openFile(fifo);
    ASSERT_TRUE(opened);
    EXPECT_EQ(fileInfo(opened.file).kind, FileKind::Fifo);
#endif
}

// The modification time in nanoseconds is the file system's own.
TEST(FileSystem, ModificationTimeIsTheFilesOwnInNanoseconds)
{
    TempFolder folder;
    const fs::path file = folder / "f";
    writeBytes(file, "12345");
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    const std::optional<FileInfo> info = pathInfo(file, Links::Follow);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 5u);
    const std::int64_t writtenNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
#ifdef _WIN32
    // MinGW's standard library gives file times in whole seconds only.
    EXPECT_EQ(info->modifiedNs / 1'000'000'000, writtenNs / 1'000'000'000);
#else
    EXPECT_EQ(info->modifiedNs, writtenNs);
#endif
    const Opened opened = openFile(file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(fileInfo(opened.file).modifiedNs, info->modifiedNs);
}

// --- Reading -----------------------------------------------------------------

class CatalogueFile : public ::testing::Test
{
protected:
    TempFolder folder;
    fs::path file = folder / "matiere.ref";

    // Reads `path`, collecting the records handed on (also when it throws).
    bool read(const fs::path &path)
    {
        return readCatalogueFile(path, [this](const TMatiere &m) { received.push_back(m); });
    }
    std::vector<TMatiere> received;

    // Files in the folder other than "matiere.ref" and its lock file: a
    // temporary file left behind.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder.path())) {
            if (entry.path().filename() != "matiere.ref" &&
                entry.path().filename() != ".matiere.ref.lock")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(CatalogueFile, EmptyFileReadsAsOpenedWithNoRecord)
{
    writeBytes(file, "");
    EXPECT_TRUE(read(file));
    EXPECT_TRUE(received.empty());
}

struct LengthCase
{
    const char *name;
    int records;
    int extraBytes; // bytes of an incomplete last record
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const LengthCase &row, std::ostream *os)
{
    *os << row.name;
}

class ReadLengths : public CatalogueFile, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(ReadLengths, HandsOnEveryCompleteRecordExactly)
{
    const std::vector<TMatiere> records = noisyRecords(GetParam().records + 1);
    const std::string all = bytesOf(records);
    writeBytes(file, all.substr(0, GetParam().records * RecordSize + GetParam().extraBytes));

    if (GetParam().extraBytes == 0) {
        EXPECT_TRUE(read(file));
    } else {
        try {
            read(file);
            ADD_FAILURE() << "no error for a file that ends inside a record";
        } catch (const FileError &e) {
            EXPECT_EQ(e.code(), 100);
            EXPECT_STREQ(e.what(), "Read beyond end of file");
        }
    }
    ASSERT_EQ(received.size(), static_cast<std::size_t>(GetParam().records));
    EXPECT_EQ(bytesOf(received), all.substr(0, received.size() * RecordSize));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadLengths,
    ::testing::Values(LengthCase{"OneRecord", 1, 0}, LengthCase{"ThreeRecords", 3, 0},
                      LengthCase{"Full255", 255, 0}, LengthCase{"MoreThan255", 300, 0},
                      LengthCase{"OnlyOneByte", 0, 1}, LengthCase{"OnlyPartOfARecord", 0, 783},
                      LengthCase{"ThreeAndOneByte", 3, 1}, LengthCase{"ThreeAndAlmostOne", 3, 783},
                      LengthCase{"BlockBoundaryAndPart", 64, 100},
                      LengthCase{"ManyBlocksAndPart", 200, 500}),
    [](const auto &info) { return std::string(info.param.name); });

// A read error after some bytes: every complete record read before it is handed
// on, then the error goes to the caller. Reads may also come in small pieces.
struct ReadFailure
{
    const char *name;
    std::size_t bytesBeforeFailure;
    std::size_t piece; // the most one read step gives
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const ReadFailure &row, std::ostream *os)
{
    *os << row.name;
}

class FailedRead : public CatalogueFile, public ::testing::WithParamInterface<ReadFailure>
{
};

TEST_P(FailedRead, HandsOnTheRecordsReadBeforeTheError)
{
    const std::vector<TMatiere> records = noisyRecords(200);
    writeBytes(file, bytesOf(records));
    std::size_t done = 0;
    const ReadStep failing = [&done](const FileHandle &handle, void *data, std::size_t size) {
        const std::size_t limit = GetParam().bytesBeforeFailure;
        if (done >= limit)
            throw FileError::fromErrno(EIO);
        const std::size_t r =
            readSome(handle, data, std::min({size, limit - done, GetParam().piece}));
        done += r;
        return r;
    };
    try {
        readCatalogueFile(
            file, [this](const TMatiere &m) { received.push_back(m); }, failing);
        ADD_FAILURE() << "the read error was not reported";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), EIO);
        EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(EIO));
    }
    const std::size_t complete = GetParam().bytesBeforeFailure / RecordSize;
    ASSERT_EQ(received.size(), complete);
    EXPECT_EQ(bytesOf(received), bytesOf(records).substr(0, complete * RecordSize));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRead,
    ::testing::Values(ReadFailure{"AtOnce", 0, 1 << 20},
                      ReadFailure{"InsideTheFirstRecord", 500, 1 << 20},
                      ReadFailure{"InsideTheFirstBlock", 3 * RecordSize + 10, 1 << 20},
                      ReadFailure{"AfterAWholeBlock", 64 * RecordSize, 1 << 20},
                      ReadFailure{"InsideTheThirdBlock", 140 * RecordSize + 1, 1 << 20},
                      ReadFailure{"InSmallPieces", 70 * RecordSize + 300, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogueFile, ReadsInSmallPiecesLikeInOne)
{
    const std::vector<TMatiere> records = noisyRecords(130);
    writeBytes(file, bytesOf(records));
    const ReadStep inPieces = [](const FileHandle &handle, void *data, std::size_t size) {
        return readSome(handle, data, std::min<std::size_t>(size, 333));
    };
    EXPECT_TRUE(readCatalogueFile(
        file, [this](const TMatiere &m) { received.push_back(m); }, inPieces));
    EXPECT_EQ(bytesOf(received), bytesOf(records));
}

TEST_F(CatalogueFile, CannotBeOpenedGivesFalseAndNothing)
{
    EXPECT_FALSE(read(file)); // missing
    EXPECT_FALSE(read(folder / "no-folder" / "matiere.ref"));
    fs::create_directory(folder / "dir.ref");
    EXPECT_FALSE(read(folder / "dir.ref"));
    EXPECT_FALSE(read(""));
    EXPECT_TRUE(received.empty());
}

TEST_F(CatalogueFile, ImmutableFileStillLoads)
{
    const std::vector<TMatiere> records = noisyRecords(2);
    writeBytes(file, bytesOf(records));
    ImmutableFlag immutable(file);
    if (!immutable.ok())
        GTEST_SKIP() << "the immutable flag cannot be set here";
    EXPECT_TRUE(read(file));
    EXPECT_EQ(bytesOf(received), bytesOf(records));
}

using CatalogueFileDeathTest = CatalogueFile;

TEST_F(CatalogueFileDeathTest, ReadOnlyFileLoadsForAnOrdinaryUser)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: user ids";
#else
    writeBytes(file, bytesOf(noisyRecords(3)));
    fs::permissions(folder.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
    fs::create_directory(folder / "closed");
    writeBytes(folder / "closed" / "matiere.ref", bytesOf(noisyRecords(1)));
    fs::permissions(folder / "closed", fs::perms::owner_all);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAsNobody([this] {
                    int count = 0;
                    const auto counter = [&count](const TMatiere &) { ++count; };
                    if (!readCatalogueFile(file, counter) || count != 3)
                        return 1;
                    // No access at all is "cannot be opened", not an error.
                    return readCatalogueFile(folder / "closed" / "matiere.ref", counter) ? 2 : 0;
                }),
                ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(CatalogueFile, ErrorOfTheReceiverGoesToTheCaller)
{
    writeBytes(file, bytesOf(noisyRecords(3)));
    int calls = 0;
    EXPECT_THROW(readCatalogueFile(file,
                                   [&calls](const TMatiere &) {
                                       if (++calls == 2)
                                           throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
}

// --- Writing -----------------------------------------------------------------

TEST_F(CatalogueFile, WritesTheRecordsAsTheWholeContent)
{
    writeBytes(file, std::string(10 * RecordSize, 'x')); // an older, longer catalogue
    const std::vector<TMatiere> records = noisyRecords(5);
    writeCatalogueFile(records, file);
    EXPECT_EQ(readBytes(file), bytesOf(records));
    EXPECT_TRUE(leftovers().empty());

    writeCatalogueFile({}, file);
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(CatalogueFile, WritesBooleansAsZeroOrOne)
{
    std::vector<TMatiere> records = noisyRecords(2);
    records[0].Transparent = 0x80;
    records[0].AEnHaut = 0;
    records[1].Transparent = 0;
    records[1].AEnHaut = 0xFF;
    writeCatalogueFile(records, file);
    const std::string bytes = readBytes(file);
    ASSERT_EQ(bytes.size(), 2 * RecordSize);
    EXPECT_EQ(bytes[260], 1);
    EXPECT_EQ(bytes[261], 0);
    EXPECT_EQ(bytes[RecordSize + 260], 0);
    EXPECT_EQ(bytes[RecordSize + 261], 1);
}

TEST_F(CatalogueFile, CreatesAMissingFileWithTheUsualMode)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and the umask";
#else
    const mode_t previous = ::umask(022);
    writeCatalogueFile(noisyRecords(1), file);
    ::umask(previous);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0644));
#endif
}

TEST_F(CatalogueFile, ReplacedFileKeepsItsPermissions)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits (Windows: ReplacedFileKeepsItsAttributes)";
#else
    writeBytes(file, "");
    fs::permissions(file, static_cast<fs::perms>(0640), fs::perm_options::replace);
    writeCatalogueFile(noisyRecords(2), file);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0640));
#endif
}

TEST_F(CatalogueFile, WritesThroughALink)
{
    const fs::path real = folder / "real.ref";
    writeBytes(real, "old");
    if (!makeSymlink(real, file))
        GTEST_SKIP() << "symbolic links are refused here (Windows needs a privilege)";
    const std::vector<TMatiere> records = noisyRecords(1);
    writeCatalogueFile(records, file);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readBytes(real), bytesOf(records));
}

TEST_F(CatalogueFile, DefaultPathIsInTheWorkingFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    const std::vector<TMatiere> records = noisyRecords(2);
    writeCatalogueFile(records);
    fs::current_path(previous);
    EXPECT_EQ(readBytes(file), bytesOf(records));
}

// A failed write of any kind: the old file is untouched and nothing is left.
struct WriteFailure
{
    const char *name;
    std::size_t bytesBeforeFailure;
    int error; // 0: the write step reports 0 bytes written
    int code;
    std::string message;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const WriteFailure &row, std::ostream *os)
{
    *os << row.name;
}

class FailedWrite : public CatalogueFile, public ::testing::WithParamInterface<WriteFailure>
{
};

TEST_P(FailedWrite, LeavesTheOldFileAsItWas)
{
    const std::string old = bytesOf(noisyRecords(7));
    writeBytes(file, old);
    std::size_t written = 0;
    const WriteStep failing = [&written](const FileHandle &handle, const void *data,
                                         std::size_t size) -> std::size_t {
        const std::size_t limit = GetParam().bytesBeforeFailure;
        if (written >= limit) {
            if (GetParam().error == 0)
                return 0;
            throw FileError::fromErrno(GetParam().error);
        }
        const std::size_t now = std::min(size, limit - written);
        const std::size_t w = writeSome(handle, data, now);
        written += w;
        return w;
    };
    try {
        writeCatalogueFile(noisyRecords(200), file, failing);
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), GetParam().code);
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_EQ(readBytes(file), old);
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedWrite,
    ::testing::Values(
        WriteFailure{"DiskFullAtOnce", 0, ENOSPC, 101, "Disk full"},
        WriteFailure{"DiskFullInTheMiddle", 50 * RecordSize + 10, ENOSPC, 101, "Disk full"},
        WriteFailure{"ShortWrite", 1000, 0, 101, "Disk full"},
#ifdef EDQUOT
        WriteFailure{"QuotaExceeded", 3 * RecordSize, EDQUOT, 101, "Disk full"},
#endif
        WriteFailure{"InputOutputError", 100, EIO, EIO, "I/O error " + std::to_string(EIO)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogueFile, ImmutableFileIsRefusedAndKept)
{
    const std::string old = bytesOf(noisyRecords(2));
    writeBytes(file, old);
    {
        ImmutableFlag immutable(file);
        if (!immutable.ok())
            GTEST_SKIP() << "the immutable flag cannot be set here";
        try {
            writeCatalogueFile(noisyRecords(3), file);
            ADD_FAILURE() << "an immutable file was written";
        } catch (const FileError &e) {
            EXPECT_EQ(e.code(), 5);
            EXPECT_STREQ(e.what(), "File access denied");
        }
    }
    EXPECT_EQ(readBytes(file), old);
    EXPECT_TRUE(leftovers().empty());
}

// Saves by an ordinary user. A folder closed to new files does not stop a save
// that the file allows: it is written in place, and put back when that fails.
struct UserSave
{
    const char *name;
    fs::perms folderMode;
    fs::perms fileMode;
    std::size_t bytesBeforeFailure; // of the write step; SIZE_MAX: it never fails
    int code;                       // 0: the save succeeds
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const UserSave &row, std::ostream *os)
{
    *os << row.name;
}

class SaveAsUser : public CatalogueFileDeathTest, public ::testing::WithParamInterface<UserSave>
{
};

TEST_P(SaveAsUser, WritesOrLeavesTheFileAsItWas)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: user ids";
#else
    const UserSave &row = GetParam();
    const std::string old = bytesOf(noisyRecords(7));
    writeBytes(file, old);
    fs::permissions(folder.path(), row.folderMode, fs::perm_options::replace);
    fs::permissions(file, row.fileMode, fs::perm_options::replace);
    // Unlike the old records from their first byte on.
    const std::vector<TMatiere> records = {sampleMatiere("Époxy", 1), sampleMatiere("PU", 2),
                                           sampleMatiere("Silicone", 3)};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAsNobody([&] {
                    std::size_t written = 0;
                    const WriteStep step = [&](const FileHandle &handle, const void *data,
                                               std::size_t size) {
                        if (written >= row.bytesBeforeFailure)
                            throw FileError::fromErrno(ENOSPC);
                        const std::size_t w = writeSome(
                            handle, data, std::min(size, row.bytesBeforeFailure - written));
                        written += w;
                        return w;
                    };
                    int code = 0;
                    try {
                        writeCatalogueFile(records, file, step);
                    } catch (const FileError &e) {
                        code = e.code();
                    }
                    // Checked here: the child has a folder of its own.
                    const bool kept = readBytes(file) == (code == 0 ? bytesOf(records) : old) &&
                                      fs::status(file).permissions() == row.fileMode &&
                                      leftovers().empty();
                    return kept ? code : 250;
                }),
                ::testing::ExitedWithCode(row.code), "");
#endif
}

constexpr auto Open = static_cast<fs::perms>(0777);
constexpr auto Closed = static_cast<fs::perms>(0755); // others may enter, not create

INSTANTIATE_TEST_SUITE_P(
    Users, SaveAsUser,
    ::testing::Values(
        UserSave{"ReadOnlyFileInAnOpenFolder", Open, static_cast<fs::perms>(0444), SIZE_MAX, 5},
        UserSave{"WritableFileInAClosedFolder", Closed, static_cast<fs::perms>(0666), SIZE_MAX, 0},
        UserSave{"ReadOnlyFileInAClosedFolder", Closed, static_cast<fs::perms>(0644), SIZE_MAX, 5},
        UserSave{"InPlaceWriteFailsAtOnce", Closed, static_cast<fs::perms>(0666), 0, 101},
        UserSave{"InPlaceWriteFailsInTheMiddle", Closed, static_cast<fs::perms>(0666),
                 RecordSize + 100, 101}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogueFile, MissingFolderIsAnInvalidName)
{
    try {
        writeCatalogueFile(noisyRecords(1), folder / "no-folder" / "matiere.ref");
        ADD_FAILURE() << "a file was written into a missing folder";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

// A folder named "matiere.ref" cannot be opened for writing: access denied, and
// it is neither read nor replaced.
TEST_F(CatalogueFile, FolderInPlaceOfTheFileIsRefusedAndKept)
{
    fs::create_directory(file);
    EXPECT_FALSE(read(file));
    try {
        writeCatalogueFile(noisyRecords(1), file);
        ADD_FAILURE() << "a folder was replaced by a file";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(CatalogueFile, FullFileSystemLeavesTheOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a tmpfs mounted for the test";
#else
    const fs::path mountPoint = folder / "tiny";
    fs::create_directory(mountPoint);
    TinyTmpfs tiny(mountPoint, "64k");
    if (!tiny.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const fs::path target = mountPoint / "matiere.ref";
    const std::string old = bytesOf(noisyRecords(10));
    writeBytes(target, old);
    try {
        writeCatalogueFile(noisyRecords(255), target);
        ADD_FAILURE() << "200 kB were written to a 64 kB file system";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 101);
        EXPECT_STREQ(e.what(), "Disk full");
    }
    EXPECT_EQ(readBytes(target), old);
    // The catalogue and its lock file, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator()), 2);
    // A catalogue that fits is still written there.
    const std::vector<TMatiere> small = noisyRecords(20);
    writeCatalogueFile(small, target);
    EXPECT_EQ(readBytes(target), bytesOf(small));
#endif
}

#ifdef _WIN32
// --- Windows only --------------------------------------------------------------

// The system's error numbers become the program's file errors, never the
// system's own (localised) text.
struct WindowsErrorCase
{
    const char *name;
    int error; // the GetLastError code
    int code;
    std::string message;
};

void PrintTo(const WindowsErrorCase &row, std::ostream *os)
{
    *os << row.name;
}

class FileErrorFromWindows : public ::testing::TestWithParam<WindowsErrorCase>
{
};

TEST_P(FileErrorFromWindows, MapsCodeAndMessage)
{
    const FileError e = fileErrorOf(std::error_code(GetParam().error, std::system_category()));
    EXPECT_EQ(e.code(), GetParam().code);
    EXPECT_EQ(std::string(e.what()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FileErrorFromWindows,
    ::testing::Values(
        WindowsErrorCase{"FileNotFound", ERROR_FILE_NOT_FOUND, 2, "File not found"},
        WindowsErrorCase{"PathNotFound", ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
        WindowsErrorCase{"InvalidName", ERROR_INVALID_NAME, 3, "Invalid filename"},
        WindowsErrorCase{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, 3, "Invalid filename"},
        WindowsErrorCase{"DriveNotReady", ERROR_NOT_READY, 3, "Invalid filename"},
        WindowsErrorCase{"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        WindowsErrorCase{"AccessDenied", ERROR_ACCESS_DENIED, 5, "File access denied"},
        WindowsErrorCase{"WriteProtected", ERROR_WRITE_PROTECT, 5, "File access denied"},
        WindowsErrorCase{"DiskFull", ERROR_DISK_FULL, 101, "Disk full"},
        WindowsErrorCase{"HandleDiskFull", ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        WindowsErrorCase{"Quota", 1295, 101, "Disk full"},
        WindowsErrorCase{"SharingViolation", ERROR_SHARING_VIOLATION, 32, "I/O error 32"},
        WindowsErrorCase{"LockViolation", ERROR_LOCK_VIOLATION, 33, "I/O error 33"},
        WindowsErrorCase{"NetworkNameGone", ERROR_NETNAME_DELETED, 64, "I/O error 64"}),
    [](const auto &info) { return std::string(info.param.name); });

// A device and a pipe are what they are, and never a catalogue.
TEST(FileSystem, DeviceAndPipeAreNotFiles)
{
    const std::optional<FileInfo> device = pathInfo("NUL", Links::Follow);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->kind, FileKind::Device);

    const std::wstring name =
        L"\\\\.\\pipe\\ovarel-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 512,
                                           512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::optional<FileInfo> info = pathInfo(fs::path(name), Links::Follow);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileKind::Fifo);
    EXPECT_FALSE(readCatalogueFile(fs::path(name), [](const TMatiere &) {}));
    try {
        writeCatalogueFile(noisyRecords(1), fs::path(name));
        ADD_FAILURE() << "a pipe was saved over";
    } catch (const FileError &e) {
        EXPECT_EQ(e.code(), 5);
    }
    ::CloseHandle(pipe);
    EXPECT_FALSE(pathInfo(fs::path(name), Links::Follow));
}

// The attributes that describe the old file stay on the new one.
TEST_F(CatalogueFile, ReplacedFileKeepsItsAttributes)
{
    writeBytes(file, "");
    constexpr DWORD Kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), Kept));
    // As far as the file system keeps them (Wine keeps hidden and system only).
    const DWORD before = ::GetFileAttributesW(file.c_str()) & Kept;
    ASSERT_NE(before, 0u);
    writeCatalogueFile(noisyRecords(2), file);
    EXPECT_EQ(::GetFileAttributesW(file.c_str()) & Kept, before);
    EXPECT_EQ(readBytes(file), bytesOf(noisyRecords(2)));
}

// Names outside the ANSI code page are written and read back whole.
TEST_F(CatalogueFile, NamesOutsideTheCodePageWork)
{
    const fs::path place =
        folder.path() / fs::path(u8"Atelier Мастерская") / fs::path(u8"Résine.ref");
    fs::create_directories(place.parent_path());
    const std::vector<TMatiere> records = noisyRecords(2);
    writeCatalogueFile(records, place);
    EXPECT_TRUE(read(place));
    EXPECT_EQ(bytesOf(received), bytesOf(records));
    EXPECT_TRUE(fs::exists(place.parent_path() / fs::path(u8".Résine.ref.lock")));
}
#endif

} // namespace
