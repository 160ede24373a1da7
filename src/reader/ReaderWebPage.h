#pragma once

#include <QPointer>
#include <QWebEnginePage>

class QWebEngineProfile;
class QWebEngineView;

namespace nvl {

class ArticleViewCoordinator;

// The page of a reader view: every navigation, new-window request, finished load and
// ended content process goes to the coordinator; without one (after the view was
// dismantled) everything is refused and nothing is reported.
class ReaderWebPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    // The page belongs to `view` (its parent); `profile` must outlive it.
    ReaderWebPage(QWebEngineProfile *profile, ArticleViewCoordinator *coordinator, QWebEngineView *view);

    // Stops handing anything to the coordinator.
    void detach();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // The reader writes nothing to the log, the page's console included.
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber, const QString &sourceID) override;

private:
    void finishLoad(bool ok);
    void contentProcessEnded();

    QPointer<ArticleViewCoordinator> m_coordinator;
    QPointer<QWebEngineView> m_view;
};

} // namespace nvl
