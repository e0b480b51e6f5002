// The workstation's journal keeps what it holds: no insert replaces an entry,
// whatever SQL asks for it; an entry's texts hold no control character that
// would cut them short on their way to the server; a mould's box and wall go
// into the record and come back; a journal of the previous schema is still
// read and is brought up to this one by the next entry.

#include "JournalCsv.h"
#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalSchema.h"
#include "JournalSpool.h"
#include "SqliteJournal.h"

#include <QBuffer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// SQL straight on the file, as another program (or its owner) would run it.
class SqlOnFile
{
public:
    // Qt keeps connections by name, and adding one under a name in use replaces it. The counter
    // gives each object its own name, so several can be open in one test.
    explicit SqlOnFile(const QString &path)
        : m_name(QStringLiteral("sql-on-file-%1").arg(++s_count))
    {
        // This handle is a local, so it is gone by the time the destructor removes the connection.
        // Later calls look the connection up by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // SQLite creates a file that does not exist yet, which makePreviousJournal relies on. A
        // failed open marks the test as failed but does not stop it.
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    // The order matters: removeDatabase wants no handle or query left on the connection. The
    // temporary handle dies at the end of its statement, and the methods' queries are locals. The
    // false keeps database() from opening the connection again just to close it.
    ~SqlOnFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would share the name, and the first of the two to be destroyed would remove the
    // other's connection.
    SqlOnFile(const SqlOnFile &) = delete;
    SqlOnFile &operator=(const SqlOnFile &) = delete;

    // The error's text; empty on success.
    std::string exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) ? std::string() : q.lastError().text().toStdString();
    }
    // First column of the first row. A statement that fails and one that finds no row both fail
    // the test and give an invalid QVariant, which toInt() turns into 0.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }
    // Every column of every row of `table`, in id order, as one text.
    QString dump(const QString &table)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // A table's name cannot be a bound value, so it is put into the text. The fixed order lets
        // two dumps be compared as plain strings.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)));
        QString text;
        while (q.next()) {
            // The columns are counted from the result, so a column added by a later schema is
            // compared too. A row of 1 and abc gives "1|abc|" and a line feed.
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
        return text;
    }

private:
    // Shared by every SqlOnFile and raised before use, so the first name ends in 1. It is a plain
    // int: objects are to be made from one thread.
    static inline int s_count = 0;
    QString m_name;
};

// ---- No insert replaces an entry -------------------------------------------

// An entry's columns but `id`, copied from entry 1 with what `changes` says
// put in place of `note`, `uuid` and `sequence`.
const char *const CopiedColumns =
    "recorded_utc, time_zone, utc_offset_s, host, operator, material, density, part_a,"
    " part_b, top_part, volume_mm3, volume_source, model_file, model_sha256, pieces,"
    " losses_percent, residue_g, target_a_g, target_b_g, real_a_g, real_a_source, real_b_g,"
    " real_b_source, ratio_error_percent, tolerance_percent, in_tolerance, lot_a, lot_a_opened,"
    " lot_b, lot_b_opened, mould, program_version, corrects";

// `uuid` and `sequence` are SQL expressions, not values: a column's name copies entry 1's own
// value, a literal gives a new one. REPLACE with no id, `uuid` and 99 becomes "REPLACE INTO
// entries (uuid, sequence, note, ...) SELECT uuid, 99, 'réécrite', ... FROM entries WHERE id = 1".
// `tail` goes after the WHERE; SQLite needs that clause there to tell an upsert's ON CONFLICT from
// a join's ON.
QString copyOfFirst(const QString &verb, const QString &id, const QString &uuid,
                    const QString &sequence, const QString &tail = {})
{
    // With no id given, the column is left out and the database picks a free one, so the copy can
    // collide only by its uuid or by its workstation and number.
    const QString idColumn = id.isEmpty() ? QString() : QStringLiteral("id, ");
    const QString idValue = id.isEmpty() ? QString() : id + QStringLiteral(", ");
    // %3 stands in both lists, which keeps the copied columns in the same order on each side. All
    // the values go in with one arg() call, so a percent sign inside one of them is not taken for
    // a place marker.
    return QStringLiteral("%1 INTO entries (%2uuid, sequence, note, %3) SELECT %4%5, %6,"
                          " 'réécrite', %3 FROM entries WHERE id = 1%7")
        .arg(verb, idColumn, QLatin1String(CopiedColumns), idValue, uuid, sequence, tail);
}

// One statement that would overwrite a row of the two-entry journal, or quietly skip the insert,
// if nothing refused it.
struct ReplaceCase
{
    // Becomes the end of the test's name, so GoogleTest wants it unique and made of letters,
    // digits or underscores.
    const char *name;
    QString sql;
};

class ReplaceRefusedTest : public ::testing::TestWithParam<ReplaceCase>
{
};

// Unquoted, this is the column itself: the SELECT reads entry 1's uuid and the insert collides
// with it. NewUuid carries its own SQL quotes and is a literal.
const QString SameUuid = QStringLiteral("uuid");
const QString NewUuid = QStringLiteral("'00000000-0000-4000-8000-000000000001'");
const QString SameSequence = QStringLiteral("sequence");
// Clear of the numbers 1 and 2 that the journal gives its two entries, so it does not collide.
const QString NewSequence = QStringLiteral("99");

// Each on a copy of a journal of two entries: refused, and the copy's entries
// and their search rows are as they were, byte for byte.
TEST_P(ReplaceRefusedTest, IsRefusedAndChangesNothing)
{
    JournalFolder folder;
    {
        // The inner block closes the journal before the copy. QFile::copy takes this one file,
        // while an open SQLite database may still hold part of its content in a file beside it.
        SqliteJournal journal(folder.journal());
        journal.append(sampleEntry(1));
        journal.append(sampleEntry(2));
    }
    const QString copy = folder.file(QStringLiteral("copie.sqlite"));
    ASSERT_TRUE(QFile::copy(folder.journal(), copy));

    SqlOnFile sql(copy);
    // Both dumps are taken before the statement runs. The search rows are compared as well, since
    // a change there would not show in `entries`.
    const QString entries = sql.dump(QStringLiteral("entries"));
    const QString search = sql.dump(QStringLiteral("entry_search"));
    const std::string error = sql.exec(GetParam().sql);
    EXPECT_NE(error, "") << "accepted: " << GetParam().sql.toStdString();
    // The text must be the journal's own refusal. A plain uniqueness error would also be an error,
    // but would not show that the rule against replacing had acted.
    EXPECT_NE(error.find("never replaced"), std::string::npos) << error;
    EXPECT_EQ(sql.dump(QStringLiteral("entries")), entries);
    EXPECT_EQ(sql.dump(QStringLiteral("entry_search")), search);
    // Two equal dumps could both be empty; the count shows that the entries are really there.
    EXPECT_EQ(sql.value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), 2);
}

// The cases collide on each key in turn: uuid, workstation with number, and id, alone or together.
// INSERT OR IGNORE would leave the rows alone anyway, yet it must be refused aloud too, not
// skipped in silence. The last two aim at the search table, whose rows have their own id.
INSTANTIATE_TEST_SUITE_P(
    LocalJournal, ReplaceRefusedTest,
    ::testing::Values(
        ReplaceCase{"InsertOrReplaceSameEntry",
                    copyOfFirst(QStringLiteral("INSERT OR REPLACE"), {}, SameUuid, SameSequence)},
        ReplaceCase{"ReplaceSameEntry",
                    copyOfFirst(QStringLiteral("REPLACE"), {}, SameUuid, SameSequence)},
        ReplaceCase{"ReplaceSameUuidOnly",
                    copyOfFirst(QStringLiteral("REPLACE"), {}, SameUuid, NewSequence)},
        ReplaceCase{"ReplaceSameWorkstationAndNumberOnly",
                    copyOfFirst(QStringLiteral("REPLACE"), {}, NewUuid, SameSequence)},
        ReplaceCase{"ReplaceSameIdOnly", copyOfFirst(QStringLiteral("REPLACE"), QStringLiteral("1"),
                                                     NewUuid, NewSequence)},
        ReplaceCase{"InsertOrIgnoreSameEntry",
                    copyOfFirst(QStringLiteral("INSERT OR IGNORE"), {}, SameUuid, SameSequence)},
        ReplaceCase{"UpsertOnUuid",
                    copyOfFirst(QStringLiteral("INSERT"), {}, SameUuid, NewSequence,
                                QStringLiteral(" ON CONFLICT (uuid) DO UPDATE SET note ="
                                               " excluded.note"))},
        ReplaceCase{"UpsertOnWorkstationAndNumber",
                    copyOfFirst(QStringLiteral("INSERT"), {}, NewUuid, SameSequence,
                                QStringLiteral(" ON CONFLICT (host, sequence) DO UPDATE SET"
                                               " note = excluded.note"))},
        ReplaceCase{"UpsertOnAnyConflict",
                    copyOfFirst(QStringLiteral("INSERT"), {}, SameUuid, SameSequence,
                                QStringLiteral(" ON CONFLICT DO UPDATE SET note = 'x'"))},
        ReplaceCase{
            "SearchRowReplaced",
            QStringLiteral("INSERT OR REPLACE INTO entry_search (id, text) VALUES (1, 'x')")},
        ReplaceCase{"SearchRowUpserted",
                    QStringLiteral("INSERT INTO entry_search (id, text) VALUES (2, 'x')"
                                   " ON CONFLICT (id) DO UPDATE SET text = excluded.text")}),
    [](const auto &info) { return std::string(info.param.name); });

// The triggers refuse only what would replace: the journal's own appends go
// on, numbered as before, and an entry sent twice is still written once.
TEST(AppendOnlyJournal, AppendsGoOnBesideTheTriggers)
{
    JournalFolder folder;
    SqliteJournal journal(folder.journal());
    // Kept in a variable because sending it again needs the same uuid.
    const JournalEntry first = sampleEntry(1);
    qint64 sequence = 0;
    EXPECT_EQ(journal.append(first, &sequence), JournalStore::Appended::Written);
    EXPECT_EQ(sequence, 1);
    // A repeat is no error: it reports the number the entry already has, here 1.
    EXPECT_EQ(journal.append(first, &sequence), JournalStore::Appended::AlreadyThere);
    EXPECT_EQ(sequence, 1);
    // Number 2, not 3: the repeated append used up no number.
    EXPECT_EQ(journal.append(sampleEntry(2), &sequence), JournalStore::Appended::Written);
    EXPECT_EQ(sequence, 2);
    // The repeated entry sits in the middle of the batch, so the one after it must still be
    // written. Two entries were there and two are new, which makes 4.
    journal.appendAll({sampleEntry(3), first, sampleEntry(4)});
    EXPECT_EQ(journal.count({}), 4);
    EXPECT_EQ(journal.integrityCheck(), QStringLiteral("ok"));
}

// ---- Control characters ----------------------------------------------------

struct ControlCase
{
    const char *name;
    // Changes an otherwise valid entry, so that a refusal can come only from the text put in.
    std::function<void(JournalEntry &)> put;
    const char *refusal; // empty: accepted
};

class ControlCharacterTest : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(ControlCharacterTest, RefusedWithItsFieldOrKept)
{
    JournalFolder folder;
    SqliteJournal journal(folder.journal());
    JournalEntry e = sampleEntry(1);
    GetParam().put(e);
    const QString refusal = QString::fromUtf8(GetParam().refusal);
    if (refusal.isEmpty()) {
        EXPECT_EQ(journal.append(e), JournalStore::Appended::Written);
        // Stops here if the entry is missing, before the next line reads through the optional.
        ASSERT_TRUE(journal.entry(e.id));
        JournalEntry back = journal.entry(e.id)->entry;
        // The journal numbers the entry as it writes it, while the one sent still has 0. Putting 0
        // back lets == compare all the rest.
        back.sequence = 0;
        EXPECT_EQ(back, e);
        return;
    }
    try {
        journal.append(e);
        // Reached only if append() did not throw. An exception of another type is not caught below
        // and fails the test through GoogleTest.
        ADD_FAILURE() << "recorded";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.kind(), JournalError::Kind::InvalidEntry);
        // The whole message is compared, so it must name the right field and the right character,
        // as U+ and four hexadecimal digits.
        EXPECT_EQ(error.message(), refusal);
    }
    // A refused entry leaves no row behind.
    EXPECT_EQ(journal.count({}), 0);
}

// A line feed is refused in the mould but kept in the note; a carriage return is refused even in
// the note. A tab is kept, and so is U+0085, which lies above U+007F. When adding a case, mind
// that a \x escape takes in every hexadecimal digit after it: "Ca\x1Fmille" works because m is not
// one.
INSTANTIATE_TEST_SUITE_P(
    EveryText, ControlCharacterTest,
    ::testing::Values(
        ControlCase{"NulInLotA", [](JournalEntry &e) { e.lotA = QStringLiteral("LA") + QChar(0); },
                    "Entrée du journal refusée : le lot de A : le caractère de contrôle U+0000 "
                    "n'est pas admis."},
        ControlCase{"UnitSeparatorInOperator",
                    [](JournalEntry &e) { e.operatorName = QStringLiteral("Ca\x1Fmille"); },
                    "Entrée du journal refusée : l'opérateur : le caractère de contrôle U+001F "
                    "n'est pas admis."},
        ControlCase{"DeleteInMould", [](JournalEntry &e) { e.mould = QStringLiteral("M\x7F"); },
                    "Entrée du journal refusée : le moule : le caractère de contrôle U+007F "
                    "n'est pas admis."},
        ControlCase{"LineFeedInMould", [](JournalEntry &e) { e.mould = QStringLiteral("M\n2"); },
                    "Entrée du journal refusée : le moule : le caractère de contrôle U+000A "
                    "n'est pas admis."},
        ControlCase{"CarriageReturnInNote",
                    [](JournalEntry &e) { e.note = QStringLiteral("ligne\r\nsuite"); },
                    "Entrée du journal refusée : la note : le caractère de contrôle U+000D "
                    "n'est pas admis."},
        ControlCase{"EscapeInMaterial",
                    [](JournalEntry &e) { e.material = QStringLiteral("PU\x1B[31m"); },
                    "Entrée du journal refusée : la matière : le caractère de contrôle U+001B "
                    "n'est pas admis."},
        ControlCase{"BellInLotB", [](JournalEntry &e) { e.lotB = QStringLiteral("\aLB"); },
                    "Entrée du journal refusée : le lot de B : le caractère de contrôle U+0007 "
                    "n'est pas admis."},
        ControlCase{"NulInModelFile",
                    [](JournalEntry &e) { e.modelFileName = QStringLiteral("a") + QChar(0); },
                    "Entrée du journal refusée : le fichier du modèle : le caractère de contrôle "
                    "U+0000 n'est pas admis."},
        ControlCase{"NulInHost",
                    [](JournalEntry &e) { e.hostName = QStringLiteral("poste") + QChar(0); },
                    "Entrée du journal refusée : le poste : le caractère de contrôle U+0000 "
                    "n'est pas admis."},
        ControlCase{"LineFeedsInNote",
                    [](JournalEntry &e) { e.note = QStringLiteral("ligne 1\nligne 2\n"); }, ""},
        ControlCase{"TabsEverywhere",
                    [](JournalEntry &e) {
                        // Tabs at the start and in the middle of a text, in one-line fields as
                        // well as in the note: all must come back unchanged.
                        e.lotA = QStringLiteral("L\tA");
                        e.mould = QStringLiteral("M\t1");
                        e.note = QStringLiteral("\tnote");
                        e.operatorName = QStringLiteral("Ca\tmille");
                    },
                    ""},
        ControlCase{"NextLineAndNoBreakSpaceAreText",
                    [](JournalEntry &e) { e.note = QStringLiteral("a\u0085b\u00A0c"); }, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The silicone mould in the record --------------------------------------

JournalEntry mouldEntry(int n)
{
    // The four numbers are length, width, height and wall, in mm. They all differ, so two swapped
    // fields would show, and 60.5 shows that fractions are kept.
    JournalEntry e = sampleEntry(n);
    e.siliconeMould = SiliconeMouldBox{70, 60.5, 40, 10};
    return e;
}

TEST(MouldInTheRecord, BoxAndWallComeBackFromTheJournalAndTheSpool)
{
    JournalFolder folder;
    SqliteJournal journal(folder.journal());
    const JournalEntry e = mouldEntry(1);
    journal.append(e);
    JournalEntry back = journal.entry(e.id)->entry;
    back.sequence = 0;
    EXPECT_EQ(back, e);
    ASSERT_TRUE(back.siliconeMould);
    // A mould's box goes with a volume taken from a model; checkEntry refuses it beside a typed
    // one.
    EXPECT_EQ(back.volumeSource, JournalVolumeSource::Model);

    // Kept waiting on disk, and read back whole.
    const std::optional<JournalEntry> kept = entryFromJson(entryToJson(e));
    // The same entry through JSON, without the database. No field is reset here: even the number 0
    // must come back as it was.
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, e);
    // A file kept by a program that knew no mould has none.
    const std::optional<JournalEntry> plain = entryFromJson(entryToJson(sampleEntry(2)));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->siliconeMould);
}

// The CSV's last columns: the box and the wall for a mould's silicone, empty
// for any other volume; the refusal empty for an entry of this journal.
TEST(MouldInTheRecord, ExportedInTheirOwnColumns)
{
    JournalFolder folder;
    SqliteJournal journal(folder.journal());
    const JournalEntry mould = mouldEntry(1);
    journal.append(mould);
    journal.append(sampleEntry(2));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(writeJournalCsv(journal, {}, CsvForm::Plain, out), 2);
    // The rows include the header, hence 3 for the 2 entries that writeJournalCsv counts.
    const auto rows = readCsv(bytes.toStdString(), ',');
    ASSERT_EQ(rows.size(), 3u);
    const QStringList names = journalCsvColumns();
    const QStringList added = {
        QStringLiteral("Boîte du moule L mm"), QStringLiteral("Boîte du moule l mm"),
        QStringLiteral("Boîte du moule h mm"), QStringLiteral("Paroi du moule mm"),
        QStringLiteral("Refus du serveur")};
    // After every earlier column, in this order.
    ASSERT_EQ(names.mid(names.size() - added.size()), added);
    // Counted from the end, so columns added earlier in the file do not disturb the test. A new
    // last column has to be added to `added` too.
    const std::size_t first = std::size_t(names.size() - added.size());
    const double expected[] = {70, 60.5, 40, 10};
    for (std::size_t i = 0; i < 4; ++i) {
        // The mould is in row 2 although it was appended first: the entry appended after it comes
        // out above it. std::stod throws on an empty cell, so a missing value fails the test as
        // well.
        EXPECT_DOUBLE_EQ(std::stod(rows[2][first + i]), expected[i]) << i;
        EXPECT_EQ(rows[1][first + i], "") << i;
    }
    EXPECT_EQ(rows[2][first + 4], "");
    // Confirms by its uuid that row 2 is the mould's entry, on which the checks above depend.
    EXPECT_EQ(rows[2][0], mould.id.toString(QUuid::WithoutBraces).toStdString());
}

struct MouldRefusal
{
    const char *name;
    // Spoils one thing in the entry mouldEntry makes, which the tests above show the journal
    // accepts as it is.
    std::function<void(JournalEntry &)> change;
};

class MouldRefusalTest : public ::testing::TestWithParam<MouldRefusal>
{
};

TEST_P(MouldRefusalTest, IsRefused)
{
    JournalEntry e = mouldEntry(1);
    GetParam().change(e);
    // checkEntry is called directly, so no journal file is needed.
    EXPECT_THROW(checkEntry(e), JournalError);
}

// Each of the four sizes is wrong once, each in its own way. NaN and infinity need their own
// cases: NaN compares false with everything, so a test for "zero or less" lets it through, and
// infinity is greater than zero.
INSTANTIATE_TEST_SUITE_P(
    Mould, MouldRefusalTest,
    ::testing::Values(
        MouldRefusal{"NotAModel",
                     [](JournalEntry &e) { e.volumeSource = JournalVolumeSource::Typed; }},
        MouldRefusal{"NoWall", [](JournalEntry &e) { e.siliconeMould->wallMm = 0; }},
        MouldRefusal{"NegativeSide", [](JournalEntry &e) { e.siliconeMould->lengthMm = -1; }},
        MouldRefusal{"NotANumber", [](JournalEntry &e) { e.siliconeMould->heightMm = qQNaN(); }},
        MouldRefusal{"Infinite", [](JournalEntry &e) { e.siliconeMould->widthMm = qInf(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A journal of the previous schema --------------------------------------

// The journal as the program of schema 2 made it: its migrations, word for
// word, and an entry it wrote.
void makePreviousJournal(const QString &path, const JournalEntry &e)
{
    // An ASSERT in this helper returns from the helper alone; the test that called it goes on with
    // whatever was built.
    SqlOnFile sql(path);
    // This table comes first because each migration below is recorded in it.
    ASSERT_EQ(sql.exec(QString::fromLatin1(JournalVersionTable)), "");
    for (const JournalMigration &migration : journalMigrations()) {
        // Stopping at the first later version relies on journalMigrations() being in ascending
        // order.
        if (migration.version > 2)
            break;
        for (const QString &statement : migration.statements)
            ASSERT_EQ(sql.exec(statement), "") << statement.toStdString();
        ASSERT_EQ(sql.exec(QStringLiteral("INSERT INTO journal_schema VALUES (%1, %2,"
                                          " '2026-12-01T08:00:00.000Z', '0.9')")
                               .arg(migration.version)
                               .arg(migration.oldestWriter)),
                  "");
    }
    // Written in SQL because append() would bring the file up to the present schema. Only the uuid
    // comes from `e`; the rest is fixed here, so the test must compare with these values and not
    // with e's. The figures agree: 162000 mm³ is 162 cm³, times 1.1 is 178.2 g, all of it A at 100
    // parts to 0.
    ASSERT_EQ(sql.exec(QStringLiteral("INSERT INTO entries (uuid, recorded_utc, time_zone,"
                                      " utc_offset_s, sequence, host, operator, material, density,"
                                      " part_a, part_b, top_part, volume_mm3, volume_source,"
                                      " model_file, model_sha256, pieces, losses_percent,"
                                      " residue_g, target_a_g, target_b_g, real_a_source,"
                                      " real_b_source, lot_a, lot_b, mould, note, program_version)"
                                      " VALUES ('%1', '2026-12-01T09:00:00.000Z', 'Europe/Paris',"
                                      " 3600, 1, 'poste-1', 'Camille', 'Silicone', 1.1, 100, 0,"
                                      " 'A', 162000, 'modele', 'maitre.stl', '', 1, 0, 0, 178.2,"
                                      " 0, '', '', '', '', '', 'ancienne', '0.9')")
                           .arg(e.id.toString(QUuid::WithoutBraces))),
              "");
    // last_insert_rowid() belongs to the connection and gives its latest insert, so this must come
    // right after the entry's, through the same object.
    ASSERT_EQ(sql.exec(QStringLiteral("INSERT INTO entry_search (id, text) VALUES"
                                      " (last_insert_rowid(), 'ancienne')")),
              "");
}

TEST(PreviousSchema, IsReadThenMigratedByTheNextEntry)
{
    JournalFolder folder;
    const JournalEntry old = sampleEntry(1);
    makePreviousJournal(folder.journal(), old);
    {
        // This block only reads. The columns the old file lacks must come out as no mould and no
        // refusal, not as an error.
        SqliteJournal journal(folder.journal());
        ASSERT_TRUE(journal.entry(old.id));
        EXPECT_EQ(journal.entry(old.id)->entry.modelFileName, QStringLiteral("maitre.stl"));
        EXPECT_FALSE(journal.entry(old.id)->entry.siliconeMould);
        EXPECT_FALSE(journal.entry(old.id)->isRefusedByServer());
        EXPECT_EQ(journal.page({}, {}, 10).rows.size(), 1);
    }
    // Opened afresh on the same file, so the append below starts from the journal as the old
    // program left it.
    SqliteJournal journal(folder.journal());
    const JournalEntry next = mouldEntry(2);
    qint64 sequence = 0;
    journal.append(next, &sequence);
    // Numbering goes on from the old entry's 1.
    EXPECT_EQ(sequence, 2);
    EXPECT_EQ(journal.schemaVersion(), JournalSchemaVersion);
    ASSERT_TRUE(journal.entry(next.id));
    EXPECT_EQ(journal.entry(next.id)->entry.siliconeMould, next.siliconeMould);
    // The migration gives the old entry no mould of its own.
    EXPECT_FALSE(journal.entry(old.id)->entry.siliconeMould);
    // A second connection while the journal is still open: it sees what the append has committed.
    SqlOnFile sql(folder.journal());
    // The rule against replacing must reach a migrated journal too, not just one created with the
    // present schema.
    EXPECT_EQ(sql.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type ="
                                       " 'trigger' AND name LIKE '%never_replaced'"))
                  .toInt(),
              3);
    // What the previous program reads of it: its own columns, the new ones beside.
    EXPECT_EQ(sql.value(QStringLiteral("SELECT volume_source FROM entries WHERE sequence = 2"))
                  .toString(),
              QStringLiteral("modele"));
}

} // namespace
