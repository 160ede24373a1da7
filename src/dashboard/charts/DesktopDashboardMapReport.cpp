#include "dashboard/charts/DesktopDashboardMapReport.h"

#include "library/LocalizedOrder.h"

#include <QCollator>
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

// The region id of an input region: an alias of its code, else of its name, else the
// code's own key, else the name's. Empty when both keys are.
QString regionID(const DesktopDashboardWorldMapRegion &region, const QHash<QString, QString> &aliases)
{
    const QString codeKey = DesktopDashboardMapGeography::key(region.code);
    if (const auto alias = aliases.constFind(codeKey); alias != aliases.cend())
        return *alias;
    // The dashboard passes the name as the code too: one key serves both.
    const QString countryKey
        = region.country == region.code ? codeKey : DesktopDashboardMapGeography::key(region.country);
    if (const auto alias = aliases.constFind(countryKey); alias != aliases.cend())
        return *alias;
    return codeKey.isEmpty() ? countryKey : codeKey;
}

void addValue(Row &row, const DesktopDashboardWorldMapSite &site, std::optional<qint64> value)
{
    for (Value &existing : row.values) {
        if (existing.siteID == site.id) {
            existing.value = add(existing.value, value);
            return;
        }
    }
    row.values.append({site.id, site.name, value});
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

// Sorts rows that share one total: by name in the reader's order, then by id. A long run
// (thousands of unknown names of one value) compares sort keys made once per row.
void sortTies(QList<Row>::iterator begin, QList<Row>::iterator end, const QCollator &collator)
{
    const qsizetype count = end - begin;
    if (count < 2)
        return;
    if (count <= 32) {
        std::sort(begin, end, [&collator](const Row &left, const Row &right) {
            const int order = collator.compare(left.country, right.country);
            return order != 0 ? order < 0 : codePointLess(left.id, right.id);
        });
        return;
    }
    struct Keyed
    {
        QCollatorSortKey key;
        Row *row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(count);
    for (auto row = begin; row != end; ++row)
        keyed.push_back({collator.sortKey(row->country), &*row});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &left, const Keyed &right) {
        const int order = left.key.compare(right.key);
        return order != 0 ? order < 0 : codePointLess(left.row->id, right.row->id);
    });
    QList<Row> sorted;
    sorted.reserve(count);
    for (const Keyed &entry : keyed)
        sorted.append(std::move(*entry.row));
    std::move(sorted.begin(), sorted.end(), begin);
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

    // Rows in the order they were first met, found by id through the hash.
    QHash<QString, qsizetype> rowIndex;
    for (const DesktopDashboardWorldMapSite &site : sources) {
        for (const DesktopDashboardWorldMapRegion &region : site.regions) {
            const QString id = regionID(region, geography.aliases);
            if (id.isEmpty())
                continue;
            const std::optional<qint64> value = region.value && *region.value >= 0 ? region.value : std::nullopt;
            auto found = rowIndex.constFind(id);
            if (found == rowIndex.cend()) {
                Row row;
                row.id = id;
                row.country = region.country;
                if (const auto known = byID.constFind(id); known != byID.cend()) {
                    row.regionCode = known->code;
                    row.point = known->point;
                    row.representative = known->representative;
                }
                found = rowIndex.insert(id, rows.size());
                rows.append(std::move(row));
            }
            addValue(rows[*found], site, value);
        }
    }

    sortRows(rows);

    std::optional<qint64> largest;
    for (const Row &row : std::as_const(rows)) {
        if (!row.point) {
            ++unlocated;
            continue;
        }
        bool positive = false;
        for (const Value &value : row.values) {
            if (value.value && *value.value > 0)
                positive = true;
        }
        if (!positive)
            continue;
        for (const Value &value : row.values) {
            if (value.value && (!largest || *value.value > *largest))
                largest = value.value;
        }
        playable.append(row);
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

void DesktopDashboardMapReport::sortRows(QList<Row> &rows)
{
    std::vector<std::pair<qint64, qsizetype>> totals;
    totals.reserve(rows.size());
    for (qsizetype index = 0; index < rows.size(); ++index)
        totals.emplace_back(total(rows[index]), index);
    std::stable_sort(
        totals.begin(), totals.end(), [](const auto &left, const auto &right) { return left.first > right.first; });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (const auto &entry : totals)
        sorted.append(std::move(rows[entry.second]));
    rows = std::move(sorted);

    // The collator is made only when two rows share a total.
    std::optional<QCollator> collator;
    for (qsizetype runStart = 0; runStart < rows.size();) {
        qsizetype runEnd = runStart + 1;
        while (runEnd < rows.size() && totals[runEnd].first == totals[runStart].first)
            ++runEnd;
        if (runEnd - runStart > 1) {
            if (!collator)
                collator = localizedCollator();
            sortTies(rows.begin() + runStart, rows.begin() + runEnd, *collator);
        }
        runStart = runEnd;
    }
}

} // namespace nvl
