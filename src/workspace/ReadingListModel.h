#pragma once

#include "library/Entry.h"
#include "library/RecordKey.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>

namespace nvl {

// The rows of the reading list: a copy of the model's listing, replaced whole when
// the listing changes, and the key of the open entry, which colours the rows' meta
// lines.
class ReadingListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ActiveRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<Entry> &entries);
    void setActiveKey(const std::optional<RecordKey> &key);

    const QList<Entry> &entries() const { return m_entries; }
    // The row of the first entry with `key`; -1 when none has it.
    int rowOf(const RecordKey &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Entry> m_entries;
    std::optional<RecordKey> m_activeKey;
};

} // namespace nvl
