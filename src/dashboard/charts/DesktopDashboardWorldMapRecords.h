#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// One country or region value of one website, as the analytics data gives it. The world
// map exposes it as DesktopDashboardWorldMap::Region.
struct DesktopDashboardWorldMapRegion
{
    // The name as the data gives it; shown as the row's name.
    QString country;
    // A code or name of the same country, looked up first. The dashboard passes the
    // same text as `country`.
    QString code;
    // The website's count for that country (active users); none when the data has none.
    std::optional<qint64> value;

    friend bool operator==(const DesktopDashboardWorldMapRegion &, const DesktopDashboardWorldMapRegion &) = default;
};

// One website with its country values, in the order of the data. The world map exposes
// it as DesktopDashboardWorldMap::Site.
struct DesktopDashboardWorldMapSite
{
    QString id;
    QString name;
    QString domain;
    QList<DesktopDashboardWorldMapRegion> regions;

    friend bool operator==(const DesktopDashboardWorldMapSite &, const DesktopDashboardWorldMapSite &) = default;
};

} // namespace nvl
