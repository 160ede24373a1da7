#include "library/LibraryDatabase.h"
#include "model/ListingQuery.h"
#include "model/ReaderModel.h"
#include "model/RunOnWorker.h"

#include <QFuture>
#include <exception>
#include <functional>
#include <memory>

namespace nvl {

// --- Categories and listing -----------------------------------------------------------

// The categories of the language and shelf are looked up by a worker too: until they
// arrive the previous ones stay, and a look-up replaced meanwhile is dropped, so the
// categories shown always belong to one language and shelf.
void ReaderModel::refreshCategories()
{
    m_categoriesStop.request_stop();
    m_categoriesStop = std::stop_source();
    const bool offered = m_database && m_selectedShelf != Shelf::all && !ListingQuery::isKeyListShelf(m_selectedShelf)
        && !isSitePageShelf(m_selectedShelf);
    if (!offered) {
        assign(Field::categories, m_categories, QStringList());
        return;
    }
    runOnWorker<QStringList>(
        this,
        [database = m_database, language = m_preferences.language, shelf = m_selectedShelf] {
            try {
                return database->categories(language, shelf);
            } catch (const std::exception &) {
                // The category row is an aid; without it the whole shelf is still listed.
                return QStringList();
            }
        },
        [this, stop = m_categoriesStop.get_token()](QFuture<QStringList> found) {
            if (!stop.stop_requested())
                assign(Field::categories, m_categories, found.result());
        });
}

// Every listing is computed on a worker thread over the values captured now, so the
// window never waits for the package. A search first waits for the typing to pause. The
// next re-listing requests a stop: a search stops matching, and a result that still
// arrives is dropped, so a replaced listing is never shown. Until the result is
// published, `listing` is true and `entries` keeps the previous listing.
void ReaderModel::refresh()
{
    cancelListing();
    assign(Field::searching, m_searching, false);
    if (!m_database || isSitePageShelf(m_selectedShelf)) {
        assign(Field::entries, m_entries, QList<Entry>());
        assign(Field::listing, m_listing, false);
        openFirstListedEntry();
        return;
    }

    ListingQuery listing = capturedListing();
    const std::stop_token stop = m_listingStop.get_token();
    assign(Field::listing, m_listing, true);
    if (listing.text.isEmpty()) {
        startListing(std::move(listing), false, stop);
        return;
    }
    // The first entry of a search is never opened for a language change: with a search
    // on its way the reader is cleared.
    if (m_pendingOpening == PendingOpening::firstListedEntry)
        select(std::nullopt, false);
    assign(Field::searching, m_searching, true);
    m_searchTask = m_clock->singleShot(
        searchDelay, [this, listing = std::move(listing), stop] { startListing(listing, true, stop); });
}

ListingQuery ReaderModel::capturedListing() const
{
    ListingQuery listing;
    listing.database = m_database;
    listing.language = m_preferences.language;
    listing.shelf = m_selectedShelf;
    listing.category = m_category;
    listing.text = m_query.trimmed();
    for (const RecordKey &key : m_selectedShelf == Shelf::recent ? m_preferences.recent : m_preferences.saved) {
        if (ListingQuery::belongsTo(key, listing.language))
            listing.keys.append(key);
    }
    return listing;
}

void ReaderModel::startListing(ListingQuery listing, bool searched, std::stop_token stop)
{
    if (listing.listsInParts()) {
        startSearchInParts(std::move(listing), stop);
        return;
    }
    runOnWorker<QList<Entry>>(
        this, [listing = std::move(listing), stop] { return listing.run(stop); },
        [this, searched, stop](QFuture<QList<Entry>> listed) {
            if (!stop.stop_requested())
                publishListing([&listed] { return listed.result(); }, searched);
        });
}

// Building the excerpts of every hit takes longer than finding the hits: the listing is
// shown as soon as the hits are known, with the excerpts of the rows in sight, and is
// replaced by the same listing with every excerpt once those are built. `searching`
// stays set until then; a stop drops whichever part is still on its way.
void ReaderModel::startSearchInParts(ListingQuery listing, std::stop_token stop)
{
    std::shared_ptr<const LibraryDatabase> database = listing.database;
    runOnWorker<SearchListing>(
        this, [listing = std::move(listing), stop] { return listing.firstPart(stop); },
        [this, database = std::move(database), stop](QFuture<SearchListing> firstPart) {
            if (stop.stop_requested())
                return;
            SearchListing found;
            try {
                found = firstPart.result();
            } catch (const std::exception &) {
                publishListing([&firstPart] { return firstPart.result().entries; }, true);
                return;
            }
            if (found.complete()) {
                publishListing([&found] { return std::move(found.entries); }, true);
                return;
            }
            assign(Field::entries, m_entries, found.entries);
            runOnWorker<QList<Entry>>(
                this,
                [database, found = std::move(found), stop]() mutable {
                    database->addRemainingSnippets(found, stop);
                    return std::move(found.entries);
                },
                [this, stop](QFuture<QList<Entry>> listed) {
                    if (!stop.stop_requested())
                        publishListing([&listed] { return listed.result(); }, true);
                });
        });
}

// A plain listing that fails keeps the previous listing under the error; a search that
// fails empties it.
void ReaderModel::publishListing(const std::function<QList<Entry>()> &listed, bool searched)
{
    try {
        assign(Field::entries, m_entries, listed());
    } catch (const std::exception &) {
        if (searched) {
            assign(Field::searching, m_searching, false);
            assign(Field::entries, m_entries, QList<Entry>());
        }
        assign(Field::loadError, m_loadError, true);
    }
    if (m_searching)
        assign(Field::searching, m_searching, false);
    assign(Field::listing, m_listing, false);
    openFirstListedEntry();
}

void ReaderModel::cancelListing()
{
    m_listingStop.request_stop();
    m_listingStop = std::stop_source();
    m_searchTask.reset();
}

void ReaderModel::openFirstListedEntry()
{
    if (m_pendingOpening != PendingOpening::firstListedEntry)
        return;
    m_pendingOpening = PendingOpening::none;
    select(m_entries.isEmpty() ? std::nullopt : std::optional<Entry>(m_entries.first()), false);
}

// The fallback of resuming: the newest journal entry of the reading language. Reading
// the whole shelf to find it is left to a worker; an entry opened meanwhile wins.
void ReaderModel::resumeWithFirstJournalEntry()
{
    m_pendingOpening = PendingOpening::firstJournalEntry;
    runOnWorker<QList<Entry>>(
        this,
        [database = m_database, language = m_preferences.language] {
            return database->browse(language, Shelf::journal, QString(), std::nullopt, false);
        },
        [this](QFuture<QList<Entry>> journal) {
            if (m_pendingOpening != PendingOpening::firstJournalEntry)
                return;
            m_pendingOpening = PendingOpening::none;
            std::optional<Entry> first;
            try {
                const QList<Entry> entries = journal.result();
                if (!entries.isEmpty())
                    first = entries.first();
            } catch (const std::exception &) {
                // Nothing to open; the reader stays empty.
            }
            if (first)
                select(first, false);
        });
}

// --- Shelf, category and language -----------------------------------------------------

void ReaderModel::setShelf(Shelf shelf)
{
    if (shelf == m_selectedShelf)
        return;
    // Leaving the reader for a website page: the position reached so far is what the
    // reader returns to.
    if (!isSitePageShelf(m_selectedShelf) && isSitePageShelf(shelf))
        prepareToResume();
    assign(Field::selectedShelf, m_selectedShelf, shelf);
    assign(Field::selectedSitePage, m_selectedSitePage, 0);
    assign(Field::category, m_category, std::nullopt);
    refreshCategories();
    refresh();
}

void ReaderModel::setCategory(const std::optional<QString> &category)
{
    assign(Field::category, m_category, category);
    refresh();
}

void ReaderModel::setLanguage(Language language)
{
    if (language == m_preferences.language)
        return;
    modifyPreferences([language](ReadingState &state) { state.language = language; });
    assign(Field::category, m_category, std::nullopt);
    refreshCategories();
    refresh();

    if (m_active && m_database) {
        std::optional<Entry> translated;
        try {
            translated = m_database->entry(RecordKey {language, m_active->key.path});
        } catch (const std::exception &) {
            // Counts as no translation: the fallbacks below apply.
        }
        if (translated) {
            select(translated, false);
            persist();
            return;
        }
    }
    // Chapters are read in the book's language, so a chapter stays open.
    if (m_active && m_active->isChapter()) {
        persist();
        return;
    }
    // Otherwise the first entry of the new listing opens once it is published; until
    // then the reader stays as it is. A search's hits are never opened: with a search on
    // its way the reader is cleared.
    m_pendingOpening = PendingOpening::firstListedEntry;
    if (m_searching)
        select(std::nullopt, false);
    else if (!m_listing)
        openFirstListedEntry();
    persist();
}

void ReaderModel::prepareToResume()
{
    assign(Field::initialProgress, m_initialProgress, m_progress);
    if (m_active)
        assign(Field::initialAnchor, m_initialAnchor, savedReadingAnchor(*m_active));
    flush();
}

// --- Counts ---------------------------------------------------------------------------

std::optional<qint64> ReaderModel::itemCount(Shelf shelf) const
{
    if (!m_database)
        return std::nullopt;
    const LibraryDatabase::Counts &counts = m_database->counts();
    const auto languageCounts = counts.constFind(raw(m_preferences.language));
    if (languageCounts == counts.cend())
        return std::nullopt;

    switch (shelf) {
    case Shelf::all: {
        qint64 total = 0;
        for (const Shelf collection : collections()) {
            if (collection != Shelf::all)
                total += languageCounts->value(raw(collection), 0);
        }
        return total;
    }
    case Shelf::saved:
        // Unlike the listing, only the language's own keys count here.
        return std::count_if(m_preferences.saved.cbegin(), m_preferences.saved.cend(),
            [this](const RecordKey &key) { return key.locale == m_preferences.language; });
    default: {
        const auto count = languageCounts->constFind(raw(shelf));
        if (count == languageCounts->cend())
            return std::nullopt;
        return *count;
    }
    }
}

} // namespace nvl
