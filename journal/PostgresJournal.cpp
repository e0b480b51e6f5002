/*
 * Stores and reads journal entries in PostgreSQL over one Qt connection, opened when first needed
 * and found again by its name. The reading calls and append() pass through requireSchema(), which
 * opens the connection and compares the schema version read at that moment with this program's.
 * SQL then runs through exec() for one-off statements or prepared() for those kept by their text.
 * A statement that fails goes to fail(), which closes the connection before it throws, so the
 * queries and the version held in memory do not outlive the session they came from. append() and
 * migrate() hold a transaction and close on an exception, which undoes it.
 */
#include "PostgresJournal.h"

#include "JournalError.h"
#include "JournalRows.h"
#include "JournalSchema.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

namespace {

// Qt keeps connections in one registry for the whole process, where adding a name a second time
// replaces the first connection. The count gives each open() a name of its own, even from several
// threads.
std::atomic<quint64> g_connections{0};

// The driver's detail, on one line.
QString detailOf(const QSqlError &error)
{
    // The server's own words come first; the driver's text serves when the server said nothing.
    QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return detail.simplified();
}

// SQLSTATE classes that mean the server cannot be used now: the connection
// (08), the server shutting down or starting (57P), the password or the role
// (28), no such database (3D).
bool connectionLost(const QSqlError &error)
{
    // An error with no SQLSTATE counts as a lost connection: a server that answers with an error
    // gives a code with it.
    const QString state = error.nativeErrorCode();
    return error.type() == QSqlError::ConnectionError || state.isEmpty() ||
           state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) ||
           state.startsWith(QLatin1String("28")) || state.startsWith(QLatin1String("3D"));
}

// SQLSTATEs of a statement the server refuses for the values it carries:
// data exceptions (22), integrity constraints (23), a statement cut short
// (42601: a text the driver could not send whole), a rule raised by a trigger
// (P0001). Sent again, the same entry fails the same way.
bool refusedForWhatItHolds(const QSqlError &error)
{
    // Classes match on their first characters, so 22001 and 23514 are both caught. The last two
    // codes must match whole: 42501, a missing right, shares the 42 of 42601 but is not about the
    // entry.
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
           state == QLatin1String("42601") || state == QLatin1String("P0001");
}

} // namespace

// Nothing is connected here, so a store can be built while the server is down.
PostgresJournal::PostgresJournal(ServerSettings server, PostgresJournalOptions options)
    : m_server(std::move(server)), m_options(std::move(options))
{
}

PostgresJournal::~PostgresJournal()
{
    // Without this the connection would stay in Qt's registry, and the prepared queries would be
    // destroyed while their driver still lives.
    close();
}

QString PostgresJournal::location() const
{
    return m_server.shown();
}

// The connection is closed and its driver gone before the prepared queries
// are: a query that outlives its driver frees nothing on the server, where a
// DEALLOCATE on a connection that is lost, or in a transaction that failed,
// could only fail (and Qt would say so on the terminal). The session's end
// frees them all.
void PostgresJournal::close()
{
    // May be called twice in a row: fail() closes, then the catch block of append() or migrate()
    // closes again and ends here.
    if (m_connection.isEmpty()) {
        m_prepared.clear();
        return;
    }
    {
        // The inner block ends the handle before removeDatabase(), which warns that the connection
        // is still in use while a handle refers to it. The false keeps a closed connection from
        // being opened again only to be closed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_prepared.clear();
    m_connection.clear();
    // Zero stands for no schema known; the next open() reads both numbers again.
    m_version = 0;
    m_oldestWriter = 0;
}

// Turns a driver error into the JournalError kind that callers act on; the order of the tests
// decides which kind wins. The callers pass the copy that lastError() returns, so `error` can
// still be read after close() has destroyed the prepared query it came from. References got from
// prepared() are dead from then on.
void PostgresJournal::fail(const QSqlError &error)
{
    const QString where = location();
    const QString detail = detailOf(error);
    // Whatever failed, the next call starts on a new connection.
    close();
    // Tested first, so a missing right is told as Refused even when the error carries the
    // ConnectionError type.
    if (error.nativeErrorCode() == QLatin1String("42501"))
        throw JournalError(JournalError::Kind::Refused,
                           QStringLiteral("Le serveur du journal des coulées « %1 » refuse "
                                          "cette opération au rôle « %2 » : droits "
                                          "insuffisants (%3).")
                               .arg(where, m_server.user, detail));
    // ServerJournal sets a RefusedEntry aside and does not send it again, so an error of the
    // connection must not be taken for a verdict on the values. The detail is also passed alone,
    // to be kept as the reason without the sentence around it.
    if (error.type() != QSqlError::ConnectionError && refusedForWhatItHolds(error))
        throw JournalError(JournalError::Kind::RefusedEntry,
                           QStringLiteral("Le serveur du journal des coulées « %1 » refuse "
                                          "l'entrée pour ce qu'elle contient (%2).")
                               .arg(where, detail),
                           detail);
    // 57P01 ends here as Unreachable; 40001, which none of the tests knows, falls through to
    // WriteFailed.
    if (connectionLost(error))
        throw JournalError(JournalError::Kind::Unreachable,
                           QStringLiteral("Le serveur du journal des coulées « %1 » ne répond "
                                          "pas ou refuse la connexion (%2).")
                               .arg(where, detail));
    throw JournalError(JournalError::Kind::WriteFailed,
                       QStringLiteral("Le serveur du journal des coulées « %1 » a refusé la "
                                      "demande (%2).")
                           .arg(where, detail));
}

void PostgresJournal::open()
{
    // Only the name is looked at, not the server's health: a connection cut since the last call is
    // found out by the next statement that fails.
    if (!m_connection.isEmpty())
        return;
    // Set before anything can fail, so that close() knows which connection to remove.
    m_connection = QStringLiteral("ovarel-server-journal-%1").arg(++g_connections);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        // The handle is let go first, for close() removes the connection.
        db = QSqlDatabase();
        close();
        throw JournalError(JournalError::Kind::Unreachable,
                           QStringLiteral("Le pilote PostgreSQL de Qt est absent (paquet "
                                          "libqt6sql6-psql) : le journal des coulées du serveur "
                                          "ne peut pas être ouvert."));
    }
    // The driver quotes each value; the password is left to libpq (.pgpass,
    // PGPASSWORD). Keep-alives and the user timeout find a dead network on a
    // connection already open.
    db.setHostName(m_server.host);
    db.setPort(m_server.port);
    db.setDatabaseName(m_server.database);
    db.setUserName(m_server.user);
    // Units differ within this string: the connect and keep-alive times are in seconds,
    // tcp_user_timeout is in milliseconds, so 15000 is 15 s.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=10;"
                                        "keepalives_interval=3;keepalives_count=3;"
                                        "tcp_user_timeout=15000;application_name=ovarel")
                             .arg(m_server.connectTimeoutS));
    if (!db.open()) {
        // The error is copied before the handle goes, then rebuilt with the ConnectionError type.
        // fail() then tells Unreachable whatever the SQLSTATE, 42501 excepted, and does not blame
        // an entry.
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        fail(QSqlError(error.driverText(), error.databaseText(), QSqlError::ConnectionError,
                       error.nativeErrorCode()));
    }
    // No handle is kept past here: a failure closes the connection whole.
    db = QSqlDatabase();
    // The server's notices (a table already there, skipped) are not errors:
    // libpq would print them on the user's terminal.
    exec(QStringLiteral("SET client_min_messages = warning"));
    // The version read here holds until close(): a migration made meanwhile by another program
    // goes unnoticed on a connection that was already usable.
    readSchema();
}

QSqlQuery PostgresJournal::exec(const QString &sql)
{
    // Declared outside the block so that the failed query is gone before fail() closes the
    // connection under it.
    QSqlError error;
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        if (q.exec(sql))
            return q;
        error = q.lastError();
    }
    fail(error);
}

// Queries are kept by their SQL text, so two filters of the same shape share one query and differ
// only in the values bound. The map holds pointers, so a reference stays good when other queries
// are added, as insert() needs, and ends with close(). Asking for the same text again gives the
// same object, so its former result must be done with.
QSqlQuery &PostgresJournal::prepared(const QString &sql)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            fail(q->lastError());
        // Kept only once the server has accepted it; after a failure the text is prepared anew on
        // the next connection.
        it = m_prepared.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

void PostgresJournal::readSchema()
{
    // to_regclass() gives NULL for a missing table where a plain SELECT would raise an error, and
    // an error would close the connection and undo the transaction migrate() has open.
    QSqlQuery exists = exec(QStringLiteral("SELECT to_regclass('journal_schema') IS NOT NULL"));
    m_version = 0;
    m_oldestWriter = 0;
    if (!exists.next() || !exists.value(0).toBool())
        return;
    exists.finish();
    // Only the highest version counts. A table without rows leaves both numbers at 0, as if there
    // were no table.
    QSqlQuery newest = exec(QStringLiteral("SELECT version, oldest_writer FROM journal_schema"
                                           " ORDER BY version DESC LIMIT 1"));
    if (newest.next()) {
        m_version = newest.value(0).toInt();
        m_oldestWriter = newest.value(1).toInt();
    }
}

// A schema this program cannot use is read again at the next call, on a new
// connection: a running workstation takes the owner's migration as it comes.
void PostgresJournal::requireSchema(bool writing)
{
    open();
    // Copied first, since close() puts both members back to 0 and the tests and messages below
    // still need them.
    const int version = m_version;
    const int oldestWriter = m_oldestWriter;
    if (version == 0 || version < JournalSchemaVersion ||
        (writing && oldestWriter > JournalSchemaVersion))
        close();
    // Tested before the comparison below, which 0 would also satisfy and which would then speak of
    // a schema 0.
    if (version == 0)
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le journal des coulées n'est pas encore créé sur le "
                                          "serveur « %1 » : lancez « ovarel-journal migrer » "
                                          "avec le rôle propriétaire de la base.")
                               .arg(location()));
    if (version < JournalSchemaVersion)
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le journal des coulées du serveur « %1 » est au "
                                          "schéma %2, cette version d'Ovarel demande le schéma "
                                          "%3 : lancez « ovarel-journal migrer » avec le rôle "
                                          "propriétaire de la base.")
                               .arg(location())
                               .arg(version)
                               .arg(JournalSchemaVersion));
    // A newer schema can be read, and written too while it still admits this program. If
    // JournalSchemaVersion is 3, a server at 5 with oldest writer 3 takes entries; with oldest
    // writer 4 it is read only.
    if (writing && oldestWriter > JournalSchemaVersion)
        throw JournalError(JournalError::Kind::NewerSchema,
                           QStringLiteral("Le journal des coulées du serveur « %1 » a été mis à "
                                          "jour par une version plus récente d'Ovarel (schéma "
                                          "%2), qui n'accepte plus d'entrées des versions "
                                          "antérieures au schéma %3. Cette version (schéma %4) "
                                          "peut le lire mais pas y ajouter d'entrée : mettez "
                                          "Ovarel à jour sur ce poste.")
                               .arg(location())
                               .arg(version)
                               .arg(oldestWriter)
                               .arg(JournalSchemaVersion));
}

void PostgresJournal::check()
{
    requireSchema(false);
}

int PostgresJournal::schemaVersion()
{
    // Goes round requireSchema() so that a missing or older schema is returned as a number instead
    // of thrown. A failed connection still throws.
    open();
    return m_version;
}

// One lock for every program that migrates, so that each step is applied once.
QList<int> PostgresJournal::migrate()
{
    open();
    QList<int> applied;
    try {
        exec(QStringLiteral("BEGIN"));
        // Held until the transaction ends, by COMMIT or by the loss of the connection.
        exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('ovarel journal schema'))"));
        exec(QString::fromLatin1(JournalVersionTable));
        // Read again under the lock, because the version seen by open() may be out of date. Of two
        // programs that both saw 1, the second waits here, then finds the first one's work and
        // skips it.
        readSchema();
        for (const JournalMigration &migration : journalMigrations()) {
            // m_version does not move during the loop: on a server at 1, steps 2 and 3 are both
            // applied, in the order of the list.
            if (migration.version <= m_version)
                continue;
            for (const QString &statement : migration.serverStatements)
                exec(statement);
            // Written in the same transaction as the statements above, so a version is recorded
            // only if its step was carried out.
            QSqlQuery row(QSqlDatabase::database(m_connection, false));
            row.prepare(QStringLiteral("INSERT INTO journal_schema (version, oldest_writer,"
                                       " applied_utc, program_version) VALUES (?, ?, ?, ?)"));
            row.addBindValue(migration.version);
            row.addBindValue(migration.oldestWriter);
            row.addBindValue(utcText(m_options.clock()));
            row.addBindValue(journalProgramVersion());
            if (!row.exec())
                fail(row.lastError());
            applied.append(migration.version);
        }
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Ending the session makes the server undo the whole transaction, the steps already passed
        // included.
        close();
        throw;
    }
    // Takes in the rows just committed, so that later calls on this connection see the new
    // version.
    readSchema();
    return applied;
}

bool PostgresJournal::isEmpty()
{
    requireSchema(false);
    // Stops at the first row found, where a count would read the whole table.
    QSqlQuery q = exec(QStringLiteral("SELECT 1 FROM entries LIMIT 1"));
    return !q.next();
}

// Must run inside a transaction: the lock below lasts only as long as one. Nothing is final until
// append() commits.
PostgresJournal::Appended PostgresJournal::insert(const JournalEntry &entry, qint64 *sequence)
{
    // The workstation's numbers follow one another: its writers wait for
    // each other, other workstations do not.
    QSqlQuery &lock = prepared(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"));
    // Taken before the highest number is read. Without it two writers of one host could both read
    // 7 and both give 8. Two hosts whose names hash alike merely wait for each other, since the
    // query below still looks at one host only.
    lock.addBindValue(entry.hostName);
    if (!lock.exec())
        fail(lock.lastError());
    // Results are finished one by one because the queries outlive this call in the map and share
    // one connection.
    lock.finish();

    QSqlQuery &last =
        prepared(QStringLiteral("SELECT COALESCE(MAX(sequence), 0) FROM entries WHERE host = ?"));
    last.addBindValue(entry.hostName);
    if (!last.exec() || !last.next())
        fail(last.lastError());
    // A host with no entry yet starts at 1, COALESCE having turned the missing maximum into 0.
    const qint64 next = last.value(0).toLongLong() + 1;
    last.finish();

    // The text holds one placeholder more than BoundColumnCount: a count of 3 gives "?, ?, ?, ?".
    // The last is for sent_utc, so the clock has to be bound after bindEntry().
    QSqlQuery &row = prepared(
        QStringLiteral("INSERT INTO entries (%1, %2, sent_utc) VALUES (?%3) ON CONFLICT (uuid)"
                       " DO NOTHING RETURNING id")
            .arg(QLatin1String(EntryColumns), QLatin1String(MouldColumns),
                 QStringLiteral(", ?").repeated(BoundColumnCount)));
    bindEntry(row, entry, next);
    row.addBindValue(utcText(m_options.clock()));
    if (!row.exec())
        fail(row.lastError());
    // No row returned means the UUID is already stored. The caller gets the number given the first
    // time: an entry kept as 12 and sent again when the next would be 15 reports 12, and 15 stays
    // free for the next new entry.
    if (!row.next()) {
        row.finish();
        QSqlQuery &existing =
            prepared(QStringLiteral("SELECT sequence FROM entries WHERE uuid = ?"));
        existing.addBindValue(entry.id.toString(QUuid::WithoutBraces));
        if (!existing.exec() || !existing.next())
            fail(existing.lastError());
        if (sequence)
            *sequence = existing.value(0).toLongLong();
        existing.finish();
        return Appended::AlreadyThere;
    }
    const qint64 id = row.value(0).toLongLong();
    row.finish();
    // Tied to the entry by the id just returned, and in the same transaction, so an entry is not
    // stored without its search text.
    QSqlQuery &search =
        prepared(QStringLiteral("INSERT INTO entry_search (id, text) VALUES (?, ?)"));
    search.addBindValue(id);
    search.addBindValue(searchText(entry));
    if (!search.exec())
        fail(search.lastError());
    if (sequence)
        *sequence = next;
    return Appended::Written;
}

PostgresJournal::Appended PostgresJournal::append(const JournalEntry &entry, qint64 *sequence)
{
    // Checked before connecting, so that an entry refused here costs no exchange with the server.
    checkEntry(entry);
    requireSchema(true);
    try {
        exec(QStringLiteral("BEGIN"));
        // Handed to the caller only after COMMIT, so a failure leaves *sequence as it was.
        qint64 given = 0;
        const Appended appended = insert(entry, &given);
        // If the connection is cut during COMMIT, the entry may be stored or not. Sending it again
        // settles it: the UUID conflict in insert() makes the second time harmless.
        exec(QStringLiteral("COMMIT"));
        if (sequence)
            *sequence = given;
        return appended;
    } catch (...) {
        // An open transaction ends with its connection.
        close();
        throw;
    }
}

JournalPage PostgresJournal::page(const JournalFilter &filter, const JournalPageKey &after,
                                  int limit)
{
    requireSchema(false);
    Conditions c = conditionsOf(filter, SqlDialect::Postgres);
    // The next page starts below the last id shown rather than at an offset, so entries that
    // arrive meanwhile with higher ids neither shift nor repeat the rows.
    if (!after.isNull())
        c.add(QStringLiteral("e.id < ?"), {after.values.value(0)});
    // The column list depends on m_version, so requireSchema() has to come first.
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM entries e%2 ORDER BY e.id DESC LIMIT ?")
                                .arg(selectedColumns(SqlDialect::Postgres, m_version), c.sql));
    // Bound in the order of the text: the filter's values, then the page key's, then the limit.
    // One row more than asked is fetched, 51 for a limit of 50, so that a further page shows
    // without a count.
    bindAll(q, c.values);
    q.addBindValue(limit + 1);
    if (!q.exec())
        fail(q.lastError());
    return readPage(q, after, limit, SqlDialect::Postgres);
}

qint64 PostgresJournal::count(const JournalFilter &filter)
{
    requireSchema(false);
    const Conditions c = conditionsOf(filter, SqlDialect::Postgres);
    QSqlQuery &q = prepared(QStringLiteral("SELECT COUNT(*) FROM entries e%1").arg(c.sql));
    bindAll(q, c.values);
    // COUNT gives a row even when no entry matches, so a missing row is a failure and not a zero.
    if (!q.exec() || !q.next())
        fail(q.lastError());
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

// An entry another entry corrects is counted, not summed. The corrected ones
// are few: found once and joined, not sought for each row.
JournalSummary PostgresJournal::summary(const JournalFilter &filter)
{
    requireSchema(false);
    const Conditions c = conditionsOf(filter, SqlDialect::Postgres);
    // An entry of 10 g corrected by one of 12 g gives a sum of 12, a count of 1 and a total count
    // of 2. The filter applies to e and not to the list of corrections, so an entry counts as
    // corrected even when its correction lies outside the filter. DISTINCT keeps an entry
    // corrected twice from appearing twice. Real grams are used when known, the target otherwise,
    // and the outer COALESCE gives 0 where the whole group is corrected.
    QSqlQuery &q = prepared(
        QStringLiteral(
            "SELECT material,"
            " COALESCE(SUM(COALESCE(real_a_g, target_a_g)) FILTER (WHERE NOT corrected), 0),"
            " COALESCE(SUM(COALESCE(real_b_g, target_b_g)) FILTER (WHERE NOT corrected), 0),"
            " COUNT(*) FILTER (WHERE NOT corrected), COUNT(*)"
            " FROM (SELECT e.material, e.real_a_g, e.target_a_g, e.real_b_g, e.target_b_g,"
            " k.corrects IS NOT NULL AS corrected FROM entries e LEFT JOIN"
            " (SELECT DISTINCT corrects FROM entries WHERE corrects IS NOT NULL) k"
            " ON k.corrects = e.uuid%1) f GROUP BY material")
            .arg(c.sql));
    bindAll(q, c.values);
    if (!q.exec())
        fail(q.lastError());
    return readSummary(q);
}

std::optional<JournalRow> PostgresJournal::entry(const QUuid &id)
{
    requireSchema(false);
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM entries e WHERE e.uuid = ?")
                                .arg(selectedColumns(SqlDialect::Postgres, m_version)));
    // Same form without braces as the lookup in insert(); an unknown id gives an empty result, not
    // an error.
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!q.exec())
        fail(q.lastError());
    std::optional<JournalRow> row;
    if (q.next())
        row = readRow(q, true, SqlDialect::Postgres);
    q.finish();
    return row;
}

// With A, A, B in the column, the recursion finds A, then the smallest name above A, which is B,
// then NULL, which stops it and is filtered out. An empty table gives NULL at once and so an empty
// list. `column` goes into the SQL as it is, since a column name cannot be bound: pass only fixed
// names, as the two callers below do.
QStringList PostgresJournal::distinct(const char *column)
{
    requireSchema(false);
    // Each name found by one step down its index (entries_by_material,
    // entries_by_operator), not by reading every row.
    QSqlQuery q = exec(QStringLiteral("WITH RECURSIVE names AS (SELECT min(%1) AS name FROM entries"
                                      " UNION ALL SELECT (SELECT min(%1) FROM entries WHERE %1 >"
                                      " names.name) FROM names WHERE names.name IS NOT NULL)"
                                      " SELECT name FROM names WHERE name IS NOT NULL")
                           .arg(QLatin1String(column)));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    // The names come in the database's collation, so they are put in reading order here.
    return sortedForPeople(names);
}

QStringList PostgresJournal::materials()
{
    return distinct("material");
}

QStringList PostgresJournal::operators()
{
    return distinct("operator");
}

JournalStoreFactory postgresJournalFactory(const ServerSettings &server,
                                           PostgresJournalOptions options)
{
    // The settings are captured by copy, so the factory may outlive its arguments. Each call gives
    // a separate store with its own connection, not yet opened.
    return [server, options]() -> std::unique_ptr<JournalStore> {
        return std::make_unique<PostgresJournal>(server, options);
    };
}
