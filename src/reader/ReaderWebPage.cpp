#include "reader/ReaderWebPage.h"

#include "reader/ArticleViewCoordinator.h"

#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace nvl {

ReaderWebPage::ReaderWebPage(QWebEngineProfile *profile, ArticleViewCoordinator *coordinator, QWebEngineView *view)
    : QWebEnginePage(profile, view)
    , m_coordinator(coordinator)
    , m_view(view)
{
    connect(this, &QWebEnginePage::loadFinished, this, &ReaderWebPage::finishLoad);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // Loading again from inside the termination signal races the engine's own
        // clean-up of the dead process; the next turn of the event loop is safe.
        QTimer::singleShot(0, this, &ReaderWebPage::contentProcessEnded);
    });
    // No window is ever opened (nobody calls openIn); a link the user meant to open
    // elsewhere is judged like any other activated link.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        if (m_coordinator && request.isUserInitiated())
            m_coordinator->acceptNavigation(request.requestedUrl(), true);
    });
}

void ReaderWebPage::detach()
{
    m_coordinator.clear();
}

bool ReaderWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The page admits no frames; a sub-frame navigation is refused without a word.
    if (!m_coordinator || !isMainFrame)
        return false;
    return m_coordinator->acceptNavigation(url, type == NavigationTypeLinkClicked);
}

void ReaderWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) { }

void ReaderWebPage::finishLoad(bool ok)
{
    // A failed load is no finished page: the page script has nothing to work on.
    if (ok && m_coordinator && m_view)
        m_coordinator->pageFinished(*m_view);
}

void ReaderWebPage::contentProcessEnded()
{
    if (m_coordinator && m_view)
        m_coordinator->contentProcessEnded(*m_view);
}

} // namespace nvl
