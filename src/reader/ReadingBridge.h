#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>

class QWebEngineView;

namespace nvl {

class ArticleViewCoordinator;

// The object the reading world's scripts post "readingPosition" messages through,
// published on the page's web channel. It declares one call and nothing else, so the
// page side can do nothing but hand over a message for the coordinator to check.
//
// Inside the reading world (ArticleViewCoordinator::readingWorldID) scripts post with
//     window.__nvlBridge.post({token: …, fraction: …, shareSection: …, section: …, offset: …})
//     window.__nvlBridge.post({token: …, direction: 1})
// window.__nvlBridge exists from document creation on (ReaderScripts::bridgeScript) and
// holds messages back until the channel is connected.
class ReadingBridge final : public QObject
{
    Q_OBJECT

public:
    ReadingBridge(ArticleViewCoordinator *coordinator, QWebEngineView *view, QObject *parent);

    Q_INVOKABLE void post(const QJsonValue &body);

    // Cuts the bridge off from the coordinator when the view is dismantled.
    void detach();

private:
    QPointer<ArticleViewCoordinator> m_coordinator;
    QPointer<QWebEngineView> m_view;
};

} // namespace nvl
