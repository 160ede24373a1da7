/*
 * Matches a website's id case-sensitively against fixed names, falling through to a default
 * accent, so no id fails.
 */
#include "dashboard/data/DesktopDashboardTheme.h"

namespace nvl::DesktopDashboardTheme {

QColor siteColor(QStringView siteId)
{
    if (siteId == u"asset")
        return cyan;
    if (siteId == u"union")
        return violet;
    return mint;
}

} // namespace nvl::DesktopDashboardTheme
