#include "model/ListingQuery.h"

#include "library/LibraryDatabase.h"
#include "library/SearchCancelled.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace nvl {

bool ListingQuery::belongsTo(const RecordKey &key, Language language)
{
    return key.locale == language || (key.locale == Language::zh && key.path.contains(u"/read/"_s));
}

QList<Entry> ListingQuery::run(std::stop_token stop) const
{
    if (!isKeyListShelf(shelf))
        return database->browse(language, shelf, text, category, true, stop);
    return text.isEmpty() ? listedKeys() : searchedKeys(stop);
}

SearchListing ListingQuery::firstPart(std::stop_token stop) const
{
    return database->browseExcerptingFirst(language, shelf, text, category, firstExcerptedRows, stop);
}

QList<Entry> ListingQuery::listedKeys() const
{
    QList<Entry> listed;
    for (const RecordKey &key : keys) {
        if (std::optional<Entry> entry = database->entry(key))
            listed.append(std::move(*entry));
    }
    return listed;
}

// Each language of the list is searched across every shelf; the hits are then put back
// into the list's own order, so the listing stays newest first and shows only matches.
QList<Entry> ListingQuery::searchedKeys(std::stop_token stop) const
{
    QList<Language> languages;
    for (const RecordKey &key : keys) {
        if (!languages.contains(key.locale))
            languages.append(key.locale);
    }

    QHash<RecordKey, Entry> found;
    for (const Language locale : languages) {
        if (stop.stop_requested())
            throw SearchCancelled();
        for (Entry &entry : database->browse(locale, Shelf::all, text, std::nullopt, true, stop))
            found.insert(entry.key, std::move(entry));
    }

    QList<Entry> listed;
    for (const RecordKey &key : keys) {
        const auto hit = found.constFind(key);
        if (hit != found.cend())
            listed.append(*hit);
    }
    return listed;
}

} // namespace nvl
