#include "home/landing/LandingPartner.h"

#include "library/Site.h"

using namespace Qt::StringLiterals;

namespace nvl {

const QList<LandingPartner> &LandingPartner::organisation()
{
    static const QList<LandingPartner> partners {
        {u"ZURAROVEDAZ"_s, u"governance"_s, u"https://"_s + unionWebsiteHost() + u"/"_s},
        {u"PELLAR Asset"_s, u"asset"_s, u"https://"_s + assetWebsiteHost() + u"/"_s},
    };
    return partners;
}

} // namespace nvl
