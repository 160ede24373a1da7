#include "shell/DesktopFeature.h"

using namespace Qt::StringLiterals;

namespace nvl {

QString raw(DesktopFeature feature)
{
    switch (feature) {
    case DesktopFeature::about:
        return u"about"_s;
    case DesktopFeature::navigation:
        return u"navigation"_s;
    case DesktopFeature::music:
        return u"music"_s;
    case DesktopFeature::meditation:
        return u"meditation"_s;
    case DesktopFeature::dashboard:
        return u"dashboard"_s;
    case DesktopFeature::services:
        return u"services"_s;
    case DesktopFeature::solutions:
        return u"solutions"_s;
    }
    return u"about"_s;
}

std::optional<DesktopFeature> featureFromRaw(QStringView text)
{
    for (DesktopFeature feature : allFeatures) {
        if (raw(feature) == text)
            return feature;
    }
    return std::nullopt;
}

} // namespace nvl
