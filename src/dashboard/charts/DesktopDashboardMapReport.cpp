#include "dashboard/charts/DesktopDashboardMapReport.h"

#include "library/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>

namespace nvl {

namespace {

using Row = DesktopDashboardMapReport::Row;
using Value = DesktopDashboardMapReport::Value;

std::optional<qint64> add(std::optional<qint64> sum, std::optional<qint64> value)
{
    qint64 result = 0;
    if (!sum || !value || __builtin_add_overflow(*sum, *value, &result))
        return std::nullopt;
    return result;
}

bool sameText(const QString &left, const QString &right)
{
    // The dashboard hands one text over as both: no need to compare it with itself.
    return (left.constData() == right.constData() && left.size() == right.size()) || left == right;
}

// Finds region ids without making a text per lookup: the keys are written into two
// buffers that live as long as the finder, and an id is copied out only for a new row.
class RegionFinder
{
public:
    explicit RegionFinder(const QHash<QString, QString> &aliases)
        : m_aliases(aliases)
    {
    }

    // The region id of an input region: an alias of its code, else of its name, else the
    // code's own key, else the name's. Empty when both keys are. Valid until the next call.
    const QString &find(const DesktopDashboardWorldMapRegion &region)
    {
        m_codeKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.code, m_codeKey);
        if (const auto alias = m_aliases.constFind(m_codeKey); alias != m_aliases.cend())
            return *alias;
        // The dashboard passes the name as the code too: one key serves both.
        if (sameText(region.country, region.code))
            return m_codeKey;
        m_countryKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.country, m_countryKey);
        if (const auto alias = m_aliases.constFind(m_countryKey); alias != m_aliases.cend())
            return *alias;
        return m_codeKey.isEmpty() ? m_countryKey : m_codeKey;
    }

private:
    const QHash<QString, QString> &m_aliases;
    QString m_codeKey;
    QString m_countryKey;
};

// The reader's name order, made once per thread and locale: building an ICU collator
// costs more than a small report.
const QCollator &collatorForThread()
{
    thread_local std::optional<std::pair<QLocale, QCollator>> cached;
    const QLocale current;
    if (!cached || cached->first != current)
        cached.emplace(current, localizedCollator());
    return cached->second;
}

// Code-point order of two texts; UTF-16 order differs from it once surrogates meet units
// above them (U+E000…U+FFFF).
bool codePointLess(const QString &left, const QString &right)
{
    const qsizetype length = std::min(left.size(), right.size());
    for (qsizetype index = 0; index < length; ++index) {
        char16_t a = left[index].unicode();
        char16_t b = right[index].unicode();
        if (a == b)
            continue;
        const auto fix = [](char16_t unit) -> char16_t {
            if (unit >= 0xE000)
                return unit - 0x800;
            if (unit >= 0xD800)
                return unit + 0x2000;
            return unit;
        };
        return fix(a) < fix(b);
    }
    return left.size() < right.size();
}

// A row while the inputs are joined: values by website index, compared as numbers; the
// row's texts, geometry and website names are filled in once it has its place.
struct PendingRow
{
    QString id;
    QString country;
    QVarLengthArray<std::pair<qsizetype, std::optional<qint64>>, 4> values;
    qint64 total = 0;
};

void addValue(PendingRow &row, qsizetype site, std::optional<qint64> value)
{
    for (auto &existing : row.values) {
        if (existing.first == site) {
            existing.second = add(existing.second, value);
            return;
        }
    }
    row.values.append({site, value});
}

qint64 totalOf(const PendingRow &row)
{
    std::optional<qint64> sum = 0;
    for (const auto &value : row.values)
        sum = add(sum, value.second);
    return sum.value_or(-1);
}

// Sorts rows that share one total: by name in the reader's order, then by id. A long run
// (thousands of unknown names of one value) compares sort keys made once per row.
void sortTies(
    std::vector<PendingRow *>::iterator begin, std::vector<PendingRow *>::iterator end, const QCollator &collator)
{
    const auto count = end - begin;
    if (count <= 32) {
        std::sort(begin, end, [&collator](const PendingRow *left, const PendingRow *right) {
            const int order = collator.compare(left->country, right->country);
            return order != 0 ? order < 0 : codePointLess(left->id, right->id);
        });
        return;
    }
    std::vector<std::pair<QCollatorSortKey, PendingRow *>> keyed;
    keyed.reserve(count);
    for (auto row = begin; row != end; ++row)
        keyed.emplace_back(collator.sortKey((*row)->country), *row);
    std::sort(keyed.begin(), keyed.end(), [](const auto &left, const auto &right) {
        const int order = left.first.compare(right.first);
        return order != 0 ? order < 0 : codePointLess(left.second->id, right.second->id);
    });
    for (const auto &entry : keyed)
        *begin++ = entry.second;
}

// Larger totals first, a missing total (−1) after every complete one; equal totals by
// name, then by id.
std::vector<PendingRow *> sorted(std::vector<PendingRow> &rows)
{
    std::vector<PendingRow *> order;
    order.reserve(rows.size());
    for (PendingRow &row : rows) {
        row.total = totalOf(row);
        order.push_back(&row);
    }
    std::stable_sort(order.begin(), order.end(),
        [](const PendingRow *left, const PendingRow *right) { return left->total > right->total; });
    // The collator is looked up only when two rows share a total.
    const QCollator *collator = nullptr;
    for (auto run = order.begin(); run != order.end();) {
        auto runEnd
            = std::find_if(run, order.end(), [run](const PendingRow *row) { return row->total != (*run)->total; });
        if (runEnd - run > 1) {
            if (!collator)
                collator = &collatorForThread();
            sortTies(run, runEnd, *collator);
        }
        run = runEnd;
    }
    return order;
}

} // namespace

DesktopDashboardMapReport::DesktopDashboardMapReport(
    const QList<DesktopDashboardWorldMapRegion> &regions, const QList<DesktopDashboardWorldMapSite> &sites)
    : DesktopDashboardMapReport(
        regions, sites, DesktopDashboardMapGeography::shared(), DesktopDashboardMapGeography::byID())
{
}

DesktopDashboardMapReport::DesktopDashboardMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    const QList<DesktopDashboardWorldMapSite> sources
        = sites.isEmpty() ? QList {DesktopDashboardWorldMapSite {{}, {}, {}, regions}} : sites;
    qsizetype inputs = 0;
    // Values are kept by website id: two sites of one id share their values, under the
    // first one's name.
    QList<qsizetype> siteOf(sources.size());
    for (qsizetype index = 0; index < sources.size(); ++index) {
        inputs += sources[index].regions.size();
        siteOf[index] = index;
        for (qsizetype earlier = 0; earlier < index; ++earlier) {
            if (sources[earlier].id == sources[index].id) {
                siteOf[index] = earlier;
                break;
            }
        }
    }

    // Rows in the order they were first met, found by id through the hash.
    std::vector<PendingRow> pending;
    QHash<QString, qsizetype> rowIndex;
    rowIndex.reserve(inputs);
    RegionFinder finder(geography.aliases);
    // The websites mostly name the same countries with the same texts: a text seen before
    // (as both code and name) finds its row in one lookup. −1 marks a text without a key.
    QHash<QString, qsizetype> rowOfText;
    rowOfText.reserve(inputs);
    for (qsizetype siteIndex = 0; siteIndex < sources.size(); ++siteIndex) {
        for (const DesktopDashboardWorldMapRegion &region : sources[siteIndex].regions) {
            const bool oneText = sameText(region.country, region.code);
            qsizetype row = -1;
            if (const auto seen = oneText ? rowOfText.constFind(region.code) : rowOfText.cend();
                seen != rowOfText.cend()) {
                row = *seen;
            } else {
                const QString &id = finder.find(region);
                if (!id.isEmpty()) {
                    auto found = rowIndex.constFind(id);
                    if (found == rowIndex.cend()) {
                        // Shares the finder's buffer until its next key, which then gets a new one.
                        pending.push_back({id, region.country, {}, 0});
                        found = rowIndex.insert(pending.back().id, qsizetype(pending.size()) - 1);
                    }
                    row = *found;
                }
                if (oneText)
                    rowOfText.insert(region.code, row);
            }
            if (row < 0)
                continue;
            const std::optional<qint64> value = region.value && *region.value >= 0 ? region.value : std::nullopt;
            addValue(pending[row], siteOf[siteIndex], value);
        }
    }

    std::optional<qint64> largest;
    rows.reserve(qsizetype(pending.size()));
    for (PendingRow *entry : sorted(pending)) {
        Row row;
        row.id = std::move(entry->id);
        row.country = std::move(entry->country);
        if (const auto known = byID.constFind(row.id); known != byID.cend()) {
            row.regionCode = known->code;
            row.point = known->point;
            row.representative = known->representative;
        }
        row.values.reserve(entry->values.size());
        bool positive = false;
        for (const auto &[siteIndex, value] : entry->values) {
            row.values.append({sources[siteIndex].id, sources[siteIndex].name, value});
            positive = positive || (value && *value > 0);
        }
        if (!row.point) {
            ++unlocated;
        } else if (positive) {
            for (const Value &value : std::as_const(row.values)) {
                if (value.value && (!largest || *value.value > *largest))
                    largest = value.value;
            }
            playable.append(row);
        }
        rows.append(std::move(row));
    }
    maximum = std::max(1.0, largest ? double(*largest) : 1.0);
}

qint64 DesktopDashboardMapReport::total(const Row &row)
{
    std::optional<qint64> sum = 0;
    for (const Value &value : row.values)
        sum = add(sum, value.value);
    return sum.value_or(-1);
}

} // namespace nvl
