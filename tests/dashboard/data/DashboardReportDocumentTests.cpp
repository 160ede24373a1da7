/*
 * Takes document bytes through Snapshot::decode and then report(), so decoding and reporting are
 * tested together. For the smallest document the tests spell out the expected values, first for
 * all websites and then for one at a time. For the generated documents they check rules that hold
 * whatever the numbers are: list sizes, orders, and how the parts per website add up to the whole.
 */
#include "ReportFixtures.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DashboardOrder.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "library/Site.h"

#include <gtest/gtest.h>

// The report of the decoded documents the data tests share: valid-min, whose every part is
// known here, and the generated typical and worst documents, checked for their shape.

using namespace nvl;
using namespace nvl::testing_report;
using namespace Qt::StringLiterals;
using ContentPage = DesktopDashboardReport::ContentPage;
using LanguageRow = DesktopDashboardReport::LanguageRow;
using Terminal = DesktopDashboardReport::Terminal;
using Month = DesktopDashboardReport::Month;

namespace {

// The hosts are given by position, asset, union, then personal, so their order here must not
// change.
snapshots::SiteHosts documentHosts()
{
    return {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
}

// Decoded on the first call and then kept for the whole run. The tests share this one const
// snapshot, and the reference stays valid after the call.
const Snapshot &validMin()
{
    static const Snapshot snapshot = Snapshot::decode(snapshots::validMin(documentHosts()));
    return snapshot;
}

QStringList idsOf(const QList<Site> &sites)
{
    QStringList ids;
    for (const Site &one : sites)
        ids.append(one.id);
    return ids;
}

} // namespace

// The document lists personal first, as the test of single websites relies on, but the report puts
// the websites in the site order.
TEST(DashboardReportValidMin, ReportsEveryWebsite)
{
    const DesktopDashboardReport all = report(validMin());
    EXPECT_EQ(idsOf(all.sites), (QStringList {u"asset"_s, u"union"_s, u"personal"_s}));
    // The asset website reports no totals and the union website no sessions: no combined
    // count is known, and none is taken as 0.
    EXPECT_EQ(all.metrics, Snapshot::Metrics {});
    // The second point has views but no sessions. It lies seven days after the first and still has
    // segment 0, because only a day with sessions can start a new piece of line.
    const QDateTime february3(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(all.trend,
        (QList<DesktopDashboardReport::TrendPoint> {{u"personal"_s, u"2026-02-03"_s, february3, 12, 30, 0},
            {u"personal"_s, u"2026-02-10"_s, february3.addDays(7), absent, 20, 0}}));

    EXPECT_EQ(all.pages,
        (QList<ContentPage> {{u"personal"_s, u"[其他路径汇总]"_s, u"other"_s, u"未公开路径汇总"_s, u"other"_s, 40},
            {u"personal"_s, u"/"_s, u"cover"_s, u"平台首页"_s, u"other"_s, absent}}));
    EXPECT_EQ(all.sections,
        (QList<DesktopDashboardReport::ContentSection> {
            {u"personal"_s, u"other"_s, u"未公开路径汇总"_s, 40}, {u"personal"_s, u"cover"_s, u"平台首页"_s, absent}}));
    // This list comes from counted pages, here only the bucket row with its 40 views. The language
    // rows below come from the website's language list instead, which is why "en" appears there
    // and not here.
    EXPECT_EQ(all.availableLanguages, QStringList {u"other"_s});
    EXPECT_EQ(all.languageRows,
        (QList<LanguageRow> {{u"personal"_s, absent, u"personal"_s, u"en"_s, 7},
            {u"personal"_s, absent, u"personal"_s, u"other"_s, 2}}));
    EXPECT_EQ(all.languageTotals,
        (QList<LanguageRow> {{u"all"_s, absent, u"all"_s, u"en"_s, 7}, {u"all"_s, absent, u"all"_s, u"other"_s, 2}}));

    // Direct and Referral both have absent counts, so they stand after the known 120 and are
    // ordered between themselves by identity.
    EXPECT_EQ(all.sources,
        (QList<CountRow> {count(u"organic"_s, u"Organic search"_s, 120), count(absent, u"Direct"_s, absent),
            count(absent, u"Referral"_s, absent)}));
    EXPECT_EQ(all.sourceFlows,
        (QList<DesktopDashboardReport::SourceFlow> {{u"personal"_s, u"Organic search"_s, 120},
            {u"personal"_s, u"Direct"_s, absent}, {u"personal"_s, u"Referral"_s, absent}}));
    EXPECT_EQ(all.countries, QList<CountRow> {count(absent, u"Japan"_s, 5)});
    EXPECT_EQ(all.countryFlows, (QList<DesktopDashboardReport::CountryFlow> {{u"personal"_s, u"Japan"_s, 5}}));
    EXPECT_TRUE(all.devices.isEmpty());
    ASSERT_EQ(all.events.size(), 1);
    EXPECT_TRUE(isBasicEvent(all.events.constFirst()));

    // Web is ready everywhere, from the personal website's map and the others' own totals.
    EXPECT_EQ(all.terminals,
        (QList<Terminal> {{u"web"_s, u"ready"_s, absent, absent, 3, 3},
            {u"iphone"_s, u"pending_setup"_s, absent, absent, 0, 3},
            {u"macos"_s, u"undeveloped"_s, absent, absent, 0, 3},
            {u"android"_s, u"undeveloped"_s, absent, absent, 0, 3},
            {u"windows"_s, u"undeveloped"_s, absent, absent, 0, 3}}));
    EXPECT_EQ(all.webViews, absent);
    EXPECT_EQ(all.appViews, absent);

    // Each month has a record from only one of the three websites, so every row has coverage 1 of
    // 3. The end month has no `through` day, so its history runs to the last day of February.
    EXPECT_EQ(all.months,
        (QList<Month> {{u"2026-02"_s, {.views = 1200, .sessions = 400}, 1, 3, std::nullopt, false, false},
            {u"2025-12"_s, {.views = 31}, 1, 3, std::nullopt, false, true},
            {u"2020-01"_s, {}, 1, 3, std::nullopt, true, false}}));
    // January 2026 is named although no month row exists for it: these two months follow from the
    // end of the history, not from its records.
    EXPECT_EQ(all.recentMonths, (QStringList {u"2026-02"_s, u"2026-01"_s}));
    EXPECT_EQ(all.qualityFlags, (QStringList {u"subjectToThresholding"_s, u"sampled"_s}));
}

TEST(DashboardReportValidMin, ReportsOneWebsite)
{
    const DesktopDashboardReport personal = report(validMin(), u"personal"_s);
    EXPECT_EQ(idsOf(personal.sites), QStringList {u"personal"_s});
    EXPECT_EQ(personal.metrics, validMin().sites.constFirst().metrics);
    // Alone, personal has known web counts. In the report of all websites the same terminal is
    // absent, because one absent count makes the whole sum absent.
    EXPECT_EQ(personal.terminals.constFirst(), (Terminal {u"web"_s, u"ready"_s, 380, 1100, 1, 1}));
    EXPECT_EQ(personal.webViews, 1100);
    EXPECT_EQ(personal.months.size(), 2);
    EXPECT_TRUE(personal.qualityFlags.isEmpty());

    const DesktopDashboardReport unionSite = report(validMin(), u"union"_s);
    // An empty terminal map: web from the website's own totals, every app undeveloped.
    EXPECT_EQ(unionSite.terminals.constFirst(), (Terminal {u"web"_s, u"ready"_s, absent, 10, 1, 1}));
    EXPECT_EQ(unionSite.terminals.at(1).status, u"undeveloped"_s);
    EXPECT_EQ(unionSite.events, QList<CountRow> {count(u"page_view"_s, u"Page view"_s, absent)});
    EXPECT_TRUE(unionSite.pages.isEmpty());
    EXPECT_TRUE(unionSite.trend.isEmpty());

    // The id is matched by exact letter case, so "Union" selects nothing. The recent months do not
    // depend on the selection and are still given.
    EXPECT_TRUE(report(validMin(), u"Union"_s).sites.isEmpty());
    EXPECT_EQ(report(validMin(), u"Union"_s).recentMonths, (QStringList {u"2026-02"_s, u"2026-01"_s}));
}

TEST(DashboardReportDocuments, ReportsTheGeneratedDocumentsWhole)
{
    for (const auto &[name, bytes] : {std::pair {"typical", snapshots::typical(documentHosts())},
             std::pair {"worst", snapshots::worst(documentHosts())}}) {
        const Snapshot snapshot = Snapshot::decode(bytes);
        const DesktopDashboardReport all = report(snapshot);
        EXPECT_EQ(all.sites.size(), 3) << name;
        EXPECT_EQ(all.terminals.size(), 5) << name;
        EXPECT_EQ(all.recentMonths.size(), 2) << name;
        // A website without a daily list counts as 0 days. The sum equals the trend only while
        // every date in the documents can be parsed, since the report drops the others.
        qsizetype days = 0;
        for (const Site &one : snapshot.sites)
            days += one.daily.value_or(QList<Site::Day>()).size();
        EXPECT_EQ(all.trend.size(), days) << name;
        ASSERT_FALSE(all.months.isEmpty()) << name;
        EXPECT_TRUE(all.months.constLast().first) << name;
        // Strictly falling months also prove that no month appears twice, so the records of the
        // websites were merged.
        for (qsizetype at = 1; at < all.months.size(); ++at)
            ASSERT_LT(all.months.at(at).month, all.months.at(at - 1).month) << name;
        // countRank makes an absent count comparable, below any known one. Equal neighbours are
        // allowed, as ties are settled by identity.
        for (qsizetype at = 1; at < all.sources.size(); ++at)
            ASSERT_GE(countRank(all.sources.at(at - 1).value), countRank(all.sources.at(at).value)) << name;
        // Each choice of website is a part of the whole.
        qsizetype flows = 0;
        // The sizes add up because flows merge only within a website. The same sum would not hold
        // for `sources`, where rows of several websites become one.
        for (const QString &id : Snapshot::siteOrder())
            flows += report(snapshot, id).sourceFlows.size();
        EXPECT_EQ(all.sourceFlows.size(), flows) << name;
    }
}
