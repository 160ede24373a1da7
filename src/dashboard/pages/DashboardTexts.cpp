#include "dashboard/pages/DashboardTexts.h"

namespace nvl {

QString text(DesktopDashboardLanguage language, const DashboardText &pair)
{
    return language.text(QString::fromUtf16(pair.zh), QString::fromUtf16(pair.en));
}

const QList<DashboardText> &DashboardTexts::all()
{
    using namespace DashboardTexts;
    static const QList<DashboardText> texts {observatory, refresh, title, subtitle, summary, source, methodology,
        beijing, hongKong, updated, privacyThreshold, dataLoss, sampled, truncated, syncing, previousSnapshot,
        fallbackNode, unavailable, allPlatforms, switchView, overview, content, audience, terminals, world,
        footerSource, footerUsers, notBuilt, keyFigures, dataBrief, contentFilter, monthly, comparison, sections,
        sourcesTitle, sourcesSubtitle, sourcesNote, devicesTitle, devicesSubtitle, eventsTitle, eventsSubtitle,
        hideBasicEvents, showAllEvents, mobile, desktop, tablet, tv, noDataForPeriod};
    return texts;
}

} // namespace nvl
