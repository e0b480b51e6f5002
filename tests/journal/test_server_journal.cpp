// Nothing lost when the shop's server goes away: the entries wait in the
// workstation's journal and reach the server once each, in order, when it
// answers again. Against a real PostgreSQL, as a shop would fail.

#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalRecorder.h"
#include "ServerFixtures.h"
#include "ServerJournal.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <map>
#include <set>

namespace {

class ServerJournalTest : public ::testing::Test
{
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }

    // Migrates the database of `server` with its owner role.
    static void migrate(const ServerSettings &owner) { PostgresJournal(owner).migrate(); }

    // Every entry of the server, oldest first.
    static QList<JournalRow> everything(const ServerSettings &server)
    {
        PostgresJournal journal(server);
        QList<JournalRow> rows;
        JournalPageKey key;
        for (;;) {
            const JournalPage page = journal.page({}, key, 500);
            rows += page.rows;
            key = page.next;
            if (page.atEnd)
                break;
        }
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    // The server holds exactly `expected`, once each, numbered in that order.
    static void expectOnServerInOrder(const ServerSettings &server, const QList<QUuid> &expected)
    {
        const QList<JournalRow> rows = everything(server);
        ASSERT_EQ(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].entry.id, expected[i]) << "entry " << i;
            EXPECT_EQ(rows[i].entry.sequence, i + 1) << "entry " << i;
        }
    }

    JournalFolder folder;
};

// A role without INSERT: the entries wait, the reason says so, and they go
// once the right is given.
TEST_F(ServerJournalTest, RoleWithoutInsertKeepsTheEntriesWaiting)
{
    ServerDatabase database(testServerHost());
    migrate(database.owner());
    ASSERT_EQ(database.exec(QStringLiteral("REVOKE INSERT ON entries, entry_search FROM %1")
                                .arg(database.workstationRole())),
              QString());
    ServerJournal journal(std::make_unique<PostgresJournal>(database.workstation()),
                          std::make_unique<SqliteJournal>(folder.journal()));
    QList<QUuid> recorded;
    for (int n = 1; n <= 3; ++n) {
        const JournalEntry e = sampleEntry(n);
        EXPECT_EQ(journal.append(e), JournalStore::Appended::Written);
        recorded.append(e.id);
        QThread::msleep(n == 1 ? 3100 : 0); // past the quiet seconds once: a real retry
    }
    EXPECT_EQ(journal.waitingCount(), 3);
    EXPECT_TRUE(journal.offlineReason().contains(QStringLiteral("droits insuffisants")))
        << journal.offlineReason().toStdString();
    EXPECT_EQ(database.value(QStringLiteral("SELECT count(*) FROM entries")).toInt(), 0);

    ASSERT_EQ(database.exec(QStringLiteral("GRANT INSERT ON entries, entry_search TO %1")
                                .arg(database.workstationRole())),
              QString());
    EXPECT_TRUE(journal.sendWaiting());
    const JournalEntry next = sampleEntry(4);
    journal.append(next);
    recorded.append(next.id);
    EXPECT_EQ(journal.waitingCount(), 0);
    EXPECT_TRUE(journal.offlineReason().isEmpty());
    expectOnServerInOrder(database.workstation(), recorded);
    // The waiting ones stay in the workstation's journal, sent.
    EXPECT_EQ(journal.local().count({}), 3);
}

// The server stopped in the middle of a day, then started again: the
// recorder keeps recording, the waiting entries reach the server by the
// minute's retry, and the ones left at the exit at the next start.
TEST_F(ServerJournalTest, ServerStoppedThenStartedAgain)
{
    PrivateServer server;
    ServerDatabase database(server.host());
    migrate(database.owner());
    const JournalStoreFactory factory =
        serverJournalFactory(database.workstation(), folder.journal());
    QList<QUuid> recorded;
    {
        JournalRecorder recorder(factory, folder.spool());
        int waiting = -1;
        QString reason;
        QObject::connect(&recorder, &JournalRecorder::serverWaitingChanged, &recorder,
                         [&](int n, const QString &why) {
                             waiting = n;
                             reason = why;
                         });
        recorder.sendWaitingEvery(300);
        for (int n = 1; n <= 2; ++n)
            recorded.append(recorder.record(sampleEntry(n)).id);
        ASSERT_TRUE(recorder.waitIdle(20000));
        server.stop();
        for (int n = 3; n <= 5; ++n)
            recorded.append(recorder.record(sampleEntry(n)).id);
        ASSERT_TRUE(recorder.waitIdle(20000));
        ASSERT_TRUE(waitFor([&] { return waiting == 3; }));
        EXPECT_TRUE(reason.contains(QStringLiteral("ne répond pas"))) << reason.toStdString();
        EXPECT_EQ(recorder.pendingCount(), 0); // all in the workstation's journal
        server.start();
        ASSERT_TRUE(waitFor([&] { return waiting == 0; }));
        EXPECT_TRUE(reason.isEmpty());
        expectOnServerInOrder(database.workstation(), recorded);

        server.stop();
        for (int n = 6; n <= 7; ++n)
            recorded.append(recorder.record(sampleEntry(n)).id);
        ASSERT_TRUE(recorder.waitIdle(20000));
    }
    EXPECT_EQ(SqliteJournal(folder.journal()).waitingCount(), 2);
    server.start();
    JournalRecorder nextStart(factory, folder.spool());
    nextStart.sendWaitingEvery(60000);
    ASSERT_TRUE(nextStart.waitIdle(20000));
    EXPECT_EQ(nextStart.serverWaitingCount(), 0);
    expectOnServerInOrder(database.workstation(), recorded);
}

// A program killed at random moments while it sends the waiting entries:
// the next send leaves each on the server exactly once, in order.
TEST_F(ServerJournalTest, KilledWhileSendingTheWaitingEntries)
{
    ServerDatabase database(testServerHost());
    migrate(database.owner());
    QList<QUuid> recorded;
    {
        SqliteJournal local(folder.journal());
        for (int n = 1; n <= 150; ++n) {
            const JournalEntry e = sampleEntry(n);
            local.appendWaiting(e);
            recorded.append(e.id);
        }
    }
    const ServerSettings s = database.workstation();
    const QStringList arguments = {QStringLiteral("send"), s.host, s.database, s.user,
                                   folder.journal()};
    int kills = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess sender;
        sender.start(QStringLiteral(OVAREL_SERVER_JOURNAL_WRITER), arguments);
        ASSERT_TRUE(sender.waitForStarted());
        if (sender.waitForFinished(QRandomGenerator::global()->bounded(100, 600)))
            break;
        sender.kill();
        sender.waitForFinished();
        ++kills;
    }
    EXPECT_GT(kills, 0) << "the sender always ended before it could be killed";
    ServerJournal journal(std::make_unique<PostgresJournal>(s),
                          std::make_unique<SqliteJournal>(folder.journal()));
    EXPECT_TRUE(journal.sendWaiting()) << journal.offlineReason().toStdString();
    EXPECT_EQ(journal.waitingCount(), 0);
    expectOnServerInOrder(s, recorded);
}

// Two programs recording at once, on two workstations or on one: every entry
// once, each workstation's numbers whole and in each program's order.
struct AtOnce
{
    const char *name;
    const char *hostA;
    const char *hostB;
};

class RecordingAtOnceTest : public ServerJournalTest, public ::testing::WithParamInterface<AtOnce>
{
};

TEST_P(RecordingAtOnceTest, EveryEntryOnceNumbersWhole)
{
    constexpr int PerProcess = 40;
    ServerDatabase database(testServerHost());
    migrate(database.owner());
    const ServerSettings s = database.workstation();
    QProcess writers[2];
    const char *hosts[2] = {GetParam().hostA, GetParam().hostB};
    for (int i = 0; i < 2; ++i)
        writers[i].start(QStringLiteral(OVAREL_SERVER_JOURNAL_WRITER),
                         {QStringLiteral("write"), s.host, s.database, s.user,
                          folder.file(QStringLiteral("local-%1.sqlite").arg(i)),
                          QString::number(PerProcess), QString::fromLatin1(hosts[i])});
    std::map<QString, std::vector<qint64>> sequencesOf; // per process, in its order
    std::set<QString> done;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writers[i].waitForFinished(120000));
        EXPECT_EQ(writers[i].exitCode(), 0) << writers[i].readAllStandardError().toStdString();
        const QList<QByteArray> lines = writers[i].readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3 && words[0] == "done") {
                done.insert(QString::fromLatin1(words[1]));
                sequencesOf[QString::number(i)].push_back(words[2].toLongLong());
            }
        }
    }
    EXPECT_EQ(done.size(), std::size_t(2 * PerProcess));
    for (const auto &[process, sequences] : sequencesOf)
        EXPECT_TRUE(std::is_sorted(sequences.begin(), sequences.end())) << process.toStdString();

    const QList<JournalRow> rows = everything(s);
    ASSERT_EQ(rows.size(), 2 * PerProcess);
    std::set<QString> ids;
    std::map<QString, std::set<qint64>> numbers;
    for (const JournalRow &row : rows) {
        ids.insert(row.entry.id.toString(QUuid::WithoutBraces));
        numbers[row.entry.hostName].insert(row.entry.sequence);
    }
    EXPECT_EQ(ids, done);
    for (const auto &[host, seen] : numbers) {
        EXPECT_EQ(*seen.begin(), 1) << host.toStdString();
        EXPECT_EQ(*seen.rbegin(), qint64(seen.size())) << host.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Server, RecordingAtOnceTest,
                         ::testing::Values(AtOnce{"TwoWorkstations", "poste-a", "poste-b"},
                                           AtOnce{"TwoProgramsOnOneWorkstation", "poste-a",
                                                  "poste-a"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
