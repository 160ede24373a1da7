#include "shell/DesktopOpeningSurface.h"

#include "shell/OpeningPlayer.h"

namespace nvl {

DesktopOpeningSurface::DesktopOpeningSurface(QWidget *parent)
    : VideoSurface(parent)
{
    setObjectName(QStringLiteral("desktop-opening-surface"));
}

DesktopOpeningSurface::~DesktopOpeningSurface()
{
    setPlayer(nullptr);
}

void DesktopOpeningSurface::setPlayer(OpeningPlayer *player)
{
    if (player == m_player)
        return;
    if (m_player)
        m_player->setVideoSink(nullptr);
    m_player = player;
    if (m_player)
        m_player->setVideoSink(videoSink());
}

} // namespace nvl
