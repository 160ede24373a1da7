#pragma once

#include "platform/ui/Appearance.h"

#include <QColor>

namespace nvl {

// The music page's accent: a warm brown on light paper, a pale terracotta on dark. Each
// scheme's colour is one value made on first use and kept for the process; the page asks
// again for the current one whenever its palette changes.
const QColor &desktopMusicAccent(ColorScheme scheme);

} // namespace nvl
