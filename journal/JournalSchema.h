#pragma once

// The journal's schema: a table of the versions applied, and additive
// migrations applied in order when the journal is opened.
//
// Each version row also names the oldest writer: the lowest schema version a
// program must know to append to this journal. A program that finds a newer
// schema than its own still reads it (every change is additive: new tables,
// new columns with defaults), and appends as long as the newest row's
// oldest writer is not above its own version.

#include <QList>
#include <QStringList>

// The schema version this program writes.
inline constexpr int JournalSchemaVersion = 3;

struct JournalMigration
{
    int version;
    int oldestWriter;
    QStringList statements; // SQLite, run in one transaction with the version row
    // The same step on the shop's PostgreSQL server, in its types.
    QStringList serverStatements;
};

// The table of versions: (version, oldest_writer, applied_utc, program_version),
// in SQL that SQLite and PostgreSQL both take.
extern const char *const JournalVersionTable;

// Every migration up to JournalSchemaVersion, in order.
const QList<JournalMigration> &journalMigrations();
