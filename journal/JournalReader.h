#pragma once

// The journal read for a window, on a thread of the reader's own, so that no
// query ever holds up the window's thread. Each request returns a ticket at
// once; its answer comes later as a signal carrying that ticket, or as
// failed() with the French reason. Requests are answered in the order made.

#include "CsvText.h"
#include "JournalQuery.h"
#include "JournalStore.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

class JournalReader : public QObject
{
    Q_OBJECT
public:
    explicit JournalReader(JournalStoreFactory factory, QObject *parent = nullptr);
    // Stops an export under way, and the thread.
    ~JournalReader() override;
    JournalReader(const JournalReader &) = delete;
    JournalReader &operator=(const JournalReader &) = delete;

    quint64 requestPage(const JournalFilter &filter, const JournalPageKey &after, int limit);
    // How many entries the filter lets through, and the grams per material.
    quint64 requestSummary(const JournalFilter &filter);
    // The materials and the operators the journal names.
    quint64 requestChoices();
    // Writes the entries of `filter` as CSV to `path`, replacing the file only
    // once the export is whole: a failed export leaves the file as it was.
    quint64 requestExport(const JournalFilter &filter, CsvForm form, const QString &path);
    // Stops the export under way at its next page; its file is not written.
    void cancelExport();

    // Waits until every request made so far has been answered on the reader's
    // thread, at most `timeoutMs`. For the tests and the benchmarks.
    bool waitIdle(int timeoutMs);

signals:
    void pageReady(quint64 ticket, const JournalPage &page);
    void summaryReady(quint64 ticket, qint64 count, const QList<MaterialTotal> &totals);
    void choicesReady(quint64 ticket, const QStringList &materials, const QStringList &operators);
    void exported(quint64 ticket, qint64 entries, const QString &path);
    void exportCancelled(quint64 ticket);
    void failed(quint64 ticket, const QString &message);

private:
    template <typename Work> quint64 post(Work work);

    QThread *m_thread;
    QObject *m_worker;
    quint64 m_lastTicket = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelExport;
};
