#include "home/collections/CollectionEntries.h"

#include "home/EntryDateOrder.h"
#include "library/FoldedText.h"
#include "library/LibraryDatabase.h"
#include "library/LocalizedOrder.h"
#include "model/Copy.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {

QString raw(CollectionStyle style)
{
    switch (style) {
    case CollectionStyle::list:
        return u"list"_s;
    case CollectionStyle::compact:
        return u"compact"_s;
    case CollectionStyle::cards:
        return u"cards"_s;
    case CollectionStyle::grid:
        return u"grid"_s;
    }
    return u"list"_s;
}

CollectionStyle collectionStyleFromRaw(const QString &text)
{
    for (const CollectionStyle style :
        {CollectionStyle::list, CollectionStyle::compact, CollectionStyle::cards, CollectionStyle::grid}) {
        if (raw(style) == text)
            return style;
    }
    return CollectionStyle::list;
}

namespace CollectionEntries {

bool belongs(const RecordKey &key, Language language)
{
    return key.locale == language || (key.locale == Language::zh && key.path.contains(u"/read/"_s));
}

QList<Entry> gather(const ReadingState &state, const LibraryDatabase *database, Shelf shelf)
{
    if (!database)
        return {};
    const QList<RecordKey> &keys = shelf == Shelf::saved ? state.saved : state.recent;
    QList<Entry> entries;
    for (const RecordKey &key : keys) {
        if (!belongs(key, state.language))
            continue;
        try {
            if (std::optional<Entry> entry = database->entry(key))
                entries.append(std::move(*entry));
        } catch (const std::exception &) {
            // The key stays in the reading state; the page simply has no row for it.
        }
    }
    return entries;
}

QList<CollectionChip> chips(const QList<Entry> &entries, Language language)
{
    const Copy copy(language);
    QList<CollectionChip> result {{std::nullopt, copy["all"_copy], entries.size()}};
    for (const Shelf shelf : collections()) {
        if (shelf == Shelf::all)
            continue;
        const qsizetype count = std::count_if(
            entries.begin(), entries.end(), [shelf](const Entry &entry) { return entry.shelf == shelf; });
        if (count > 0)
            result.append({shelf, copy[CopyKey(raw(shelf))], count});
    }
    return result;
}

bool matches(const Entry &entry, const QString &query)
{
    const FoldedText text(entry.title + u' ' + entry.summary + u' ' + entry.category);
    return text.find(FoldedText::key(query)).has_value();
}

QList<Entry> filtered(
    const QList<Entry> &entries, const std::optional<Shelf> &filter, const QString &query, const QString &sort)
{
    QList<Entry> result;
    for (const Entry &entry : entries) {
        if (filter && entry.shelf != *filter)
            continue;
        if (!query.isEmpty() && !matches(entry, query))
            continue;
        result.append(entry);
    }
    if (sort == titleSort)
        sortByTitle(result);
    else if (sort == dateSort)
        sortByDate(result);
    return result;
}

void sortByTitle(QList<Entry> &entries)
{
    const QCollator collator = localizedCollator();
    std::stable_sort(entries.begin(), entries.end(),
        [&collator](const Entry &a, const Entry &b) { return collator.compare(a.title, b.title) < 0; });
}

std::optional<Shelf> filterAfterChange(const std::optional<Shelf> &filter, const QList<Entry> &entries)
{
    if (!filter)
        return filter;
    const bool present
        = std::any_of(entries.begin(), entries.end(), [&filter](const Entry &entry) { return entry.shelf == *filter; });
    return present ? filter : std::nullopt;
}

double progress(const ReadingState &state, const Entry &entry)
{
    return state.progress.value(entry.key.id(), 0.0);
}

qint64 percent(double progress)
{
    const double scaled = std::trunc(progress * 100);
    // 2^63 is exactly representable; every double below it (and from -2^63 up) converts.
    constexpr double limit = 9223372036854775808.0;
    if (!(scaled >= -limit && scaled < limit))
        return 0;
    return static_cast<qint64>(scaled);
}

} // namespace CollectionEntries
} // namespace nvl
