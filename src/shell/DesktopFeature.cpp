#include "shell/DesktopFeature.h"

namespace nvl {

namespace {

// Indexed by the enumeration value; the order is that of allFeatures.
constexpr QStringView featureNames[]
    = {u"about", u"navigation", u"music", u"meditation", u"dashboard", u"services", u"solutions"};
static_assert(std::size(featureNames) == allFeatures.size());

} // namespace

QString raw(DesktopFeature feature)
{
    return featureNames[static_cast<int>(feature)].toString();
}

std::optional<DesktopFeature> featureFromRaw(QStringView text)
{
    for (DesktopFeature feature : allFeatures) {
        if (featureNames[static_cast<int>(feature)] == text)
            return feature;
    }
    return std::nullopt;
}

} // namespace nvl
