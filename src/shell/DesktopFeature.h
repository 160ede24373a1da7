#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nvl {

// The pages that are not landing sections. services and solutions are no pages of
// their own: opening them opens the reading workspace on the shelf of that name.
enum class DesktopFeature { about, navigation, music, meditation, dashboard, services, solutions };

inline constexpr std::array<DesktopFeature, 7> allFeatures {DesktopFeature::about, DesktopFeature::navigation,
    DesktopFeature::music, DesktopFeature::meditation, DesktopFeature::dashboard, DesktopFeature::services,
    DesktopFeature::solutions};

QString raw(DesktopFeature feature);
// Exact, case-sensitive match of a raw value.
std::optional<DesktopFeature> featureFromRaw(QStringView text);

} // namespace nvl
