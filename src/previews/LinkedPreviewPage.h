#pragma once

#include <QPointer>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace nvl {

class LinkedPreviewCoordinator;

// The page of a preview web view: every navigation, new-window request, load event and
// ended content process goes to the coordinator; without one (after the view was
// dismantled) everything is refused and nothing is reported.
class LinkedPreviewPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    // `profile` must outlive the page; `parent` is the view.
    LinkedPreviewPage(QWebEngineProfile *profile, LinkedPreviewCoordinator *coordinator, QObject *parent);

    // Stops handing anything to the coordinator.
    void detach();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // Previewed pages write nothing to the program's log.
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber, const QString &sourceID) override;

private:
    QPointer<LinkedPreviewCoordinator> m_coordinator;
};

} // namespace nvl
