// The journal on a real PostgreSQL server: the schema made by the owner role,
// entries written and read back by a workstation role with SELECT and INSERT
// only, the server's clock beside the workstation's.

#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalSchema.h"
#include "PostgresJournal.h"
#include "ServerFixtures.h"

#include <cmath>

namespace {

// Checks the PostgreSQL journal by appending entries through one role and reading them back by id,
// by page and as totals. SetUp gives every test a new ServerDatabase and migrates it as the owner,
// so entry numbers start at 1 and no test sees another's rows. The tests then open their journal
// with the workstation's settings, and go through ServerDatabase itself for raw SQL. Tests that
// need a server without the schema make a second, unmigrated database. The unreachable cases reuse
// the same set-up and spoil one setting of a working connection.
class PostgresJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before anything that connects. When it skips, database stays null, so no test body
        // may run after it.
        SKIP_WITHOUT_SERVER();
        database = std::make_unique<ServerDatabase>(testServerHost());
        PostgresJournal owner(database->owner());
        // migrate() returns the versions it applied, in order. A new database must need all three,
        // and a mismatch here stops the test before its body.
        ASSERT_EQ(owner.migrate(), (QList<int>{1, 2, 3}));
    }

    std::unique_ptr<ServerDatabase> database;
};

TEST_F(PostgresJournalTest, EveryFieldComesBackAsGiven)
{
    JournalEntry e = sampleEntry(3);
    e.density = 0.1 + 0.2; // not 0.3
    e.volumeMm3 = 1e-300;
    e.targetAGrams = 123456.78901234567;
    // The very next double above 66, about 1.4e-14 away. Written with 15 significant digits it
    // would come back as plain 66, so the comparison below fails on any such rounding.
    e.realBGrams = std::nextafter(66.0, 67.0);
    e.utcOffsetSeconds = 3600;
    e.topPart = TopPart::B;
    e.corrects = QUuid::createUuid();
    e.note = QStringLiteral("l'apostrophe ' et \\ et « guillemets »");
    JournalEntry planned = sampleEntry(4);
    // The second entry leaves out what may be missing: unset optionals must come back unset, not
    // as zero.
    planned.realAGrams.reset();
    planned.realBGrams.reset();
    planned.realASource = GramsSource::None;
    planned.realBSource = GramsSource::None;
    planned.ratioErrorPercent.reset();
    planned.tolerancePercent.reset();
    planned.inTolerance.reset();
    planned.lotAOpened = QDate();
    planned.operatorName = QString();
    planned.mould = QString();

    PostgresJournal journal(database->workstation());
    for (const JournalEntry &entry : {e, planned}) {
        qint64 sequence = 0;
        EXPECT_EQ(journal.append(entry, &sequence), JournalStore::Appended::Written);
        const std::optional<JournalRow> row = journal.entry(entry.id);
        ASSERT_TRUE(row);
        // The number is given by append(), so the expected entry takes it from there. A null
        // operator or mould is expected back as an empty text, while the null lotAOpened date is
        // expected to stay null.
        JournalEntry expected = entry;
        expected.sequence = sequence;
        if (expected.operatorName.isNull())
            expected.operatorName = QStringLiteral("");
        if (expected.mould.isNull())
            expected.mould = QStringLiteral("");
        EXPECT_EQ(row->entry, expected) << entry.note.toStdString();
        EXPECT_TRUE(row->serverTime.isValid());
        ASSERT_TRUE(row->clockGapMs);
        EXPECT_FALSE(row->clocksDiffer());
    }
}

// A repeat counts as sent: nothing written, the first number given back.
TEST_F(PostgresJournalTest, SameUuidTwiceIsWrittenOnce)
{
    PostgresJournal journal(database->workstation());
    const JournalEntry e = sampleEntry(1);
    qint64 first = 0, again = 0;
    EXPECT_EQ(journal.append(e, &first), JournalStore::Appended::Written);
    // Another entry goes in between, so the repeat has to find the number of its own first
    // writing: 1, not the latest, 2.
    EXPECT_EQ(journal.append(sampleEntry(2)), JournalStore::Appended::Written);
    EXPECT_EQ(journal.append(e, &again), JournalStore::Appended::AlreadyThere);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(journal.count({}), 2);
}

// Pages keyed on the sort column, newest first, the filters as on the
// workstation's journal; the totals leave a corrected entry out.
TEST_F(PostgresJournalTest, PagesFiltersAndTotals)
{
    PostgresJournal journal(database->workstation());
    QList<JournalEntry> written;
    for (int n = 1; n <= 7; ++n) {
        // Odd numbers are Époxy (1, 3, 5, 7) and even ones Résine PU (2, 4, 6). The correction
        // below makes a fifth Époxy.
        written.append(
            sampleEntry(n, n % 2 ? QStringLiteral("Époxy") : QStringLiteral("Résine PU")));
        journal.append(written.last());
    }
    JournalEntry correction = sampleEntry(8, QStringLiteral("Époxy"));
    correction.corrects = written[0].id;
    journal.append(correction);

    QList<QUuid> seen;
    JournalPageKey key;
    // Eight entries by pages of three come as 3, 3 and 2. Each page's next key starts the
    // following one; a key that skipped or repeated a row would show in the size, or in the first
    // and last ids.
    for (;;) {
        const JournalPage page = journal.page({}, key, 3);
        for (const JournalRow &row : page.rows)
            seen.append(row.entry.id);
        key = page.next;
        if (page.atEnd)
            break;
    }
    ASSERT_EQ(seen.size(), 8);
    EXPECT_EQ(seen.first(), correction.id);
    EXPECT_EQ(seen.last(), written[0].id);
    // Only the correction stores the link, in corrects; the corrected entry must show it from the
    // other side when read.
    EXPECT_EQ(journal.entry(written[0].id)->correctedBy, correction.id);

    JournalFilter byText;
    byText.text = QStringLiteral("lb-3");
    EXPECT_EQ(journal.count(byText), 1);
    JournalFilter byMaterial;
    byMaterial.material = QStringLiteral("Époxy");
    EXPECT_EQ(journal.count(byMaterial), 5);

    const JournalSummary summary = journal.summary({});
    // The count keeps the corrected entry, the totals do not: 8 entries, yet 4 for Époxy rather
    // than 5.
    EXPECT_EQ(summary.count, 8);
    ASSERT_EQ(summary.totals.size(), 2);
    EXPECT_EQ(summary.totals[0].material, QStringLiteral("Époxy"));
    EXPECT_EQ(summary.totals[0].entries, 4); // entry 1 corrected
    double gramsA = 0;
    // Entries 3, 5, 7 and 8 give 103.5 + 105.5 + 107.5 + 108.5 = 425 g.
    for (int n : {3, 5, 7, 8})
        gramsA += 100.5 + n;
    EXPECT_DOUBLE_EQ(summary.totals[0].gramsA, gramsA);
    EXPECT_EQ(journal.materials(),
              (QStringList{QStringLiteral("Époxy"), QStringLiteral("Résine PU")}));
}

// The schema is the owner's: migrating again changes nothing, a workstation
// may neither migrate nor change nor remove an entry.
TEST_F(PostgresJournalTest, WorkstationRoleOnlyAddsAndReads)
{
    PostgresJournal owner(database->owner());
    EXPECT_TRUE(owner.migrate().isEmpty());
    EXPECT_EQ(owner.schemaVersion(), JournalSchemaVersion);

    PostgresJournal journal(database->workstation());
    const JournalEntry e = sampleEntry(1);
    journal.append(e);
    // The fixture's database has no migration left to run, so the refusal is tried on a fresh one
    // where all of them are still to be made.
    ServerDatabase fresh(testServerHost());
    try {
        PostgresJournal(fresh.workstation()).migrate();
        ADD_FAILURE() << "a workstation role migrated the journal";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.kind(), JournalError::Kind::Refused) << error.what();
    }
    // Even the owner cannot change an entry.
    EXPECT_NE(database->exec(QStringLiteral("UPDATE entries SET note = 'x'")), QString());
    // exec() returns an empty string on success, so a non-empty one means refused. The count after
    // it shows that the row is still there.
    EXPECT_NE(database->exec(QStringLiteral("DELETE FROM entries")), QString());
    EXPECT_EQ(database->value(QStringLiteral("SELECT count(*) FROM entries")).toInt(), 1);
}

TEST_F(PostgresJournalTest, NoSchemaYetSaysToMigrate)
{
    ServerDatabase fresh(testServerHost());
    PostgresJournal journal(fresh.workstation());
    try {
        journal.append(sampleEntry(1));
        ADD_FAILURE() << "wrote to a server without the journal's schema";
    } catch (const JournalError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("ovarel-journal migrer")))
            << error.what();
    }
}

// The workstation's clock an hour ahead: its entries carry the gap, and the
// window flags them; an entry sent long after it was made (waiting while the
// server was away) is not flagged, since the gap is taken when it is sent.
TEST_F(PostgresJournalTest, ClockAnHourOffIsFlagged)
{
    const qint64 hour = 3600 * 1000;
    PostgresJournalOptions wrongClock;
    // Replaces the clock the journal reads, leaving the machine's own alone. recordedAt is moved
    // by the same hour below, as a workstation with that clock would have stamped it.
    wrongClock.clock = [hour] { return QDateTime::currentDateTimeUtc().addMSecs(hour); };
    PostgresJournal offJournal(database->workstation(), wrongClock);
    JournalEntry off = sampleEntry(1);
    off.recordedAt = off.recordedAt.addMSecs(hour);
    offJournal.append(off);

    PostgresJournal journal(database->workstation());
    JournalEntry late = sampleEntry(2);
    late.recordedAt = late.recordedAt.addSecs(-2 * 3600);
    journal.append(late);

    const std::optional<JournalRow> offRow = journal.entry(off.id);
    ASSERT_TRUE(offRow && offRow->clockGapMs);
    // The gap is server time minus workstation time, so a clock ahead gives a negative one: about
    // -3,600,000 ms, within a minute.
    EXPECT_NEAR(double(*offRow->clockGapMs), double(-hour), 60000.0);
    EXPECT_TRUE(offRow->clocksDiffer());
    // The server's time must follow the real clock, untouched by the wrong one. This needs the
    // server and the test machine to agree within a minute.
    EXPECT_LT(std::abs(offRow->serverTime.msecsTo(QDateTime::currentDateTimeUtc())), 60000);
    const std::optional<JournalRow> lateRow = journal.entry(late.id);
    ASSERT_TRUE(lateRow);
    EXPECT_FALSE(lateRow->clocksDiffer());
}

// Each way of not reaching the server is told as such, within the timeout.
struct Unreachable
{
    // Becomes part of the test's name, so GoogleTest accepts only letters, digits and underscores
    // here.
    const char *name;
    std::function<void(ServerSettings &)> spoil;
};

class UnreachableServerTest : public PostgresJournalTest,
                              public ::testing::WithParamInterface<Unreachable>
{
};

TEST_P(UnreachableServerTest, IsToldWithinTheTimeout)
{
    // A copy: spoiling it leaves the fixture's database and its own settings intact.
    ServerSettings settings = database->workstation();
    GetParam().spoil(settings);
    // Built outside both the try and the timing, so the failure has to come from append(), not
    // from the constructor.
    PostgresJournal journal(settings);
    QElapsedTimer timer;
    timer.start();
    try {
        journal.append(sampleEntry(1));
        ADD_FAILURE() << "appended";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.kind(), JournalError::Kind::Unreachable) << error.what();
        // The message must show the settings as spoiled, so that the user sees which server was
        // tried.
        EXPECT_TRUE(error.message().contains(settings.shown())) << error.what();
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

// Each case changes a single setting: the user, the host or the database. A host beginning with a
// slash is taken by libpq as the folder of a Unix socket, so that case fails without any network
// name lookup.
INSTANTIATE_TEST_SUITE_P(
    Server, UnreachableServerTest,
    ::testing::Values(
        Unreachable{"UnknownRoleOrWrongPassword",
                    [](ServerSettings &s) { s.user = QStringLiteral("ovarel_absent"); }},
        Unreachable{
            "NoServerThere",
            [](ServerSettings &s) { s.host = QStringLiteral("/tmp/ovarel-pas-de-serveur"); }},
        Unreachable{"NoSuchDatabase",
                    [](ServerSettings &s) { s.database = QStringLiteral("pas_de_base"); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
