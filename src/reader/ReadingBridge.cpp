#include "reader/ReadingBridge.h"

#include "reader/ArticleViewCoordinator.h"

#include <QWebEngineView>

namespace nvl {

ReadingBridge::ReadingBridge(ArticleViewCoordinator *coordinator, QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_view(view)
{
}

void ReadingBridge::post(const QJsonValue &body)
{
    if (!m_coordinator)
        return;
    // Every message comes from the main frame: the channel's transport exists only in
    // the reading world, whose scripts are injected into the main frame alone
    // (runsOnSubFrames off), and the page's content-security policy admits no frames.
    m_coordinator->receiveMessage(body, true, m_view);
}

void ReadingBridge::detach()
{
    m_coordinator.clear();
    m_view.clear();
}

} // namespace nvl
