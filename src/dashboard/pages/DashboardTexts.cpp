/*
 * Turns a label's pair into one string in the wanted language, and holds the handwritten list of
 * labels that all() returns. The labels themselves are constants in the header; this code only
 * reads them.
 */
#include "dashboard/pages/DashboardTexts.h"

namespace nvl {

QString text(DesktopDashboardLanguage language, const DashboardText &pair)
{
    // Chinese goes first and English second. Both arguments are QStrings, so swapping them would
    // compile and show the wrong language. fromUtf16() gets no length and reads up to the
    // terminating zero, and both strings are built on each call although one is wanted.
    return language.text(QString::fromUtf16(pair.zh), QString::fromUtf16(pair.en));
}

const QList<DashboardText> &DashboardTexts::all()
{
    using namespace DashboardTexts;
    // Built on the first call and kept for the rest of the run, so callers can hold the returned
    // reference. The entries follow the header's sections. Declaring a label does not add it: a
    // new one has to be entered here by hand to be seen by whoever walks the list. Labels of the
    // nested namespaces need their prefix, since a bare `title` means the screen's title.
    static const QList<DashboardText> texts {observatory, refresh, title, subtitle, summary, source, methodology,
        beijing, hongKong, updated, privacyThreshold, dataLoss, sampled, truncated, syncing, previousSnapshot,
        fallbackNode, unavailable, allPlatforms, switchView, overview, content, audience, terminals, world,
        footerSource, footerUsers, contentFilter, monthly, comparison, sections,
        // Overview page.
        noData, sessions, pageviews, combinedUsers, activeUsers, engagementRate, briefTitle, leadingPlatform,
        shareOfSessions, trafficTrend, dailySessions, trendNote, visitQuality, qualitySubtitle, engagedSessions,
        averageEngagement, seconds, viewsPerSession, totalEvents, comparePlatforms, lastTwoMonths, viewMore,
        noMonthlyReport, qualityNote, through, platformsReporting,
        // Sheets and the terminals page.
        close, terminalsPage::title, terminalsPage::allSites, terminalsPage::oneSite, terminalsPage::totalSessions,
        terminalsPage::webViews, terminalsPage::appViews, terminalsPage::note, terminalsPage::web,
        terminalsPage::android, terminalsPage::ready, terminalsPage::pendingSetup, terminalsPage::awaitingSnapshot,
        terminalsPage::undeveloped, terminalsPage::reporting, detailSheets::methodology1, detailSheets::methodology2,
        detailSheets::methodology3, detailSheets::methodology4, detailSheets::monthlyParagraph,
        detailSheets::engagementRate, detailSheets::metric,
        // Content page.
        allLanguages, otherLanguage, showAllSections, contentAttention, contentAttentionNote, sectionGrouping,
        languageMatrix, languageMatrixNote, platformLanguages, platformLanguagesNote, unprefixedNote,
        // Audience page.
        sourcesTitle, sourcesSubtitle, sourcesNote, devicesTitle, devicesSubtitle, eventsTitle, eventsSubtitle,
        hideBasicEvents, showAllEvents, mobile, desktop, tablet, tv};
    return texts;
}

} // namespace nvl
