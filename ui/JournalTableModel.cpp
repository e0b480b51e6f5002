/*
 * Feeds a table view with journal rows read page by page through a JournalReader. setFilter()
 * empties the model and asks for the first page; pageReady() appends what arrives and keeps where
 * the next page starts, which fetchMore() asks for when the view wants more. m_ticket names the
 * one request awaited, 0 for none, and answers with another ticket are dropped. m_rows and m_cells
 * run in parallel: the same index gives a row and its texts.
 */
#include "JournalTableModel.h"

#include "JournalReader.h"
#include "NumberText.h"

#include <QFont>

namespace {

QString grams(double value)
{
    return QString::fromStdString(realToStr(value));
}

} // namespace

JournalTableModel::JournalTableModel(JournalReader *reader, QObject *parent)
    : QAbstractTableModel(parent), m_reader(reader)
{
    connect(reader, &JournalReader::pageReady, this, &JournalTableModel::pageReady);
    connect(reader, &JournalReader::failed, this, &JournalTableModel::readFailed);
}

void JournalTableModel::setFilter(const JournalFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    m_cells.clear();
    m_next = {};
    m_atEnd = false;
    // The new ticket replaces that of a request still under way, whose page would belong to the
    // old filter.
    m_ticket = m_reader->requestPage(m_filter, m_next, PageSize);
    endResetModel();
}

// The pointer is into m_rows: do not keep it past setFilter() or the arrival of a page, which may
// move or drop the rows.
const JournalRow *JournalTableModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int JournalTableModel::rowOf(const QUuid &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].entry.id == id)
            return i;
    }
    return -1;
}

int JournalTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ListingColumn::Count);
}

QVariant JournalTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_cells[index.row()].value(index.column());
    case Qt::TextAlignmentRole:
        return isNumberColumn(ListingColumn(index.column()))
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // A corrected entry reads as struck through: its correction stands above it.
        if (m_rows[index.row()].isCorrected()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return listingHeaders().value(section);
}

// One request at a time: while a ticket is awaited m_next is still the start of that page, and
// asking again would bring the same rows twice.
bool JournalTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_ticket == 0;
}

void JournalTableModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_ticket = m_reader->requestPage(m_filter, m_next, PageSize);
}

void JournalTableModel::pageReady(quint64 ticket, const JournalPage &page)
{
    if (ticket != m_ticket)
        return; // a page of an earlier filter
    // Brought up to date before the rows go in, because a view may call fetchMore() during the
    // insertion; clearing the ticket afterwards would lose that new request.
    m_ticket = 0;
    m_atEnd = page.atEnd;
    m_next = page.next;
    // An empty page inserts nothing, since its last row would come before its first. With 50 rows
    // held, a page of 20 becomes rows 50 to 69.
    if (!page.rows.isEmpty()) {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(page.rows.size()) - 1);
        for (const JournalRow &row : page.rows) {
            m_rows.append(row);
            m_cells.append(listingCells(row, grams));
        }
        endInsertRows();
    }
    emit pageArrived();
}

void JournalTableModel::readFailed(quint64 ticket, const QString &message)
{
    // The reader also reports failures of requests made by others, which are not the table's to
    // show.
    if (ticket != m_ticket)
        return;
    m_ticket = 0;
    // Not asked again until the filter is set afresh: a journal that cannot
    // be read would be asked at every scroll.
    m_atEnd = true;
    emit failed(message);
}
