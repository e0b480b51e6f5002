// The shop's server as a workstation cannot change it: as the workstation's
// role, with the rights a shop may have given it (SELECT and INSERT on every
// table), a row of the schema is refused, a forged id and server time are
// replaced by the server's, and the role is recorded with each entry. A
// server of the previous schema is brought up to this one by migrer. And one
// entry the server refuses for what it holds is set aside on the
// workstation, never holding up the entries after it.

#include "JournalCsv.h"
#include "JournalError.h"
#include "JournalFixtures.h"
#include "JournalListing.h"
#include "JournalRecorder.h"
#include "JournalSchema.h"
#include "ServerFixtures.h"
#include "ServerJournal.h"

#include <QBuffer>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// SQL on the server as one of the database's roles, through its password.
class RoleConnection
{
public:
    explicit RoleConnection(const ServerSettings &role)
        : m_name(QStringLiteral("ovarel-test-role-%1").arg(++AdminConnection::counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(role.host);
        db.setDatabaseName(role.database);
        db.setUserName(role.user);
        if (!db.open())
            ADD_FAILURE() << "connection as " << role.user.toStdString() << ": "
                          << db.lastError().text().toStdString();
    }
    ~RoleConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RoleConnection(const RoleConnection &) = delete;
    RoleConnection &operator=(const RoleConnection &) = delete;

    // The SQLSTATE of the error; empty on success.
    QString exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (q.exec(sql))
            return {};
        m_lastError = q.lastError().text();
        return q.lastError().nativeErrorCode().isEmpty() ? QStringLiteral("?")
                                                         : q.lastError().nativeErrorCode();
    }
    QString lastError() const { return m_lastError; }

private:
    QString m_name;
    QString m_lastError;
};

// A whole entry as an older program, or a forger, would insert it by hand:
// `extra` columns and their values after the entry's own.
QString handInsert(const QString &uuid, int sequence, const QString &extraColumns = {},
                   const QString &extraValues = {}, const QString &overriding = {})
{
    return QStringLiteral(
               "INSERT INTO entries (uuid, recorded_utc, time_zone, utc_offset_s, sequence, host,"
               " operator, material, density, part_a, part_b, top_part, volume_mm3, volume_source,"
               " model_file, model_sha256, pieces, losses_percent, residue_g, target_a_g,"
               " target_b_g, real_a_source, real_b_source, lot_a, lot_b, mould, note,"
               " program_version, sent_utc%3) %5 VALUES ('%1', '2026-12-01T09:00:00.000Z',"
               " 'Europe/Paris', 3600, %2, 'poste-main', 'Camille', 'Silicone', 1.1, 100, 0, 'A',"
               " 162000, 'modele', 'maitre.stl', '', 1, 0, 0, 178.2, 0, '', '', '', '', '',"
               " 'à la main', '0.9', '2026-12-01T09:00:01.000Z'%4)")
        .arg(uuid)
        .arg(sequence)
        .arg(extraColumns, extraValues, overriding);
}

class ServerGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER();
        database = std::make_unique<ServerDatabase>(testServerHost());
        ASSERT_EQ(PostgresJournal(database->owner()).migrate(), (QList<int>{1, 2, 3}));
    }

    std::unique_ptr<ServerDatabase> database;
};

// The repro: a row of the schema from a workstation would stop every
// workstation writing. It is refused, whatever the grants; the owner's rows
// stay; entries go on.
TEST_F(ServerGuardTest, WorkstationCannotWriteTheSchemaRows)
{
    RoleConnection workstation(database->workstation());
    EXPECT_EQ(workstation.exec(QStringLiteral("INSERT INTO journal_schema VALUES (99, 99,"
                                              " '2026-01-01T00:00:00.000Z', 'x')")),
              QStringLiteral("42501"))
        << workstation.lastError().toStdString();
    // Even given every right on the table.
    ASSERT_EQ(database->exec(QStringLiteral("GRANT UPDATE, DELETE ON journal_schema TO %1")
                                 .arg(database->workstationRole())),
              QString());
    EXPECT_EQ(workstation.exec(QStringLiteral("UPDATE journal_schema SET oldest_writer = 99")),
              QStringLiteral("42501"));
    EXPECT_EQ(workstation.exec(QStringLiteral("DELETE FROM journal_schema")),
              QStringLiteral("42501"));
    EXPECT_EQ(database->value(QStringLiteral("SELECT count(*) FROM journal_schema")).toInt(), 3);
    EXPECT_EQ(
        database->value(QStringLiteral("SELECT max(oldest_writer) FROM journal_schema")).toInt(),
        1);

    PostgresJournal journal(database->workstation());
    EXPECT_EQ(journal.append(sampleEntry(1)), JournalStore::Appended::Written);
    EXPECT_EQ(journal.schemaVersion(), JournalSchemaVersion);
    // The owner migrates again: nothing to do, nothing refused.
    EXPECT_TRUE(PostgresJournal(database->owner()).migrate().isEmpty());
}

// A forged id (OVERRIDING SYSTEM VALUE) just ahead of the sequence, which
// would make the next entry fail on the primary key, and a forged server time
// and role: the server puts its own.
TEST_F(ServerGuardTest, ForgedIdServerTimeAndRoleAreTheServers)
{
    PostgresJournal journal(database->workstation());
    journal.append(sampleEntry(1));
    const qint64 lastId =
        database->value(QStringLiteral("SELECT max(id) FROM entries")).toLongLong();

    RoleConnection workstation(database->workstation());
    const QString forged = QStringLiteral("00000000-0000-4000-8000-00000000f0f0");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    EXPECT_EQ(
        workstation.exec(handInsert(
            forged, 7, QStringLiteral(", id, server_utc, recorded_by"),
            QStringLiteral(", %1, '2000-01-01T00:00:00Z', 'ovarel_proprietaire'").arg(lastId + 2),
            QStringLiteral("OVERRIDING SYSTEM VALUE"))),
        QString())
        << workstation.lastError().toStdString();
    const QString forgedRow = QStringLiteral(" FROM entries WHERE uuid = '%1'").arg(forged);
    EXPECT_NE(database->value(QStringLiteral("SELECT id") + forgedRow).toLongLong(), lastId + 2);
    EXPECT_GT(database->value(QStringLiteral("SELECT id") + forgedRow).toLongLong(), lastId);
    EXPECT_TRUE(
        database
            ->value(QStringLiteral("SELECT server_utc > now() - interval '1 minute'") + forgedRow)
            .toBool());
    EXPECT_EQ(database->value(QStringLiteral("SELECT recorded_by") + forgedRow).toString(),
              database->workstationRole());

    // The entries after it go in, on ids the forger did not choose.
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(journal.append(sampleEntry(n)), JournalStore::Appended::Written);
    EXPECT_EQ(database->value(QStringLiteral("SELECT count(*) FROM entries")).toInt(), 5);
    EXPECT_EQ(database->value(QStringLiteral("SELECT count(DISTINCT id) FROM entries")).toInt(), 5);

    // Each entry read back names the role that sent it and the server's time.
    const JournalPage page = journal.page({}, {}, 10);
    ASSERT_EQ(page.rows.size(), 5);
    for (const JournalRow &row : page.rows) {
        EXPECT_EQ(row.recordedBy, database->workstationRole());
        EXPECT_GT(row.serverTime, before);
    }
}

// An older program's insert (no mould columns, no role) on the new schema:
// taken, stamped by the server like any other.
TEST_F(ServerGuardTest, OlderProgramStillWrites)
{
    RoleConnection older(database->workstation());
    const QString uuid = QStringLiteral("00000000-0000-4000-8000-00000000a1d0");
    EXPECT_EQ(older.exec(handInsert(uuid, 1) + QStringLiteral(" ON CONFLICT (uuid) DO NOTHING"
                                                              " RETURNING id")),
              QString())
        << older.lastError().toStdString();
    PostgresJournal journal(database->workstation());
    const std::optional<JournalRow> row = journal.entry(QUuid::fromString(uuid));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->entry.siliconeMould);
    EXPECT_EQ(row->recordedBy, database->workstationRole());
}

// A server the previous program made (its migrations, word for word): the
// new program waits for migrer, which adds the step; the entries already
// there are read as they were.
TEST(ServerPreviousSchema, IsMigratedAndKeepsItsEntries)
{
    SKIP_WITHOUT_SERVER();
    ServerDatabase database(testServerHost());
    {
        RoleConnection owner(database.owner());
        ASSERT_EQ(owner.exec(QString::fromLatin1(JournalVersionTable)), QString());
        for (const JournalMigration &migration : journalMigrations()) {
            if (migration.version > 2)
                break;
            for (const QString &statement : migration.serverStatements)
                ASSERT_EQ(owner.exec(statement), QString()) << owner.lastError().toStdString();
            ASSERT_EQ(owner.exec(QStringLiteral("INSERT INTO journal_schema VALUES (%1, %2,"
                                                " '2026-12-01T08:00:00.000Z', '0.9')")
                                     .arg(migration.version)
                                     .arg(migration.oldestWriter)),
                      QString());
        }
    }
    const QString oldUuid = QStringLiteral("00000000-0000-4000-8000-0000000001d0");
    {
        RoleConnection older(database.workstation());
        ASSERT_EQ(older.exec(handInsert(oldUuid, 1)), QString()) << older.lastError().toStdString();
        // The hole this step closes, open on the previous schema.
        EXPECT_EQ(older.exec(QStringLiteral("INSERT INTO journal_schema VALUES (98, 1,"
                                            " '2026-01-01T00:00:00.000Z', 'x')")),
                  QString());
        ASSERT_EQ(database.exec(QStringLiteral("DELETE FROM journal_schema WHERE version = 98")),
                  QString());
    }

    PostgresJournal workstation(database.workstation());
    try {
        workstation.append(sampleEntry(1));
        ADD_FAILURE() << "wrote to a server of an older schema";
    } catch (const JournalError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ovarel-journal migrer"))) << e.what();
    }
    // A running workstation keeps its entry waiting, and sends it once the
    // owner has migrated, without starting again.
    JournalFolder folder;
    ServerJournal running(std::make_unique<PostgresJournal>(database.workstation()),
                          std::make_unique<SqliteJournal>(folder.journal()));
    const JournalEntry waiting = sampleEntry(3);
    EXPECT_EQ(running.append(waiting), JournalStore::Appended::Written);
    EXPECT_EQ(running.waitingCount(), 1);
    EXPECT_TRUE(running.offlineReason().contains(QStringLiteral("ovarel-journal migrer")))
        << running.offlineReason().toStdString();

    EXPECT_EQ(PostgresJournal(database.owner()).migrate(), (QList<int>{3}));
    EXPECT_TRUE(running.sendWaiting());
    EXPECT_EQ(running.waitingCount(), 0);
    EXPECT_TRUE(running.server().entry(waiting.id));
    const JournalEntry next = sampleEntry(2);
    EXPECT_EQ(workstation.append(next), JournalStore::Appended::Written);
    const std::optional<JournalRow> old = workstation.entry(QUuid::fromString(oldUuid));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->entry.note, QStringLiteral("à la main"));
    EXPECT_EQ(old->recordedBy, QString()); // sent before roles were recorded
    EXPECT_EQ(workstation.entry(next.id)->recordedBy, database.workstationRole());
    RoleConnection role(database.workstation());
    EXPECT_EQ(role.exec(QStringLiteral("INSERT INTO journal_schema VALUES (99, 99,"
                                       " '2026-01-01T00:00:00.000Z', 'x')")),
              QStringLiteral("42501"));
}

// The README's set-up, word for word but the names: a group role with SELECT
// on the tables and INSERT on entries and entry_search, one login role per
// workstation in it. Each workstation writes, each entry names its role, and
// neither may touch the schema's rows nor change an entry.
TEST(ServerReadmeSetUp, OneRolePerWorkstation)
{
    SKIP_WITHOUT_SERVER();
    useTestPasswordFile();
    const QString tag = QStringLiteral("%1_%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(++AdminConnection::counter());
    const QString base = QStringLiteral("ovarel_r_") + tag;
    const QString owner = QStringLiteral("ovarel_proprietaire_") + tag;
    const QString group = QStringLiteral("ovarel_poste_") + tag;
    const QStringList stations = {group + QStringLiteral("_1"), group + QStringLiteral("_2")};
    {
        AdminConnection admin(testServerHost(), QStringLiteral("postgres"));
        ASSERT_EQ(
            admin.exec(
                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(owner, TestPassword)),
            QString());
        ASSERT_EQ(admin.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(group)), QString());
        for (const QString &station : stations)
            ASSERT_EQ(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3")
                                     .arg(station, TestPassword, group)),
                      QString());
        ASSERT_EQ(admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(base, owner)),
                  QString());
    }
    const auto cleanUp = qScopeGuard([&] {
        AdminConnection admin(testServerHost(), QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1, %2, %3, %4")
                       .arg(stations[0], stations[1], group, owner));
    });
    const auto role = [&](const QString &name) {
        ServerSettings s;
        s.host = testServerHost();
        s.database = base;
        s.user = name;
        s.connectTimeoutS = 2;
        return s;
    };
    {
        AdminConnection inside(testServerHost(), base);
        ASSERT_EQ(inside.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA"
                                             " public GRANT SELECT ON TABLES TO %2")
                                  .arg(owner, group)),
                  QString());
        ASSERT_EQ(PostgresJournal(role(owner)).migrate(), (QList<int>{1, 2, 3}));
        ASSERT_EQ(
            inside.exec(QStringLiteral("GRANT INSERT ON entries, entry_search TO %1").arg(group)),
            QString());
    }

    QList<QUuid> ids;
    for (int i = 0; i < stations.size(); ++i) {
        PostgresJournal journal(role(stations[i]));
        JournalEntry e = sampleEntry(i + 1);
        e.hostName = QStringLiteral("poste-%1").arg(i + 1);
        EXPECT_EQ(journal.append(e), JournalStore::Appended::Written);
        ids.append(e.id);
    }
    PostgresJournal reader(role(stations[0]));
    for (int i = 0; i < stations.size(); ++i) {
        const std::optional<JournalRow> row = reader.entry(ids[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->recordedBy, stations[i]);
    }
    RoleConnection station(role(stations[1]));
    EXPECT_EQ(station.exec(QStringLiteral("INSERT INTO journal_schema VALUES (99, 99,"
                                          " '2026-01-01T00:00:00.000Z', 'x')")),
              QStringLiteral("42501"));
    EXPECT_EQ(station.exec(QStringLiteral("UPDATE entries SET note = 'x'")),
              QStringLiteral("42501"));
    EXPECT_EQ(station.exec(QStringLiteral("DELETE FROM entries")), QStringLiteral("42501"));
    EXPECT_EQ(reader.count({}), 2);
}

// ---- One bad entry never blocks the rest -----------------------------------

struct ServerRule
{
    const char *name;
    const char *rule; // run as the superuser: what the server refuses
    std::function<void(JournalEntry &)> makeBad;
    const char *reason; // what the server's reason names
};

class RefusedEntryTest : public ::testing::TestWithParam<ServerRule>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER();
        database = std::make_unique<ServerDatabase>(testServerHost());
        PostgresJournal(database->owner()).migrate();
        ASSERT_EQ(database->exec(QString::fromUtf8(GetParam().rule)), QString());
    }

    ServerJournal journal()
    {
        return ServerJournal(std::make_unique<PostgresJournal>(database->workstation()),
                             std::make_unique<SqliteJournal>(folder.journal()));
    }

    // What the server holds, oldest first.
    QList<QUuid> onServer()
    {
        PostgresJournal server(database->workstation());
        QList<QUuid> ids;
        for (const JournalRow &row : server.page({}, {}, 100).rows)
            ids.prepend(row.entry.id);
        return ids;
    }

    // The refused entry is kept, shown and exported with the server's reason.
    void expectSetAside(ServerJournal &journal, const JournalEntry &bad)
    {
        const JournalPage page = journal.page({}, {}, 100);
        ASSERT_EQ(page.rows.size(), 4);
        const JournalRow &refused = page.rows.first();
        EXPECT_EQ(refused.entry.id, bad.id);
        EXPECT_TRUE(refused.serverRefusal.contains(QString::fromUtf8(GetParam().reason)))
            << refused.serverRefusal.toStdString();
        EXPECT_TRUE(listingCells(refused, [](double g) { return QString::number(g); })
                        .value(int(ListingColumn::State))
                        .contains(QStringLiteral("refusée par le serveur")));
        EXPECT_EQ(journal.count({}), 4);
        EXPECT_EQ(journal.summary({}).count, 4);
        EXPECT_EQ(journal.waitingCount(), 0);
        ASSERT_TRUE(journal.entry(bad.id));
        EXPECT_TRUE(journal.entry(bad.id)->isRefusedByServer());

        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(writeJournalCsv(journal, {}, CsvForm::Plain, out), 4);
        const auto rows = readCsv(bytes.toStdString(), ',');
        ASSERT_EQ(rows.size(), 5u);
        const qsizetype reasonColumn =
            journalCsvColumns().indexOf(QStringLiteral("Refus du serveur"));
        ASSERT_GE(reasonColumn, 0);
        EXPECT_EQ(rows[1][0], bad.id.toString(QUuid::WithoutBraces).toStdString());
        EXPECT_EQ(QString::fromStdString(rows[1][std::size_t(reasonColumn)]),
                  refused.serverRefusal);
        for (std::size_t i = 2; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][std::size_t(reasonColumn)], "");
    }

    std::unique_ptr<ServerDatabase> database;
    JournalFolder folder;
};

// Sent at once: the refused entry first, then three good ones.
TEST_P(RefusedEntryTest, SentAtOnceTheNextThreeGoOn)
{
    ServerJournal journal = this->journal();
    JournalEntry bad = sampleEntry(1);
    GetParam().makeBad(bad);
    EXPECT_EQ(journal.append(bad), JournalStore::Appended::Written);
    const QStringList told = journal.takeSetAside();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("« refusée par le serveur »")))
        << told.first().toStdString();
    EXPECT_TRUE(journal.offlineReason().isEmpty());
    QList<QUuid> good;
    for (int n = 2; n <= 4; ++n) {
        const JournalEntry e = sampleEntry(n);
        EXPECT_EQ(journal.append(e), JournalStore::Appended::Written);
        good.append(e.id);
    }
    EXPECT_EQ(onServer(), good);
    expectSetAside(journal, bad);
}

// Waiting while the role could not write, then sent: the refused entry is
// set aside, the three after it reach the server in order.
TEST_P(RefusedEntryTest, WaitingTheNextThreeGoOn)
{
    ServerJournal journal = this->journal();
    ASSERT_EQ(
        database->exec(
            QStringLiteral("REVOKE INSERT ON entries FROM %1").arg(database->workstationRole())),
        QString());
    JournalEntry bad = sampleEntry(1);
    GetParam().makeBad(bad);
    QList<QUuid> good;
    journal.append(bad);
    for (int n = 2; n <= 4; ++n) {
        const JournalEntry e = sampleEntry(n);
        journal.append(e);
        good.append(e.id);
    }
    // A value the column cannot hold may be refused before the right is
    // checked: then it is set aside at once, and only the good ones wait.
    EXPECT_GE(journal.waitingCount(), 3);
    ASSERT_EQ(database->exec(
                  QStringLiteral("GRANT INSERT ON entries TO %1").arg(database->workstationRole())),
              QString());
    EXPECT_TRUE(journal.sendWaiting());
    EXPECT_EQ(journal.takeSetAside().size(), 1);
    EXPECT_EQ(onServer(), good);
    expectSetAside(journal, bad);
    // Never sent again.
    EXPECT_TRUE(journal.sendWaiting());
    EXPECT_EQ(onServer(), good);
}

INSTANTIATE_TEST_SUITE_P(
    Server, RefusedEntryTest,
    ::testing::Values(
        ServerRule{"ValueTooLong", "ALTER TABLE entries ALTER COLUMN lot_a TYPE varchar(20)",
                   [](JournalEntry &e) { e.lotA = QString(30, QLatin1Char('L')); }, "varying(20)"},
        ServerRule{"ShopCheck",
                   "ALTER TABLE entries ADD CONSTRAINT pas_de_lot_z"
                   " CHECK (lot_b <> 'Z')",
                   [](JournalEntry &e) { e.lotB = QStringLiteral("Z"); }, "pas_de_lot_z"},
        ServerRule{"ShopTrigger",
                   "CREATE FUNCTION refuse_lot_perime() RETURNS trigger LANGUAGE plpgsql AS $$"
                   " BEGIN IF NEW.note = 'périmé' THEN RAISE EXCEPTION 'lot périmé'; END IF;"
                   " RETURN NEW; END $$;"
                   " CREATE TRIGGER refuse_lot_perime BEFORE INSERT ON entries FOR EACH ROW"
                   " EXECUTE FUNCTION refuse_lot_perime()",
                   [](JournalEntry &e) { e.note = QStringLiteral("périmé"); }, "lot périmé"}),
    [](const auto &info) { return std::string(info.param.name); });

// Through the recorder, as the window records: the refused entry is told
// once, recorded on the workstation, and the three after it reach the server
// in order; nothing stays pending or waiting.
TEST(RecorderWithARefusedEntry, TellsItAndTheNextThreeGoOn)
{
    SKIP_WITHOUT_SERVER();
    ServerDatabase database(testServerHost());
    PostgresJournal(database.owner()).migrate();
    ASSERT_EQ(database.exec(QStringLiteral("ALTER TABLE entries ADD CONSTRAINT pas_de_lot_z"
                                           " CHECK (lot_b <> 'Z')")),
              QString());
    JournalFolder folder;
    QStringList told;
    int recorded = 0;
    QList<QUuid> good;
    QUuid bad;
    {
        JournalRecorder recorder(serverJournalFactory(database.workstation(), folder.journal()),
                                 folder.spool());
        QObject::connect(&recorder, &JournalRecorder::recordFailed, &recorder,
                         [&](const QString &message) { told.append(message); });
        QObject::connect(&recorder, &JournalRecorder::recorded, &recorder,
                         [&](const QUuid &, qint64) { ++recorded; });
        JournalEntry refused = sampleEntry(1);
        refused.lotB = QStringLiteral("Z");
        bad = recorder.record(refused).id;
        for (int n = 2; n <= 4; ++n)
            good.append(recorder.record(sampleEntry(n)).id);
        ASSERT_TRUE(recorder.waitIdle(20000));
        ASSERT_TRUE(waitFor([&] { return recorded == 4; }));
        EXPECT_EQ(recorder.pendingCount(), 0);
        EXPECT_EQ(recorder.serverWaitingCount(), 0);
    }
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("pas_de_lot_z")))
        << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("« refusée par le serveur »")));
    PostgresJournal server(database.workstation());
    QList<QUuid> onServer;
    for (const JournalRow &row : server.page({}, {}, 10).rows)
        onServer.prepend(row.entry.id);
    EXPECT_EQ(onServer, good);
    SqliteJournal local(folder.journal());
    ASSERT_TRUE(local.entry(bad));
    EXPECT_TRUE(local.entry(bad)->isRefusedByServer());
    EXPECT_EQ(local.waitingCount(), 0);
}

// An entry an older program let wait with a NUL in a text (today refused
// before it is recorded): set aside with this program's reason, and the
// entries behind it go on.
TEST(WaitingWithAControlCharacter, IsSetAsideAndTheNextGoOn)
{
    SKIP_WITHOUT_SERVER();
    ServerDatabase database(testServerHost());
    PostgresJournal(database.owner()).migrate();
    JournalFolder folder;
    const JournalEntry bad = sampleEntry(1);
    const JournalEntry good = sampleEntry(2);
    {
        SqliteJournal local(folder.journal());
        local.appendWaiting(bad);
        local.appendWaiting(good);
    }
    {
        // What the older program wrote: the same entry with a NUL in its note.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "older");
        db.setDatabaseName(folder.journal());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER entries_never_change")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE entries SET note = 'a' || char(0) || 'b'"
                                          " WHERE sequence = 1")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("older");
    ServerJournal journal(std::make_unique<PostgresJournal>(database.workstation()),
                          std::make_unique<SqliteJournal>(folder.journal()));
    EXPECT_TRUE(journal.sendWaiting());
    EXPECT_EQ(journal.waitingCount(), 0);
    const std::optional<JournalRow> kept = journal.entry(bad.id);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->serverRefusal.contains(QStringLiteral("caractère de contrôle U+0000")))
        << kept->serverRefusal.toStdString();
    PostgresJournal server(database.workstation());
    EXPECT_TRUE(server.entry(good.id));
    EXPECT_FALSE(server.entry(bad.id));
}

} // namespace
