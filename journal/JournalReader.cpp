/*
 * Answers journal queries off the caller's thread. Each request method wraps its query in a lambda
 * and hands it to post(), which queues it on a worker holding the store; the result travels back
 * as a second lambda that emits a signal on the reader's own thread. The store is opened by the
 * first request and dropped after a failure. A shared atomic flag lets the caller's thread stop an
 * export while the worker is busy with it.
 */
#include "JournalReader.h"

#include "JournalCsv.h"
#include "JournalError.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QSemaphore>
#include <QThread>

namespace {

// Lives on the reader's thread, with the store it made there.
class ReaderWorker : public QObject
{
public:
    explicit ReaderWorker(JournalStoreFactory factory) : m_factory(std::move(factory)) {}

    // The store, made at the first request; throws JournalError.
    JournalStore &store()
    {
        // Reached from post()'s queued lambda alone, so the store is made on the worker's thread
        // and used there.
        if (!m_store)
            m_store = m_factory();
        return *m_store;
    }
    // After a failure the next request opens the journal afresh.
    void forget() { m_store.reset(); }

private:
    JournalStoreFactory m_factory;
    std::unique_ptr<JournalStore> m_store;
};

} // namespace

// Neither the thread nor the worker gets a parent: Qt refuses to move an object that has one, and
// the destructor deletes both by hand.
JournalReader::JournalReader(JournalStoreFactory factory, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new ReaderWorker(std::move(factory))),
      m_cancelExport(std::make_shared<std::atomic<bool>>(false))
{
    m_thread->setObjectName(QStringLiteral("JournalReader"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

JournalReader::~JournalReader()
{
    *m_cancelExport = true;
    auto *worker = static_cast<ReaderWorker *>(m_worker);
    // Waits behind the requests already queued, then closes the store on the thread that opened
    // it. Once it returns, the worker has no request left to run.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->forget(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The thread has ended, so its object may be deleted from here.
    delete m_worker;
    delete m_thread;
}

// Runs `work(store, answer)` on the reader's thread. `work` returns the call
// that emits its answer on this object's thread; a JournalError becomes failed().
template <typename Work> quint64 JournalReader::post(Work work)
{
    // Tickets start at 1. The counter is a plain integer, so requests must come from one thread.
    const quint64 ticket = ++m_lastTicket;
    auto *worker = static_cast<ReaderWorker *>(m_worker);
    QPointer<JournalReader> self = this;
    QMetaObject::invokeMethod(
        worker,
        [worker, self, ticket, work] {
            std::function<void(JournalReader *)> answer;
            try {
                answer = work(worker->store(), ticket);
            } catch (const JournalError &e) {
                worker->forget();
                const QString message = e.message();
                answer = [ticket, message](JournalReader *r) { emit r->failed(ticket, message); };
            } catch (const std::exception &e) {
                worker->forget();
                const QString message = QString::fromLocal8Bit(e.what());
                answer = [ticket, message](JournalReader *r) { emit r->failed(ticket, message); };
            }
            if (!self)
                return;
            // Qt drops a call still queued when the reader is destroyed, so an answer cannot reach
            // a dead object.
            QMetaObject::invokeMethod(
                self.data(),
                [self, answer] {
                    if (self)
                        answer(self.data());
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return ticket;
}

quint64 JournalReader::requestPage(const JournalFilter &filter, const JournalPageKey &after,
                                   int limit)
{
    return post([filter, after, limit](JournalStore &store, quint64 ticket) {
        const JournalPage page = store.page(filter, after, limit);
        return std::function<void(JournalReader *)>(
            [ticket, page](JournalReader *r) { emit r->pageReady(ticket, page); });
    });
}

quint64 JournalReader::requestSummary(const JournalFilter &filter)
{
    return post([filter](JournalStore &store, quint64 ticket) {
        const JournalSummary summary = store.summary(filter);
        return std::function<void(JournalReader *)>([ticket, summary](JournalReader *r) {
            emit r->summaryReady(ticket, summary.count, summary.totals);
        });
    });
}

quint64 JournalReader::requestChoices()
{
    return post([](JournalStore &store, quint64 ticket) {
        const QStringList materials = store.materials();
        const QStringList operators = store.operators();
        return std::function<void(JournalReader *)>(
            [ticket, materials, operators](JournalReader *r) {
                emit r->choicesReady(ticket, materials, operators);
            });
    });
}

quint64 JournalReader::requestExport(const JournalFilter &filter, CsvForm form, const QString &path)
{
    *m_cancelExport = false;
    // The lambda holds its own share of the flag, which cancelExport() and the destructor set
    // while the export runs.
    std::shared_ptr<std::atomic<bool>> cancelled = m_cancelExport;
    return post([filter, form, path, cancelled](JournalStore &store, quint64 ticket) {
        // Writes to a temporary file that replaces `path` at commit(). Leaving this lambda by a
        // throw discards it uncommitted, and post() turns the throw into failed().
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw JournalError(JournalError::Kind::WriteFailed,
                               QStringLiteral("« %1 » ne peut pas être écrit (%2).")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
        // A negative count means cancelled; 0 is an export that matched no entry and is still
        // committed.
        const qint64 entries = writeJournalCsv(store, filter, form, file, cancelled.get());
        if (entries < 0) {
            file.cancelWriting();
            return std::function<void(JournalReader *)>(
                [ticket](JournalReader *r) { emit r->exportCancelled(ticket); });
        }
        if (!file.commit())
            throw JournalError(JournalError::Kind::WriteFailed,
                               QStringLiteral("« %1 » n'a pas pu être écrit (%2) : le fichier "
                                              "est resté tel qu'il était.")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::function<void(JournalReader *)>(
            [ticket, entries, path](JournalReader *r) { emit r->exported(ticket, entries, path); });
    });
}

void JournalReader::cancelExport()
{
    *m_cancelExport = true;
}

bool JournalReader::waitIdle(int timeoutMs)
{
    // The marker below runs after the requests queued before it. The semaphore is shared because
    // the marker may still run after a timeout here. True means the worker is done, though its
    // signals may still be waiting on this object's thread.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_worker, [done] { done->release(); }, Qt::QueuedConnection);
    return done->tryAcquire(1, timeoutMs);
}
