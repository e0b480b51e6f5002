// Reading never writes: whatever file a reader is given, the folder holds the
// same files with the same bytes after it as before, and nothing is migrated,
// switched to WAL or made a journal.

#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalReader.h"
#include "JournalSchema.h"
#include "SqliteJournal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

// Every file of a folder, by name, with its bytes.
using FolderState = std::map<std::string, std::string>;

// The directory is walked in no promised order, but the map sorts by name, so two states can be
// compared directly. Subfolders are not descended into.
FolderState stateOf(const fs::path &folder)
{
    FolderState state;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        state[entry.path().filename().string()] = readBytes(entry.path());
    return state;
}

std::vector<std::string> namesOf(const FolderState &state)
{
    std::vector<std::string> names;
    for (const auto &[name, bytes] : state)
        names.push_back(name);
    return names;
}

// Another program's connection to a file: it makes the files the readers are
// given. Each statement must succeed.
class OtherProgram
{
public:
    // Connection names are shared by the whole process, and adding one that exists replaces it.
    // The counter gives "other-1", "other-2" and so on, so two programs can be alive together.
    explicit OtherProgram(const QString &path) : m_name(QStringLiteral("other-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    ~OtherProgram()
    {
        // The false keeps Qt from reopening the connection just to close it. The temporary handle
        // ends with this statement, so none is left in this function when removeDatabase() runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would close and remove the same named connection a second time.
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void run(const QString &sql)
    {
        // The query is local, so its statement is finished when run() returns and cannot hold the
        // file when the connection closes.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": "
                                 << q.lastError().text().toStdString();
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// A journal as the first version of the program left it: schema 1 only, one
// entry, cleanly closed. Its columns are written out here, as that program
// wrote them, whatever later versions add.
void writeSchemaOneJournal(const QString &path)
{
    OtherProgram first(path);
    // WAL mode is written in the file and outlives the connection. When the last connection closes
    // cleanly, SQLite folds the -wal file back and removes it with the -shm file, which is why the
    // tests can demand journal.sqlite alone afterwards.
    first.run(QStringLiteral("PRAGMA journal_mode=WAL"));
    first.run(QString::fromLatin1(JournalVersionTable));
    // Only the first migration is run. Taking the whole list would make a current journal and
    // leave nothing for a writer to migrate.
    for (const QString &statement : journalMigrations().front().statements)
        first.run(statement);
    // There is no column list, so the values go by position: the version table must keep these
    // four columns in this order.
    first.run(QStringLiteral("INSERT INTO journal_schema VALUES (1, 1, '2026-01-05T08:00:00.000Z',"
                             " '0.9.0')"));
    // The columns are named one by one, so the row says exactly what schema 1 must hold. The
    // masses keep the 60/40 proportion (59.4 g and 39.6 g of 99 g), and lot_b_opened is left NULL
    // to be read back as an invalid date.
    first.run(QStringLiteral(
        "INSERT INTO entries (uuid, recorded_utc, time_zone, utc_offset_s, sequence, host,"
        " operator, material, density, part_a, part_b, top_part, volume_mm3, volume_source,"
        " model_file, model_sha256, pieces, losses_percent, residue_g, target_a_g, target_b_g,"
        " real_a_g, real_a_source, real_b_g, real_b_source, ratio_error_percent,"
        " tolerance_percent, in_tolerance, lot_a, lot_a_opened, lot_b, lot_b_opened, mould, note,"
        " program_version, corrects) VALUES ('5f0c7a52-9d2e-4b7e-8a11-2f8f0b2c9e01',"
        " '2026-01-05T08:30:00.000Z', 'Europe/Paris', 3600, 1, 'poste-ancien', 'Camille',"
        " 'Résine PU', 1.1, 60, 40, 'A', 6000.0, 'saisi', '', '', 1, 10.0, 4.0, 59.4, 39.6,"
        " 59.5, 'balance', 39.6, 'balance', 0.1, 1.0, 1, 'LA-1', '2026-01-02', 'LB-1', NULL,"
        " 'M-1', 'Première coulée', '0.9.0', NULL)"));
    // The search text is the lots, the mould and the note in lower case, separated by the
    // character 0x1F. A hex escape in C++ runs as long as hex digits follow: "l" and "p" end it
    // here, but a word starting with a to f would be swallowed, and would need the literal split
    // before it.
    first.run(QStringLiteral("INSERT INTO entry_search (id, text) VALUES (1, 'la-1\x1Flb-1\x1F"
                             "m-1\x1Fpremière coulée')"));
}

// Another program's database with a table of its own named "entries".
void writeForeignEntries(const QString &path)
{
    // Left in SQLite's default mode, with a table whose name matches the journal's but whose
    // columns do not: the name alone must not make it pass for a journal.
    OtherProgram other(path);
    other.run(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, amount REAL)"));
    other.run(QStringLiteral("INSERT INTO entries (amount) VALUES (12.5)"));
}

// The harder case for a reader: the file already says WAL, and merely reading such a file normally
// makes SQLite create -wal and -shm files beside it. The folder must still hold one file at the
// end.
void writeForeignInWal(const QString &path)
{
    OtherProgram other(path);
    other.run(QStringLiteral("PRAGMA journal_mode=WAL"));
    other.run(QStringLiteral("CREATE TABLE clients (name TEXT)"));
}

// The journal is closed on return, so the state taken next is that of a file at rest.
void writeCurrentJournal(const QString &path)
{
    SqliteJournal journal(path);
    journal.append(sampleEntry(1));
    journal.append(sampleEntry(2));
}

struct ReaderCase
{
    const char *name;
    // Called with a path where nothing exists yet, it must leave exactly one file there, closed:
    // the test asserts it before reading.
    std::function<void(const QString &path)> make;
    // What it reads: entries and schema, or the refusal's words.
    qint64 entries;
    int schema;
    // Null for a file that must be read; otherwise a part of the expected message, and then
    // entries and schema are not looked at.
    const char *refusal;
};

void PrintTo(const ReaderCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReaderTest : public ::testing::TestWithParam<ReaderCase>
{
protected:
    JournalFolder folder;
};

// Every call a reader makes, on a journal that is only read.
void readEverything(SqliteJournal &journal, qint64 entries, int schema)
{
    // The page is asked for 10 rows, so a case with more than 10 entries would fail here. The
    // samples share one material and one operator: two entries still give lists of size 1, and an
    // empty journal would give size 0.
    EXPECT_EQ(journal.count({}), entries);
    EXPECT_EQ(journal.page({}, {}, 10).rows.size(), entries);
    EXPECT_EQ(journal.summary({}).count, entries);
    EXPECT_EQ(journal.materials().size(), entries > 0 ? 1 : 0);
    EXPECT_EQ(journal.operators().size(), entries > 0 ? 1 : 0);
    EXPECT_EQ(journal.isEmpty(), entries == 0);
    EXPECT_EQ(journal.waitingCount(), 0);
    EXPECT_TRUE(journal.waitingEntries(10).isEmpty());
    // Asked after the other readings, so it also shows that none of them raised the schema.
    EXPECT_EQ(journal.schemaVersion(), schema);
    EXPECT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
}

TEST_P(ReaderTest, LeavesTheFolderAsItWas)
{
    const QString path = folder.journal();
    GetParam().make(path);
    const FolderState before = stateOf(folder.path());
    // Checked before any reading: a -wal file left by the maker would otherwise be blamed on the
    // reader, or hide one that it made.
    ASSERT_EQ(namesOf(before), std::vector<std::string>{"journal.sqlite"});
    {
        // The block closes the journal before the folder is looked at again, so files left or
        // bytes changed by the closing are caught too.
        SqliteJournal journal(path);
        if (GetParam().refusal == nullptr) {
            readEverything(journal, GetParam().entries, GetParam().schema);
        } else {
            // The calls go to the same object one after the other: a first refusal must not leave
            // a state in which a later call would succeed. Each call has its own try, so one that
            // passes does not hide the next.
            for (const auto &call :
                 std::vector<std::function<void()>>{[&] { journal.count({}); },
                                                    [&] { journal.page({}, {}, 10); },
                                                    [&] { journal.isEmpty(); },
                                                    [&] { journal.materials(); }}) {
                try {
                    call();
                    ADD_FAILURE() << "read as a journal";
                } catch (const JournalError &e) {
                    EXPECT_EQ(e.kind(), JournalError::Kind::Unreadable);
                    // The expected words hold accents and are stored as UTF-8 bytes, hence the
                    // conversion before comparing.
                    EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().refusal)))
                        << e.what();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("journal.sqlite")))
                        << e.what();
                }
            }
        }
    }
    const FolderState after = stateOf(folder.path());
    // Names are compared first because a failure then prints which file came or went; the
    // comparison of the whole maps covers the bytes.
    EXPECT_EQ(namesOf(after), namesOf(before));
    EXPECT_TRUE(after == before) << "the file's bytes changed";
}

// The schema-1 case expects 1 and not JournalSchemaVersion: a reader that migrated would fail on
// the number as well as on the bytes. The case names become part of the test names, so they must
// stay unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    ::testing::Values(
        ReaderCase{"EmptyFile", [](const QString &path) { writeBytes(path.toStdString(), {}); }, 0,
                   0, "est vide : ce n'est pas un journal des coulées"},
        ReaderCase{"ForeignTableNamedEntries", writeForeignEntries, 0, 0,
                   "n'est pas un journal des coulées"},
        ReaderCase{"ForeignDatabaseInWal", writeForeignInWal, 0, 0,
                   "n'est pas un journal des coulées"},
        ReaderCase{"SchemaOneJournal", writeSchemaOneJournal, 1, 1, nullptr},
        ReaderCase{"CurrentJournal", writeCurrentJournal, 2, JournalSchemaVersion, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The schema-1 journal read as it is: its entry whole, and only a writer
// migrates it.
TEST(JournalReaders, SchemaOneIsReadAsItIsAndMigratedOnlyByAWriter)
{
    JournalFolder folder;
    writeSchemaOneJournal(folder.journal());
    {
        // The reader is closed at the end of this block, before the writer opens, so the version
        // read inside it owes nothing to the writer.
        SqliteJournal reader(folder.journal());
        const JournalPage page = reader.page({}, {}, 10);
        ASSERT_EQ(page.rows.size(), 1);
        const JournalEntry &e = page.rows.front().entry;
        EXPECT_EQ(e.id, QUuid::fromString(QStringLiteral("5f0c7a52-9d2e-4b7e-8a11-2f8f0b2c9e01")));
        EXPECT_EQ(e.hostName, QStringLiteral("poste-ancien"));
        EXPECT_EQ(e.material, QStringLiteral("Résine PU"));
        EXPECT_EQ(e.volumeSource, JournalVolumeSource::Typed);
        EXPECT_EQ(e.realAGrams, 59.5);
        EXPECT_EQ(e.realASource, GramsSource::Scale);
        EXPECT_EQ(e.lotAOpened, QDate(2026, 1, 2));
        EXPECT_FALSE(e.lotBOpened.isValid());
        EXPECT_EQ(e.note, QStringLiteral("Première coulée"));
        EXPECT_EQ(reader.schemaVersion(), 1);
    }
    // The same class is reader or writer according to what is called: append() is what brings the
    // migration. The old entry must survive it, so the count is 1 + 1 = 2.
    SqliteJournal writer(folder.journal());
    writer.append(sampleEntry(2));
    EXPECT_EQ(writer.schemaVersion(), JournalSchemaVersion);
    EXPECT_EQ(writer.count({}), 2);
}

// With a writer open, a reader adds nothing the writer did not make, and the
// last of them to close leaves the journal alone in its folder.
TEST(JournalReaders, WhicheverClosesLastNoWalIsLeft)
{
    // Both orders are tried because the last connection to close is the one that must fold the WAL
    // back, and here that is the reader in one of the two turns.
    for (const bool readerClosesLast : {false, true}) {
        JournalFolder folder;
        writeCurrentJournal(folder.journal());
        auto writer = std::make_unique<SqliteJournal>(folder.journal());
        writer->append(sampleEntry(3));
        // Taken after an append, with the writer still open, so that the list includes the files a
        // live writer keeps beside the journal.
        const std::vector<std::string> withWriter = namesOf(stateOf(folder.path()));
        auto reader = std::make_unique<SqliteJournal>(folder.journal());
        EXPECT_EQ(reader->count({}), 3);
        EXPECT_EQ(namesOf(stateOf(folder.path())), withWriter);
        if (readerClosesLast) {
            // unique_ptr is used so that each side can be closed at a chosen moment instead of in
            // the order of declaration.
            writer.reset();
            reader.reset();
        } else {
            reader.reset();
            writer.reset();
        }
        EXPECT_EQ(namesOf(stateOf(folder.path())), std::vector<std::string>{"journal.sqlite"})
            << (readerClosesLast ? "reader last" : "writer last");
        // A new connection counts the entries again: 2 from the maker and 1 from the writer.
        // Losing the WAL without folding it back would leave the folder tidy but the third entry
        // gone.
        EXPECT_EQ(SqliteJournal(folder.journal()).count({}), 3);
    }
}

// The window's reading, on its own thread: the same rules.
TEST(JournalReaders, WindowReaderLeavesTheFolderAsItWas)
{
    for (const bool journal : {true, false}) {
        JournalFolder folder;
        if (journal)
            writeSchemaOneJournal(folder.journal());
        else
            writeBytes(folder.journal().toStdString(), {});
        const FolderState before = stateOf(folder.path());
        {
            JournalReader reader(sqliteJournalFactory(folder.journal()));
            // -1 means no answer yet, since 0 is a possible number of rows.
            qint64 rows = -1;
            QString failure;
            QObject::connect(&reader, &JournalReader::pageReady,
                             [&](quint64, const JournalPage &page) { rows = page.rows.size(); });
            QObject::connect(&reader, &JournalReader::failed,
                             [&](quint64, const QString &message) { failure = message; });
            reader.requestPage({}, {}, 50);
            // Either signal ends the wait, so an unexpected failure shows its message below rather
            // than only a timeout.
            ASSERT_TRUE(waitFor([&] { return rows >= 0 || !failure.isEmpty(); }));
            if (journal)
                EXPECT_EQ(rows, 1) << failure.toStdString();
            else
                EXPECT_TRUE(failure.contains(QStringLiteral("est vide"))) << failure.toStdString();
        }
        // Compared after the reader's block, so the end of its thread and connection is covered.
        EXPECT_TRUE(stateOf(folder.path()) == before) << (journal ? "schema 1" : "empty file");
    }
}

// A writer given another program's database with a table named "entries"
// refuses it too, before it could switch it to WAL.
TEST(JournalReaders, WriterRefusesAForeignTableNamedEntries)
{
    JournalFolder folder;
    writeForeignEntries(folder.journal());
    const std::string before = readBytes(folder.journal().toStdString());
    // Built outside the try: making the object must not throw, and the refusal is expected from
    // append().
    SqliteJournal journal(folder.journal());
    try {
        journal.append(sampleEntry(1));
        ADD_FAILURE() << "appended to another program's database";
    } catch (const JournalError &e) {
        EXPECT_EQ(e.kind(), JournalError::Kind::Unreadable) << e.what();
    }
    // The journal object is still alive here, so side files kept by an open connection would be
    // seen. A switch to WAL would also show in the bytes, since SQLite records the mode in the
    // file's header.
    EXPECT_EQ(readBytes(folder.journal().toStdString()), before);
    EXPECT_EQ(namesOf(stateOf(folder.path())), std::vector<std::string>{"journal.sqlite"});
}

} // namespace
