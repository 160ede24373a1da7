#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The orders of the dashboard report. Every list the report sorts is sorted stably, texts
// by their Unicode code points (no locale, no case folding), and counts with an absent
// count ranked as -1, below every known count.

namespace nvl {

// Compares two texts by their code points: negative, zero or positive. QString::compare
// orders UTF-16 units, which puts every character above U+FFFF (a surrogate pair,
// U+D800-U+DFFF) before the characters U+E000-U+FFFF; here a pair counts as the one code
// point it encodes. A surrogate without its partner counts as its own value.
inline int compareCodePoints(QStringView a, QStringView b) noexcept
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    // The texts part inside a surrogate pair when the shared unit before them opens one:
    // decode from that unit.
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    const auto decode = [](QStringView text, qsizetype &at) -> char32_t {
        const char16_t unit = text[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode())) {
            const char32_t point = QChar::surrogateToUcs4(unit, text[at + 1].unicode());
            at += 2;
            return point;
        }
        ++at;
        return unit;
    };
    qsizetype atA = i;
    qsizetype atB = i;
    while (atA < a.size() && atB < b.size()) {
        const char32_t pointA = decode(a, atA);
        const char32_t pointB = decode(b, atB);
        if (pointA != pointB)
            return pointA < pointB ? -1 : 1;
    }
    if (atA < a.size())
        return 1;
    return atB < b.size() ? -1 : 0;
}

inline bool codePointLess(QStringView a, QStringView b) noexcept
{
    return compareCodePoints(a, b) < 0;
}

// The rank of a count in a descending order: an absent count ranks as -1.
template<typename Integer> constexpr Integer countRank(const std::optional<Integer> &count) noexcept
{
    return count.value_or(Integer(-1));
}

// Sorts `rows` (a std::vector or a QList) stably by their count descending (absent as -1), rows of equal rank by
// their text ascending in code-point order. `count` gives a row's optional count and `text`
// its text; each is asked once per row, so a text put together for the order is built
// once and not at every comparison.
template<typename Rows, typename Count, typename Text> void sortByCount(Rows &rows, Count count, Text text)
{
    using Row = typename Rows::value_type;
    struct Key
    {
        decltype(countRank(count(std::declval<const Row &>()))) rank;
        QString text;
        std::size_t index;
    };
    const auto size = std::size_t(rows.size());
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t index = 0; index < size; ++index)
        keys.push_back(Key {countRank(count(rows[index])), QString(text(rows[index])), index});
    std::stable_sort(keys.begin(), keys.end(), [](const Key &left, const Key &right) {
        if (left.rank != right.rank)
            return left.rank > right.rank;
        return codePointLess(left.text, right.text);
    });
    // Put the rows in their places in place, cycle by cycle: a new list of rows would be a
    // second large allocation for every sort.
    for (std::size_t place = 0; place < size; ++place) {
        if (keys[place].index == place)
            continue;
        Row carried = std::move(rows[place]);
        std::size_t at = place;
        for (;;) {
            const std::size_t from = keys[at].index;
            keys[at].index = at;
            if (from == place) {
                rows[at] = std::move(carried);
                break;
            }
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}

} // namespace nvl
