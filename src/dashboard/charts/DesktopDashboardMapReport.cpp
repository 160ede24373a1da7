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

// Four UTF-16 units per multiply, folded: the texts are short, and a seeded qHash costs
// more than the probe it serves.
size_t hashOf(QStringView text)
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
        // Two, four or six bytes, read as pieces of fixed size: bytes copied one by one
        // into a word and read back at once would wait for the stores.
        quint64 word = 0;
        if (left >= 4) {
            quint32 low;
            std::memcpy(&low, bytes, 4);
            word = low;
            if (left == 6) {
                quint16 high;
                std::memcpy(&high, bytes + 4, 2);
                word |= quint64(high) << 32;
            }
        } else {
            quint16 low;
            std::memcpy(&low, bytes, 2);
            word = low;
        }
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
    }
    return size_t(hash ^ (hash >> 29));
}

// Open addressing over entries kept elsewhere: a slot holds a text's hash and the index of
// its entry; the caller compares the texts. It starts empty and doubles at half full, so
// a join that never needs it allocates nothing.
class FlatIndex
{
public:
    // The entry of a text of `hash` that `equal(entry)` accepts, else −1.
    template<typename Equal> qsizetype find(size_t hash, Equal equal) const
    {
        if (m_slots.empty())
            return -1;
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
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(hash, entry);
        ++m_count;
    }

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype entry = -1;
    };

    void place(size_t hash, qsizetype entry)
    {
        size_t slot = hash & m_mask;
        while (m_slots[slot].entry >= 0)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = {hash, entry};
    }

    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.entry >= 0)
                place(slot.hash, slot.entry);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The alias table as the join reads it. The ids are numbered (every alias value and every
// region id once), each number with what a row of that id shows; the keys lie in one
// block of text, and a slot holds a key's place, length and a part of its hash, so a probe
// reads the key's units only when all of those agree. For the shared geography the texts
// and points the rows show are built over blocks that live as long as the process, so
// rows copy them without touching a reference count.
class AliasIndex
{
public:
    // What a row of one id shows.
    struct Known
    {
        QString id;
        // Whether the geography has a region of that id; then its code, point and kind.
        bool hasRegion = false;
        std::optional<QString> code;
        std::optional<DesktopDashboardMapGeography::Point> point;
        bool representative = false;
    };

    enum class Lifetime { join, process };

    AliasIndex(const QHash<QString, QString> &aliases, const QHash<QString, DesktopDashboardMapGeography::Region> &byID,
        Lifetime lifetime)
    {
        if (lifetime == Lifetime::process)
            reserveBlocks(aliases, byID);
        m_numbers.reserve(byID.size() + 16);
        for (auto region = byID.cbegin(); region != byID.cend(); ++region)
            number(region.key(), byID, lifetime);
        size_t capacity = 16;
        while (capacity < size_t(aliases.size()) * 2)
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, Slot {});
        size_t keyUnits = 0;
        for (auto alias = aliases.cbegin(); alias != aliases.cend(); ++alias)
            keyUnits += size_t(alias.key().size());
        m_keys.reserve(keyUnits);
        for (auto alias = aliases.cbegin(); alias != aliases.cend(); ++alias)
            add(alias.key(), number(alias.value(), byID, lifetime));
        // A key that no alias has is a row id of its own; it joins a known id only when it is
        // that id's text, and only ids written like keys can be.
        for (const Known &known : m_known)
            m_idsMayBeKeys = m_idsMayBeKeys || DesktopDashboardMapGeography::key(known.id) == known.id;
        if (!m_idsMayBeKeys)
            m_numbers = {};
    }

    // The id number an alias gives `key` of `hash` (see hashOf()), else −1.
    qint32 alias(QStringView key, size_t hash) const
    {
        const auto tag = quint32(hash >> 32);
        const auto length = quint32(key.size());
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot &at = m_slots[slot];
            if (at.id < 0)
                return -1;
            if (at.tag == tag && at.length == length
                && std::memcmp(m_keys.data() + at.offset, key.utf16(), length * sizeof(char16_t)) == 0)
                return at.id;
        }
    }

    // The number of an id written as `key`, a key no alias has; else −1.
    qint32 id(const QString &key) const { return m_idsMayBeKeys ? m_numbers.value(key, -1) : -1; }

    qsizetype idCount() const { return qsizetype(m_known.size()); }
    const Known &known(qint32 number) const { return m_known[size_t(number)]; }

private:
    struct Slot
    {
        quint32 offset = 0;
        quint32 length = 0;
        quint32 tag = 0;
        qint32 id = -1;
    };

    void add(const QString &key, qint32 id)
    {
        const size_t hash = hashOf(key);
        size_t slot = hash & m_mask;
        while (m_slots[slot].id >= 0)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = {quint32(m_keys.size()), quint32(key.size()), quint32(hash >> 32), id};
        m_keys.insert(m_keys.end(), key.utf16(), key.utf16() + key.size());
    }

    qint32 number(
        const QString &id, const QHash<QString, DesktopDashboardMapGeography::Region> &byID, Lifetime lifetime)
    {
        if (const auto existing = m_numbers.constFind(id); existing != m_numbers.cend())
            return *existing;
        const auto number = qint32(m_known.size());
        m_numbers.insert(id, number);
        Known known;
        known.id = kept(id, lifetime);
        if (const auto region = byID.constFind(id); region != byID.cend()) {
            known.hasRegion = true;
            if (region->code)
                known.code = kept(*region->code, lifetime);
            if (region->point)
                known.point = kept(*region->point, lifetime);
            known.representative = region->representative;
        }
        m_known.push_back(std::move(known));
        return number;
    }

    // The blocks never grow once made: the texts and points built over them stay valid.
    void reserveBlocks(
        const QHash<QString, QString> &aliases, const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
    {
        size_t units = 0;
        size_t numbers = 0;
        for (const DesktopDashboardMapGeography::Region &region : byID) {
            units += size_t(region.id.size() + region.code.value_or(QString()).size());
            numbers += size_t(region.point.value_or(DesktopDashboardMapGeography::Point()).size());
        }
        for (const QString &id : aliases)
            units += size_t(id.size());
        m_texts.reserve(units);
        m_numbersBlock.reserve(numbers);
    }

    QString kept(const QString &text, Lifetime lifetime)
    {
        if (lifetime != Lifetime::process || text.isEmpty())
            return text;
        Q_ASSERT(m_texts.size() + size_t(text.size()) <= m_texts.capacity());
        const char16_t *start = m_texts.data() + m_texts.size();
        m_texts.insert(m_texts.end(), text.utf16(), text.utf16() + text.size());
        return QString::fromRawData(reinterpret_cast<const QChar *>(start), text.size());
    }

    DesktopDashboardMapGeography::Point kept(const DesktopDashboardMapGeography::Point &point, Lifetime lifetime)
    {
        if (lifetime != Lifetime::process || point.isEmpty())
            return point;
        Q_ASSERT(m_numbersBlock.size() + size_t(point.size()) <= m_numbersBlock.capacity());
        double *start = m_numbersBlock.data() + m_numbersBlock.size();
        m_numbersBlock.insert(m_numbersBlock.end(), point.cbegin(), point.cend());
        // Without a header the list owns nothing and copies of it count nothing, as with
        // QString::fromRawData().
        return DesktopDashboardMapGeography::Point(QArrayDataPointer<double>(nullptr, start, point.size()));
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<char16_t> m_keys;
    std::vector<Known> m_known;
    QHash<QString, qint32> m_numbers;
    bool m_idsMayBeKeys = false;
    std::vector<char16_t> m_texts;
    std::vector<double> m_numbersBlock;
};

// The shared geography's alias index, built on first use from any thread. Never freed: the
// rows of every report share its texts and points.
const AliasIndex &sharedAliasIndex()
{
    static const AliasIndex *index = new AliasIndex(DesktopDashboardMapGeography::shared().aliases,
        DesktopDashboardMapGeography::byID(), AliasIndex::Lifetime::process);
    return *index;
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

// The rows of the input regions as they are met: a row per region id, found through the
// aliases by the id's number, else by the key of a text no alias has.
class RowFinder
{
public:
    RowFinder(const AliasIndex &aliases, std::vector<PendingRow> &rows)
        : m_aliases(aliases)
        , m_rows(rows)
        , m_rowOfKnown(size_t(aliases.idCount()), -1)
    {
    }

    // The row of an input region, made when new: an alias of its code's key, else of its
    // name's; else the code's own key, else the name's. −1 when both keys are empty.
    // `oneText` when the name is the code; `decompose` when the code needs NFKD.
    qint32 rowOf(const DesktopDashboardWorldMapRegion &region, bool oneText, bool decompose)
    {
        m_codeKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.code, decompose, m_codeKey);
        const size_t codeHash = hashOf(m_codeKey);
        if (const qint32 known = m_aliases.alias(m_codeKey, codeHash); known >= 0)
            return rowOfKnown(known, region);
        // The dashboard passes the name as the code too: one key serves both.
        if (oneText)
            return rowOfKey(m_codeKey, codeHash, region);
        m_countryKey.truncate(0);
        DesktopDashboardMapGeography::appendKey(region.country, m_countryKey);
        const size_t countryHash = hashOf(m_countryKey);
        if (const qint32 known = m_aliases.alias(m_countryKey, countryHash); known >= 0)
            return rowOfKnown(known, region);
        return m_codeKey.isEmpty() ? rowOfKey(m_countryKey, countryHash, region)
                                   : rowOfKey(m_codeKey, codeHash, region);
    }

private:
    qint32 rowOfKnown(qint32 known, const DesktopDashboardWorldMapRegion &region)
    {
        qint32 &row = m_rowOfKnown[size_t(known)];
        if (row < 0) {
            m_rows.push_back({m_aliases.known(known).id, region.country, known, {}, 0});
            row = qint32(m_rows.size()) - 1;
        }
        return row;
    }

    qint32 rowOfKey(const QString &key, size_t hash, const DesktopDashboardWorldMapRegion &region)
    {
        if (key.isEmpty())
            return -1;
        if (const qint32 known = m_aliases.id(key); known >= 0)
            return rowOfKnown(known, region);
        qsizetype row = m_rowOfKey.find(hash, [&](qsizetype entry) { return m_rows[size_t(entry)].id == key; });
        if (row < 0) {
            // A text of its own size: the buffer stays the finder's.
            m_rows.push_back({QString(key.constData(), key.size()), region.country, -1, {}, 0});
            row = qsizetype(m_rows.size()) - 1;
            m_rowOfKey.insert(hash, row);
        }
        return qint32(row);
    }

    const AliasIndex &m_aliases;
    std::vector<PendingRow> &m_rows;
    // By id number; −1 until the row is made.
    std::vector<qint32> m_rowOfKnown;
    FlatIndex m_rowOfKey;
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
std::vector<PendingRow> pendingRows(const QList<DesktopDashboardWorldMapSite> &sources, const AliasIndex &aliases)
{
    const QVarLengthArray<qint32, 4> siteOf = siteIndexes(sources);
    qsizetype inputs = 0;
    for (const DesktopDashboardWorldMapSite &source : sources)
        inputs += source.regions.size();
    std::vector<PendingRow> pending;
    // Most regions are named by all websites: about one row per site's list.
    pending.reserve(size_t(inputs / std::max<qsizetype>(1, sources.size()) + 1));
    RowFinder finder(aliases, pending);
    // A text seen before (as both code and name) finds its row in one lookup, where its key
    // needs the decomposition. Row −1 marks a text without a key.
    struct SeenText
    {
        QStringView text;
        qint32 row;
    };
    std::vector<SeenText> seenTexts;
    FlatIndex rowOfText;
    for (qsizetype siteIndex = 0; siteIndex < sources.size(); ++siteIndex) {
        for (const DesktopDashboardWorldMapRegion &region : sources[siteIndex].regions) {
            const bool oneText = sameText(region.country, region.code);
            const bool decompose = DesktopDashboardMapGeography::keyNeedsDecomposition(region.code);
            qint32 row = -1;
            if (oneText && decompose) {
                const size_t textHash = hashOf(region.code);
                const qsizetype seen = rowOfText.find(
                    textHash, [&](qsizetype entry) { return seenTexts[size_t(entry)].text == region.code; });
                if (seen >= 0) {
                    row = seenTexts[size_t(seen)].row;
                } else {
                    row = finder.rowOf(region, oneText, decompose);
                    // The sources outlive the join: their texts serve as keys as they stand.
                    seenTexts.push_back({region.code, row});
                    rowOfText.insert(textHash, qsizetype(seenTexts.size()) - 1);
                }
            } else {
                row = finder.rowOf(region, oneText, decompose);
            }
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
    const QList<DesktopDashboardWorldMapSite> &sites, const AliasIndex &aliases)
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
            const AliasIndex::Known &known = aliases.known(entry->known);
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
    join(*this, regions, sites, sharedAliasIndex());
}

DesktopDashboardMapReport::DesktopDashboardMapReport(const QList<DesktopDashboardWorldMapRegion> &regions,
    const QList<DesktopDashboardWorldMapSite> &sites, const DesktopDashboardMapGeography &geography,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    join(*this, regions, sites, AliasIndex(geography.aliases, byID, AliasIndex::Lifetime::join));
}

qint64 DesktopDashboardMapReport::total(const Row &row)
{
    std::optional<qint64> sum = 0;
    for (const Value &value : row.values)
        sum = add(sum, value.value);
    return sum.value_or(-1);
}

} // namespace nvl
