#include "home/landing/DiscoverLatest.h"

#include "library/LibraryDatabase.h"

#include <algorithm>

namespace nvl {

namespace {

constexpr qsizetype latestCount = 5;

} // namespace

QList<Entry> latestEntries(const QList<Entry> &journal, const QList<Entry> &blog)
{
    QList<Entry> joined = journal;
    joined.append(blog);
    // Date texts compare as plain strings: ISO dates order correctly that way and an
    // empty date, the smallest text, ends up last.
    std::stable_sort(joined.begin(), joined.end(), [](const Entry &a, const Entry &b) { return a.date > b.date; });
    if (joined.size() > latestCount)
        joined.resize(latestCount);
    return joined;
}

QList<Entry> shelfEntries(const LibraryDatabase *database, Language language, Shelf shelf)
{
    if (!database)
        return {};
    try {
        return database->browse(language, shelf, QString(), std::nullopt, false);
    } catch (const std::exception &) {
        // The page is rebuilt often and has no place for an error; an unreadable shelf shows as empty.
        return {};
    }
}

} // namespace nvl
