/*
 * Turns the geography's alias and region tables into a flat index that answers which id a key
 * stands for and what a row of that id shows. Building numbers the region ids first, then enters
 * each alias with the number of its target, so regions and aliases meet in one list of known ids.
 * With process lifetime, the shown texts and points are copied into two blocks sized beforehand,
 * and rows refer to them without owning them.
 */
#include "dashboard/charts/MapAliasIndex.h"

namespace nvl {

MapAliasIndex::MapAliasIndex(const QHash<QString, QString> &aliases,
    const QHash<QString, DesktopDashboardMapGeography::Region> &byID, Lifetime lifetime)
{
    // Must precede the first number() call, which already stores views into the blocks.
    if (lifetime == Lifetime::process)
        reserveBlocks(aliases, byID);
    m_numbers.reserve(byID.size() + 16);
    for (auto region = byID.cbegin(); region != byID.cend(); ++region)
        number(region.key(), byID, lifetime);
    // A power of two, so the mask can replace a modulo, and at least twice the alias count: 100
    // aliases give 256 slots. At most half the slots fill, so a probe for an absent key reaches an
    // empty one and ends.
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
    // id() answers −1 without reading the numbers in this case, so their memory is released.
    if (!m_idsMayBeKeys)
        m_numbers = {};
}

const MapAliasIndex &MapAliasIndex::shared()
{
    static const MapAliasIndex *index = new MapAliasIndex(
        DesktopDashboardMapGeography::shared().aliases, DesktopDashboardMapGeography::byID(), Lifetime::process);
    return *index;
}

void MapAliasIndex::add(const QString &key, qint32 id)
{
    const size_t hash = mapTextHash(key);
    size_t slot = hash & m_mask;
    while (m_slots[slot].id >= 0)
        slot = (slot + 1) & m_mask;
    // The offset is the block's length before the key is appended: with 10 units stored, a key of
    // 2 gets offset 10 and the next one 12.
    m_slots[slot] = {quint32(m_keys.size()), quint32(key.size()), quint32(hash >> 32), id};
    m_keys.insert(m_keys.end(), key.utf16(), key.utf16() + key.size());
}

qint32 MapAliasIndex::number(
    const QString &id, const QHash<QString, DesktopDashboardMapGeography::Region> &byID, Lifetime lifetime)
{
    if (const auto existing = m_numbers.constFind(id); existing != m_numbers.cend())
        return *existing;
    // The number is the position in m_known, so the entry must be appended before another id is
    // numbered.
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
void MapAliasIndex::reserveBlocks(
    const QHash<QString, QString> &aliases, const QHash<QString, DesktopDashboardMapGeography::Region> &byID)
{
    size_t units = 0;
    size_t numbers = 0;
    for (const DesktopDashboardMapGeography::Region &region : byID) {
        units += size_t(region.id.size() + region.code.value_or(QString()).size());
        numbers += size_t(region.point.value_or(DesktopDashboardMapGeography::Point()).size());
    }
    // An id shared by several aliases is counted each time though kept once, which only leaves
    // room to spare.
    for (const QString &id : aliases)
        units += size_t(id.size());
    m_texts.reserve(units);
    m_numbersBlock.reserve(numbers);
}

QString MapAliasIndex::kept(const QString &text, Lifetime lifetime)
{
    if (lifetime != Lifetime::process || text.isEmpty())
        return text;
    Q_ASSERT(m_texts.size() + size_t(text.size()) <= m_texts.capacity());
    // Taken before the insert, this is where the copy will begin; it holds because the reserved
    // capacity rules out a reallocation.
    const char16_t *start = m_texts.data() + m_texts.size();
    m_texts.insert(m_texts.end(), text.utf16(), text.utf16() + text.size());
    return QString::fromRawData(reinterpret_cast<const QChar *>(start), text.size());
}

DesktopDashboardMapGeography::Point MapAliasIndex::kept(
    const DesktopDashboardMapGeography::Point &point, Lifetime lifetime)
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
} // namespace nvl
