#include "ServerJournal.h"

#include "JournalError.h"
#include "JournalPaths.h"
#include "JournalRows.h"

#include <algorithm>
#include <utility>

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

namespace {

// An entry that will never be taken as it stands: refused by the server for
// what it holds, or by this program's own check (one kept by an older
// program, before the check refused it).
bool refusedForGood(const JournalError &e)
{
    return e.kind() == JournalError::Kind::RefusedEntry ||
           e.kind() == JournalError::Kind::InvalidEntry;
}

QString reasonOf(const JournalError &e)
{
    return e.detail().isEmpty() ? e.message() : e.detail();
}

} // namespace

void ServerJournal::setAside(const JournalEntry &entry, const JournalError &refusal, bool written,
                             qint64 *sequence)
{
    if (written)
        m_local->markRefused(entry.id, reasonOf(refusal));
    else
        m_local->appendRefused(entry, reasonOf(refusal), sequence);
    m_setAside.append(
        QStringLiteral("%1\n\nL'entrée n° %2 de %3 est gardée sur ce poste, « refusée par le "
                       "serveur » : le journal la montre et l'exporte avec cette raison, et les "
                       "entrées suivantes sont envoyées.")
            .arg(refusal.message())
            .arg(sequence && *sequence ? *sequence : entry.sequence)
            .arg(entry.hostName));
}

QStringList ServerJournal::takeSetAside()
{
    return std::exchange(m_setAside, {});
}

bool ServerJournal::sendWaiting()
{
    try {
        for (;;) {
            const QList<JournalEntry> waiting = m_local->waitingEntries(SendBatch);
            for (const JournalEntry &entry : waiting) {
                // Already there (sent before a kill) counts as sent.
                try {
                    m_server->append(entry);
                } catch (const JournalError &e) {
                    if (!refusedForGood(e))
                        throw;
                    // The entries after it go on: it waits no more.
                    setAside(entry, e, true, nullptr);
                    continue;
                }
                m_local->markSent(entry.id);
            }
            if (waiting.size() < SendBatch)
                break;
        }
    } catch (const JournalError &e) {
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
            if (e.kind() == JournalError::Kind::RefusedEntry) {
                qint64 given = 0;
                setAside(entry, e, false, &given);
                if (sequence)
                    *sequence = given;
                return Appended::Written;
            }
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
    return m_server->isEmpty() && m_local->refusedCount({}) == 0;
}

// The entries the server refused are few and must be seen: they come first,
// on the first page, above the server's own.
JournalPage ServerJournal::page(const JournalFilter &filter, const JournalPageKey &after, int limit)
{
    JournalPage page = m_server->page(filter, after, limit);
    if (after.isNull())
        page.rows = m_local->refusedRows(filter) + page.rows;
    return page;
}

qint64 ServerJournal::count(const JournalFilter &filter)
{
    return m_server->count(filter) + m_local->refusedCount(filter);
}

// The refused entries were cast all the same: their grams count.
JournalSummary ServerJournal::summary(const JournalFilter &filter)
{
    JournalSummary summary = m_server->summary(filter);
    const JournalSummary refused = m_local->refusedSummary(filter);
    if (refused.count == 0)
        return summary;
    summary.count += refused.count;
    for (const MaterialTotal &total : refused.totals) {
        auto same =
            std::find_if(summary.totals.begin(), summary.totals.end(),
                         [&](const MaterialTotal &t) { return t.material == total.material; });
        if (same == summary.totals.end()) {
            summary.totals.append(total);
            continue;
        }
        same->gramsA += total.gramsA;
        same->gramsB += total.gramsB;
        same->entries += total.entries;
    }
    const QCollator collator = frenchCollator();
    std::sort(
        summary.totals.begin(), summary.totals.end(),
        [&collator](const auto &a, const auto &b) { return collator(a.material, b.material); });
    return summary;
}

std::optional<JournalRow> ServerJournal::entry(const QUuid &id)
{
    if (std::optional<JournalRow> row = m_server->entry(id))
        return row;
    std::optional<JournalRow> local = m_local->entry(id);
    if (local && local->isRefusedByServer())
        return local;
    return std::nullopt;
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
