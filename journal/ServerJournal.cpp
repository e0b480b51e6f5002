#include "ServerJournal.h"

#include "JournalError.h"
#include "JournalPaths.h"

namespace {

// Sent in batches, so that a long wait is not read at once.
constexpr int SendBatch = 200;
// After a failure, the entries of the next seconds wait without a new try.
constexpr qint64 QuietAfterFailureMs = 3000;

} // namespace

ServerJournal::ServerJournal(std::unique_ptr<PostgresJournal> server,
                             std::unique_ptr<SqliteJournal> local)
    : m_server(std::move(server)), m_local(std::move(local))
{
}

QString ServerJournal::location() const
{
    return m_server->location();
}

bool ServerJournal::sendWaiting()
{
    try {
        for (;;) {
            const QList<JournalEntry> waiting = m_local->waitingEntries(SendBatch);
            for (const JournalEntry &entry : waiting) {
                // Already there (sent before a kill) counts as sent.
                m_server->append(entry);
                m_local->markSent(entry.id);
            }
            if (waiting.size() < SendBatch)
                break;
        }
    } catch (const JournalError &e) {
        if (e.kind() == JournalError::Kind::InvalidEntry)
            throw;
        m_offlineReason = e.message();
        m_sinceFailure.start();
        return false;
    }
    m_offlineReason.clear();
    m_sinceFailure.invalidate();
    return true;
}

JournalStore::Appended ServerJournal::append(const JournalEntry &entry, qint64 *sequence)
{
    checkEntry(entry);
    const bool quiet = m_sinceFailure.isValid() && m_sinceFailure.elapsed() < QuietAfterFailureMs;
    if (!quiet && sendWaiting()) {
        try {
            return m_server->append(entry, sequence);
        } catch (const JournalError &e) {
            m_offlineReason = e.message();
            m_sinceFailure.start();
        }
    }
    m_local->appendWaiting(entry, sequence);
    return Appended::Written;
}

qint64 ServerJournal::waitingCount()
{
    return m_local->waitingCount();
}

bool ServerJournal::isEmpty()
{
    return m_server->isEmpty();
}

JournalPage ServerJournal::page(const JournalFilter &filter, const JournalPageKey &after, int limit)
{
    return m_server->page(filter, after, limit);
}

qint64 ServerJournal::count(const JournalFilter &filter)
{
    return m_server->count(filter);
}

JournalSummary ServerJournal::summary(const JournalFilter &filter)
{
    return m_server->summary(filter);
}

std::optional<JournalRow> ServerJournal::entry(const QUuid &id)
{
    return m_server->entry(id);
}

QStringList ServerJournal::materials()
{
    return m_server->materials();
}

QStringList ServerJournal::operators()
{
    return m_server->operators();
}

JournalStoreFactory serverJournalFactory(const ServerSettings &server, const QString &localPath,
                                         PostgresJournalOptions options)
{
    return [server, localPath, options]() -> std::unique_ptr<JournalStore> {
        return std::make_unique<ServerJournal>(
            std::make_unique<PostgresJournal>(server, options),
            std::make_unique<SqliteJournal>(localPath.isEmpty() ? defaultJournalPath()
                                                                : localPath));
    };
}
