// Several programs at once, and a program killed while it writes: SQLite's
// transactions are all that stands between a workshop and a corrupt journal,
// so they are tested with real processes.

#include "JournalFixtures.h"
#include "JournalSchema.h"
#include "SqliteJournal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

namespace {

// What a journal_writer said before it ended.
struct WriterLines
{
    std::set<QString> begun;
    std::set<QString> done;
};

void readLines(QProcess &process, WriterLines &lines)
{
    while (process.canReadLine()) {
        const QStringList words = QString::fromLatin1(process.readLine()).trimmed().split(u' ');
        if (words.value(0) == QLatin1String("begin"))
            lines.begun.insert(words.value(1));
        else if (words.value(0) == QLatin1String("done"))
            lines.done.insert(words.value(1));
    }
}

// The sequence numbers of each workstation: 1, 2, 3... without gap or repeat.
void expectWholeSequences(const QList<JournalRow> &rows)
{
    std::map<QString, std::set<qint64>> byHost;
    for (const JournalRow &row : rows)
        EXPECT_TRUE(byHost[row.entry.hostName].insert(row.entry.sequence).second)
            << "sequence " << row.entry.sequence << " twice";
    for (const auto &[host, sequences] : byHost) {
        ASSERT_FALSE(sequences.empty());
        EXPECT_EQ(*sequences.begin(), 1) << host.toStdString();
        EXPECT_EQ(*sequences.rbegin(), qint64(sequences.size())) << host.toStdString();
    }
}

QList<JournalRow> everything(const QString &path)
{
    SqliteJournal journal(path);
    QList<JournalRow> rows;
    JournalPageKey key;
    for (;;) {
        const JournalPage page = journal.page({}, key, 5000);
        rows += page.rows;
        if (page.atEnd)
            return rows;
        key = page.next;
    }
}

// Two programs writing one new journal at once, on one workstation: every
// entry written once, the numbering whole, the schema made once.
TEST(JournalProcesses, TwoProgramsRecordingAtOnce)
{
    JournalFolder folder;
    constexpr int PerProcess = 150;
    QProcess writers[2];
    for (QProcess &writer : writers)
        writer.start(QStringLiteral(OVAREL_JOURNAL_WRITER),
                     {folder.journal(), QString::number(PerProcess), QStringLiteral("poste-1")});
    WriterLines lines[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writers[i].waitForFinished(120000));
        EXPECT_EQ(writers[i].exitCode(), 0) << writers[i].readAllStandardError().toStdString();
        readLines(writers[i], lines[i]);
        EXPECT_EQ(lines[i].done.size(), std::size_t(PerProcess));
    }
    const QList<JournalRow> rows = everything(folder.journal());
    ASSERT_EQ(rows.size(), 2 * PerProcess);
    std::set<QString> ids;
    for (const JournalRow &row : rows)
        ids.insert(row.entry.id.toString(QUuid::WithoutBraces));
    std::set<QString> expected = lines[0].done;
    expected.insert(lines[1].done.begin(), lines[1].done.end());
    EXPECT_EQ(ids, expected);
    expectWholeSequences(rows);
    SqliteJournal journal(folder.journal());
    EXPECT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(journal.schemaVersion(), JournalSchemaVersion);
}

// A program killed at a random moment while it writes, again and again: each
// entry is in the journal once or not at all (once for every append that
// returned), and every next start finds the journal sound.
TEST(JournalProcesses, KilledWhileRecording)
{
    JournalFolder folder;
    constexpr int Kills = 200;
    WriterLines all;
    QRandomGenerator random(20261216);
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        writer.start(QStringLiteral(OVAREL_JOURNAL_WRITER),
                     {folder.journal(), QStringLiteral("0"), QStringLiteral("poste-1")});
        ASSERT_TRUE(writer.waitForStarted(10000));
        // Up to a few entries in, then at a random moment of the next one.
        const int appends = random.bounded(4);
        WriterLines lines;
        QElapsedTimer timer;
        timer.start();
        while (int(lines.begun.size()) <= appends && timer.elapsed() < 30000) {
            writer.waitForReadyRead(100);
            readLines(writer, lines);
        }
        QThread::usleep(random.bounded(3000));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        readLines(writer, lines);
        all.begun.insert(lines.begun.begin(), lines.begun.end());
        all.done.insert(lines.done.begin(), lines.done.end());
    }

    SqliteJournal journal(folder.journal());
    ASSERT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
    const QList<JournalRow> rows = everything(folder.journal());
    std::set<QString> present;
    for (const JournalRow &row : rows) {
        const QString id = row.entry.id.toString(QUuid::WithoutBraces);
        EXPECT_TRUE(present.insert(id).second) << "twice: " << id.toStdString();
        EXPECT_TRUE(all.begun.count(id)) << "never begun: " << id.toStdString();
        EXPECT_EQ(row.entry.note.left(6), QStringLiteral("entrée"));
    }
    for (const QString &id : all.done)
        EXPECT_TRUE(present.count(id)) << "returned but lost: " << id.toStdString();
    expectWholeSequences(rows);
    std::cout << "[          ] " << Kills << " kills, " << all.done.size() << " appends returned, "
              << rows.size() << " entries in the journal\n";

    // And the journal still takes entries.
    EXPECT_EQ(journal.append(sampleEntry(1)), JournalStore::Appended::Written);
}

} // namespace
