#include "library/LibraryDatabase.h"
#include "model/ListingQuery.h"
#include "model/ReaderModel.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace nvl {

// --- Categories and listing -----------------------------------------------------------

void ReaderModel::refreshCategories()
{
    QStringList categories;
    const bool offered = m_database && m_selectedShelf != Shelf::all && !ListingQuery::isKeyListShelf(m_selectedShelf)
        && !isSitePageShelf(m_selectedShelf);
    if (offered) {
        try {
            categories = m_database->categories(m_preferences.language, m_selectedShelf);
        } catch (const std::exception &) {
            // The category row is an aid; without it the whole shelf is still listed.
            categories.clear();
        }
    }
    assign(Field::categories, m_categories, std::move(categories));
}

void ReaderModel::refresh()
{
    cancelSearch();
    assign(Field::searching, m_searching, false);
    if (!m_database || isSitePageShelf(m_selectedShelf)) {
        assign(Field::entries, m_entries, QList<Entry>());
        return;
    }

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

    if (!listing.text.isEmpty()) {
        startSearch(std::move(listing));
        return;
    }
    try {
        assign(Field::entries, m_entries, listing.run());
    } catch (const std::exception &) {
        // The previous listing stays on screen under the error.
        assign(Field::loadError, m_loadError, true);
    }
}

// A search waits for the typing to pause, then runs on a worker thread over the values
// captured now. A newer refresh requests a stop: the worker stops matching, and a
// result that still arrives is dropped, so a stale listing is never shown.
//
// The result comes back through a watcher owned by this object rather than through
// QFuture::then(this, …): a continuation whose context is destroyed first trips Qt's
// assertion on the context, while a destroyed watcher simply delivers nothing.
void ReaderModel::startSearch(ListingQuery listing)
{
    assign(Field::searching, m_searching, true);
    m_searchStop = std::stop_source();
    const std::stop_token stop = m_searchStop.get_token();
    m_searchTask = m_clock->singleShot(searchDelay, [this, listing = std::move(listing), stop] {
        auto *watcher = new QFutureWatcher<QList<Entry>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, stop] {
            watcher->deleteLater();
            if (!stop.stop_requested())
                showSearchResult(watcher->future());
        });
        watcher->setFuture(QtConcurrent::run([listing, stop] { return listing.run(stop); }));
    });
}

void ReaderModel::showSearchResult(QFuture<QList<Entry>> search)
{
    QList<Entry> entries;
    try {
        entries = search.result();
    } catch (const std::exception &) {
        assign(Field::searching, m_searching, false);
        assign(Field::entries, m_entries, QList<Entry>());
        assign(Field::loadError, m_loadError, true);
        return;
    }
    assign(Field::entries, m_entries, std::move(entries));
    assign(Field::searching, m_searching, false);
}

void ReaderModel::cancelSearch()
{
    m_searchStop.request_stop();
    m_searchTask.reset();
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
    // While a search is pending the new listing is not known yet: the reader is cleared.
    std::optional<Entry> first;
    if (!m_searching && !m_entries.isEmpty())
        first = m_entries.first();
    select(first, false);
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
