#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"

#include <exception>

namespace nvl {

void ReaderModel::select(std::optional<Entry> entry, bool countAsVisit)
{
    // The way back from a followed link belongs to the entries that link led through:
    // opening another entry any other way leaves that way behind. Stepping to a
    // neighbouring chapter stays in the book the link led into, so the way back stays
    // (and with it every control of the row keeps its place).
    const bool keepsWayBack = entry && ((m_active && entry->key == m_active->key) || isNeighbouringChapter(*entry));
    if (!m_linkedHistory.isEmpty() && !keepsWayBack)
        assign(Field::linkedHistory, m_linkedHistory, QList<RecordKey>());
    openEntry(std::move(entry), countAsVisit);
}

bool ReaderModel::isNeighbouringChapter(const Entry &entry) const
{
    return (m_previousChapter && m_previousChapter->key == entry.key)
        || (m_nextChapter && m_nextChapter->key == entry.key);
}

void ReaderModel::openEntry(std::optional<Entry> entry, bool countAsVisit)
{
    resetReader(entry);
    if (!entry || !m_database)
        return;

    Article article;
    try {
        article = readArticle(*entry);
    } catch (const std::exception &) {
        // The row is gone or unreadable: the reader shows nothing for the active entry.
        assign(Field::loadError, m_loadError, true);
        return;
    }
    // The chapters come before the article, so the page a view builds when the article
    // arrives already lists them.
    const bool chaptersRead = loadChapters(*entry);
    assign(Field::article, m_article, std::move(article));
    assign(Field::loadError, m_loadError, false);

    // The keys depend on the article just set (its content id and reading language).
    restorePosition(*entry);
    if (!chaptersRead) {
        // The article stays shown, without chapter navigation.
        assign(Field::loadError, m_loadError, true);
        return;
    }
    if (countAsVisit)
        recordVisit(*entry);
    if (m_readerIsVisible)
        openPublishedArticle(*entry);
}

void ReaderModel::resetReader(const std::optional<Entry> &entry)
{
    cancelReaderTask();
    // This opening replaces one that was waiting for a listing.
    m_pendingOpening = PendingOpening::none;
    if (m_quietReadingWidth)
        assign(Field::quietReadingWidth, m_quietReadingWidth, std::nullopt);
    assign(Field::bodyFind, m_bodyFind, BodyFind());
    // The article goes before the entry changes: every observer hears of each field at
    // once, so an article still set when `active` changes would be shown as the new
    // entry's body, and a page kept by entry would never show the right one.
    assign(Field::article, m_article, std::nullopt);
    m_readerPreviews.clear();
    assign(Field::active, m_active, entry);
    assign(Field::progress, m_progress, 0.0);
    assign(Field::initialProgress, m_initialProgress, 0.0);
    assign(Field::initialAnchor, m_initialAnchor, std::nullopt);
    assign(Field::currentSection, m_currentSection, std::nullopt);
    assign(Field::chapters, m_chapters, QList<Entry>());
    assign(Field::previousChapter, m_previousChapter, std::nullopt);
    assign(Field::nextChapter, m_nextChapter, std::nullopt);
    assign(Field::jump, m_jump, std::nullopt);
}

// The library's article, or the edition the reader feed's cache holds when it is at
// least as new as the package and not the revision the package already has. A chapter
// loses a first heading that only repeats its title.
Article ReaderModel::readArticle(const Entry &entry)
{
    Article article = m_database->article(entry.key);
    if (const std::optional<ReaderIdentity> identity = ReaderIdentity::of(entry)) {
        const std::optional<ReaderPilotCache> cache = ReaderPilotCache::load(*identity, readerFeedCache());
        const bool newer = cache && cache->releaseDate >= m_database->revision().builtAt
            && article.details.revision != std::optional<QString>(cache->revision);
        if (newer) {
            article = cache->edition.article(cache->revision);
            m_readerPreviews = cache->previews;
        }
    }
    if (entry.isChapter())
        article = article.withoutRepeatedTitle(entry.title);
    return article;
}

bool ReaderModel::loadChapters(const Entry &entry)
{
    try {
        if (entry.isBook()) {
            assign(Field::chapters, m_chapters, m_database->chapters(entry.key.path, m_preferences.language));
        } else if (entry.isChapter()) {
            const QList<Entry> siblings = m_database->chapters(entry.parent, entry.key.locale);
            for (qsizetype index = 0; index < siblings.size(); ++index) {
                if (siblings.at(index).key != entry.key)
                    continue;
                assign(Field::previousChapter, m_previousChapter,
                    index > 0 ? std::optional<Entry>(siblings.at(index - 1)) : std::nullopt);
                assign(Field::nextChapter, m_nextChapter,
                    index + 1 < siblings.size() ? std::optional<Entry>(siblings.at(index + 1)) : std::nullopt);
                break;
            }
        }
    } catch (const std::exception &) {
        // Told by the caller, once the article is shown.
        return false;
    }
    return true;
}

void ReaderModel::selectSearchResult(const Entry &entry)
{
    // An entry that is already open keeps its position; only the find text changes.
    if (!m_active || m_active->key != entry.key)
        select(entry, true);
    if (entry.searchSnippet)
        openBodyFind(entry.searchSnippet->findTerm);
}

void ReaderModel::showBookDirectory()
{
    if (!m_active || !m_active->isChapter())
        return;
    std::optional<Entry> book;
    if (m_database) {
        try {
            book = m_database->entry(RecordKey {m_preferences.language, m_active->parent});
        } catch (const std::exception &) {
            // No book to show: the reader is cleared below.
        }
    }
    select(book, true);
}

} // namespace nvl
