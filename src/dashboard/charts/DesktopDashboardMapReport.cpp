#include "dashboard/charts/DesktopDashboardMapReport.h"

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

// Open addressing over entries kept elsewhere: a slot holds a text's hash and the index of
// its entry; the caller compares the texts. One allocation for the whole join, where a
// QHash<QString, …> allocates as it grows and copies each key it holds.
class FlatIndex
{
public:
    explicit FlatIndex(qsizetype count)
    {
        size_t capacity = 16;
        while (capacity < size_t(count) * 2)
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, Slot {});
    }

    // Four UTF-16 units per multiply, folded: the texts are short, and a seeded qHash
    // costs more than the probe it serves.
    static size_t hashOf(QStringView text)
    {
        const char *bytes = reinterpret_cast<const char *>(text.utf16());
        qsizetype left = text.size() * qsizetype(sizeof(char16_t));
        quint64 hash = 0xcbf29ce484222325ULL ^ quint64(left);
        for (; left >= 8; left -= 8, bytes += 8) {
            quint64 word;
            std::memcpy(&word, bytes, 8);
            hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
            hash ^= hash >> 32;
        }
        if (left > 0) {
            quint64 word = 0;
            std::memcpy(&word, bytes, size_t(left));
            hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
        }
        return size_t(hash ^ (hash >> 29));
    }

    // The entry of a text of `hash` that `equal(entry)` accepts, else −1.
    template<typename Equal> qsizetype find(size_t hash, Equal equal) const
    {
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot &at = m_slots[slot];
            if (at.entry < 0)
                return -1;
            if (at.hash == hash && equal(at.entry))
                return at.entry;
        }
    }

    // Adds an entry whose text find() has just missed.
    void insert(size_t hash, qsizetype entry)
    {
        size_t slot = hash & m_mask;
        while (m_slots[slot].entry >= 0)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = {hash, entry};
    }

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype entry = -1;
    };

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The alias table as the join reads it: each key with its region id and the region of
// that id, in one open-addressed table. Built once for the shared geography: a QHash
// lookup hashes and compares the key with Qt's seeded hash, and each row then looked its
// region up a second time by id.
class AliasIndex
{
public:
    struct Entry
    {
        QString key;
        QString id;
        const DesktopDashboardMapGeography::Region *region = nullptr;
    };

    AliasIndex(const QHash<QString, QString> &aliases, const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
        : m_index(aliases.size())
    {
        m_entries.reserve(size_t(aliases.size()));
        for (auto alias = aliases.cbegin(); alias != aliases.cend(); ++alias) {
            const auto region = byID.constFind(alias.value());
            m_entries.push_back({alias.key(), alias.value(), region != byID.cend() ? &*region : nullptr});
            m_index.insert(FlatIndex::hashOf(alias.key()), qsizetype(m_entries.size()) - 1);
        }
    }

    const Entry *find(const QString &key) const
    {
        const qsizetype entry = m_index.find(
            FlatIndex::hashOf(key), [&](qsizetype candidate) { return m_entries[size_t(candidate)].key == key; });
        return entry >= 0 ? &m_entries[size_t(entry)] : nullptr;
    }

private:
    std::vector<Entry> m_entries;
    FlatIndex m_index;
};

// The shared geography's alias index, built on first use from any thread.
const AliasIndex &sharedAliasIndex()
{
    static const AliasIndex index(DesktopDashboardMapGeography::shared().aliases, DesktopDashboardMapGeography::byID());
    return index;
}

// What an input region names: the region id and, when the id is an alias's, that alias
// (whose region the join then has without a lookup by id).
struct Found
{
    const QString *id = nullptr;
    const AliasIndex::Entry *alias = nullptr;
};

// Finds region ids without making a text per lookup: the keys are written into two
// buffers that live as long as the finder, and an id is copied out only for a new row.
class RegionFinder
{
public:
    explicit RegionFinder(const AliasIndex &aliases)
        : m_aliases(aliases)
    {
    }

    // The region id of an input region: an alias of its code, else of its name, else the
    // code's own key, else the name's. Empty when both keys are. Valid until the next call.
    Found find(const DesktopDashboardWorldMapRegion &region)
    {
        m_codeKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.code, m_codeKey);
        if (const AliasIndex::Entry *alias = m_aliases.find(m_codeKey))
            return {&alias->id, alias};
        // The dashboard passes the name as the code too: one key serves both.
        if (sameText(region.country, region.code))
            return {&m_codeKey, nullptr};
        m_countryKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.country, m_countryKey);
        if (const AliasIndex::Entry *alias = m_aliases.find(m_countryKey))
            return {&alias->id, alias};
        return {m_codeKey.isEmpty() ? &m_countryKey : &m_codeKey, nullptr};
    }

private:
    const AliasIndex &m_aliases;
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
    // The region of the id; none when the geography has no region of that id.
    const DesktopDashboardMapGeography::Region *region = nullptr;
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
    // The rows lie in the order they were met: their addresses keep that order among equals.
    std::sort(order.begin(), order.end(), [](const PendingRow *left, const PendingRow *right) {
        return left->total != right->total ? left->total > right->total : left < right;
    });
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

// The join itself, over the aliases as an index and the regions by id.
void join(DesktopDashboardMapReport &report, const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const AliasIndex &aliases,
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

    // Rows in the order they were first met, found by id.
    std::vector<PendingRow> pending;
    // Most regions are named by all websites: about one row per site's list.
    pending.reserve(size_t(inputs / std::max<qsizetype>(1, sources.size()) + 1));
    FlatIndex rowIndex(inputs);
    RegionFinder finder(aliases);
    // The websites mostly name the same countries with the same texts: a text seen before
    // (as both code and name) finds its row in one lookup. Row −1 marks a text without a key.
    struct SeenText
    {
        QStringView text;
        qsizetype row;
    };
    std::vector<SeenText> seenTexts;
    seenTexts.reserve(size_t(inputs));
    FlatIndex rowOfText(inputs);
    for (qsizetype siteIndex = 0; siteIndex < sources.size(); ++siteIndex) {
        for (const DesktopDashboardWorldMapRegion &region : sources[siteIndex].regions) {
            const bool oneText = sameText(region.country, region.code);
            const size_t textHash = oneText ? FlatIndex::hashOf(region.code) : 0;
            qsizetype row = -1;
            if (const qsizetype seen = oneText
                    ? rowOfText.find(textHash, [&](qsizetype entry) { return seenTexts[entry].text == region.code; })
                    : -1;
                seen >= 0) {
                row = seenTexts[seen].row;
            } else {
                const Found found = finder.find(region);
                const QString &id = *found.id;
                if (!id.isEmpty()) {
                    const size_t idHash = FlatIndex::hashOf(id);
                    row = rowIndex.find(idHash, [&](qsizetype entry) { return pending[entry].id == id; });
                    if (row < 0) {
                        const DesktopDashboardMapGeography::Region *known = nullptr;
                        if (found.alias) {
                            known = found.alias->region;
                        } else if (const auto byId = byID.constFind(id); byId != byID.cend()) {
                            known = &*byId;
                        }
                        // Shares the finder's buffer until its next key, which then gets a new one.
                        pending.push_back({id, region.country, known, {}, 0});
                        row = qsizetype(pending.size()) - 1;
                        rowIndex.insert(idHash, row);
                    }
                }
                if (oneText) {
                    // The sources outlive the join: their texts serve as keys as they stand.
                    seenTexts.push_back({region.code, row});
                    rowOfText.insert(textHash, qsizetype(seenTexts.size()) - 1);
                }
            }
            if (row < 0)
                continue;
            const std::optional<qint64> value = region.value && *region.value >= 0 ? region.value : std::nullopt;
            addValue(pending[row], siteOf[siteIndex], value);
        }
    }

    std::optional<qint64> largest;
    report.rows.reserve(qsizetype(pending.size()));
    report.playable.reserve(qsizetype(pending.size()));
    for (PendingRow *entry : sorted(pending)) {
        Row row;
        row.id = std::move(entry->id);
        row.country = std::move(entry->country);
        if (const DesktopDashboardMapGeography::Region *known = entry->region) {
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
            ++report.unlocated;
        } else if (positive) {
            for (const Value &value : std::as_const(row.values)) {
                if (value.value && (!largest || *value.value > *largest))
                    largest = value.value;
            }
            report.playable.append(row);
        }
        report.rows.append(std::move(row));
    }
    report.maximum = std::max(1.0, largest ? double(*largest) : 1.0);
}

} // namespace

DesktopDashboardMapReport::DesktopDashboardMapReport(
    const QList<DesktopDashboardWorldMapRegion> &regions, const QList<DesktopDashboardWorldMapSite> &sites)
{
    join(*this, regions, sites, sharedAliasIndex(), DesktopDashboardMapGeography::byID());
}

DesktopDashboardMapReport::DesktopDashboardMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    join(*this, regions, sites, AliasIndex(geography.aliases, byID), byID);
}

qint64 DesktopDashboardMapReport::total(const Row &row)
{
    std::optional<qint64> sum = 0;
    for (const Value &value : row.values)
        sum = add(sum, value.value);
    return sum.value_or(-1);
}

} // namespace nvl
