#include "JournalError.h"
#include "JournalFixtures.h"
#include "NetworkFileSystem.h"
#include "SqliteJournal.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Installs a fake file system type for the test's life.
class FakeFileSystem
{
public:
    explicit FakeFileSystem(quint64 type)
    {
        setFileSystemProbe([this, type](const QString &path) -> std::optional<quint64> {
            probed.append(path);
            return type;
        });
    }
    ~FakeFileSystem() { setFileSystemProbe({}); }
    FakeFileSystem(const FakeFileSystem &) = delete;
    FakeFileSystem &operator=(const FakeFileSystem &) = delete;

    QStringList probed;
};

struct FileSystemCase
{
    const char *name;
    quint64 type;
    bool network;
};

class NetworkFileSystemTest : public ::testing::TestWithParam<FileSystemCase>
{
protected:
    JournalFolder folder;
};

// On a network file system nothing is created, nothing read, and the message
// points to the shop's server; a local one is used as it is.
TEST_P(NetworkFileSystemTest, RefusedOnlyOnANetwork)
{
    FakeFileSystem fake(GetParam().type);
    const QString path = folder.file(QStringLiteral("ovarel/journal.sqlite"));
    SqliteJournal journal(path);
    if (!GetParam().network) {
        EXPECT_EQ(journal.append(sampleEntry()), JournalStore::Appended::Written);
        EXPECT_EQ(journal.count({}), 1);
        return;
    }
    try {
        journal.append(sampleEntry());
        ADD_FAILURE() << "written on a network file system";
    } catch (const JournalError &e) {
        EXPECT_EQ(e.kind(), JournalError::Kind::NetworkFileSystem);
        EXPECT_TRUE(e.message().contains(QStringLiteral("partage réseau"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("serveur de l'atelier"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("PostgreSQL"))) << e.what();
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
    // The folder to be made does not exist: its nearest existing parent is probed.
    EXPECT_EQ(fake.probed.value(0), QString::fromStdString(folder.path().string()));
}

// A journal already there, on a share, is not read either.
TEST_P(NetworkFileSystemTest, ExistingJournalOnAShareIsNotRead)
{
    {
        SqliteJournal local(folder.journal());
        local.append(sampleEntry());
    }
    FakeFileSystem fake(GetParam().type);
    SqliteJournal journal(folder.journal());
    if (GetParam().network)
        EXPECT_THROW(journal.page({}, {}, 10), JournalError);
    else
        EXPECT_EQ(journal.page({}, {}, 10).rows.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NetworkFileSystemTest,
                         ::testing::Values(FileSystemCase{"nfs", 0x6969, true},
                                           FileSystemCase{"smb", 0x517B, true},
                                           FileSystemCase{"cifs", 0xFF534D42, true},
                                           FileSystemCase{"smb2", 0xFE534D42, true},
                                           FileSystemCase{"ceph", 0x00C36400, true},
                                           FileSystemCase{"ninep", 0x01021997, true},
                                           FileSystemCase{"ext4", 0xEF53, false},
                                           FileSystemCase{"tmpfs", 0x01021994, false},
                                           FileSystemCase{"btrfs", 0x9123683E, false},
                                           FileSystemCase{"xfs", 0x58465342, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a fake, the real file system of the scratch folder is read and is local.
TEST(NetworkFileSystem, RealProbeSeesTheScratchFolder)
{
    JournalFolder folder;
    const std::optional<quint64> type =
        fileSystemProbe()(QString::fromStdString(folder.path().string()));
    ASSERT_TRUE(type);
    EXPECT_FALSE(networkFileSystemName(*type));
}

} // namespace
