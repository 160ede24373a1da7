#pragma once

#include "platform/ui/VideoSurface.h"

#include <QPointer>

namespace nvl {

class OpeningPlayer;

// The video layer of the opening: the frames of its player on a video surface, over the
// poster, which shows through until the first frame.
class DesktopOpeningSurface final : public VideoSurface
{
    Q_OBJECT

public:
    explicit DesktopOpeningSurface(QWidget *parent = nullptr);
    // Detaches the player from the surface's sink.
    ~DesktopOpeningSurface() override;

    OpeningPlayer *player() const { return m_player; }
    // Sends `player`'s frames here (and the previous player's nowhere); null detaches.
    void setPlayer(OpeningPlayer *player);

private:
    QPointer<OpeningPlayer> m_player;
};

} // namespace nvl
