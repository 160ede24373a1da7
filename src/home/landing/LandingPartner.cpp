#include "home/landing/LandingPartner.h"

using namespace Qt::StringLiterals;

namespace nvl {

const QList<LandingPartner> &LandingPartner::organisation()
{
    static const QList<LandingPartner> partners {
        {u"ZURAROVEDAZ"_s, u"governance"_s, u"https://"_s + QStringLiteral(NVL_PARTNER_UNION_HOST) + u"/"_s},
        {u"PELLAR Asset"_s, u"asset"_s, u"https://"_s + QStringLiteral(NVL_PARTNER_ASSET_HOST) + u"/"_s},
    };
    return partners;
}

} // namespace nvl
