#include "dashboard/data/DesktopDashboardSnapshot.h"

using namespace Qt::StringLiterals;

namespace nvl {

const char *DesktopDashboardSnapshot::InvalidSnapshot::what() const noexcept
{
    return "malformed";
}

const QStringList &DesktopDashboardSnapshot::siteOrder()
{
    static const QStringList order {u"asset"_s, u"union"_s, u"personal"_s};
    return order;
}

const QStringList &DesktopDashboardSnapshot::languageOrder()
{
    static const QStringList order {u"zh"_s, u"en"_s, u"ja"_s, u"ko"_s, u"th"_s, u"vi"_s, u"id"_s, u"other"_s};
    return order;
}

} // namespace nvl
