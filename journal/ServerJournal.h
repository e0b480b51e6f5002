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
// An entry the server refuses for what it holds (a value it cannot store, a
// rule of its own), or one this program's check refuses, is never sent again
// and never holds up the entries after it: it is kept in the workstation's
// journal, set aside as « refusée par le serveur » with the reason.
//
// Reading is the server's, with the entries the server refused above its own.

#include "JournalStore.h"
#include "PostgresJournal.h"
#include "SqliteJournal.h"

class JournalError;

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
    QStringList takeSetAside() override;

    PostgresJournal &server() { return *m_server; }
    SqliteJournal &local() { return *m_local; }

private:
    // Keeps on the workstation an entry the server refused for what it holds
    // (`written`: it is there already, waiting), and tells it.
    void setAside(const JournalEntry &entry, const JournalError &refusal, bool written,
                  qint64 *sequence);

    std::unique_ptr<PostgresJournal> m_server;
    std::unique_ptr<SqliteJournal> m_local;
    // Why the server could not be used the last time; empty once it answered.
    QString m_offlineReason;
    // Entries made in a burst while the server is away wait at once instead
    // of each waiting for the connection's timeout.
    QElapsedTimer m_sinceFailure;
    // What takeSetAside() has to tell.
    QStringList m_setAside;
};

// The shop's journal on `server`, waiting in the workstation's journal at
// `localPath` (by default the one of defaultJournalPath()).
JournalStoreFactory serverJournalFactory(const ServerSettings &server,
                                         const QString &localPath = {},
                                         PostgresJournalOptions options = {});
