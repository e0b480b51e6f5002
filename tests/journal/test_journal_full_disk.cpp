// A full disk, made real: a tiny tmpfs mounted by the test (it runs as root)
// holds the journal and its spool, and a filler file takes its last bytes.

#include "JournalFixtures.h"
#include "JournalPaths.h"
#include "JournalRecorder.h"
#include "SqliteJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Owns one mount for the length of a test. Declare it after the JournalFolder that contains its
// mount point, so that it is unmounted before that folder is destroyed. A refused mount is not an
// error here: the caller asks mounted() and skips the test.
class TinyTmpfs
{
public:
    TinyTmpfs(const std::string &folder, const char *size) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = std::string("size=") + size;
        // errno has to be read straight after a failed mount, before another call can overwrite
        // it.
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~TinyTmpfs()
    {
        // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open,
        // where a plain unmount would fail as busy.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    TinyTmpfs(const TinyTmpfs &) = delete;
    TinyTmpfs &operator=(const TinyTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

    // Takes every byte left with the filler file.
    void fill() const
    {
        // O_APPEND lets a later call go on from the end of the same filler file and take whatever
        // has been freed since.
        const int fd = ::open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        // The write size goes from 4096 down to 1, halving each time a write fails or comes back
        // short. Stopping at 4096 could leave a gap large enough for a small file.
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == ssize_t(size)) {
            }
        }
        ::close(fd);
    }
    // fill() has closed its descriptor, so removing the name gives the bytes back at once.
    void makeRoom() const { ::unlink((m_folder + "/filler").c_str()); }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_error;
};

// Nothing is lost without a word: the entries that meet a full disk wait in
// memory, the caller is told, the journal stays sound, and once there is room
// again they are written, in order, at the next entry.
TEST(JournalFullDisk, EntriesWaitUntilThereIsRoom)
{
    JournalFolder folder;
    const std::string disk = (folder.path() / "disque").string();
    TinyTmpfs tmpfs(disk, "768k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted: " << tmpfs.error();
    const QString path = QString::fromStdString(disk) + QStringLiteral("/ovarel/journal.sqlite");

    // Both lists are captured by reference in the slots below, so they are declared before the
    // recorder and outlive it.
    QList<QUuid> recorded;
    QStringList failed;
    JournalRecorder recorder(sqliteJournalFactory(path, SqliteJournalOptions{500}),
                             spoolFolderFor(path));
    QObject::connect(&recorder, &JournalRecorder::recorded, &recorder,
                     [&](const QUuid &id, qint64) { recorded.append(id); });
    QObject::connect(&recorder, &JournalRecorder::recordFailed, &recorder,
                     [&](const QString &message) { failed.append(message); });

    QList<QUuid> order;
    // Written while there is room, so the journal file already exists when the disk fills up.
    order.append(recorder.record(sampleEntry(1)).id);
    ASSERT_TRUE(waitFor([&] { return recorded.size() == 1; }));

    for (int n = 2; n <= 3; ++n) {
        // Filled again on each round, in case the previous attempt gave some bytes back.
        tmpfs.fill();
        order.append(recorder.record(sampleEntry(n)).id);
        // One message for each entry: the first is expected for entry 2, the second for entry 3.
        ASSERT_TRUE(waitFor([&] { return failed.size() == n - 1; }));
        const QString message = failed.last();
        EXPECT_TRUE(message.contains(QStringLiteral("disque plein"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("gardée en mémoire seulement")))
            << message.toStdString();
        EXPECT_EQ(recorder.pendingCount(), n - 1);
        // Pending and unsaved are equal because the spool sits on the same full disk: neither
        // entry reached the journal or a spool file.
        EXPECT_EQ(recorder.unsavedCount(), n - 1);
    }
    EXPECT_EQ(recorded.size(), 1);
    {
        // A second connection, in a block of its own so that it is closed before the recorder
        // writes again.
        SqliteJournal journal(path);
        EXPECT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(journal.count({}), 1);
    }

    tmpfs.makeRoom();
    // Nothing asks for a retry here; recording entry 4 alone must bring out entries 2 and 3 ahead
    // of it.
    order.append(recorder.record(sampleEntry(4)).id);
    ASSERT_TRUE(waitFor([&] { return recorded.size() == 4; }));
    EXPECT_EQ(recorded, order);
    EXPECT_EQ(recorder.pendingCount(), 0);

    SqliteJournal journal(path);
    EXPECT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
    const QList<JournalRow> rows = journal.page({}, {}, 10).rows;
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[3 - i].entry.id, order[i]);
        // The pages are newest first, hence 3 - i. The failed attempts must not have used up
        // sequence numbers, so the four entries are numbered 1 to 4.
        EXPECT_EQ(rows[3 - i].entry.sequence, i + 1);
    }
}

// A full disk when the spool has room elsewhere: the entries wait on disk.
TEST(JournalFullDisk, SpoolOnAnotherDiskKeepsTheEntries)
{
    JournalFolder folder;
    const std::string disk = (folder.path() / "disque").string();
    TinyTmpfs tmpfs(disk, "768k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted: " << tmpfs.error();
    const QString path = QString::fromStdString(disk) + QStringLiteral("/journal.sqlite");
    QStringList failed;
    {
        // The recorder is destroyed at the end of this block with the disk still full, as when the
        // program is closed with an entry waiting.
        JournalRecorder recorder(sqliteJournalFactory(path), folder.spool());
        QObject::connect(&recorder, &JournalRecorder::recordFailed, &recorder,
                         [&](const QString &message) { failed.append(message); });
        recorder.record(sampleEntry(1));
        // Entry 1 has to be in the journal before the disk is filled, or it could end up waiting
        // as well.
        ASSERT_TRUE(recorder.waitIdle(20000));
        tmpfs.fill();
        recorder.record(sampleEntry(2));
        ASSERT_TRUE(waitFor([&] { return failed.size() == 1; }));
        EXPECT_TRUE(failed[0].contains(QStringLiteral("gardée en attente")))
            << failed[0].toStdString();
        // Unlike in the test above, the waiting entry is in a spool file, so it does not count as
        // unsaved.
        EXPECT_EQ(recorder.unsavedCount(), 0);
        // Takes any bytes freed since, so that the recorder finds no room for the entry while it
        // shuts down.
        tmpfs.fill();
    }
    EXPECT_EQ(QDir(folder.spool()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
    tmpfs.makeRoom();
    {
        JournalRecorder recorder(sqliteJournalFactory(path), folder.spool());
        // A new recorder on the same spool has to pick up the file left by the first; retry() sets
        // it going without a new entry.
        recorder.retry();
        ASSERT_TRUE(recorder.waitIdle(20000));
        EXPECT_EQ(recorder.pendingCount(), 0);
    }
    SqliteJournal journal(path);
    EXPECT_EQ(journal.count({}), 2);
    // Once its entry is in the journal the spool file must be gone.
    EXPECT_TRUE(QDir(folder.spool()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
}

} // namespace
