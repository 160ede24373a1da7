#include "home/discover/DiscoverLatest.h"

#include "home/EntryDateOrder.h"
#include "library/LibraryDatabase.h"

namespace nvl {

namespace {

constexpr qsizetype latestCount = 5;

} // namespace

QList<Entry> latestEntries(const QList<Entry> &journal, const QList<Entry> &blog)
{
    QList<Entry> joined = journal;
    joined.append(blog);
    sortByDate(joined);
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
