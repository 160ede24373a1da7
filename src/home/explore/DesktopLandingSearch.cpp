// The explore search of the landing view: one run asks the skills kept offline, the
// open library and the website's published skill search, and publishes each source's
// hits into the view state as they come.
#include "home/explore/LandingSearchScope.h"
#include "home/landing/DesktopLandingView.h"
#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "model/RunOnWorker.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace nvl {

// What a run decided once its wait was over; it travels from one source to the next.
struct DesktopLandingView::SearchRun
{
    QString query;
    Language language;
    std::shared_ptr<const LibraryDatabase> database;
    LandingSearchScope scope;
    std::stop_token stop;
};

namespace {

// Runs a skill search to its end and hands over its hits (none when it failed) while
// the view lives. The parameters live in the coroutine's frame, the search included.
QCoro::Task<> deliverSkillHits(QPointer<QObject> view, QCoro::Task<QList<SkillSearchHit>> search,
    std::function<void(QList<SkillSearchHit>)> deliver)
{
    QList<SkillSearchHit> hits;
    try {
        hits = co_await std::move(search);
    } catch (const std::exception &) {
        // A failed skill search adds nothing; nothing is reported.
    }
    if (view)
        deliver(std::move(hits));
}

} // namespace

// One run. Restarting with a new key stops the previous run's token and drops its
// pending wait; every step checks the token before it writes anything.
void DesktopLandingView::performSearch(std::stop_token stop)
{
    m_searchDelay.reset();
    if (stop.stop_requested())
        return;
    const QString query = m_state.search.trimmed();
    // Old results go as soon as the key changes, also for the same query in a new language.
    m_state.searchResults.clear();
    m_state.skillSearchResults.clear();
    m_state.searching = !query.isEmpty();
    Q_EMIT stateChanged();
    if (query.isEmpty())
        return;
    m_searchDelay = m_clock.singleShot(searchDelay, [this, query, stop] { searchSources(query, stop); });
}

void DesktopLandingView::searchSources(const QString &query, std::stop_token stop)
{
    if (stop.stop_requested())
        return;
    askOfflineSkills({query, m_model.language(), m_model.database(), LandingSearchScope::of(m_state.searchShelf), stop});
}

void DesktopLandingView::askOfflineSkills(SearchRun run)
{
    if (!run.scope.skills || !m_searchSources.offlineSkills) {
        askLibrary(std::move(run));
        return;
    }
    auto search = m_searchSources.offlineSkills(run.query, run.language);
    deliverSkillHits(this, std::move(search), [this, run](QList<SkillSearchHit> hits) mutable {
        if (run.stop.stop_requested())
            return;
        m_state.skillSearchResults = std::move(hits);
        Q_EMIT stateChanged();
        askLibrary(std::move(run));
    });
}

// The library is read on a worker that holds its own share of the open package, so an
// installation may replace the package meanwhile; a cancelled run stops the query at
// its next row. The result comes back through a watcher owned by the view.
void DesktopLandingView::askLibrary(SearchRun run)
{
    if (!run.scope.library || !run.database || !m_searchSources.library) {
        askPublishedSkills(std::move(run));
        return;
    }
    runOnWorker<QList<Entry>>(
        this,
        [library = m_searchSources.library, database = run.database, language = run.language, shelf = run.scope.shelf,
            query = run.query, stop = run.stop] {
            try {
                return library(*database, language, shelf, query, stop);
            } catch (const std::exception &) {
                // A failing or cancelled query lists nothing; nothing is reported.
                return QList<Entry>();
            }
        },
        [this, run](QFuture<QList<Entry>> listed) {
            if (run.stop.stop_requested())
                return;
            m_state.searchResults = listed.result();
            Q_EMIT stateChanged();
            askPublishedSkills(run);
        });
}

void DesktopLandingView::askPublishedSkills(SearchRun run)
{
    if (!run.scope.skills || !m_searchSources.publishedSkills) {
        finishSearch(run);
        return;
    }
    auto search = m_searchSources.publishedSkills(run.query, run.language);
    deliverSkillHits(this, std::move(search), [this, run](QList<SkillSearchHit> published) {
        if (run.stop.stop_requested())
            return;
        m_state.skillSearchResults = mergedSkillHits(m_state.skillSearchResults, published);
        finishSearch(run);
    });
}

void DesktopLandingView::finishSearch(const SearchRun &run)
{
    if (run.stop.stop_requested())
        return;
    m_state.searching = false;
    Q_EMIT stateChanged();
}

} // namespace nvl
