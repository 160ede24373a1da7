#pragma once

#include "dashboard/data/DashboardMetrics.h"

#include <QHash>
#include <QList>
#include <optional>
#include <vector>

namespace nvl {

// Rows merged by a key for the report: each group keeps the first row that came with its
// key and the counts of all its rows, whose total is formed with sum(), so that one absent
// count makes the group's total absent. Groups keep the order in which their keys first
// came. A key needs a qHash.
//
// The counts are kept in one list, each linked to the next count of its group, so that ten
// thousand groups cost no ten thousand small lists.
template<typename Row, typename Key> class ReportGroups
{
public:
    explicit ReportGroups(qsizetype rows)
    {
        m_groupOf.reserve(rows);
        m_firsts.reserve(rows);
        m_chains.reserve(std::size_t(rows));
        m_counts.reserve(std::size_t(rows));
    }

    void add(const Key &key, const Row &row, std::optional<qint64> count)
    {
        // Group numbers are kept one up, so that a new key's value-initialised 0 means new.
        qsizetype &number = m_groupOf[key];
        const auto countAt = qsizetype(m_counts.size());
        m_counts.push_back({count, -1});
        if (number == 0) {
            m_firsts.append(row);
            m_chains.push_back({countAt, countAt});
            number = m_firsts.size();
            return;
        }
        Chain &chain = m_chains[std::size_t(number - 1)];
        m_counts[std::size_t(chain.last)].next = countAt;
        chain.last = countAt;
    }

    qsizetype size() const { return m_firsts.size(); }
    const Row &first(qsizetype group) const { return m_firsts.at(group); }

    // The total of the group's counts, in the order they came.
    std::optional<qint64> total(qsizetype group)
    {
        m_scratch.clear();
        for (qsizetype at = m_chains[std::size_t(group)].first; at >= 0; at = m_counts[std::size_t(at)].next)
            m_scratch.append(m_counts[std::size_t(at)].count);
        return sum(m_scratch);
    }

private:
    struct Count
    {
        std::optional<qint64> count;
        qsizetype next; // the group's next count, or -1
    };
    struct Chain
    {
        qsizetype first;
        qsizetype last;
    };

    QHash<Key, qsizetype> m_groupOf;
    QList<Row> m_firsts;
    std::vector<Chain> m_chains;
    std::vector<Count> m_counts;
    QList<std::optional<qint64>> m_scratch;
};

} // namespace nvl
