#include "SqliteJournal.h"

#include "JournalError.h"
#include "JournalPaths.h"
#include "JournalRows.h"
#include "JournalSchema.h"
#include "NetworkFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<quint64> g_connections{0};

// SQLite's primary result codes that the journal tells apart.
enum SqliteCode
{
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

SqliteJournal::SqliteJournal(const QString &path, SqliteJournalOptions options)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), m_options(options)
{
}

SqliteJournal::~SqliteJournal()
{
    close(true);
}

QString SqliteJournal::location() const
{
    return m_path;
}

void SqliteJournal::close(bool optimize)
{
    if (m_connection.isEmpty()) {
        m_prepared.clear();
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The statistics that let SQLite choose its indexes well: taken again,
        // on a sample, by a writer that ends well once the entries have more
        // than doubled since they were last taken. A failure here changes nothing.
        if (optimize && m_appended) {
            QSqlQuery q(db);
            const qint64 rows = q.exec(QStringLiteral("SELECT MAX(id) FROM entries")) && q.next()
                                    ? q.value(0).toLongLong()
                                    : 0;
            qint64 counted = 0;
            if (q.exec(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl = 'entries'"
                                      " LIMIT 1")) &&
                q.next())
                counted = q.value(0).toString().section(QLatin1Char(' '), 0, 0).toLongLong();
            q.finish();
            if (rows >= 100 && rows > 2 * counted) {
                q.exec(QStringLiteral("PRAGMA analysis_limit=400"));
                q.exec(QStringLiteral("ANALYZE"));
            }
        }
        // Closing finalizes every statement; the prepared queries go once
        // the connection has, so that none holds it.
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_prepared.clear();
    m_connection.clear();
    m_appended = false;
    m_version = 0;
    m_oldestWriter = 0;
}

void SqliteJournal::fail(const QSqlError &error, bool writing) const
{
    const QString path = shown(m_path);
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (primaryCode(error)) {
    case SqliteFull:
        throw JournalError(JournalError::Kind::DiskFull,
                           QStringLiteral("Le journal des coulées « %1 » n'a pas pu être écrit : "
                                          "disque plein.")
                               .arg(path));
    case SqliteBusy:
    case SqliteLocked:
        throw JournalError(JournalError::Kind::Locked,
                           QStringLiteral("Le journal des coulées « %1 » est occupé par un autre "
                                          "programme depuis plus de %2 s.")
                               .arg(path)
                               .arg(m_options.busyTimeoutMs / 1000.0));
    case SqliteCorrupt:
    case SqliteNotADatabase:
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le fichier « %1 » n'est pas un journal des coulées "
                                          "lisible (%2).")
                               .arg(path, detail));
    case SqliteReadOnly:
        if (!writing)
            throw JournalError(JournalError::Kind::Unreadable,
                               QStringLiteral("Le journal des coulées « %1 » ne peut pas être lu "
                                              "d'ici : ni lui ni son dossier ne peuvent être "
                                              "écrits par ce poste, et un autre peut encore "
                                              "l'écrire (%2).")
                                   .arg(path, detail));
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("Le journal des coulées « %1 » est en lecture seule : "
                                          "rien n'a pu y être écrit.")
                               .arg(path));
    case SqliteCantOpen:
        throw JournalError(writing ? JournalError::Kind::WriteFailed
                                   : JournalError::Kind::Unreadable,
                           QStringLiteral("Le journal des coulées « %1 » ne peut pas être ouvert "
                                          "(%2).")
                               .arg(path, detail));
    default:
        if (writing)
            throw JournalError(JournalError::Kind::WriteFailed,
                               QStringLiteral("Le journal des coulées « %1 » n'a pas pu être "
                                              "écrit (%2).")
                                   .arg(path, detail));
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le journal des coulées « %1 » n'a pas pu être lu (%2).")
                               .arg(path, detail));
    }
}

QSqlQuery SqliteJournal::exec(const QString &sql, bool writing)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError(), writing);
    return q;
}

QSqlQuery &SqliteJournal::prepared(const QString &sql, bool writing)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            fail(q->lastError(), writing);
        it = m_prepared.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

namespace {

// How a reader opens the file, chosen from what is beside it. None of them
// can change what the file holds.
enum class ReadingMode
{
    // File and folder writable: read-write, so that SQLite, closing the last
    // connection, removes the -wal and -shm files its reading made, but with
    // query_only on before the first statement and never a pragma that
    // writes. Opening without SQLITE_OPEN_CREATE (mode=rw).
    Guarded,
    // SQLite's read-only open, where the reader may not write: it reads the
    // -wal and -shm files a writer has open, or a crash left, as they are.
    ReadOnly,
    // No one can write the file and no -wal is beside it: read as it is
    // (immutable=1), without the -shm that SQLite could not make here.
    Immutable,
};

bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

ReadingMode readingMode(const QString &path)
{
    const QFileInfo file(path);
    const bool writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    // A rollback journal left by a program killed mid-write: a read-write
    // connection would roll it back into the file.
    if (QFileInfo::exists(path + QLatin1String("-journal")))
        return ReadingMode::ReadOnly;
    if (writable)
        return ReadingMode::Guarded;
    // Not a byte may change under an immutable reading: only a file that no
    // one but root may write, with no entry waiting in a -wal, is read so.
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(file.permissions() & anyWrite) && !nonEmptyFile(path + QLatin1String("-wal")))
        return ReadingMode::Immutable;
    return ReadingMode::ReadOnly;
}

// The file as an SQLite URI (its characters percent-encoded) with `query`.
QString sqliteUri(const QString &path, const QString &query)
{
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

void SqliteJournal::open(bool forWriting)
{
    refuseNetworkFileSystem(m_path);
    const QFileInfo file(m_path);
    if (forWriting && !QDir().mkpath(file.absolutePath()))
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("Le dossier du journal des coulées « %1 » n'a pas pu "
                                          "être créé.")
                               .arg(shown(file.absolutePath())));

    m_connection = QStringLiteral("ovarel-journal-%1").arg(++g_connections);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid()) {
        db = QSqlDatabase();
        close();
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le pilote SQLite de Qt est absent (paquet "
                                          "libqt6sql6-sqlite) : le journal des coulées ne peut "
                                          "pas être ouvert."));
    }
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_options.busyTimeoutMs);
    if (forWriting) {
        db.setDatabaseName(m_path);
    } else {
        options += QLatin1String(";QSQLITE_OPEN_URI");
        switch (readingMode(m_path)) {
        case ReadingMode::Guarded:
            db.setDatabaseName(sqliteUri(m_path, QStringLiteral("mode=rw")));
            break;
        case ReadingMode::ReadOnly:
            db.setDatabaseName(sqliteUri(m_path, QStringLiteral("mode=ro")));
            options += QLatin1String(";QSQLITE_OPEN_READONLY");
            break;
        case ReadingMode::Immutable:
            db.setDatabaseName(sqliteUri(m_path, QStringLiteral("mode=ro&immutable=1")));
            options += QLatin1String(";QSQLITE_OPEN_READONLY");
            break;
        }
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        close();
        fail(error, forWriting);
    }
    db = QSqlDatabase();
    m_readOnly = !forWriting;
    try {
        if (forWriting) {
            // Each commit reaches the disk before append returns.
            exec(QStringLiteral("PRAGMA synchronous=FULL"), true);
        } else {
            // Before any other statement: nothing this connection runs may
            // change the file.
            exec(QStringLiteral("PRAGMA query_only=ON"), false);
        }
        // Another program's database is refused before anything is written to it.
        readSchema();
        if (!forWriting) {
            // A reader takes the file as it is: it makes no journal of it,
            // and migrates no older one.
            if (m_version == 0)
                refuseAsJournal();
            return;
        }
        QSqlQuery mode = exec(QStringLiteral("PRAGMA journal_mode=WAL"), true);
        if (!mode.next() ||
            mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw JournalError(JournalError::Kind::WriteFailed,
                               QStringLiteral("Le journal des coulées « %1 » ne peut pas "
                                              "passer en mode WAL.")
                                   .arg(shown(m_path)));
        mode.finish();
        if (m_version < JournalSchemaVersion)
            migrate();
    } catch (...) {
        close();
        throw;
    }
}

void SqliteJournal::refuseAsJournal() const
{
    if (QFileInfo(m_path).size() == 0)
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le fichier « %1 » est vide : ce n'est pas un journal "
                                          "des coulées.")
                               .arg(shown(m_path)));
    throw JournalError(JournalError::Kind::Unreadable,
                       QStringLiteral("Le fichier « %1 » n'est pas un journal des coulées.")
                           .arg(shown(m_path)));
}

bool SqliteJournal::openForReading()
{
    if (!m_connection.isEmpty()) {
        // A file another program was still making when it was opened: its
        // schema may be there now.
        if (m_version == 0)
            readSchema();
        return true;
    }
    if (!QFileInfo::exists(m_path))
        return false;
    open(false);
    return true;
}

void SqliteJournal::openForWriting()
{
    if (!m_connection.isEmpty() && !m_readOnly)
        return;
    close();
    open(true);
}

void SqliteJournal::readSchema()
{
    QSqlQuery tables =
        exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), false);
    bool hasVersions = false;
    bool hasOthers = false;
    while (tables.next()) {
        const QString name = tables.value(0).toString();
        if (name == QLatin1String("journal_schema"))
            hasVersions = true;
        else if (!name.startsWith(QLatin1String("sqlite_")))
            hasOthers = true;
    }
    tables.finish();
    if (!hasVersions) {
        // A new file is made a journal; any other database (one with a table
        // of "entries" too) is left alone. The first migration makes both
        // tables in one transaction, so a journal never has one alone.
        if (hasOthers)
            refuseAsJournal();
        m_version = 0;
        m_oldestWriter = 0;
        return;
    }
    QSqlQuery newest = exec(QStringLiteral("SELECT version, oldest_writer FROM journal_schema"
                                           " ORDER BY version DESC LIMIT 1"),
                            false);
    if (newest.next()) {
        m_version = newest.value(0).toInt();
        m_oldestWriter = newest.value(1).toInt();
    } else {
        m_version = 0;
        m_oldestWriter = 0;
    }
}

void SqliteJournal::rollback()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Fails only when no transaction is open, which is what is wanted.
    q.exec(QStringLiteral("ROLLBACK"));
}

// Every step in one IMMEDIATE transaction: two programs opening a new journal
// at once apply each migration once.
void SqliteJournal::migrate()
{
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"), true);
        exec(QString::fromLatin1(JournalVersionTable), true);
        readSchema();
        for (const JournalMigration &migration : journalMigrations()) {
            if (migration.version <= m_version)
                continue;
            for (const QString &statement : migration.statements)
                exec(statement, true);
            QSqlQuery row(QSqlDatabase::database(m_connection, false));
            row.prepare(QStringLiteral("INSERT INTO journal_schema (version, oldest_writer,"
                                       " applied_utc, program_version) VALUES (?, ?, ?, ?)"));
            row.addBindValue(migration.version);
            row.addBindValue(migration.oldestWriter);
            row.addBindValue(utcText(QDateTime::currentDateTimeUtc()));
            row.addBindValue(journalProgramVersion());
            if (!row.exec())
                fail(row.lastError(), true);
        }
        exec(QStringLiteral("COMMIT"), true);
    } catch (...) {
        rollback();
        throw;
    }
    readSchema();
}

bool SqliteJournal::isEmpty()
{
    if (!openForReading() || m_version == 0)
        return true;
    QSqlQuery q = exec(QStringLiteral("SELECT 1 FROM entries LIMIT 1"), false);
    return !q.next();
}

void SqliteJournal::openToAppend()
{
    openForWriting();
    if (m_version > JournalSchemaVersion && m_oldestWriter > JournalSchemaVersion)
        throw JournalError(
            JournalError::Kind::NewerSchema,
            QStringLiteral("Le journal des coulées « %1 » a été mis à jour par une version plus "
                           "récente d'Ovarel (schéma %2), qui n'accepte plus d'entrées des "
                           "versions antérieures au schéma %3. Cette version (schéma %4) peut "
                           "le lire mais pas y ajouter d'entrée : mettez Ovarel à jour sur ce "
                           "poste.")
                .arg(shown(m_path))
                .arg(m_version)
                .arg(m_oldestWriter)
                .arg(JournalSchemaVersion));
}

SqliteJournal::Appended SqliteJournal::insert(const JournalEntry &entry, qint64 *sequence)
{
    QSqlQuery &existing =
        prepared(QStringLiteral("SELECT sequence FROM entries WHERE uuid = ?"), true);
    existing.addBindValue(entry.id.toString(QUuid::WithoutBraces));
    if (!existing.exec())
        fail(existing.lastError(), true);
    if (existing.next()) {
        if (sequence)
            *sequence = existing.value(0).toLongLong();
        existing.finish();
        return Appended::AlreadyThere;
    }
    existing.finish();

    QSqlQuery &last = prepared(
        QStringLiteral("SELECT COALESCE(MAX(sequence), 0) FROM entries WHERE host = ?"), true);
    last.addBindValue(entry.hostName);
    if (!last.exec() || !last.next())
        fail(last.lastError(), true);
    const qint64 next = last.value(0).toLongLong() + 1;
    last.finish();

    QSqlQuery &row = prepared(QStringLiteral("INSERT INTO entries (%1, %2) VALUES (?%3)")
                                  .arg(QLatin1String(EntryColumns), QLatin1String(MouldColumns),
                                       QStringLiteral(", ?").repeated(BoundColumnCount - 1)),
                              true);
    bindEntry(row, entry, next);
    if (!row.exec())
        fail(row.lastError(), true);
    QSqlQuery &search = prepared(
        QStringLiteral("INSERT INTO entry_search (id, text) VALUES (last_insert_rowid(), ?)"),
        true);
    search.addBindValue(searchText(entry));
    if (!search.exec())
        fail(search.lastError(), true);
    if (sequence)
        *sequence = next;
    return Appended::Written;
}

template <typename Step> auto SqliteJournal::inTransaction(Step step)
{
    openToAppend();
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"), true);
        auto result = step();
        exec(QStringLiteral("COMMIT"), true);
        m_appended = true;
        return result;
    } catch (...) {
        rollback();
        // A connection that failed mid-write is opened afresh at the next call.
        close();
        throw;
    }
}

// One IMMEDIATE transaction: the uuid check, the next number and the row are
// one step for every other program writing the journal.
SqliteJournal::Appended SqliteJournal::append(const JournalEntry &entry, qint64 *sequence)
{
    checkEntry(entry);
    return inTransaction([&] { return insert(entry, sequence); });
}

void SqliteJournal::appendAll(const QList<JournalEntry> &entries)
{
    for (const JournalEntry &entry : entries)
        checkEntry(entry);
    inTransaction([&] {
        for (const JournalEntry &entry : entries)
            insert(entry, nullptr);
        return true;
    });
}

// An entry already here is marked waiting only when it was written now: one
// here before was either sent or is waiting already.
SqliteJournal::Appended SqliteJournal::appendWaiting(const JournalEntry &entry, qint64 *sequence)
{
    checkEntry(entry);
    return inTransaction([&] {
        const Appended appended = insert(entry, sequence);
        if (appended == Appended::Written)
            exec(QStringLiteral("INSERT INTO server_waiting (id) VALUES (last_insert_rowid())"),
                 true);
        return appended;
    });
}

QList<JournalEntry> SqliteJournal::waitingEntries(int limit)
{
    QList<JournalEntry> entries;
    if (!openForReading() || m_version < 2)
        return entries;
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM server_waiting w JOIN entries e"
                                           " ON e.id = w.id ORDER BY w.id LIMIT ?")
                                .arg(selectedColumns(SqlDialect::Sqlite, m_version)),
                            false);
    q.addBindValue(limit);
    if (!q.exec())
        fail(q.lastError(), false);
    while (q.next())
        entries.append(readRow(q, false, SqlDialect::Sqlite).entry);
    q.finish();
    return entries;
}

qint64 SqliteJournal::waitingCount()
{
    if (!openForReading() || m_version < 2)
        return 0;
    QSqlQuery q = exec(QStringLiteral("SELECT COUNT(*) FROM server_waiting"), false);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The server's reason is kept as it came: its own words, for the shop.
void SqliteJournal::setAsideRefused(const QUuid &id, const QString &reason)
{
    QSqlQuery &waiting = prepared(QStringLiteral("DELETE FROM server_waiting WHERE id ="
                                                 " (SELECT id FROM entries WHERE uuid = ?)"),
                                  true);
    waiting.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!waiting.exec())
        fail(waiting.lastError(), true);
    QSqlQuery &refused = prepared(
        QStringLiteral("INSERT INTO server_refused (id, refused_utc, reason) SELECT e.id, ?, ?"
                       " FROM entries e WHERE e.uuid = ? AND NOT EXISTS"
                       " (SELECT 1 FROM server_refused r WHERE r.id = e.id)"),
        true);
    refused.addBindValue(utcText(QDateTime::currentDateTimeUtc()));
    refused.addBindValue(reason.isEmpty() ? QStringLiteral("refusée") : reason);
    refused.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!refused.exec())
        fail(refused.lastError(), true);
}

SqliteJournal::Appended SqliteJournal::appendRefused(const JournalEntry &entry,
                                                     const QString &reason, qint64 *sequence)
{
    return inTransaction([&] {
        const Appended appended = insert(entry, sequence);
        setAsideRefused(entry.id, reason);
        return appended;
    });
}

void SqliteJournal::markRefused(const QUuid &id, const QString &reason)
{
    inTransaction([&] {
        setAsideRefused(id, reason);
        return true;
    });
}

QList<JournalRow> SqliteJournal::refusedRows(const JournalFilter &filter)
{
    QList<JournalRow> rows;
    JournalPageKey after;
    for (;;) {
        JournalPage next = page(filter, after, 500, true);
        rows += next.rows;
        if (next.atEnd || next.rows.isEmpty())
            return rows;
        after = next.next;
    }
}

qint64 SqliteJournal::refusedCount(const JournalFilter &filter)
{
    return count(filter, true);
}

JournalSummary SqliteJournal::refusedSummary(const JournalFilter &filter)
{
    return summary(filter, true);
}

Conditions SqliteJournal::conditionsOf(const JournalFilter &filter, bool refusedOnly) const
{
    Conditions c = ::conditionsOf(filter, SqlDialect::Sqlite);
    if (refusedOnly)
        c.add(QStringLiteral("e.id IN (SELECT id FROM server_refused)"), {});
    return c;
}

void SqliteJournal::markSent(const QUuid &id)
{
    inTransaction([&] {
        QSqlQuery &q = prepared(QStringLiteral("DELETE FROM server_waiting WHERE id ="
                                               " (SELECT id FROM entries WHERE uuid = ?)"),
                                true);
        q.addBindValue(id.toString(QUuid::WithoutBraces));
        if (!q.exec())
            fail(q.lastError(), true);
        return true;
    });
}

JournalPage SqliteJournal::page(const JournalFilter &filter, const JournalPageKey &after, int limit)
{
    return page(filter, after, limit, false);
}

JournalPage SqliteJournal::page(const JournalFilter &filter, const JournalPageKey &after, int limit,
                                bool refusedOnly)
{
    if (!openForReading() || m_version == 0 || (refusedOnly && m_version < 3)) {
        JournalPage page;
        page.atEnd = true;
        return page;
    }
    Conditions c = conditionsOf(filter, refusedOnly);
    if (!after.isNull())
        c.add(QStringLiteral("e.id < ?"), {after.values.value(0)});
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM entries e%2 ORDER BY e.id DESC LIMIT ?")
                                .arg(selectedColumns(SqlDialect::Sqlite, m_version), c.sql),
                            false);
    bindAll(q, c.values);
    q.addBindValue(limit + 1);
    if (!q.exec())
        fail(q.lastError(), false);
    return readPage(q, after, limit, SqlDialect::Sqlite);
}

qint64 SqliteJournal::count(const JournalFilter &filter)
{
    return count(filter, false);
}

qint64 SqliteJournal::count(const JournalFilter &filter, bool refusedOnly)
{
    if (!openForReading() || m_version == 0 || (refusedOnly && m_version < 3))
        return 0;
    const Conditions c = conditionsOf(filter, refusedOnly);
    QSqlQuery &q = prepared(QStringLiteral("SELECT COUNT(*) FROM entries e%1").arg(c.sql), false);
    bindAll(q, c.values);
    if (!q.exec() || !q.next())
        fail(q.lastError(), false);
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

// One reading for the count and the sums: entries_totals gives the sums
// without the rows when the filter needs nothing else. An entry another
// entry corrects is counted, not summed.
JournalSummary SqliteJournal::summary(const JournalFilter &filter)
{
    return summary(filter, false);
}

JournalSummary SqliteJournal::summary(const JournalFilter &filter, bool refusedOnly)
{
    if (!openForReading() || m_version == 0 || (refusedOnly && m_version < 3))
        return {};
    const Conditions c = conditionsOf(filter, refusedOnly);
    // The entries a filter lets through, with whether another corrects each.
    const QString filtered =
        QStringLiteral("SELECT e.material, e.real_a_g, e.target_a_g, e.real_b_g, e.target_b_g,"
                       " e.uuid IN (SELECT corrects FROM entries WHERE corrects IS NOT NULL)"
                       " AS corrected FROM entries e%1")
            .arg(c.sql);
    const QString sums =
        QStringLiteral("SELECT material,"
                       " TOTAL(COALESCE(real_a_g, target_a_g)) FILTER (WHERE NOT corrected),"
                       " TOTAL(COALESCE(real_b_g, target_b_g)) FILTER (WHERE NOT corrected),"
                       " COUNT(*) FILTER (WHERE NOT corrected), COUNT(*)");
    // Without a text or an operator, the sums are read from entries_totals in
    // material order. A filter that needs the rows is read first, by the index
    // that serves it, then summed: grouped through entries_totals, each row
    // would be read out of order.
    const bool needsRows = !filter.text.isEmpty() || !filter.operatorName.isEmpty() || refusedOnly;
    QSqlQuery &q = prepared(
        needsRows ? QStringLiteral("WITH f AS MATERIALIZED (%1) %2 FROM f GROUP BY material")
                        .arg(filtered, sums)
                  : QStringLiteral("%1 FROM (%2) GROUP BY material").arg(sums, filtered),
        false);
    bindAll(q, c.values);
    if (!q.exec())
        fail(q.lastError(), false);
    return readSummary(q);
}

std::optional<JournalRow> SqliteJournal::entry(const QUuid &id)
{
    if (!openForReading() || m_version == 0)
        return std::nullopt;
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM entries e WHERE e.uuid = ?")
                                .arg(selectedColumns(SqlDialect::Sqlite, m_version)),
                            false);
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!q.exec())
        fail(q.lastError(), false);
    std::optional<JournalRow> row;
    if (q.next())
        row = readRow(q, true, SqlDialect::Sqlite);
    q.finish();
    return row;
}

QStringList SqliteJournal::distinct(const char *column)
{
    if (!openForReading() || m_version == 0)
        return {};
    QSqlQuery q =
        exec(QStringLiteral("SELECT DISTINCT %1 FROM entries").arg(QLatin1String(column)), false);
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return sortedForPeople(names);
}

QStringList SqliteJournal::materials()
{
    return distinct("material");
}

QStringList SqliteJournal::operators()
{
    return distinct("operator");
}

int SqliteJournal::schemaVersion()
{
    return openForReading() ? m_version : 0;
}

int SqliteJournal::oldestWriter()
{
    return openForReading() ? m_oldestWriter : 0;
}

QString SqliteJournal::integrityCheck()
{
    if (!openForReading())
        return QStringLiteral("ok");
    QSqlQuery q = exec(QStringLiteral("PRAGMA integrity_check"), false);
    QStringList problems;
    while (q.next())
        problems.append(q.value(0).toString());
    return problems.join(QLatin1Char('\n'));
}

JournalStoreFactory sqliteJournalFactory(const QString &path, SqliteJournalOptions options)
{
    return [path, options]() -> std::unique_ptr<JournalStore> {
        return std::make_unique<SqliteJournal>(path.isEmpty() ? defaultJournalPath() : path,
                                               options);
    };
}
