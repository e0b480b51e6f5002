#pragma once

// The shop's journal with the workstation's journal as its safety net. An
// entry goes to the server; when the server cannot take it (down, network
// cut, wrong password, a role without the right), it goes to the
// workstation's SQLite journal, marked waiting ("en attente"), and the
// waiting entries are sent, oldest first, before any newer one: at the next
// entry, and at each sendWaiting() (the recorder's start and every minute).
// An entry reaches the server once: the server knows it by its UUID, and the
// mark is removed only once the server has it, so a program killed at any
// moment sends it again at most, which writes nothing.
//
// Reading is the server's.

#include "JournalStore.h"
#include "PostgresJournal.h"
#include "SqliteJournal.h"

#include <QElapsedTimer>

class ServerJournal : public JournalStore
{
public:
    ServerJournal(std::unique_ptr<PostgresJournal> server, std::unique_ptr<SqliteJournal> local);

    QString location() const override;
    bool isEmpty() override;
    // Written on the server, or waiting in the workstation's journal; throws
    // only when it could be written in neither.
    Appended append(const JournalEntry &entry, qint64 *sequence = nullptr) override;
    JournalPage page(const JournalFilter &filter, const JournalPageKey &after, int limit) override;
    qint64 count(const JournalFilter &filter) override;
    JournalSummary summary(const JournalFilter &filter) override;
    std::optional<JournalRow> entry(const QUuid &id) override;
    QStringList materials() override;
    QStringList operators() override;

    bool sendWaiting() override;
    qint64 waitingCount() override;
    QString offlineReason() const override { return m_offlineReason; }

    PostgresJournal &server() { return *m_server; }
    SqliteJournal &local() { return *m_local; }

private:
    std::unique_ptr<PostgresJournal> m_server;
    std::unique_ptr<SqliteJournal> m_local;
    // Why the server could not be used the last time; empty once it answered.
    QString m_offlineReason;
    // Entries made in a burst while the server is away wait at once instead
    // of each waiting for the connection's timeout.
    QElapsedTimer m_sinceFailure;
};

// The shop's journal on `server`, waiting in the workstation's journal at
// `localPath` (by default the one of defaultJournalPath()).
JournalStoreFactory serverJournalFactory(const ServerSettings &server,
                                         const QString &localPath = {},
                                         PostgresJournalOptions options = {});
