#include "previews/LinkedPreviewPage.h"

#include "previews/LinkedPreviewCoordinator.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

namespace nvl {

LinkedPreviewPage::LinkedPreviewPage(QWebEngineProfile *profile, LinkedPreviewCoordinator *coordinator, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_coordinator(coordinator)
{
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (m_coordinator)
            m_coordinator->loadingChanged(info);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_coordinator)
            m_coordinator->contentProcessEnded();
    });
    // No window is ever opened (nobody calls openIn): the coordinator loads an allowed
    // address in this page instead. Loading from inside the engine's own window request
    // is deferred to the next turn of the event loop.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        const QUrl url = request.requestedUrl();
        QTimer::singleShot(0, this, [this, url] {
            if (m_coordinator)
                m_coordinator->openNewWindow(url);
        });
    });
}

void LinkedPreviewPage::detach()
{
    m_coordinator.clear();
}

bool LinkedPreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    return m_coordinator && m_coordinator->acceptNavigation(url, isMainFrame);
}

void LinkedPreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
}

} // namespace nvl
