#pragma once

// An entry's columns as the journal's SQL stores (SqliteJournal and
// PostgresJournal) bind and read them: one list of columns, one order, one
// filter, whatever the database. The texts of the queries are fixed here;
// every value a user gave is bound, never written into a query.

#include "JournalQuery.h"

#include <QCollator>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The SQL the texts are written in where the databases differ.
enum class SqlDialect
{
    Sqlite,
    Postgres,
};

// The columns of an entry, in the order the queries select and bind them.
extern const char *const EntryColumns;
inline constexpr int EntryColumnCount = 36;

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
    // The server's, in PostgreSQL's listing queries only.
    CServerUtc,
    CClockGapMs,
};

// What a listing selects from `entries e`: the entry's columns, its id and the
// newest entry that corrects it; on the server, also its own time and the
// gap between its clock and the workstation's.
QString selectedColumns(SqlDialect dialect);

// "2026-12-16T09:30:00.000Z", the journal's form of an instant.
QString utcText(const QDateTime &time);
// Reads it back (quickly for the journal's own form).
QDateTime readUtc(const QString &text);

JournalRow readRow(const QSqlQuery &q, bool withCorrection, SqlDialect dialect);

// Binds an entry's columns, in EntryColumns' order, with `sequence`.
void bindEntry(QSqlQuery &q, const JournalEntry &e, qint64 sequence);

// What a text filter searches: the lots, the mould and the note, in lower
// case, apart by a character no one types.
QString searchText(const JournalEntry &e);

// The WHERE clause of a filter, with its values to bind in order.
struct Conditions
{
    QString sql;
    QVariantList values;

    void add(const QString &condition, const QVariantList &bound);
};

Conditions conditionsOf(const JournalFilter &filter, SqlDialect dialect);
void bindAll(QSqlQuery &q, const QVariantList &values);

// Reads an executed listing query (selectedColumns, ORDER BY e.id DESC,
// LIMIT limit + 1) into a page that ends after `limit` rows; finishes it.
JournalPage readPage(QSqlQuery &q, const JournalPageKey &after, int limit, SqlDialect dialect);

// Reads an executed summary query (material, grams A, grams B, entries
// counted, entries) into a summary sorted by material; finishes it.
JournalSummary readSummary(QSqlQuery &q);

// Names sorted as a French reader expects.
QCollator frenchCollator();
QStringList sortedForPeople(QStringList names);
