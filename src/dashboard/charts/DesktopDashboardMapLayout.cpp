#include "dashboard/charts/DesktopDashboardMapLayout.h"

#include <algorithm>

namespace nvl {

DesktopDashboardMapLayout DesktopDashboardMapLayout::of(QSizeF canvas)
{
    DesktopDashboardMapLayout layout;
    layout.width = canvas.width();
    layout.height = canvas.height();
    // A canvas narrower than 12 or lower than 18 points gets scale 0: every point lands on
    // the origin rather than the map turning over.
    layout.scale = std::max(0.0, std::min((layout.height - 18) / 145, (layout.width - 12) / 360));
    layout.x0 = (layout.width - 360 * layout.scale) / 2;
    layout.y0 = (layout.height - 145 * layout.scale) / 2 + 5;
    return layout;
}

} // namespace nvl
