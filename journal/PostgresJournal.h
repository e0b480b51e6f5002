#pragma once

// The shop's journal on its PostgreSQL server, through Qt's QPSQL driver
// (Debian package libqt6sql6-psql). The schema is the workstation journal's
// (JournalSchema), in PostgreSQL's types; each entry also holds the server's
// own now() and the workstation's clock when it sent it, so that a wrong
// clock shows. The UUID is unique on the server: sending an entry again
// writes nothing and counts as sent.
//
// A workstation's role needs SELECT, and INSERT on entries and entry_search
// only. The schema is made and migrated by migrate(), run with the owner role
// (ovarel-journal migrer); a workstation never changes it, and refuses to
// write to a server whose schema is older than its own. Whatever a role was
// granted, the server's triggers (schema 3) keep the schema's rows the
// owner's, and give each entry its id, its time and the role that sent it.
//
// An entry the server refuses for what it holds throws RefusedEntry: sending
// it again would fail again.
//
// The connection is opened at the first call, with connect_timeout and TCP
// keep-alives, so that a dead network is known within seconds; after a
// failure it is opened afresh at the next call.

#include "JournalStore.h"
#include "ServerSettings.h"

#include <QDateTime>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <unordered_map>

struct PostgresJournalOptions
{
    // The workstation's clock, stored beside the server's with each entry.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

class PostgresJournal : public JournalStore
{
public:
    explicit PostgresJournal(ServerSettings server, PostgresJournalOptions options = {});
    ~PostgresJournal() override;
    PostgresJournal(const PostgresJournal &) = delete;
    PostgresJournal &operator=(const PostgresJournal &) = delete;

    QString location() const override;
    bool isEmpty() override;
    Appended append(const JournalEntry &entry, qint64 *sequence = nullptr) override;
    JournalPage page(const JournalFilter &filter, const JournalPageKey &after, int limit) override;
    qint64 count(const JournalFilter &filter) override;
    JournalSummary summary(const JournalFilter &filter) override;
    std::optional<JournalRow> entry(const QUuid &id) override;
    QStringList materials() override;
    QStringList operators() override;

    // Applies the migrations the server lacks, each with its version row, in
    // one transaction; returns the versions applied. Needs the owner's rights.
    QList<int> migrate();
    // The server's schema version (0 before migrate()).
    int schemaVersion();
    // Connects and reads the schema: throws JournalError with what is wrong.
    void check();

private:
    void open();
    void close();
    void readSchema();
    // Refuses a server whose schema this program cannot read or write.
    void requireSchema(bool writing);
    Appended insert(const JournalEntry &entry, qint64 *sequence);
    QSqlQuery exec(const QString &sql);
    QSqlQuery &prepared(const QString &sql);
    QStringList distinct(const char *column);
    [[noreturn]] void fail(const QSqlError &error);

    ServerSettings m_server;
    PostgresJournalOptions m_options;
    QString m_connection; // empty while closed
    int m_version = 0;
    int m_oldestWriter = 0;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};

JournalStoreFactory postgresJournalFactory(const ServerSettings &server,
                                           PostgresJournalOptions options = {});
