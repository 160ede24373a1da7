#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// What the world page hands the world map: one site per website of the report, with its
// visitor countries in report order.
struct DashboardWorldRegion
{
    QString country;
    // The country as the snapshot names it; the map resolves it.
    QString code;
    std::optional<qint64> value;

    bool operator==(const DashboardWorldRegion &) const = default;
};

struct DashboardWorldSite
{
    QString id;
    QString name;
    QString domain;
    QList<DashboardWorldRegion> regions;

    bool operator==(const DashboardWorldSite &) const = default;
};

QList<DashboardWorldSite> dashboardWorldSites(const DesktopDashboardReport &report, DesktopDashboardLanguage language);

} // namespace nvl
