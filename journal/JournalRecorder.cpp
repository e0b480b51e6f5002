/*
 * Writes journal entries in the background, in the order given. record() stamps and checks an
 * entry on the caller's thread, then queues it to RecorderWorker, whose drain() appends pending
 * entries to the store and, on failure, tries to keep them in spool files for a later attempt.
 * Results return through tell() as signals on the recorder's thread. The counts cross threads as
 * atomics. Destroying the recorder makes one last drain.
 */
#include "JournalRecorder.h"

#include "JournalError.h"
#include "JournalSpool.h"

#include <QDir>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

// The recorder's thread: the store, the pending entries and the spool live
// here and are touched by no other thread.
class RecorderWorker : public QObject
{
public:
    RecorderWorker(JournalStoreFactory factory, const QString &spoolFolder,
                   JournalRecorder *recorder)
        : m_factory(std::move(factory)), m_recorder(recorder)
    {
        // With no folder there is no spool, and entries that cannot be written wait in memory
        // alone.
        if (!spoolFolder.isEmpty())
            m_spool.emplace(spoolFolder);
    }

    // Written by the worker and read by the recorder's count methods from another thread, hence
    // atomic. `unsaved` is the part of `pending` that has no spool file yet.
    std::atomic<int> pending{0};
    std::atomic<int> unsaved{0};
    std::atomic<int> serverWaiting{0};

    void add(const JournalEntry &entry, std::atomic<int> &queued)
    {
        m_pending.push_back({entry, {}});
        // Counted as pending here before it stops counting as queued.
        pending = int(m_pending.size());
        // Raised before `queued` falls for the same reason: during the hand-over an entry may
        // count twice for a moment rather than not at all.
        ++unsaved;
        --queued;
        drain();
    }

    // Writes the pending entries in order, up to the first that fails.
    void drain()
    {
        // Loaded before the first write so that an earlier run's entries reach the journal first.
        if (!m_spoolLoaded)
            loadSpool();
        QString failure;
        if (!m_pending.empty() && !m_store) {
            try {
                m_store = m_factory();
            } catch (const JournalError &e) {
                failure = e.message();
            } catch (const std::exception &e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        }
        while (failure.isEmpty() && !m_pending.empty()) {
            Pending &next = m_pending.front();
            try {
                qint64 sequence = 0;
                m_store->append(next.entry, &sequence);
                // The spool file goes after append() has returned, so a stop between the two
                // leaves the entry on disk as well rather than nowhere.
                if (!next.spoolFile.isEmpty())
                    m_spool->release(next.spoolFile);
                // Copied now, since pop_front() destroys the entry `next` refers to.
                const QUuid id = next.entry.id;
                m_pending.pop_front();
                publish();
                tell([id, sequence](JournalRecorder *r) { emit r->recorded(id, sequence); });
                tellSetAside();
            } catch (const JournalError &e) {
                failure = e.message();
            } catch (const std::exception &e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        }
        if (failure.isEmpty() && m_store)
            publishWaiting();
        if (!failure.isEmpty()) {
            // Opened afresh at the next attempt.
            m_store.reset();
            const QString whereKept = keepOnDisk();
            const QString message =
                QStringLiteral("%1\n\n%2 Elle sera écrite à la prochaine entrée et à la "
                               "fermeture du programme.")
                    .arg(failure, whereKept);
            publish();
            tell([message](JournalRecorder *r) { emit r->recordFailed(message); });
        }
        publish();
    }

    // The pending entries first, then those waiting for the server.
    void sendWaiting()
    {
        drain();
        // Entries left here mean drain() failed and has already reported it.
        if (!m_pending.empty())
            return;
        try {
            if (!m_store)
                m_store = m_factory();
            m_store->sendWaiting();
            tellSetAside();
            publishWaiting();
        } catch (const JournalError &e) {
            m_store.reset();
            const QString message = e.message();
            tell([message](JournalRecorder *r) { emit r->recordFailed(message); });
        }
    }

    void sendEvery(int intervalMs)
    {
        if (!m_timer) {
            // Made here and not in the constructor, which runs on the thread that creates the
            // recorder: a timer must be started on the thread it lives on.
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, [this] { sendWaiting(); });
        }
        m_timer->start(intervalMs);
        sendWaiting();
    }

    // The store is closed on the thread that opened it.
    void stop()
    {
        // Like the store, the timer has to go on its own thread, so this runs there before the
        // thread ends.
        delete m_timer;
        m_timer = nullptr;
        m_store.reset();
    }

private:
    struct Pending
    {
        JournalEntry entry;
        QString spoolFile; // empty while kept in memory only
    };

    template <typename F> void tell(F call)
    {
        // The call is posted, so slots run on the recorder's thread and the worker does not wait
        // for them.
        QPointer<JournalRecorder> recorder = m_recorder;
        QMetaObject::invokeMethod(
            m_recorder,
            [recorder, call] {
                if (recorder)
                    call(recorder.data());
            },
            Qt::QueuedConnection);
    }

    // The entries the server refused and the store kept aside: each said once.
    void tellSetAside()
    {
        for (const QString &message : m_store->takeSetAside())
            tell([message](JournalRecorder *r) { emit r->recordFailed(message); });
    }

    void publish()
    {
        int inMemory = 0;
        for (const Pending &p : m_pending) {
            if (p.spoolFile.isEmpty())
                ++inMemory;
        }
        // A signal goes out when the size changed. For a first entry that fails it has not: add()
        // set `pending` to 1, the size is still 1, and record() has already announced it. If the
        // write succeeds, it falls from 1 to 0 and is announced.
        const int before = pending.exchange(int(m_pending.size()));
        unsaved = inMemory;
        if (before != int(m_pending.size()))
            tell([](JournalRecorder *r) { emit r->pendingChanged(r->pendingCount()); });
    }

    void publishWaiting()
    {
        int waiting = 0;
        QString reason;
        try {
            waiting = int(m_store->waitingCount());
            reason = m_store->offlineReason();
        } catch (const JournalError &e) {
            reason = e.message();
        }
        // exchange() stands first in the test so that the counter is updated even when nothing is
        // announced. A new reason with the same count is still announced.
        if (waiting == serverWaiting.exchange(waiting) && reason == m_lastReason)
            return;
        m_lastReason = reason;
        tell([waiting, reason](JournalRecorder *r) {
            emit r->serverWaitingChanged(waiting, reason);
        });
    }

    // The entries an earlier run kept come before those of this run.
    void loadSpool()
    {
        m_spoolLoaded = true;
        if (!m_spool)
            return;
        QStringList setAside;
        const QList<JournalSpool::Kept> kept = m_spool->load(&setAside);
        std::deque<Pending> earlier;
        for (const JournalSpool::Kept &k : kept) {
            bool known = false;
            for (const Pending &p : m_pending)
                known = known || p.entry.id == k.entry.id;
            if (!known)
                earlier.push_back({k.entry, k.file});
        }
        // Kept files A and B with C pending give A, B, C.
        m_pending.insert(m_pending.begin(), earlier.begin(), earlier.end());
        for (const QString &file : setAside) {
            const QString message =
                QStringLiteral("Une entrée en attente du journal des coulées est illisible : "
                               "elle a été mise de côté dans « %1 ».")
                    .arg(QDir::toNativeSeparators(file));
            tell([message](JournalRecorder *r) { emit r->recordFailed(message); });
        }
    }

    // Keeps on disk every pending entry still in memory only; says where the
    // entries wait.
    QString keepOnDisk()
    {
        if (!m_spool)
            return QStringLiteral("L'entrée est gardée en mémoire : elle sera perdue si le "
                                  "programme s'arrête avant.");
        QString failure;
        for (Pending &p : m_pending) {
            if (!p.spoolFile.isEmpty())
                continue;
            try {
                // A throw leaves spoolFile empty, so the entry still counts as in memory and is
                // tried again after the next failed drain. Entries kept before it hold on to their
                // files.
                p.spoolFile = m_spool->keep(p.entry);
            } catch (const JournalError &e) {
                failure = e.message();
                break;
            }
        }
        if (!failure.isEmpty())
            return QStringLiteral("L'entrée est gardée en mémoire seulement, car %1 : elle sera "
                                  "perdue si le programme s'arrête avant.")
                .arg(failure);
        return QStringLiteral("L'entrée est gardée en attente dans « %1 » (%2 en attente).")
            .arg(QDir::toNativeSeparators(m_spool->folder()))
            .arg(m_pending.size());
    }

    JournalStoreFactory m_factory;
    JournalRecorder *m_recorder;
    std::unique_ptr<JournalStore> m_store;
    std::optional<JournalSpool> m_spool;
    bool m_spoolLoaded = false;
    std::deque<Pending> m_pending;
    QTimer *m_timer = nullptr;
    QString m_lastReason;
};

JournalRecorder::JournalRecorder(JournalStoreFactory factory, const QString &spoolFolder,
                                 QObject *parent)
    : QObject(parent), m_spoolFolder(spoolFolder), m_thread(new QThread),
      m_worker(new RecorderWorker(std::move(factory), spoolFolder, this))
{
    m_thread->setObjectName(QStringLiteral("JournalRecorder"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

JournalRecorder::~JournalRecorder()
{
    RecorderWorker *worker = m_worker;
    // Blocks until the entries queued before it and a last drain() are done; those that still fail
    // go through keepOnDisk(). The worker can then be deleted with no entry queued for it.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->drain();
            worker->stop();
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

JournalEntry JournalRecorder::record(JournalEntry entry)
{
    // Stamped first, because checkEntry() demands an id, a time and a host. A refused entry throws
    // to the caller here, before a counter moves or anything is queued.
    const JournalEntry stamped = stampEntry(std::move(entry));
    checkEntry(stamped);
    ++m_queued;
    RecorderWorker *worker = m_worker;
    std::atomic<int> *queued = &m_queued;
    QMetaObject::invokeMethod(
        worker, [worker, stamped, queued] { worker->add(stamped, *queued); }, Qt::QueuedConnection);
    emit pendingChanged(pendingCount());
    // Carries the id, by which the caller can match recorded(); the sequence comes with that
    // signal.
    return stamped;
}

void JournalRecorder::retry()
{
    RecorderWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->drain(); }, Qt::QueuedConnection);
}

bool JournalRecorder::waitIdle(int timeoutMs)
{
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_worker, [done] { done->release(); }, Qt::QueuedConnection);
    return done->tryAcquire(1, timeoutMs);
}

void JournalRecorder::sendWaitingEvery(int intervalMs)
{
    RecorderWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, intervalMs] { worker->sendEvery(intervalMs); }, Qt::QueuedConnection);
}

int JournalRecorder::serverWaitingCount() const
{
    return m_worker->serverWaiting;
}

int JournalRecorder::pendingCount() const
{
    // Entries still on their way to the worker plus those it holds; one kept in a spool file
    // counts too.
    return m_queued + m_worker->pending;
}

int JournalRecorder::unsavedCount() const
{
    return m_queued + m_worker->unsaved;
}
