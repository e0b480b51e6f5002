#include "SqliteJournal.h"

#include "JournalError.h"
#include "JournalPaths.h"
#include "JournalSchema.h"
#include "NetworkFileSystem.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>

#include <algorithm>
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

// The columns of an entry, in the order the queries select and bind them.
constexpr const char *EntryColumns =
    "uuid, recorded_utc, time_zone, utc_offset_s, sequence, host, operator, material, density,"
    " part_a, part_b, top_part, volume_mm3, volume_source, model_file, model_sha256, pieces,"
    " losses_percent, residue_g, target_a_g, target_b_g, real_a_g, real_a_source, real_b_g,"
    " real_b_source, ratio_error_percent, tolerance_percent, in_tolerance, lot_a, lot_a_opened,"
    " lot_b, lot_b_opened, mould, note, program_version, corrects";
constexpr int EntryColumnCount = 36;

enum Column
{
    CUuid,
    CRecorded,
    CZone,
    COffset,
    CSequence,
    CHost,
    COperator,
    CMaterial,
    CDensity,
    CPartA,
    CPartB,
    CTopPart,
    CVolume,
    CVolumeSource,
    CModelFile,
    CModelSha,
    CPieces,
    CLosses,
    CResidue,
    CTargetA,
    CTargetB,
    CRealA,
    CRealASource,
    CRealB,
    CRealBSource,
    CRatioError,
    CTolerance,
    CInTolerance,
    CLotA,
    CLotAOpened,
    CLotB,
    CLotBOpened,
    CMould,
    CNote,
    CProgram,
    CCorrects,
    // After the entry's own columns, in the listing queries.
    CId = EntryColumnCount,
    CCorrectedBy,
};

QString selectedColumns()
{
    QString columns;
    const QStringList names = QString::fromLatin1(EntryColumns).split(QLatin1Char(','));
    for (const QString &name : names) {
        if (!columns.isEmpty())
            columns += QLatin1String(", ");
        columns += QLatin1String("e.") + name.trimmed();
    }
    // The newest entry that corrects each one (entries_by_corrects).
    return columns + QLatin1String(", e.id, (SELECT c.uuid FROM entries c WHERE c.corrects ="
                                   " e.uuid ORDER BY c.id DESC LIMIT 1)");
}

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

// A text left empty is written as '', never as NULL: Qt binds a null QString
// as NULL, which the NOT NULL columns refuse.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant uuidValue(const QUuid &id)
{
    return id.isNull() ? QVariant() : QVariant(id.toString(QUuid::WithoutBraces));
}

// Reads the journal's own time texts ("2026-12-16T09:30:00.000Z") without the
// general ISO parser, which costs more than the rest of a row.
QDateTime readUtc(const QString &text)
{
    const auto digits = [&text](int at, int count, int &value) {
        value = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h, mi, s, ms;
    if (text.size() == 24 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' &&
        text.at(13) == u':' && text.at(16) == u':' && text.at(19) == u'.' && text.at(23) == u'Z' &&
        digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) && digits(11, 2, h) &&
        digits(14, 2, mi) && digits(17, 2, s) && digits(20, 3, ms)) {
        const QDateTime time(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
        if (time.isValid())
            return time;
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

std::optional<double> optionalDouble(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// "2026-12-16", read without the general parser, as the times are.
QDate readDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    int y = 0, m = 0, d = 0;
    bool digitsOnly = text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-';
    for (int i = 0; digitsOnly && i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        const char16_t c = text.at(i).unicode();
        digitsOnly = c >= u'0' && c <= u'9';
        const int digit = c - u'0';
        (i < 4 ? y : i < 7 ? m : d) = (i < 4 ? y : i < 7 ? m : d) * 10 + digit;
    }
    return digitsOnly ? QDate(y, m, d) : QDate::fromString(text, Qt::ISODate);
}

JournalRow readRow(const QSqlQuery &q, bool withCorrection)
{
    JournalRow row;
    JournalEntry &e = row.entry;
    e.id = QUuid::fromString(q.value(CUuid).toString());
    e.recordedAt = readUtc(q.value(CRecorded).toString());
    e.timeZoneId = q.value(CZone).toString().toUtf8();
    e.utcOffsetSeconds = q.value(COffset).toInt();
    e.sequence = q.value(CSequence).toLongLong();
    e.hostName = q.value(CHost).toString();
    e.operatorName = q.value(COperator).toString();
    e.material = q.value(CMaterial).toString();
    e.density = q.value(CDensity).toDouble();
    e.partA = q.value(CPartA).toInt();
    e.partB = q.value(CPartB).toInt();
    e.topPart = topPartFromWord(q.value(CTopPart).toString()).value_or(TopPart::A);
    e.volumeMm3 = q.value(CVolume).toDouble();
    e.volumeSource = volumeSourceFromWord(q.value(CVolumeSource).toString())
                         .value_or(JournalVolumeSource::Typed);
    e.modelFileName = q.value(CModelFile).toString();
    e.modelSha256 = q.value(CModelSha).toString();
    e.pieces = q.value(CPieces).toInt();
    e.lossesPercent = q.value(CLosses).toDouble();
    e.upperResidueGrams = q.value(CResidue).toDouble();
    e.targetAGrams = q.value(CTargetA).toDouble();
    e.targetBGrams = q.value(CTargetB).toDouble();
    e.realAGrams = optionalDouble(q.value(CRealA));
    e.realASource =
        gramsSourceFromWord(q.value(CRealASource).toString()).value_or(GramsSource::None);
    e.realBGrams = optionalDouble(q.value(CRealB));
    e.realBSource =
        gramsSourceFromWord(q.value(CRealBSource).toString()).value_or(GramsSource::None);
    e.ratioErrorPercent = optionalDouble(q.value(CRatioError));
    e.tolerancePercent = optionalDouble(q.value(CTolerance));
    const QVariant inTolerance = q.value(CInTolerance);
    if (!inTolerance.isNull())
        e.inTolerance = inTolerance.toInt() != 0;
    e.lotA = q.value(CLotA).toString();
    e.lotAOpened = readDate(q.value(CLotAOpened));
    e.lotB = q.value(CLotB).toString();
    e.lotBOpened = readDate(q.value(CLotBOpened));
    e.mould = q.value(CMould).toString();
    e.note = q.value(CNote).toString();
    e.programVersion = q.value(CProgram).toString();
    const QVariant corrects = q.value(CCorrects);
    if (!corrects.isNull())
        e.corrects = QUuid::fromString(corrects.toString());
    if (withCorrection) {
        const QVariant correctedBy = q.value(CCorrectedBy);
        if (!correctedBy.isNull())
            row.correctedBy = QUuid::fromString(correctedBy.toString());
    }
    return row;
}

// What a text filter searches: the lots, the mould and the note, in lower
// case, apart by a character no one types.
QString searchText(const JournalEntry &e)
{
    const QChar apart(0x1F);
    return (e.lotA + apart + e.lotB + apart + e.mould + apart + e.note).toLower();
}

void bindEntry(QSqlQuery &q, const JournalEntry &e, qint64 sequence)
{
    q.addBindValue(e.id.toString(QUuid::WithoutBraces));
    q.addBindValue(utcText(e.recordedAt));
    q.addBindValue(textValue(QString::fromUtf8(e.timeZoneId)));
    q.addBindValue(e.utcOffsetSeconds);
    q.addBindValue(sequence);
    q.addBindValue(textValue(e.hostName));
    q.addBindValue(textValue(e.operatorName));
    q.addBindValue(textValue(e.material));
    q.addBindValue(e.density);
    q.addBindValue(e.partA);
    q.addBindValue(e.partB);
    q.addBindValue(topPartWord(e.topPart));
    q.addBindValue(e.volumeMm3);
    q.addBindValue(volumeSourceWord(e.volumeSource));
    q.addBindValue(textValue(e.modelFileName));
    q.addBindValue(textValue(e.modelSha256));
    q.addBindValue(e.pieces);
    q.addBindValue(e.lossesPercent);
    q.addBindValue(e.upperResidueGrams);
    q.addBindValue(e.targetAGrams);
    q.addBindValue(e.targetBGrams);
    q.addBindValue(optionalValue(e.realAGrams));
    q.addBindValue(gramsSourceWord(e.realASource));
    q.addBindValue(optionalValue(e.realBGrams));
    q.addBindValue(gramsSourceWord(e.realBSource));
    q.addBindValue(optionalValue(e.ratioErrorPercent));
    q.addBindValue(optionalValue(e.tolerancePercent));
    q.addBindValue(e.inTolerance ? QVariant(*e.inTolerance ? 1 : 0) : QVariant());
    q.addBindValue(textValue(e.lotA));
    q.addBindValue(dateValue(e.lotAOpened));
    q.addBindValue(textValue(e.lotB));
    q.addBindValue(dateValue(e.lotBOpened));
    q.addBindValue(textValue(e.mould));
    q.addBindValue(textValue(e.note));
    q.addBindValue(textValue(e.programVersion));
    q.addBindValue(uuidValue(e.corrects));
}

// The WHERE clause of a filter, with its values to bind in order. The texts
// of the clause are fixed; every value the user gave is bound.
struct Conditions
{
    QString sql;
    QVariantList values;

    void add(const QString &condition, const QVariantList &bound)
    {
        sql += sql.isEmpty() ? QLatin1String(" WHERE ") : QLatin1String(" AND ");
        sql += condition;
        values += bound;
    }
};

Conditions conditionsOf(const JournalFilter &filter)
{
    Conditions c;
    if (!filter.material.isEmpty())
        c.add(QStringLiteral("e.material = ?"), {filter.material});
    if (!filter.operatorName.isEmpty())
        c.add(QStringLiteral("e.operator = ?"), {filter.operatorName});
    if (const std::optional<QDateTime> start = filterStartUtc(filter))
        c.add(QStringLiteral("e.recorded_utc >= ?"), {utcText(*start)});
    if (const std::optional<QDateTime> end = filterEndUtc(filter))
        c.add(QStringLiteral("e.recorded_utc < ?"), {utcText(*end)});
    if (!filter.text.isEmpty())
        c.add(QStringLiteral("e.id IN (SELECT id FROM entry_search WHERE instr(text, ?) > 0)"),
              {filter.text.toLower()});
    return c;
}

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
}

// The program speaks French: names sort as a French reader expects ("Époxy"
// among the E, "Lot 9" before "Lot 10"), whatever the locale it runs in.
QCollator frenchCollator()
{
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setNumericMode(true);
    return collator;
}

QStringList sortedForPeople(QStringList names)
{
    const QCollator collator = frenchCollator();
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator(a, b); });
    return names;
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
    m_prepared.clear();
    if (m_connection.isEmpty())
        return;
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
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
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

void SqliteJournal::open(bool forWriting)
{
    refuseNetworkFileSystem(m_path);
    const QFileInfo file(m_path);
    if (forWriting && !QDir().mkpath(file.absolutePath()))
        throw JournalError(JournalError::Kind::WriteFailed,
                           QStringLiteral("Le dossier du journal des coulées « %1 » n'a pas pu "
                                          "être créé.")
                               .arg(shown(file.absolutePath())));
    // A reader opens a file it may not write read-only, and still reads it.
    const bool readOnly =
        !forWriting && !(file.isWritable() && QFileInfo(file.absolutePath()).isWritable());

    m_connection = QStringLiteral("ovarel-journal-%1").arg(++g_connections);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid()) {
        close();
        throw JournalError(JournalError::Kind::Unreadable,
                           QStringLiteral("Le pilote SQLite de Qt est absent (paquet "
                                          "libqt6sql6-sqlite) : le journal des coulées ne peut "
                                          "pas être ouvert."));
    }
    db.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_options.busyTimeoutMs);
    if (readOnly)
        options += QLatin1String(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        close();
        fail(error, forWriting);
    }
    m_readOnly = readOnly;
    try {
        // Each commit reaches the disk before append returns.
        exec(QStringLiteral("PRAGMA synchronous=FULL"), forWriting);
        // Another program's database is refused before anything is written to it.
        readSchema();
        if (!readOnly) {
            QSqlQuery mode = exec(QStringLiteral("PRAGMA journal_mode=WAL"), forWriting);
            if (!mode.next() ||
                mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw JournalError(JournalError::Kind::WriteFailed,
                                   QStringLiteral("Le journal des coulées « %1 » ne peut pas "
                                                  "passer en mode WAL.")
                                       .arg(shown(m_path)));
        }
        if (m_version < JournalSchemaVersion && !readOnly)
            migrate();
    } catch (...) {
        close();
        throw;
    }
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
        else if (name != QLatin1String("entries") && !name.startsWith(QLatin1String("sqlite_")))
            hasOthers = true;
    }
    if (!hasVersions) {
        // A new file is made a journal; any other database is left alone.
        if (hasOthers)
            throw JournalError(JournalError::Kind::Unreadable,
                               QStringLiteral("Le fichier « %1 » n'est pas un journal des "
                                              "coulées.")
                                   .arg(shown(m_path)));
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

    QSqlQuery &row = prepared(
        QStringLiteral("INSERT INTO entries (%1) VALUES (?%2)")
            .arg(QLatin1String(EntryColumns), QStringLiteral(", ?").repeated(EntryColumnCount - 1)),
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

// One IMMEDIATE transaction: the uuid check, the next number and the row are
// one step for every other program writing the journal.
SqliteJournal::Appended SqliteJournal::append(const JournalEntry &entry, qint64 *sequence)
{
    checkEntry(entry);
    openToAppend();
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"), true);
        qint64 given = 0;
        const Appended appended = insert(entry, &given);
        exec(QStringLiteral("COMMIT"), true);
        m_appended = true;
        if (sequence)
            *sequence = given;
        return appended;
    } catch (...) {
        rollback();
        // A connection that failed mid-write is opened afresh at the next call.
        close();
        throw;
    }
}

void SqliteJournal::appendAll(const QList<JournalEntry> &entries)
{
    for (const JournalEntry &entry : entries)
        checkEntry(entry);
    openToAppend();
    try {
        exec(QStringLiteral("BEGIN IMMEDIATE"), true);
        for (const JournalEntry &entry : entries)
            insert(entry, nullptr);
        exec(QStringLiteral("COMMIT"), true);
        m_appended = true;
    } catch (...) {
        rollback();
        close();
        throw;
    }
}

JournalPage SqliteJournal::page(const JournalFilter &filter, const JournalPageKey &after, int limit)
{
    JournalPage page;
    if (!openForReading() || m_version == 0) {
        page.atEnd = true;
        return page;
    }
    Conditions c = conditionsOf(filter);
    if (!after.isNull())
        c.add(QStringLiteral("e.id < ?"), {after.values.value(0)});
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM entries e%2 ORDER BY e.id DESC LIMIT ?")
                                .arg(selectedColumns(), c.sql),
                            false);
    bindAll(q, c.values);
    q.addBindValue(limit + 1);
    if (!q.exec())
        fail(q.lastError(), false);
    qint64 lastId = 0;
    page.rows.reserve(limit);
    while (q.next()) {
        if (page.rows.size() == limit)
            break;
        page.rows.append(readRow(q, true));
        lastId = q.value(CId).toLongLong();
    }
    page.atEnd = page.rows.size() < limit || !q.isValid();
    q.finish();
    if (!page.rows.isEmpty())
        page.next.values = {lastId};
    else
        page.next = after;
    return page;
}

qint64 SqliteJournal::count(const JournalFilter &filter)
{
    if (!openForReading() || m_version == 0)
        return 0;
    const Conditions c = conditionsOf(filter);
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
    JournalSummary summary;
    if (!openForReading() || m_version == 0)
        return summary;
    const Conditions c = conditionsOf(filter);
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
    const bool needsRows = !filter.text.isEmpty() || !filter.operatorName.isEmpty();
    QSqlQuery &q = prepared(
        needsRows ? QStringLiteral("WITH f AS MATERIALIZED (%1) %2 FROM f GROUP BY material")
                        .arg(filtered, sums)
                  : QStringLiteral("%1 FROM (%2) GROUP BY material").arg(sums, filtered),
        false);
    bindAll(q, c.values);
    if (!q.exec())
        fail(q.lastError(), false);
    while (q.next()) {
        summary.count += q.value(4).toLongLong();
        if (q.value(3).toLongLong() > 0)
            summary.totals.append({q.value(0).toString(), q.value(1).toDouble(),
                                   q.value(2).toDouble(), q.value(3).toLongLong()});
    }
    q.finish();
    const QCollator collator = frenchCollator();
    std::sort(
        summary.totals.begin(), summary.totals.end(),
        [&collator](const auto &a, const auto &b) { return collator(a.material, b.material); });
    return summary;
}

std::optional<JournalRow> SqliteJournal::entry(const QUuid &id)
{
    if (!openForReading() || m_version == 0)
        return std::nullopt;
    QSqlQuery &q = prepared(
        QStringLiteral("SELECT %1 FROM entries e WHERE e.uuid = ?").arg(selectedColumns()), false);
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!q.exec())
        fail(q.lastError(), false);
    std::optional<JournalRow> row;
    if (q.next())
        row = readRow(q, true);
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
