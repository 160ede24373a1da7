/*
 * Holds the listing and the open entry's key and tells the views what changed in either. A new
 * listing resets the whole model, while a new key announces at most two rows. The two are set
 * independently, so the key may name an entry the list lacks, and then no row is active.
 */
#include "workspace/ReadingListModel.h"

namespace nvl {

void ReadingListModel::setEntries(const QList<Entry> &entries)
{
    // A reset costs a view its selection, so an equal list must not cause one.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void ReadingListModel::setActiveKey(const std::optional<RecordKey> &key)
{
    if (key == m_activeKey)
        return;
    const std::optional<RecordKey> previous = m_activeKey;
    // Stored before the signals, since a view may ask for ActiveRole while handling them.
    m_activeKey = key;
    // Only the rows of the old and the new active entry change colour.
    for (const auto &changed : {previous, key}) {
        if (!changed)
            continue;
        if (const int row = rowOf(*changed); row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ActiveRole});
    }
}

int ReadingListModel::rowOf(const RecordKey &key) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].key == key)
            return row;
    }
    return -1;
}

int ReadingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ReadingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.title;
    case ActiveRole:
        return m_activeKey == entry.key;
    default:
        return {};
    }
}

} // namespace nvl
