#pragma once

#include "dashboard/charts/DesktopDashboardWorldMapRecords.h"
#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <QList>
#include <QString>
#include <optional>

namespace nvl {

// What the world page hands the world map: one site per website of the report, with its
// visitor countries in report order (each region's code is the country as the snapshot
// names it; the map resolves it).
using DashboardWorldRegion = DesktopDashboardWorldMapRegion;
using DashboardWorldSite = DesktopDashboardWorldMapSite;

QList<DashboardWorldSite> dashboardWorldSites(const DesktopDashboardReport &report, DesktopDashboardLanguage language);

} // namespace nvl
