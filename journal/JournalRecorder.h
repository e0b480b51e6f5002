#pragma once

// Records entries in the journal without ever holding up the caller's thread:
// record() queues the entry for a thread of the recorder's own, which writes
// the entries one after another, in the order given.
//
// An entry that cannot be written (disk full, journal held too long by another
// program, journal of a newer program that forbids this one to write) is not
// dropped: it stays pending, in memory and in the spool folder when that can
// be written, and recordFailed() tells why. The pending entries are written
// again, first and in order, at the next record(), at retry(), and when the
// recorder ends (the program's exit). Entries kept in the spool by an earlier
// run are written at the recorder's first attempt. An entry is never written
// twice: the journal knows it by its UUID.

#include "JournalEntry.h"
#include "JournalStore.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>

class QThread;
class RecorderWorker;

class JournalRecorder : public QObject
{
    Q_OBJECT
public:
    // `spoolFolder` empty: pending entries are kept in memory only.
    JournalRecorder(JournalStoreFactory factory, const QString &spoolFolder,
                    QObject *parent = nullptr);
    // Tries the pending entries a last time, then stops the thread.
    ~JournalRecorder() override;
    JournalRecorder(const JournalRecorder &) = delete;
    JournalRecorder &operator=(const JournalRecorder &) = delete;

    // Stamps the entry (stampEntry) and queues it; returns at once with the
    // stamped entry. Throws JournalError (InvalidEntry), recording nothing,
    // when the entry cannot be recorded as it stands (checkEntry).
    JournalEntry record(JournalEntry entry);

    // Writes the pending entries again, and those an earlier run kept.
    void retry();

    // For a store on a server (ServerJournal): sends the entries waiting on
    // the workstation now, then every `intervalMs` while the recorder runs.
    void sendWaitingEvery(int intervalMs);
    // The entries waiting on the workstation for the server, as last seen.
    int serverWaitingCount() const;

    // Waits until everything asked so far has been tried, at most `timeoutMs`;
    // true when it was. For the exit and for the tests.
    bool waitIdle(int timeoutMs);

    // The entries not yet in the journal: queued, or failed and kept.
    int pendingCount() const;
    // Those of them kept in memory only, lost if the program ends now.
    int unsavedCount() const;

    QString spoolFolder() const { return m_spoolFolder; }

signals:
    void recorded(const QUuid &id, qint64 sequence);
    // The French reason, and where the entry waits; or, for an entry the
    // shop's server refused, why and that it is kept on the workstation.
    void recordFailed(const QString &message);
    void pendingChanged(int pending);
    // The entries waiting for the shop's server, and why it could not be used
    // (empty once it answered).
    void serverWaitingChanged(int waiting, const QString &reason);

private:
    QString m_spoolFolder;
    QThread *m_thread;
    RecorderWorker *m_worker;
    std::atomic<int> m_queued{0};
};
