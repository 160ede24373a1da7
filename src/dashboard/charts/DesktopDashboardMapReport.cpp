#include "dashboard/charts/DesktopDashboardMapReport.h"

#include "dashboard/charts/MapAliasIndex.h"
#include "library/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <vector>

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
// row's name, geometry and website names are filled in once it has its place.
struct PendingRow
{
    QString id;
    // The name of the input region that created the row, copied while the join reads it.
    QString country;
    // The id's number in the alias index; −1 for the key of a text no alias has.
    qint32 known = -1;
    struct SiteValue
    {
        qint32 site = 0;
        bool present = false;
        qint64 sum = 0;
    };
    QVarLengthArray<SiteValue, 3> values;
    qint64 total = 0;
};

// Adds a website's value to the row; a missing value, or a sum past 2^63 − 1, leaves the
// website's value missing.
void addValue(PendingRow &row, qint32 site, bool present, qint64 value)
{
    for (PendingRow::SiteValue &existing : row.values) {
        if (existing.site == site) {
            existing.present
                = existing.present && present && !__builtin_add_overflow(existing.sum, value, &existing.sum);
            return;
        }
    }
    row.values.append({site, present, present ? value : 0});
}

qint64 totalOf(const PendingRow &row)
{
    qint64 sum = 0;
    for (const PendingRow::SiteValue &value : row.values) {
        if (!value.present || __builtin_add_overflow(sum, value.sum, &sum))
            return -1;
    }
    return sum;
}

// Whether a website gave the row a value above 0: a located row is then playable.
bool isPositive(const PendingRow &row)
{
    return std::any_of(row.values.cbegin(), row.values.cend(),
        [](const PendingRow::SiteValue &value) { return value.present && value.sum > 0; });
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
    // Sorted as plain numbers side by side, the rows' totals with their places: the rows lie
    // in the order they were met, and their places keep that order among equals.
    std::vector<std::pair<qint64, size_t>> totals;
    totals.reserve(rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        rows[index].total = totalOf(rows[index]);
        totals.emplace_back(rows[index].total, index);
    }
    std::sort(totals.begin(), totals.end(), [](const auto &left, const auto &right) {
        return left.first != right.first ? left.first > right.first : left.second < right.second;
    });
    std::vector<PendingRow *> order;
    order.reserve(rows.size());
    for (const auto &[total, index] : totals)
        order.push_back(&rows[index]);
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

// The rows of the input regions as they are met: a row per region id, found through the
// aliases by the id's number, else by the key of a text no alias has.
class RowFinder
{
public:
    RowFinder(const MapAliasIndex &aliases, std::vector<PendingRow> &rows)
        : m_aliases(aliases)
        , m_rows(rows)
        , m_rowOfKnown(size_t(aliases.idCount()), unmade)
    {
    }

    // The row of an input region, made when new: an alias of its code's key, else of its
    // name's; else the code's own key, else the name's. −1 when both keys are empty.
    // `oneText` when the name is the code.
    qint32 rowOf(const DesktopDashboardWorldMapRegion &region, bool oneText)
    {
        m_plainKey.resize(region.code.size());
        const qsizetype plainLength = DesktopDashboardMapGeography::writePlainKey(region.code, m_plainKey.data());
        if (plainLength >= 0)
            return rowOfKeys(region, oneText, QStringView(m_plainKey.data(), plainLength));
        if (!oneText) {
            m_codeKey.truncate(0);
            DesktopDashboardMapGeography::appendDecomposedKey(region.code, m_codeKey);
            return rowOfKeys(region, oneText, m_codeKey);
        }
        // A text seen before (as both code and name) finds its row in one lookup, where its
        // key needs the decomposition. Row −1 marks a text without a key.
        const size_t textHash = mapTextHash(region.code);
        const qsizetype seen = m_rowOfText.find(
            textHash, [&](qsizetype entry) { return m_seenTexts[size_t(entry)].text == region.code; });
        if (seen >= 0)
            return m_seenTexts[size_t(seen)].row;
        m_codeKey.truncate(0);
        DesktopDashboardMapGeography::appendDecomposedKey(region.code, m_codeKey);
        const qint32 row = rowOfKeys(region, oneText, m_codeKey);
        // The sources outlive the join: their texts serve as keys as they stand.
        m_seenTexts.push_back({region.code, row});
        m_rowOfText.insert(textHash, qsizetype(m_seenTexts.size()) - 1);
        return row;
    }

private:
    qint32 rowOfKeys(const DesktopDashboardWorldMapRegion &region, bool oneText, QStringView codeKey)
    {
        const size_t codeHash = mapTextHash(codeKey);
        if (const qint32 known = m_aliases.alias(codeKey, codeHash); known >= 0)
            return rowOfKnown(known, region);
        // The dashboard passes the name as the code too: one key serves both.
        if (oneText)
            return rowOfKey(codeKey, codeHash, region);
        m_countryKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.country, m_countryKey);
        const size_t countryHash = mapTextHash(m_countryKey);
        if (const qint32 known = m_aliases.alias(m_countryKey, countryHash); known >= 0)
            return rowOfKnown(known, region);
        return codeKey.isEmpty() ? rowOfKey(m_countryKey, countryHash, region) : rowOfKey(codeKey, codeHash, region);
    }

    qint32 rowOfKnown(qint32 known, const DesktopDashboardWorldMapRegion &region)
    {
        qint32 &row = m_rowOfKnown[size_t(known)];
        if (row == unmade) {
            // An alias to the empty id drops the regions it names, as an empty key does.
            const QString &id = m_aliases.known(known).id;
            if (id.isEmpty()) {
                row = -1;
            } else {
                m_rows.emplace_back(id, region.country, known);
                row = qint32(m_rows.size()) - 1;
            }
        }
        return row;
    }

    qint32 rowOfKey(QStringView key, size_t hash, const DesktopDashboardWorldMapRegion &region)
    {
        if (key.isEmpty())
            return -1;
        if (const qint32 known = m_aliases.id(key); known >= 0)
            return rowOfKnown(known, region);
        const qsizetype entry = m_rowOfKey.find(hash, [&](qsizetype candidate) {
            const UnknownKey &known = m_unknownKeys[size_t(candidate)];
            return known.length == size_t(key.size())
                && sameUnits(m_unknownUnits.data() + known.offset, key.utf16(), known.length);
        });
        if (entry >= 0)
            return m_unknownKeys[size_t(entry)].row;
        m_rows.emplace_back(key.toString(), region.country, -1);
        const auto row = qint32(m_rows.size()) - 1;
        m_unknownKeys.push_back({m_unknownUnits.size(), size_t(key.size()), row});
        m_unknownUnits.insert(m_unknownUnits.end(), key.utf16(), key.utf16() + key.size());
        m_rowOfKey.insert(hash, qsizetype(m_unknownKeys.size()) - 1);
        return row;
    }

    // A key no alias has, kept in one block with the others: the lookups of thousands of
    // unknown names compare units side by side, not the texts of rows all over the heap.
    struct UnknownKey
    {
        size_t offset = 0;
        size_t length = 0;
        qint32 row = -1;
    };

    struct SeenText
    {
        QStringView text;
        qint32 row;
    };

    const MapAliasIndex &m_aliases;
    std::vector<PendingRow> &m_rows;
    // By id number: the row, −1 for regions dropped, or `unmade`.
    static constexpr qint32 unmade = -2;
    std::vector<qint32> m_rowOfKnown;
    MapTextIndex m_rowOfKey;
    std::vector<UnknownKey> m_unknownKeys;
    std::vector<char16_t> m_unknownUnits;
    std::vector<SeenText> m_seenTexts;
    MapTextIndex m_rowOfText;
    // The keys being looked up: reused, so that a join allocates them about once.
    QVarLengthArray<char16_t, 128> m_plainKey;
    QString m_codeKey;
    QString m_countryKey;
};

// The websites' sources of values: with no sites, the regions of one nameless website.
QList<DesktopDashboardWorldMapSite> sourcesOf(
    const QList<DesktopDashboardWorldMapRegion> &regions, const QList<DesktopDashboardWorldMapSite> &sites)
{
    return sites.isEmpty() ? QList {DesktopDashboardWorldMapSite {{}, {}, {}, regions}} : sites;
}

// Values are kept by website id: two sites of one id share their values, under the first
// one's name. The index of the first site of each site's id.
QVarLengthArray<qint32, 4> siteIndexes(const QList<DesktopDashboardWorldMapSite> &sources)
{
    QVarLengthArray<qint32, 4> siteOf(sources.size());
    for (qsizetype index = 0; index < sources.size(); ++index) {
        siteOf[index] = qint32(index);
        for (qsizetype earlier = 0; earlier < index; ++earlier) {
            if (sources[earlier].id == sources[index].id) {
                siteOf[index] = qint32(earlier);
                break;
            }
        }
    }
    return siteOf;
}

// The rows in the order they were first met, with the values of each website.
std::vector<PendingRow> pendingRows(const QList<DesktopDashboardWorldMapSite> &sources, const MapAliasIndex &aliases)
{
    const QVarLengthArray<qint32, 4> siteOf = siteIndexes(sources);
    qsizetype inputs = 0;
    for (const DesktopDashboardWorldMapSite &source : sources)
        inputs += source.regions.size();
    std::vector<PendingRow> pending;
    // Most regions are named by all websites, in the same or other spellings: about one row
    // per site's list, with room for a quarter more of names that only one website gives.
    const qsizetype perSite = inputs / std::max<qsizetype>(1, sources.size());
    pending.reserve(size_t(std::min(inputs, perSite + perSite / 4 + 16)));
    RowFinder finder(aliases, pending);
    for (qsizetype siteIndex = 0; siteIndex < sources.size(); ++siteIndex) {
        for (const DesktopDashboardWorldMapRegion &region : sources[siteIndex].regions) {
            const qint32 row = finder.rowOf(region, sameText(region.country, region.code));
            if (row < 0)
                continue;
            // A negative value counts as missing.
            const bool present = region.value && *region.value >= 0;
            addValue(pending[size_t(row)], siteOf[siteIndex], present, present ? *region.value : 0);
        }
    }
    return pending;
}

// The join itself: the rows by id, sorted, then the report's rows made in that order.
void join(DesktopDashboardMapReport &report, const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const MapAliasIndex &aliases)
{
    const QList<DesktopDashboardWorldMapSite> sources = sourcesOf(regions, sites);
    std::vector<PendingRow> pending = pendingRows(sources, aliases);

    std::optional<qint64> largest;
    report.rows.reserve(qsizetype(pending.size()));
    report.playable.reserve(std::count_if(pending.cbegin(), pending.cend(),
        [&](const PendingRow &row) { return row.known >= 0 && aliases.known(row.known).point && isPositive(row); }));
    for (PendingRow *entry : sorted(pending)) {
        Row &row = report.rows.emplaceBack();
        row.id = std::move(entry->id);
        row.country = std::move(entry->country);
        if (entry->known >= 0) {
            const MapAliasIndex::Known &known = aliases.known(entry->known);
            if (known.hasRegion) {
                row.regionCode = known.code;
                row.point = known.point;
                row.representative = known.representative;
            }
        }
        row.values.reserve(entry->values.size());
        std::optional<qint64> rowLargest;
        for (const PendingRow::SiteValue &value : entry->values) {
            const DesktopDashboardWorldMapSite &site = sources[value.site];
            row.values.append({site.id, site.name, value.present ? std::optional(value.sum) : std::nullopt});
            if (value.present && (!rowLargest || value.sum > *rowLargest))
                rowLargest = value.sum;
        }
        if (!row.point) {
            ++report.unlocated;
        } else if (rowLargest && *rowLargest > 0) {
            if (!largest || *rowLargest > *largest)
                largest = rowLargest;
            report.playable.append(row);
        }
    }
    report.maximum = std::max(1.0, largest ? double(*largest) : 1.0);
}

} // namespace

DesktopDashboardMapReport::DesktopDashboardMapReport(
    const QList<DesktopDashboardWorldMapRegion> &regions, const QList<DesktopDashboardWorldMapSite> &sites)
{
    join(*this, regions, sites, MapAliasIndex::shared());
}

DesktopDashboardMapReport::DesktopDashboardMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    join(*this, regions, sites, MapAliasIndex(geography.aliases, byID, MapAliasIndex::Lifetime::index));
}

qint64 DesktopDashboardMapReport::total(const Row &row)
{
    std::optional<qint64> sum = 0;
    for (const Value &value : row.values)
        sum = add(sum, value.value);
    return sum.value_or(-1);
}

} // namespace nvl
