/*
 * Follows an entry from record() to the journal, through the spool folder that keeps it on disk
 * while the journal cannot be written. Each recorder test prepares a free, locked, newer or
 * already filled journal, then compares what the recorder's signals say with what the spool and a
 * freshly opened journal hold. Signals come through the event loop, so a test waits for them
 * before it looks at the files. A lock needs an existing journal, and has to be released before an
 * entry can pass from the spool to the journal. The last test checks the spool alone, without a
 * recorder.
 */
#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalRecorder.h"
#include "JournalSpool.h"
#include "SqliteJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Another program that holds the journal's write lock while it lives.
class WriteLock
{
public:
    explicit WriteLock(const QString &path) : m_name(QStringLiteral("lock-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // EXCLUSIVE takes the lock at once. A plain BEGIN takes none until the first statement
        // that needs it, and the recorder could write in between.
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << q.lastError().text().toStdString();
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // An empty name marks a lock already released, so the destructor does nothing after an
    // explicit call. The handle and its query end in the inner block, before the connection is
    // removed.
    void release()
    {
        if (m_name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// What a recorder told, in order.
struct RecorderWatch
{
    // The recorder is the context of both connections, so the slots run in the thread it lives in,
    // the test's own, and the lists need no mutex. They capture this: the watch must not be copied
    // or moved.
    explicit RecorderWatch(JournalRecorder *r)
    {
        QObject::connect(r, &JournalRecorder::recorded, r,
                         [this](const QUuid &id, qint64) { recorded.append(id); });
        QObject::connect(r, &JournalRecorder::recordFailed, r,
                         [this](const QString &message) { failed.append(message); });
    }
    QList<QUuid> recorded;
    QStringList failed;
};

// How long a recorder's journal is told to wait for a lock. It is kept short so that the locked
// cases fail quickly, and it is also the time limit in RecordDoesNotWaitForALockedJournal.
constexpr int ShortWaitMs = 200;

class JournalRecorderTest : public ::testing::Test
{
protected:
    JournalFolder folder;

    // Each call makes a new recorder over the same journal and spool, which lets a test play two
    // runs of the program.
    std::unique_ptr<JournalRecorder> recorder()
    {
        return std::make_unique<JournalRecorder>(
            sqliteJournalFactory(folder.journal(), SqliteJournalOptions{ShortWaitMs}),
            folder.spool());
    }

    // The journal as it is on disk.
    QList<JournalRow> rows()
    {
        // A connection of its own sees only what was committed, whatever the recorder believes.
        // The tests rely on the newest entry coming first.
        SqliteJournal journal(folder.journal());
        return journal.page({}, {}, 1000).rows;
    }

    QStringList spooled()
    {
        // The pattern leaves out files set aside, whose names end in ".illisible".
        return QDir(folder.spool()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }

    // Makes the journal file exist, so that a lock can be taken on it.
    void createJournal()
    {
        // This adds one row, which the later counts include: 2 rows after one recorded entry, 3
        // after two, 6 after five.
        SqliteJournal journal(folder.journal());
        journal.append(sampleEntry(0));
    }
};

TEST_F(JournalRecorderTest, RecordsOnItsOwnThreadAndSays)
{
    auto r = recorder();
    RecorderWatch watch(r.get());
    JournalEntry e = sampleEntry(1);
    // Both are emptied so that record() has to fill them. The stamped copy it returns is the one
    // to compare with, since e itself stays unstamped.
    e.id = QUuid();
    e.recordedAt = QDateTime();
    const JournalEntry stamped = r->record(e);
    EXPECT_FALSE(stamped.id.isNull());
    EXPECT_TRUE(stamped.recordedAt.isValid());
    EXPECT_EQ(stamped.programVersion, journalProgramVersion());
    ASSERT_TRUE(waitFor([&] { return watch.recorded.size() == 1; }));
    EXPECT_EQ(watch.recorded[0], stamped.id);
    EXPECT_EQ(r->pendingCount(), 0);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].entry.id, stamped.id);
}

TEST_F(JournalRecorderTest, InvalidEntryIsRefusedAtOnce)
{
    auto r = recorder();
    RecorderWatch watch(r.get());
    JournalEntry e = sampleEntry(1);
    e.material.clear();
    // A wrong entry is told by an exception in the caller, not by the recordFailed signal, and
    // must leave nothing pending.
    EXPECT_THROW(r->record(e), JournalError);
    EXPECT_EQ(r->pendingCount(), 0);
}

// A journal held too long by another program: the entry waits in the spool,
// the caller is told, and the next entry writes both, in order.
TEST_F(JournalRecorderTest, LockedJournalKeepsTheEntryAndRetriesAtTheNext)
{
    createJournal();
    auto r = recorder();
    RecorderWatch watch(r.get());
    WriteLock lock(folder.journal());
    const JournalEntry first = r->record(sampleEntry(1));
    ASSERT_TRUE(waitFor([&] { return watch.failed.size() == 1; }));
    const QString message = watch.failed[0];
    EXPECT_TRUE(message.contains(QStringLiteral("occupé par un autre programme")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("gardée en attente"))) << message.toStdString();
    // The entry is pending, as it is not in the journal, but not unsaved, as its spool file
    // exists.
    EXPECT_EQ(r->pendingCount(), 1);
    EXPECT_EQ(r->unsavedCount(), 0);
    EXPECT_EQ(spooled().size(), 1);
    EXPECT_TRUE(watch.recorded.isEmpty());

    lock.release();
    const JournalEntry second = r->record(sampleEntry(2));
    ASSERT_TRUE(waitFor([&] { return watch.recorded.size() == 2; }));
    EXPECT_EQ(watch.recorded[0], first.id);
    EXPECT_EQ(watch.recorded[1], second.id);
    EXPECT_EQ(r->pendingCount(), 0);
    EXPECT_TRUE(spooled().isEmpty());
    const QList<JournalRow> all = rows();
    ASSERT_EQ(all.size(), 3);
    // With the newest first, all[0] is the second entry, all[1] the first and all[2] the row of
    // createJournal(). That row comes before the first entry, hence its sequence of 2.
    EXPECT_EQ(all[1].entry.id, first.id);
    EXPECT_EQ(all[1].entry.sequence, 2);
    EXPECT_EQ(all[0].entry.id, second.id);
}

// What could not be written before the end of a run is written by the next
// run: the spool survives the program.
TEST_F(JournalRecorderTest, SpoolSurvivesTheEndOfTheProgram)
{
    createJournal();
    JournalEntry kept;
    {
        // Declared before the recorder, so destroyed after it: this order is what keeps the
        // journal locked during the recorder's last try.
        WriteLock lock(folder.journal());
        auto r = recorder();
        RecorderWatch watch(r.get());
        kept = r->record(sampleEntry(1));
        ASSERT_TRUE(waitFor([&] { return watch.failed.size() == 1; }));
        // The recorder ends while the lock still holds: its last try fails too.
    }
    ASSERT_EQ(spooled().size(), 1);
    EXPECT_EQ(rows().size(), 1);

    auto next = recorder();
    RecorderWatch watch(next.get());
    // No new entry is recorded in this run: retry() alone must find the file left in the spool.
    next->retry();
    ASSERT_TRUE(waitFor([&] { return watch.recorded.size() == 1; }));
    EXPECT_EQ(watch.recorded[0], kept.id);
    EXPECT_TRUE(spooled().isEmpty());
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[0].entry.note, kept.note);
}

// The pending entries are tried once more when the recorder ends, as at exit.
TEST_F(JournalRecorderTest, PendingEntriesAreWrittenAtTheEnd)
{
    createJournal();
    WriteLock lock(folder.journal());
    JournalEntry kept;
    {
        auto r = recorder();
        RecorderWatch watch(r.get());
        kept = r->record(sampleEntry(1));
        ASSERT_TRUE(waitFor([&] { return watch.failed.size() == 1; }));
        // Released just before the recorder is destroyed, and nothing waits for a signal
        // afterwards: the destructor must have finished the writing when the block ends.
        lock.release();
    }
    EXPECT_TRUE(spooled().isEmpty());
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[0].entry.id, kept.id);
}

// An entry of the spool that an earlier run did write before it was stopped
// is not written twice.
TEST_F(JournalRecorderTest, SpooledEntryAlreadyWrittenIsNotRepeated)
{
    const JournalEntry e = sampleEntry(1);
    {
        SqliteJournal journal(folder.journal());
        journal.append(e);
    }
    // The same entry, with the same id, is now both in the journal and in the spool, as if a run
    // had stopped between writing it and removing its file.
    JournalSpool(folder.spool()).keep(e);
    auto r = recorder();
    RecorderWatch watch(r.get());
    r->retry();
    // It is still announced as recorded, so that the caller sees it settled, though no second row
    // is added.
    ASSERT_TRUE(waitFor([&] { return watch.recorded.size() == 1; }));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(spooled().isEmpty());
}

// A spool file that cannot be read is set aside, never removed, and said.
TEST_F(JournalRecorderTest, UnreadableSpoolFileIsSetAsideAndSaid)
{
    QDir().mkpath(folder.spool());
    // The name ends in .json like a real spool file, so it is picked up and has to be parsed. The
    // text written below stops inside a string, which makes it invalid JSON.
    const QString bad = QDir(folder.spool()).filePath(QStringLiteral("0000000000000001-x.json"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"uuid\": \"tronqué");
    }
    JournalSpool(folder.spool()).keep(sampleEntry(2));
    auto r = recorder();
    RecorderWatch watch(r.get());
    r->retry();
    // Both are awaited: the bad file must be reported, and must not stop the good entry kept
    // beside it from being written.
    ASSERT_TRUE(waitFor([&] { return watch.failed.size() == 1 && watch.recorded.size() == 1; }));
    EXPECT_TRUE(watch.failed[0].contains(QStringLiteral("illisible")));
    EXPECT_TRUE(QFile::exists(bad + QStringLiteral(".illisible")));
    EXPECT_FALSE(QFile::exists(bad));
}

// A journal of a newer program that forbids this one to write: the entry is
// kept, and the reason given.
TEST_F(JournalRecorderTest, NewerSchemaKeepsTheEntry)
{
    createJournal();
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(folder.journal());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Only a version row is added; the tables stay as they are. The refusal must therefore
        // come from what this row says, not from a statement that fails.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO journal_schema VALUES (9, 9, "
                                          "'2030-01-01T00:00:00.000Z', '9.0.0')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    auto r = recorder();
    RecorderWatch watch(r.get());
    r->record(sampleEntry(1));
    ASSERT_TRUE(waitFor([&] { return watch.failed.size() == 1; }));
    EXPECT_TRUE(watch.failed[0].contains(QStringLiteral("version plus récente")));
    EXPECT_EQ(r->pendingCount(), 1);
    EXPECT_EQ(spooled().size(), 1);
}

// record() returns before the entry is written: it never waits for the journal.
TEST_F(JournalRecorderTest, RecordDoesNotWaitForALockedJournal)
{
    createJournal();
    WriteLock lock(folder.journal());
    auto r = recorder();
    RecorderWatch watch(r.get());
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= 5; ++n)
        r->record(sampleEntry(n));
    // A single wait for the lock would by itself take ShortWaitMs, so five calls that end sooner
    // cannot have waited for it.
    EXPECT_LT(timer.elapsed(), ShortWaitMs);
    EXPECT_EQ(r->pendingCount(), 5);
    lock.release();
    r->retry();
    // Waits for the recorder to have nothing left to do, for at most 20 seconds, before the
    // journal is counted: 1 row from createJournal() and 5 recorded make 6.
    ASSERT_TRUE(r->waitIdle(20000));
    EXPECT_EQ(r->pendingCount(), 0);
    EXPECT_EQ(rows().size(), 6);
}

TEST(JournalSpoolTest, EntriesComeBackExactlyInTheOrderKept)
{
    JournalFolder folder;
    JournalSpool spool(folder.spool());
    QList<JournalEntry> kept;
    // Twelve entries go past 9, where names numbered without leading zeros would sort 10 before 2
    // and break the order.
    for (int n = 1; n <= 12; ++n) {
        JournalEntry e = sampleEntry(n);
        // Values such as 0.1 * 3 have no short exact decimal form, so the equality below fails if
        // the spool rounds them. The line break and the quotes in the note have to survive the
        // JSON text.
        e.density = 0.1 * n;
        e.note = QStringLiteral("ligne\n\"%1\"").arg(n);
        // Odd entries lose their optional values, so that an absent mass, verdict or date must
        // come back absent and not as zero or false.
        if (n % 2) {
            e.realAGrams.reset();
            e.realASource = GramsSource::None;
            e.inTolerance.reset();
            e.lotAOpened = QDate();
        }
        spool.keep(e);
        kept.append(e);
    }
    QStringList setAside;
    const QList<JournalSpool::Kept> loaded = spool.load(&setAside);
    EXPECT_TRUE(setAside.isEmpty());
    ASSERT_EQ(loaded.size(), kept.size());
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(loaded[i].entry, kept[i]) << i;
    // Releasing the first file must drop that entry alone: 11 of the 12 are left to load.
    spool.release(loaded[0].file);
    EXPECT_EQ(spool.load().size(), kept.size() - 1);
}

} // namespace
