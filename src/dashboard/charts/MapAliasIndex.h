#pragma once

#include "dashboard/charts/DesktopDashboardMapGeography.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace nvl {

// The lookups of the world map's join: a hash of short texts, an open-addressed index
// over entries kept elsewhere, and the alias table with its ids numbered.

// Four UTF-16 units per multiply, folded: the texts are short, and a seeded qHash costs
// more than the probe it serves.
inline size_t mapTextHash(QStringView text)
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

// Whether `length` units at `left` and `right` are the same. Keys are a few words long: a
// loop of words costs less than a call to memcmp().
inline bool sameUnits(const char16_t *left, const char16_t *right, size_t length)
{
    for (; length >= 4; length -= 4, left += 4, right += 4) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, left, 8);
        std::memcpy(&b, right, 8);
        if (a != b)
            return false;
    }
    for (; length > 0; --length) {
        if (*left++ != *right++)
            return false;
    }
    return true;
}

// Open addressing over entries kept elsewhere: a slot holds a text's hash and the index of
// its entry; the caller compares the texts. It starts empty and doubles at half full, so
// a join that never needs it allocates nothing.
class MapTextIndex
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
class MapAliasIndex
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

    // How long the rows made from the index may live: no longer than the index, or as
    // long as the process (the index is then never freed, see shared()).
    enum class Lifetime { index, process };

    MapAliasIndex(const QHash<QString, QString> &aliases,
        const QHash<QString, DesktopDashboardMapGeography::Region> &byID, Lifetime lifetime);
    Q_DISABLE_COPY_MOVE(MapAliasIndex)

    // The index of the shared geography, built on first use from any thread and never
    // freed: the rows of every report share its texts and points.
    static const MapAliasIndex &shared();

    // The id number an alias gives `key` of `hash` (see mapTextHash()), else −1.
    qint32 alias(QStringView key, size_t hash) const
    {
        const auto tag = quint32(hash >> 32);
        const auto length = quint32(key.size());
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot &at = m_slots[slot];
            if (at.id < 0)
                return -1;
            if (at.tag == tag && at.length == length && sameUnits(m_keys.data() + at.offset, key.utf16(), length))
                return at.id;
        }
    }

    // The number of an id written as `key`, a key no alias has; else −1.
    qint32 id(QStringView key) const { return m_idsMayBeKeys ? m_numbers.value(key.toString(), -1) : -1; }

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

    void add(const QString &key, qint32 id);
    qint32 number(
        const QString &id, const QHash<QString, DesktopDashboardMapGeography::Region> &byID, Lifetime lifetime);
    void reserveBlocks(
        const QHash<QString, QString> &aliases, const QHash<QString, DesktopDashboardMapGeography::Region> &byID);
    QString kept(const QString &text, Lifetime lifetime);
    DesktopDashboardMapGeography::Point kept(const DesktopDashboardMapGeography::Point &point, Lifetime lifetime);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<char16_t> m_keys;
    std::vector<Known> m_known;
    QHash<QString, qint32> m_numbers;
    bool m_idsMayBeKeys = false;
    std::vector<char16_t> m_texts;
    std::vector<double> m_numbersBlock;
};

} // namespace nvl
