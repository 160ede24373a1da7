/*
 * Turns a report into the world map's input by joining its sites to its country flows on the site
 * id, naming each site in the requested language. A site without matching rows stays in the list
 * with no regions.
 */
#include "dashboard/pages/DashboardWorldSites.h"

#include "dashboard/data/DashboardLabels.h"

namespace nvl {

QList<DashboardWorldSite> dashboardWorldSites(const DesktopDashboardReport &report, DesktopDashboardLanguage language)
{
    QList<DashboardWorldSite> sites;
    for (const DesktopDashboardSnapshot::Site &site : report.sites) {
        DashboardWorldSite entry {
            .id = site.id, .name = dashboardSiteName(site.id, language), .domain = site.domain, .regions = {}};
        for (const DesktopDashboardReport::CountryFlow &row : report.countryFlows) {
            if (row.siteID == site.id)
                entry.regions.append({.country = row.country, .code = row.country, .value = row.value});
        }
        sites.append(std::move(entry));
    }
    return sites;
}

} // namespace nvl
