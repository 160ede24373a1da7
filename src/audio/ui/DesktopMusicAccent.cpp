#include "audio/ui/DesktopMusicAccent.h"

namespace nvl {

const QColor &desktopMusicAccent(ColorScheme scheme)
{
    static const QColor light = QColor::fromRgbF(0.51f, 0.29f, 0.22f, 1.0f);
    static const QColor dark = QColor::fromRgbF(0.91f, 0.68f, 0.57f, 1.0f);
    return scheme == ColorScheme::dark ? dark : light;
}

} // namespace nvl
