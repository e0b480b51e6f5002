#pragma once

// The journal's entries for a table view, newest first, fetched a page at a
// time as the view scrolls (keyed on the journal's sort order, never all at
// once), through the reader's thread.

#include "JournalListing.h"
#include "JournalQuery.h"

#include <QAbstractTableModel>

class JournalReader;

class JournalTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 200;

    JournalTableModel(JournalReader *reader, QObject *parent = nullptr);

    // Empties the table and fetches the first page of `filter`.
    void setFilter(const JournalFilter &filter);
    const JournalFilter &filter() const { return m_filter; }

    // The entry of a row, or nullptr.
    const JournalRow *rowAt(int row) const;
    // The row of an entry fetched so far, or -1.
    int rowOf(const QUuid &id) const;
    // True while a page is on its way.
    bool isFetching() const { return m_ticket != 0; }
    bool atEnd() const { return m_atEnd; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page arrived (it may be empty).
    void pageArrived();
    // The journal could not be read; the French reason.
    void failed(const QString &message);

private:
    void pageReady(quint64 ticket, const JournalPage &page);
    void readFailed(quint64 ticket, const QString &message);

    JournalReader *m_reader;
    JournalFilter m_filter;
    QList<JournalRow> m_rows;
    QList<QStringList> m_cells; // the texts of m_rows, made once
    JournalPageKey m_next;
    bool m_atEnd = true;
    quint64 m_ticket = 0; // the page on its way, 0 when none
};
