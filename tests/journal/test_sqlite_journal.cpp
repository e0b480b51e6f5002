/*
 * Exercises the SQLite journal through real files in a test folder: creating it, reading entries
 * back unchanged, numbering, refusing bad entries, and living beside foreign files and newer
 * schemas. Most tests write through SqliteJournal and read back through the same object. Where the
 * file itself matters, a raw SQL connection checks or alters it without going through that class.
 * Two parameterized suites repeat one test body, over the free text fields and over the oldest
 * writer a newer schema declares. Several tests close one connection in an inner block before the
 * next step, because that step depends on what is already in the file.
 */
#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalSchema.h"
#include "SqliteJournal.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A second, raw connection to a journal file: what another program, or a
// newer version of this one, would do to it.
class RawConnection
{
public:
    // Qt keeps connections in a registry keyed by name, and adding a name again replaces the
    // earlier connection. The counter gives each object its own name, raw-1 then raw-2, so two can
    // be open in one test.
    explicit RawConnection(const QString &path) : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Waits up to 5000 ms for a lock held by another connection, as the journal under test may
        // still have the file open. Without it a busy file could make a statement fail for a
        // reason the test is not about.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the test runs on.
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    // The handle used for closing is a temporary that is gone before removeDatabase runs; Qt warns
    // when a connection is removed while a handle to it lives. The false argument keeps the lookup
    // from reopening the connection.
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would share the name, and the first destructor to run would remove the connection
    // under the other object.
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Runs `sql`; the error's text, empty on success.
    std::string exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (q.exec(sql))
            return {};
        return q.lastError().text().toStdString();
    }
    // First column of the first row. A failed query and an empty result both give an invalid
    // QVariant, which toInt() turns into 0, so such a failure shows up only against a non-zero
    // expectation.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

private:
    // Never goes back down, so a name is not reused after its connection is removed. It is a plain
    // int, for use from one thread.
    static inline int s_count = 0;
    QString m_name;
};

class SqliteJournalTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so this member is not shared between tests.
    JournalFolder folder;
};

TEST_F(SqliteJournalTest, ReadingNeverCreatesTheFile)
{
    // The parent folder is missing too: a read must cope with that and still report an empty
    // journal at schema version 0.
    const QString path = folder.file(QStringLiteral("sous-dossier/journal.sqlite"));
    SqliteJournal journal(path);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(journal.page({}, {}, 10).rows.isEmpty());
    EXPECT_TRUE(journal.page({}, {}, 10).atEnd);
    EXPECT_EQ(journal.count({}), 0);
    EXPECT_TRUE(journal.summary({}).totals.isEmpty());
    EXPECT_TRUE(journal.materials().isEmpty());
    EXPECT_EQ(journal.schemaVersion(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

// The first append makes the folder, the file and the schema: every version,
// oldest writer 1, WAL.
TEST_F(SqliteJournalTest, FirstAppendCreatesTheJournal)
{
    // Two folder levels are missing, so creating only the last one would not be enough.
    const QString path = folder.file(QStringLiteral("a/b/journal.sqlite"));
    SqliteJournal journal(path);
    qint64 sequence = 0;
    EXPECT_EQ(journal.append(sampleEntry(), &sequence), JournalStore::Appended::Written);
    EXPECT_EQ(sequence, 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(journal.schemaVersion(), JournalSchemaVersion);
    EXPECT_EQ(journal.oldestWriter(), 1);
    RawConnection raw(path);
    // WAL mode is stored in the database file, which is why a separate connection sees it as well.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // One row per migration, so a new journal records the whole chain and not just its last
    // version.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal_schema")).toInt(),
              journalMigrations().size());
}

TEST_F(SqliteJournalTest, EveryFieldComesBackAsGiven)
{
    JournalEntry e = sampleEntry(3);
    // The sum is 0.30000000000000004 as a double. A store that kept 15 significant digits would
    // give back 0.3 and fail the comparison.
    e.density = 0.1 + 0.2; // not 0.3
    e.volumeMm3 = 1e-300;
    e.targetAGrams = 123456.78901234567;
    // The next double above 66, larger by 2^-46 or about 1.4e-14, so losing even the last bit is
    // noticed.
    e.realBGrams = std::nextafter(66.0, 67.0);
    e.utcOffsetSeconds = 3600;
    e.timeZoneId = "Europe/Paris";
    e.topPart = TopPart::B;
    e.corrects = QUuid::createUuid();
    SqliteJournal journal(folder.journal());
    journal.append(e);

    const std::optional<JournalRow> row = journal.entry(e.id);
    ASSERT_TRUE(row);
    // The store assigns the number, so the expected copy takes 1, the first in a new journal;
    // everything else must match what was given.
    JournalEntry expected = e;
    expected.sequence = 1;
    EXPECT_EQ(row->entry, expected);
    // Naming another entry in corrects does not mark this one as corrected.
    EXPECT_FALSE(row->isCorrected());
}

// The optional fields of an entry recorded from the planned grams only.
TEST_F(SqliteJournalTest, PlannedOnlyEntryKeepsItsEmptyFields)
{
    // Real grams and their source are cleared together: one without the other is refused, as
    // InvalidEntriesAreRefusedBeforeAnyWrite shows.
    JournalEntry e = sampleEntry(4);
    e.realAGrams.reset();
    e.realBGrams.reset();
    e.realASource = GramsSource::None;
    e.realBSource = GramsSource::None;
    e.ratioErrorPercent.reset();
    e.tolerancePercent.reset();
    e.inTolerance.reset();
    e.lotAOpened = QDate();
    // With a prism as the volume source, the model's file name and hash may both be empty.
    e.volumeSource = JournalVolumeSource::Prism;
    e.modelFileName.clear();
    e.modelSha256.clear();
    // Texts left empty (null QStrings), as an entry made in code leaves them.
    e.operatorName = QString();
    e.lotA = QString();
    e.lotB = QString();
    e.mould = QString();
    e.note = QString();
    SqliteJournal journal(folder.journal());
    journal.append(e);
    JournalEntry expected = e;
    expected.sequence = 1;
    EXPECT_EQ(journal.entry(e.id)->entry, expected);
}

struct FreeField
{
    const char *name;
    // A pointer to member lets one test body write and read back whichever field the parameter
    // selects.
    QString JournalEntry::*field;
};

class FreeTextTest : public ::testing::TestWithParam<FreeField>
{
protected:
    JournalFolder folder;
};

// Quotes, semicolons, line breaks (the note's), SQL and formula-looking text
// go in and come back byte for byte: every value is bound, never pasted into
// the SQL. (Other control characters are refused: ControlCharacterTest.)
TEST_P(FreeTextTest, ComesBackByteForByte)
{
    // Only the note gets the text with line breaks; the other fields get a one-line text in its
    // place.
    const bool lines = GetParam().field == &JournalEntry::note;
    const QString nasties[] = {
        QStringLiteral("l'\"opérateur\"; DROP TABLE entries; --"),
        QStringLiteral("=HYPERLINK(\"http://x\";\"clic\")"),
        lines ? QStringLiteral("ligne 1\nligne 2\n\nligne 3\n") : QStringLiteral("ligne 1 ; 2"),
        QStringLiteral("+33 6 12 34 56 78"),
        QStringLiteral("-2+3"),
        QStringLiteral("@SUM(A1)"),
        QStringLiteral("\tTab"),
        QStringLiteral("%_\\ jokers"),
        QStringLiteral("emoji 🧪 et NEL\u0085 NBSP\u00A0"),
    };
    SqliteJournal journal(folder.journal());
    QList<JournalEntry> written;
    int n = 0;
    for (const QString &text : nasties) {
        JournalEntry e = sampleEntry(++n);
        // Member access and the call bind tighter than .*, so this reads as e.*(GetParam().field).
        e.*GetParam().field = text;
        journal.append(e);
        written.append(e);
    }
    RawConnection raw(folder.journal());
    // Counted on the raw connection: nine texts must make nine rows, which also shows that the
    // DROP TABLE text was stored and not run.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), int(n));
    for (const JournalEntry &e : written) {
        const std::optional<JournalRow> row = journal.entry(e.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->entry.*GetParam().field, e.*GetParam().field);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFreeText, FreeTextTest,
                         ::testing::Values(FreeField{"operator", &JournalEntry::operatorName},
                                           FreeField{"material", &JournalEntry::material},
                                           FreeField{"host", &JournalEntry::hostName},
                                           FreeField{"model_file", &JournalEntry::modelFileName},
                                           FreeField{"lot_a", &JournalEntry::lotA},
                                           FreeField{"lot_b", &JournalEntry::lotB},
                                           FreeField{"mould", &JournalEntry::mould},
                                           FreeField{"note", &JournalEntry::note},
                                           FreeField{"program_version",
                                                     &JournalEntry::programVersion}),
                         [](const auto &info) { return std::string(info.param.name); });

// Writing an entry again (a retry after a lost answer) writes nothing.
TEST_F(SqliteJournalTest, SameUuidIsWrittenOnce)
{
    SqliteJournal journal(folder.journal());
    const JournalEntry e = sampleEntry(1);
    qint64 first = 0, second = 0;
    EXPECT_EQ(journal.append(e, &first), JournalStore::Appended::Written);
    // Takes number 2 between the two writes of e. The repeat must report 1 again, so handing back
    // the latest number would be caught.
    journal.append(sampleEntry(2));
    EXPECT_EQ(journal.append(e, &second), JournalStore::Appended::AlreadyThere);
    EXPECT_EQ(first, second);
    EXPECT_EQ(journal.count({}), 2);
}

// Numbered per workstation, from 1, in the order written, whatever the clock says.
TEST_F(SqliteJournalTest, SequenceFollowsTheWritesPerWorkstation)
{
    SqliteJournal journal(folder.journal());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each host counts on its own. The third write is dated 48 hours back yet gets number 2 on
    // poste-1, because the order of writing decides and not recordedAt.
    const struct
    {
        const char *host;
        int hoursBack; // a clock set back
        qint64 sequence;
    } writes[] = {{"poste-1", 0, 1},
                  {"poste-2", 0, 1},
                  {"poste-1", 48, 2},
                  {"poste-1", 0, 3},
                  {"poste-2", 5, 2}};
    for (const auto &w : writes) {
        JournalEntry e = sampleEntry();
        e.hostName = QString::fromLatin1(w.host);
        e.recordedAt = now.addSecs(-3600 * w.hoursBack);
        qint64 sequence = 0;
        journal.append(e, &sequence);
        EXPECT_EQ(sequence, w.sequence) << w.host;
    }
}

TEST_F(SqliteJournalTest, InvalidEntriesAreRefusedBeforeAnyWrite)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough, since lambdas without captures convert to it.
        void (*spoil)(JournalEntry &);
    };
    const Case cases[] = {
        {"NaN target", [](JournalEntry &e) { e.targetAGrams = std::nan(""); }},
        {"infinite density",
         [](JournalEntry &e) { e.density = std::numeric_limits<double>::infinity(); }},
        {"real without source", [](JournalEntry &e) { e.realASource = GramsSource::None; }},
        {"source without real", [](JournalEntry &e) { e.realBGrams.reset(); }},
        {"no material", [](JournalEntry &e) { e.material.clear(); }},
        {"no piece", [](JournalEntry &e) { e.pieces = 0; }},
        {"model without file", [](JournalEntry &e) { e.modelFileName.clear(); }},
        {"short hash", [](JournalEntry &e) { e.modelSha256 = QStringLiteral("abc"); }},
        {"no UUID", [](JournalEntry &e) { e.id = QUuid(); }},
    };
    SqliteJournal journal(folder.journal());
    for (const Case &c : cases) {
        JournalEntry e = sampleEntry();
        c.spoil(e);
        // Caught by hand rather than with EXPECT_THROW, because the kind and the start of the
        // message are checked too.
        try {
            journal.append(e);
            ADD_FAILURE() << c.name << " was written";
        } catch (const JournalError &error) {
            EXPECT_EQ(error.kind(), JournalError::Kind::InvalidEntry) << c.name;
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Entrée du journal refusée")));
        }
    }
    // The same journal object refused each case, and still no file exists: validation comes before
    // the file is created.
    EXPECT_FALSE(QFile::exists(folder.journal()));
}

// A batch is written whole or not at all.
TEST_F(SqliteJournalTest, AppendAllWritesAllOrNone)
{
    SqliteJournal journal(folder.journal());
    QList<JournalEntry> batch;
    for (int n = 1; n <= 5; ++n)
        batch.append(sampleEntry(n));
    journal.appendAll(batch);
    EXPECT_EQ(journal.count({}), 5);
    // Pages start with the newest entry, so a page of one row holds the last of the five.
    EXPECT_EQ(journal.page({}, {}, 1).rows.first().entry.sequence, 5);

    // The first entry is valid and the second is not, so a batch written row by row would leave
    // entry 6 behind. The final count shows it did not: 5 from the first batch plus 1 for the
    // repeated UUID makes 6, where a leftover would make 7.
    QList<JournalEntry> spoiled = {sampleEntry(6), sampleEntry(7)};
    spoiled[1].pieces = 0;
    EXPECT_THROW(journal.appendAll(spoiled), JournalError);
    // The same UUID twice in a batch: the second is not written again.
    QList<JournalEntry> repeated = {sampleEntry(8)};
    repeated.append(repeated[0]);
    journal.appendAll(repeated);
    EXPECT_EQ(journal.count({}), 6);
}

// No program, not even one that goes around this class, changes or removes an entry.
TEST_F(SqliteJournalTest, EntriesAreAppendOnly)
{
    SqliteJournal journal(folder.journal());
    const JournalEntry e = sampleEntry();
    journal.append(e);
    RawConnection raw(folder.journal());
    // exec returns the error text, so a non-empty result means the statement was refused. The raw
    // connection bypasses SqliteJournal, so the refusal has to come from the database itself.
    EXPECT_NE(raw.exec(QStringLiteral("UPDATE entries SET note = 'changé'")), "");
    EXPECT_NE(raw.exec(QStringLiteral("DELETE FROM entries")), "");
    EXPECT_EQ(journal.entry(e.id)->entry.note, e.note);
}

TEST_F(SqliteJournalTest, OtherFilesAreNotTakenForAJournal)
{
    const QString garbage = folder.file(QStringLiteral("garbage.sqlite"));
    {
        // The block closes the file, which flushes it before its bytes are read below.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString other = folder.file(QStringLiteral("other.sqlite"));
    {
        // Closed at the end of the block, so the bytes compared below are not changed by this
        // connection.
        RawConnection raw(other);
        ASSERT_EQ(raw.exec(QStringLiteral("CREATE TABLE clients (name TEXT)")), "");
    }
    for (const QString &path : {garbage, other}) {
        // Taken before the journal touches the file. Even a switch to WAL would alter the SQLite
        // header and show up in the comparison after the append and the read.
        const std::string before = readBytes(path.toStdString());
        SqliteJournal journal(path);
        try {
            journal.append(sampleEntry());
            ADD_FAILURE() << path.toStdString() << " was written";
        } catch (const JournalError &e) {
            EXPECT_EQ(e.kind(), JournalError::Kind::Unreadable) << e.what();
        }
        EXPECT_THROW(journal.page({}, {}, 10), JournalError);
        EXPECT_EQ(readBytes(path.toStdString()), before) << path.toStdString();
    }
    // Only the clients table may be listed; a journal table or index added beside it would raise
    // the count.
    RawConnection raw(other);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt(), 1);
}

// A journal whose schema a newer program extended: this program still reads
// it, and appends when the newest version's oldest writer allows it.
struct FutureSchema
{
    const char *name;
    // The lowest program schema version allowed to append. Appending is expected when it is at
    // most JournalSchemaVersion.
    int oldestWriter;
    bool appends;
};

class FutureSchemaTest : public ::testing::TestWithParam<FutureSchema>
{
protected:
    JournalFolder folder;
};

TEST_P(FutureSchemaTest, ReadsAndAppendsAsTheOldestWriterSays)
{
    const JournalEntry old = sampleEntry(1);
    {
        SqliteJournal journal(folder.journal());
        journal.append(old);
    }
    {
        RawConnection newer(folder.journal());
        // The default matters: an insert that knows nothing of this column still satisfies NOT
        // NULL, so an older program can append.
        ASSERT_EQ(newer.exec(QStringLiteral("ALTER TABLE entries ADD COLUMN scale_serial TEXT NOT "
                                            "NULL DEFAULT ''")),
                  "");
        ASSERT_EQ(newer.exec(QStringLiteral("CREATE TABLE scales (serial TEXT)")), "");
        // The version jumps by 6 while the table grows by one row, so the schema version cannot be
        // deduced from the number of rows.
        ASSERT_EQ(newer.exec(QStringLiteral("INSERT INTO journal_schema VALUES (%1, %2, "
                                            "'2030-01-01T00:00:00.000Z', '9.0.0')")
                                 .arg(JournalSchemaVersion + 6)
                                 .arg(GetParam().oldestWriter)),
                  "");
    }
    // A new object, opened after the schema was changed, so it has to read the version from the
    // file.
    SqliteJournal journal(folder.journal());
    EXPECT_EQ(journal.schemaVersion(), JournalSchemaVersion + 6);
    ASSERT_TRUE(journal.entry(old.id));
    EXPECT_EQ(journal.entry(old.id)->entry.note, old.note);
    EXPECT_EQ(journal.count({}), 1);

    const JournalEntry next = sampleEntry(2);
    if (GetParam().appends) {
        EXPECT_EQ(journal.append(next), JournalStore::Appended::Written);
        EXPECT_EQ(journal.count({}), 2);
    } else {
        try {
            journal.append(next);
            ADD_FAILURE() << "appended to a schema that forbids it";
        } catch (const JournalError &e) {
            EXPECT_EQ(e.kind(), JournalError::Kind::NewerSchema);
            EXPECT_TRUE(e.message().contains(QStringLiteral("version plus récente"))) << e.what();
        }
        // The refused entry left nothing behind: only the one written before the schema changed is
        // counted.
        EXPECT_EQ(journal.count({}), 1);
    }
    // Never migrated back, never a version row of its own added.
    RawConnection raw(folder.journal());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT MAX(version) FROM journal_schema")).toInt(),
              JournalSchemaVersion + 6);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal_schema")).toInt(),
              journalMigrations().size() + 1);
}

// The schema is six versions ahead in each case; only the oldest writer differs. The last two
// cases of interest sit on either side of the limit: equal to this version appends, one above is
// refused.
INSTANTIATE_TEST_SUITE_P(
    NewerProgram, FutureSchemaTest,
    ::testing::Values(FutureSchema{"OldestWriterIsThisVersion", JournalSchemaVersion, true},
                      FutureSchema{"OldestWriterIsOlder", 0, true},
                      FutureSchema{"OldestWriterIsNewer", JournalSchemaVersion + 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
