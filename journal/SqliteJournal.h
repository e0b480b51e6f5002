#pragma once

// The workstation's journal: one SQLite file through Qt SQL, in WAL mode with
// synchronous=FULL, so that an entry whose append returned survives a power
// cut. Several programs may use the file at once (the window, the command,
// a second window): each append is one IMMEDIATE transaction, and a writer
// waits up to busyTimeoutMs for another. The first append creates the file,
// its folder, and the schema, and migrates an older one.
//
// Reading never writes: a reader's connection cannot change the file (see
// open()), creates nothing, migrates nothing, never switches the file to WAL,
// and, when no writer has the file open, leaves no file beside it. It reads a
// journal of an older schema as it is, and a journal it may not write. A file
// that is not a journal (an empty one, another program's database) is refused
// with its bytes unchanged; a path where there is no file reads as an empty
// journal, and stays absent.
//
// A path on a network file system is refused (NetworkFileSystem.h).

#include "JournalStore.h"

#include <QSqlQuery>

#include <memory>
#include <unordered_map>

struct Conditions;

struct SqliteJournalOptions
{
    // How long a write waits for another program that holds the journal.
    int busyTimeoutMs = 5000;
};

class SqliteJournal : public JournalStore
{
public:
    explicit SqliteJournal(const QString &path, SqliteJournalOptions options = {});
    ~SqliteJournal() override;
    SqliteJournal(const SqliteJournal &) = delete;
    SqliteJournal &operator=(const SqliteJournal &) = delete;

    QString location() const override;
    bool isEmpty() override;
    Appended append(const JournalEntry &entry, qint64 *sequence = nullptr) override;
    JournalPage page(const JournalFilter &filter, const JournalPageKey &after, int limit) override;
    qint64 count(const JournalFilter &filter) override;
    JournalSummary summary(const JournalFilter &filter) override;
    std::optional<JournalRow> entry(const QUuid &id) override;
    QStringList materials() override;
    QStringList operators() override;

    // Writes `entries` in one transaction, in order: all of them or, on any
    // error, none. For imports and test journals; an entry already there is
    // not written again.
    void appendAll(const QList<JournalEntry> &entries);

    // The workstation's side of the shop's server (ServerJournal): an entry
    // written here while the server cannot be reached, marked waiting in the
    // same transaction; the waiting ones in the order written; the mark
    // removed once the server has the entry (the entry stays here).
    Appended appendWaiting(const JournalEntry &entry, qint64 *sequence = nullptr);
    QList<JournalEntry> waitingEntries(int limit);
    qint64 waitingCount();
    void markSent(const QUuid &id);
    // An entry the server refused for what it holds (a value it cannot take,
    // a rule of its own): written here if it is not, and no longer waiting,
    // with the server's reason, in one transaction. Kept for good, never
    // sent again; the entries after it go on.
    Appended appendRefused(const JournalEntry &entry, const QString &reason,
                           qint64 *sequence = nullptr);
    void markRefused(const QUuid &id, const QString &reason);
    // The entries the server refused, of `filter`, newest first; how many;
    // their grams per material.
    QList<JournalRow> refusedRows(const JournalFilter &filter);
    qint64 refusedCount(const JournalFilter &filter);
    JournalSummary refusedSummary(const JournalFilter &filter);

    // The schema of the file: its version and its oldest writer (both 0 while
    // there is no file).
    int schemaVersion();
    int oldestWriter();
    // SQLite's own check of the file: "ok", or what it found wrong.
    QString integrityCheck();

private:
    // Opens the file when it exists, for reading; false when there is none.
    bool openForReading();
    // Opens the file for writing, creating its folder, the file and the schema.
    void openForWriting();
    void open(bool forWriting);
    // Opens for writing, and refuses a journal whose newer schema forbids it.
    void openToAppend();
    // Writes one checked entry inside the transaction under way.
    Appended insert(const JournalEntry &entry, qint64 *sequence);
    void setAsideRefused(const QUuid &id, const QString &reason);
    // Every entry of `filter`, or only those the server refused.
    JournalPage page(const JournalFilter &filter, const JournalPageKey &after, int limit,
                     bool refusedOnly);
    qint64 count(const JournalFilter &filter, bool refusedOnly);
    JournalSummary summary(const JournalFilter &filter, bool refusedOnly);
    Conditions conditionsOf(const JournalFilter &filter, bool refusedOnly) const;
    // Runs `step` in one IMMEDIATE transaction, opened to append.
    template <typename Step> auto inTransaction(Step step);
    // `optimize`: a writer ending well updates SQLite's statistics.
    void close(bool optimize = false);
    void readSchema();
    // Throws: the file is not a journal (an empty file, another program's database).
    [[noreturn]] void refuseAsJournal() const;
    void migrate();
    QSqlQuery exec(const QString &sql, bool writing);
    QSqlQuery &prepared(const QString &sql, bool writing);
    // The values of one of the entries' columns (a name written here, never
    // one given by a caller), once each, sorted for people.
    QStringList distinct(const char *column);
    [[noreturn]] void fail(const QSqlError &error, bool writing) const;
    void rollback();

    QString m_path;
    SqliteJournalOptions m_options;
    QString m_connection; // empty while closed
    bool m_readOnly = false;
    bool m_appended = false; // an entry was written through this connection
    int m_version = 0;
    int m_oldestWriter = 0;
    // Prepared once per text, kept while the connection is open.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};

// The factory of the workstation's journal at `path` (by default the one of
// defaultJournalPath()).
JournalStoreFactory sqliteJournalFactory(const QString &path = {},
                                         SqliteJournalOptions options = {});
