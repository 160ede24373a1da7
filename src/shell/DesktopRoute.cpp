#include "shell/DesktopRoute.h"

using namespace Qt::StringLiterals;

namespace nvl {

QString DesktopRoute::name() const
{
    switch (kind) {
    case Kind::feature:
        return u"feature-"_s + raw(feature);
    case Kind::collection:
        return u"collection-"_s + raw(shelf);
    case Kind::reading:
        return u"reading"_s;
    }
    return u"reading"_s;
}

QString routeName(const std::optional<DesktopRoute> &route)
{
    return route ? route->name() : u"landing"_s;
}

} // namespace nvl
