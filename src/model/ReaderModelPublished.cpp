#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "model/ReaderModel.h"

#include <algorithm>
#include <exception>

namespace nvl {

// --- Looking up the open article's published edition ---------------------------------

void ReaderModel::openPublishedArticle(const Entry &entry)
{
    cancelReaderTask();
    const std::optional<ReaderIdentity> identity = ReaderIdentity::of(entry);
    if (!identity || !m_database)
        return;
    m_readerTask = std::stop_source();
    lookUpPublishedArticle(
        QPointer<ReaderModel>(this), *identity, m_database->revision().builtAt, entry, m_readerTask.get_token());
}

void ReaderModel::cancelReaderTask()
{
    m_readerTask.request_stop();
}

std::optional<ReaderModel::ReaderCatalog> ReaderModel::currentCatalog(Language locale, const QDateTime &installed) const
{
    const auto found = m_readerCatalogs.find(locale);
    if (found == m_readerCatalogs.end())
        return std::nullopt;
    const ReaderCatalog &record = found->second;
    if (m_clock->monotonic() - record.checked >= catalogLifetime)
        return std::nullopt;
    const std::optional<QDateTime> released = record.release.date();
    if (!released || *released < installed)
        return std::nullopt;
    return record;
}

// Every failure on this road (transfer, verification, an old release, a failed save, a
// stop) ends the task silently: the reader keeps the article it shows.
QCoro::Task<> ReaderModel::lookUpPublishedArticle(
    QPointer<ReaderModel> model, ReaderIdentity identity, QDateTime installed, Entry entry, std::stop_token stop)
{
    if (!model)
        co_return;
    // Copies: the clients are values that share their transport, and the task must not
    // reach into a model that may be gone when it resumes.
    const UpdateClient updates = model->m_updates;
    const ReaderCatalogClient readerClient = model->m_readerClient;
    const Language locale = identity.locale;
    try {
        std::optional<ReaderCatalog> record = model->currentCatalog(locale, installed);
        if (!record) {
            const WebsiteRelease release = co_await updates.websiteRelease();
            if (!model)
                co_return;
            const std::optional<QDateTime> released = release.date();
            if (!released || *released < installed)
                co_return;
            ReaderCatalogClient::Snapshot catalog = co_await readerClient.catalog(locale, release);
            if (!model || stop.stop_requested())
                co_return;
            record = ReaderCatalog {release, std::move(catalog), model->m_clock->monotonic()};
            model->m_readerCatalogs.insert_or_assign(locale, *record);
        }

        if (!model->m_active || model->m_active->key != entry.key)
            co_return;
        const std::optional<ReaderCatalogClient::Snapshot::Item> item = record->catalog.item(identity);
        if (!item)
            co_return;
        // An unchanged revision costs no further request.
        if (model->m_article && model->m_article->details.revision == item->revision)
            co_return;

        const ReaderPilotCache edition = co_await readerClient.article(*item, locale, record->release);
        if (!model || stop.stop_requested() || !model->m_database)
            co_return;
        if (edition.releaseDate < model->m_database->revision().builtAt)
            co_return;
        edition.save(model->readerFeedCache());
        model->adoptPublishedArticle(edition, entry);
    } catch (const std::exception &) {
        // Nothing is reported: the library's text stays.
    }
}

// Shows `cache` in place of the open article when it is an edition of that entry and
// another revision, keeping where the reader is. Only the article and what depends on
// it change; the reading state is not saved.
void ReaderModel::adoptPublishedArticle(const ReaderPilotCache &cache, const Entry &entry)
{
    const std::optional<ReaderIdentity> identity = ReaderIdentity::of(entry);
    if (!identity || !m_active || m_active->key != entry.key)
        return;
    const ReaderPilotEdition &edition = cache.edition;
    if (edition.id != identity->id || edition.readingLocale != identity->locale || edition.url != identity->url)
        return;
    if (m_article && m_article->details.revision == cache.revision)
        return;

    // The reloaded page returns to where the reader is now.
    assign(Field::initialProgress, m_initialProgress, m_progress);
    Article article = edition.article(cache.revision);
    m_readerPreviews = cache.previews;
    assign(Field::article, m_article, std::move(article));
    // The new content id can change the reading key the anchor is filed under.
    assign(Field::initialAnchor, m_initialAnchor, savedReadingAnchor(entry));
    if (m_currentSection) {
        const QList<Heading> &headings = m_article->headings;
        const bool kept = std::any_of(headings.cbegin(), headings.cend(),
            [this](const Heading &heading) { return heading.id == *m_currentSection; });
        if (!kept)
            assign(Field::currentSection, m_currentSection, std::nullopt);
    }
}

// --- Refreshing the offline packs -----------------------------------------------------

QCoro::Task<> ReaderModel::refreshReader()
{
    if (m_refreshingReader || m_installingLibrary || m_checking || !m_database)
        co_return;
    assign(Field::refreshingReader, m_refreshingReader, true);
    const QPointer<ReaderModel> model(this);
    const Language language = m_preferences.language;
    const QDateTime installed = m_database->revision().builtAt;
    const UpdateClient updates = m_updates;
    const ReaderCatalogClient readerClient = m_readerClient;

    CopyKey outcome = "readerPacksDone"_copy;
    try {
        const WebsiteRelease release = co_await updates.websiteRelease();
        if (!model)
            co_return;
        const std::optional<QDateTime> released = release.date();
        if (!released || *released < installed)
            throw LibraryError(LibraryError::Kind::older);
        const QList<ReaderPilotCache> packs = co_await readerClient.offlineCollections(language, release);
        if (!model)
            co_return;
        model->keepOfflinePacks(packs, language);
    } catch (const std::exception &) {
        outcome = "readerPacksFailed"_copy;
    }
    if (!model)
        co_return;
    model->assign(Field::status, model->m_status, outcome);
    model->assign(Field::refreshingReader, model->m_refreshingReader, false);
}

void ReaderModel::keepOfflinePacks(const QList<ReaderPilotCache> &packs, Language language)
{
    const QString folder = readerFeedCache();
    // The first file that cannot be written ends the refresh; those before it stay.
    for (const ReaderPilotCache &pack : packs)
        pack.save(folder);

    if (!m_active || !m_database)
        return;
    const std::optional<ReaderIdentity> identity = ReaderIdentity::of(*m_active);
    if (!identity || identity->locale != language)
        return;
    const std::optional<ReaderPilotCache> cached = ReaderPilotCache::load(*identity, folder);
    if (cached && cached->releaseDate >= m_database->revision().builtAt)
        adoptPublishedArticle(*cached, *m_active);
}

} // namespace nvl
