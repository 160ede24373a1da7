#pragma once

#include "dashboard/data/DashboardMetrics.h"

#include <QList>
#include <map>
#include <optional>

namespace nvl {

// Rows merged by a key for the report: each group keeps the first row that came with its
// key and the counts of all its rows, whose total is formed with sum(), so that one absent
// count makes the group's total absent. Groups keep the order in which their keys first
// came.
template<typename Row, typename Key> class ReportGroups
{
public:
    void add(const Key &key, const Row &row, std::optional<qint64> count)
    {
        const auto [found, added] = m_indexOf.try_emplace(key, m_firsts.size());
        if (added) {
            m_firsts.append(row);
            m_counts.append(QList<std::optional<qint64>>());
        }
        m_counts[found->second].append(count);
    }

    qsizetype size() const { return m_firsts.size(); }
    const Row &first(qsizetype group) const { return m_firsts.at(group); }
    std::optional<qint64> total(qsizetype group) const { return sum(m_counts.at(group)); }

private:
    std::map<Key, qsizetype> m_indexOf;
    QList<Row> m_firsts;
    QList<QList<std::optional<qint64>>> m_counts;
};

} // namespace nvl
