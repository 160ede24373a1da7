#include "dashboard/data/DashboardMetrics.h"
#include "dashboard/data/DashboardOrder.h"
#include "dashboard/data/DashboardTables.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <algorithm>

// The report's entry: the websites chosen, then each part of the report in the order in
// which later parts use earlier ones. The content steps are in ReportContent.cpp, the
// audience, terminal and month steps in ReportAudience.cpp.

using namespace Qt::StringLiterals;

namespace nvl {

DesktopDashboardReport report(const DesktopDashboardSnapshot &snapshot, const QString &siteID, const QString &language,
    const std::optional<QString> &contentSiteID, const std::optional<QString> &section)
{
    QList<DesktopDashboardSnapshot::Site> sites;
    for (const QString &id : DesktopDashboardSnapshot::siteOrder()) {
        if (siteID != u"all"_s && siteID != id)
            continue;
        const auto found = std::find_if(snapshot.sites.cbegin(), snapshot.sites.cend(),
            [&id](const DesktopDashboardSnapshot::Site &site) { return site.id == id; });
        if (found != snapshot.sites.cend())
            sites.append(*found);
    }
    return DesktopDashboardReport::build(sites, snapshot.monthlyHistory, language, contentSiteID, section);
}

DesktopDashboardReport DesktopDashboardReport::build(const QList<Site> &sites, const std::optional<History> &history,
    const QString &language, const std::optional<QString> &contentSiteID, const std::optional<QString> &section)
{
    DesktopDashboardReport result;
    result.sites = sites;

    QList<DesktopDashboardSnapshot::Metrics> siteMetrics;
    for (const Site &site : sites)
        siteMetrics.append(site.metrics);
    result.metrics = DesktopDashboardSnapshot::Metrics::aggregate(siteMetrics);

    for (const Site &site : sites)
        result.trend.append(trendPoints(site));

    QList<ContentPage> pool;
    for (const Site &site : sites)
        pool.append(contentPages(site));
    // The content filter offers every language that has a counted page, whatever is chosen.
    for (const QString &code : DesktopDashboardSnapshot::languageOrder()) {
        if (std::any_of(pool.cbegin(), pool.cend(),
                [&code](const ContentPage &page) { return page.language == code && page.views.has_value(); }))
            result.availableLanguages.append(code);
    }

    QList<Site> contentSites;
    for (const Site &site : sites) {
        if (!contentSiteID || site.id == *contentSiteID)
            contentSites.append(site);
    }
    QList<ContentPage> scoped;
    for (const ContentPage &page : std::as_const(pool)) {
        if ((!contentSiteID || page.siteID == *contentSiteID) && (!section || page.section == *section))
            scoped.append(page);
    }
    for (const ContentPage &page : std::as_const(scoped)) {
        if (language == u"all"_s || page.language == language)
            result.pages.append(page);
    }
    sortByCount(
        result.pages, [](const ContentPage &page) { return page.views; },
        [](const ContentPage &page) { return page.siteID + page.path; });
    result.sections = contentSections(result.pages);

    const bool listsGiven = std::any_of(contentSites.cbegin(), contentSites.cend(),
        [](const Site &site) { return site.languages.has_value() && !site.languages->isEmpty(); });
    if (!section && contentSites.size() >= 2 && listsGiven) {
        for (const Site &site : std::as_const(contentSites))
            result.languageRows.append(languageGroups({site}, site.id));
    } else {
        // The matrix covers every language of the scoped pages: the language choice filters
        // only the page list.
        result.languageRows = languageMatrix(contentSites, scoped);
    }
    result.languageTotals = languageGroups(contentSites, u"all"_s);

    for (const Site &site : sites) {
        const QList<CountRow> sources = countRows({site}, &Site::sources);
        result.sourceFlows.reserve(result.sourceFlows.size() + sources.size());
        for (const CountRow &row : sources)
            result.sourceFlows.append({site.id, row.label, row.value});
        const QList<CountRow> countries = countRows({site}, &Site::countries);
        result.countryFlows.reserve(result.countryFlows.size() + countries.size());
        for (const CountRow &row : countries)
            result.countryFlows.append({site.id, row.label, row.value});
    }
    result.sources = countRows(sites, &Site::sources);
    result.devices = countRows(sites, &Site::devices);
    result.events = countRows(sites, &Site::events);
    result.countries = countRows(sites, &Site::countries);

    result.terminals = terminalGroups(sites);
    result.webViews = result.terminals.constFirst().views;
    result.appViews = appViewsOf(sites);

    QStringList siteIDs;
    for (const Site &site : sites)
        siteIDs.append(site.id);
    result.months = monthlyRows(history, siteIDs);
    result.recentMonths = calendarMonths(history ? std::optional<QString>(history->end) : std::nullopt);
    for (const QString &flag : qualityFlagOrder()) {
        if (std::any_of(
                sites.cbegin(), sites.cend(), [&flag](const Site &site) { return site.dataQuality.value(flag); }))
            result.qualityFlags.append(flag);
    }
    return result;
}

QList<DesktopDashboardReport::TrendPoint> DesktopDashboardReport::trendPoints(const Site &site)
{
    // A row whose date the parser refuses gives no point. The others go in calendar
    // order, which is not their texts' when a piece carries a sign ("2026-+2-05" names a
    // day after "2026-02-03"); one day's rows in the order of their texts.
    QList<std::pair<QDateTime, Site::Day>> days;
    for (const Site::Day &row : site.daily.value_or(QList<Site::Day>())) {
        if (const std::optional<QDateTime> date = day(row.date))
            days.append({*date, row});
    }
    std::stable_sort(days.begin(), days.end(), [](const auto &left, const auto &right) {
        return left.first != right.first ? left.first < right.first
                                         : codePointLess(left.second.date, right.second.date);
    });

    QList<TrendPoint> points;
    points.reserve(days.size());
    int segment = 0;
    std::optional<QDateTime> previous;
    for (const auto &[date, row] : std::as_const(days)) {
        // A day without sessions draws no line, so it neither starts a piece nor ends one:
        // the next day with sessions continues the piece only when it follows the last day
        // that had them.
        if (row.sessions) {
            if (previous && utcCalendar().daysBetween(*previous, date) != 1)
                ++segment;
            previous = date;
        }
        points.append({site.id, row.date, date, row.sessions, row.views, segment});
    }
    return points;
}

} // namespace nvl
