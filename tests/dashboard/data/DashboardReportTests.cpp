/*
 * Checks which websites a report covers and what it makes of their pages, languages and daily
 * counts. Each test builds sites with the fixtures, calls report() and compares the lists it
 * returns. The arguments of report() narrow in stages: the website selects the data of the whole
 * report, while the page language, the content website and the section limit only the content
 * lists. Pages feed the sections and, where no language list is used, the language matrix as well.
 * The last test fixes the identity texts, by which other tests here also check the order of rows.
 */
#include "ReportFixtures.h"
#include "dashboard/data/DesktopDashboardReport.h"

#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::testing_report;
using namespace Qt::StringLiterals;
using ContentPage = DesktopDashboardReport::ContentPage;
using ContentSection = DesktopDashboardReport::ContentSection;
using LanguageRow = DesktopDashboardReport::LanguageRow;
using TrendPoint = DesktopDashboardReport::TrendPoint;

namespace {

QStringList siteIDsOf(const DesktopDashboardReport &report)
{
    QStringList ids;
    for (const Site &one : report.sites)
        ids.append(one.id);
    return ids;
}

// The pages of one website with the given page rows, every other website empty.
QList<ContentPage> pagesOf(const QString &siteID, const QList<Site::Page> &rows)
{
    // All three websites are built but only one is selected, so the rows returned are the given
    // ones alone.
    const Snapshot snapshot = snapshotOf([&](Site &one) {
        if (one.id == siteID)
            one.pages = rows;
    });
    return report(snapshot, siteID).pages;
}

// The one row that stands for all paths of a website that are not public section pages. Its path
// is a fixed text in place of the real ones, and both its section and its language are "other".
ContentPage bucket(const QString &siteID, std::optional<qint64> views)
{
    return {siteID, u"[其他路径汇总]"_s, u"other"_s, u"未公开路径汇总"_s, u"other"_s, views};
}

} // namespace

// "all" is the only special word. Any other id must match exactly, so a capital letter, a trailing
// space or an empty text selects nothing and does not fall back to every website.
TEST(DashboardReportSelection, TakesTheWebsitesOfExactlyTheGivenIdInSiteOrder)
{
    const Snapshot snapshot = snapshotOf([](Site &) {});
    const struct
    {
        QString siteID;
        QStringList selected;
    } cases[] = {
        {u"all"_s, {u"asset"_s, u"union"_s, u"personal"_s}},
        {u"union"_s, {u"union"_s}},
        {u"personal"_s, {u"personal"_s}},
        {u"Union"_s, {}},
        {u"ALL"_s, {}},
        {u""_s, {}},
        {u"union "_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(siteIDsOf(report(snapshot, c.siteID)), c.selected) << c.siteID.toStdString();

    // A website that the snapshot lacks is skipped, and of two with one id the first is taken.
    Site first = site(u"asset"_s);
    first.domain = u"first"_s;
    Site second = site(u"asset"_s);
    second.domain = u"second"_s;
    // Personal is given first and still comes second, since the site order decides and not the
    // order in the snapshot.
    const DesktopDashboardReport twice = report(snapshotOf({site(u"personal"_s), first, second}));
    EXPECT_EQ(siteIDsOf(twice), (QStringList {u"asset"_s, u"personal"_s}));
    EXPECT_EQ(twice.sites.constFirst().domain, u"first"_s);
}

// Every list of the snapshot is filled, so an empty list in the report proves that the selection
// was applied to it and not that there was no data.
TEST(DashboardReportSelection, ReportsNoWebsiteWithEmptyListsAndStillTheRecentMonths)
{
    Snapshot snapshot = snapshotOf([](Site &one) {
        one.metrics = {.views = 10, .sessions = 4};
        one.daily = QList<Site::Day> {{u"2025-01-14"_s, 1, 2}};
        one.pages = QList<Site::Page> {page(u"/"_s, 3)};
        one.sources = one.countries = one.devices = one.events = one.languages
            = QList<CountRow> {count(absent, u"中文"_s, 5)};
        one.dataQuality[u"sampled"_s] = true;
        one.terminals = QMap<QString, Site::TerminalData> {{u"web"_s, {u"ready"_s, 4, 10}}};
    });
    History history {u"2020-01-01"_s, u"2025-01-15"_s, {}};
    for (const QString &id : Snapshot::siteOrder())
        history.sites.append({id, {{u"2025-01"_s, {.views = 1}, noQualityFlags()}}});
    snapshot.monthlyHistory = history;

    const DesktopDashboardReport none = report(snapshot, u"nothing"_s);
    EXPECT_TRUE(none.sites.isEmpty());
    EXPECT_EQ(none.metrics, Snapshot::Metrics {});
    EXPECT_TRUE(none.trend.isEmpty());
    EXPECT_TRUE(none.pages.isEmpty());
    EXPECT_TRUE(none.sections.isEmpty());
    EXPECT_TRUE(none.languageRows.isEmpty());
    EXPECT_TRUE(none.languageTotals.isEmpty());
    EXPECT_TRUE(none.availableLanguages.isEmpty());
    EXPECT_TRUE(none.sources.isEmpty());
    EXPECT_TRUE(none.devices.isEmpty());
    EXPECT_TRUE(none.events.isEmpty());
    EXPECT_TRUE(none.countries.isEmpty());
    EXPECT_TRUE(none.sourceFlows.isEmpty());
    EXPECT_TRUE(none.countryFlows.isEmpty());
    EXPECT_TRUE(none.months.isEmpty());
    EXPECT_TRUE(none.qualityFlags.isEmpty());
    ASSERT_EQ(none.terminals.size(), 5);
    // The terminals are the one list that keeps its full length. Each row is undeveloped with 0 of
    // 0 websites, so a view can show the five places without a special case.
    for (qsizetype at = 0; at < none.terminals.size(); ++at) {
        EXPECT_EQ(none.terminals.at(at),
            (DesktopDashboardReport::Terminal {
                DesktopDashboardReport::terminalOrder().at(at), u"undeveloped"_s, absent, absent, 0, 0}));
    }
    EXPECT_EQ(none.webViews, absent);
    EXPECT_EQ(none.appViews, absent);
    // The history ends on the 15th of January, so the month before lies in the previous year.
    EXPECT_EQ(none.recentMonths, (QStringList {u"2025-01"_s, u"2024-12"_s}));

    // The same snapshot with every website selected has all of it.
    const DesktopDashboardReport all = report(snapshot);
    // Each website gives one day and one page, which do not merge across websites, hence 3 of
    // each. The month is the same for all and becomes one row, and web views add up to 3 * 10 =
    // 30.
    EXPECT_EQ(all.trend.size(), 3);
    EXPECT_EQ(all.pages.size(), 3);
    EXPECT_EQ(all.months.size(), 1);
    EXPECT_EQ(all.qualityFlags, QStringList {u"sampled"_s});
    EXPECT_EQ(all.webViews, 30);
}

// A path is public only when it is an optional language code and a section key, each closed by one
// slash, and the website has that key. "/en/blog/" gives "en" and "blog"; "/fr/blog/" fails
// because "fr" is no language code here. The cover is reached through the root alone, so "/cover/"
// is not public. Keys belong to websites: "qrv" is known on asset and not on union.
TEST(DashboardReportPaths, GivesPublicSectionPagesAndABucketForEveryOtherPath)
{
    const struct
    {
        const char *name;
        QString siteID;
        QString path;
        std::optional<ContentPage> page; // absent: the bucket
    } cases[] = {
        {"root", u"personal"_s, u"/"_s, ContentPage {u"personal"_s, u"/"_s, u"cover"_s, u"平台首页"_s, u"other"_s, 1}},
        {"language root", u"personal"_s, u"/en/"_s,
            ContentPage {u"personal"_s, u"/en/"_s, u"cover"_s, u"平台首页"_s, u"en"_s, 1}},
        {"section", u"personal"_s, u"/blog/"_s,
            ContentPage {u"personal"_s, u"/blog/"_s, u"blog"_s, u"博客"_s, u"other"_s, 1}},
        {"language section", u"personal"_s, u"/en/blog/"_s,
            ContentPage {u"personal"_s, u"/en/blog/"_s, u"blog"_s, u"博客"_s, u"en"_s, 1}},
        {"page below a section", u"personal"_s, u"/blog/post/"_s, std::nullopt},
        {"section without its slash", u"personal"_s, u"/blog"_s, std::nullopt},
        {"doubled slash", u"personal"_s, u"//blog/"_s, std::nullopt},
        {"key not in the table", u"personal"_s, u"/post/"_s, std::nullopt},
        {"no language code", u"personal"_s, u"/fr/blog/"_s, std::nullopt},
        {"language root without its slash", u"personal"_s, u"/en"_s, std::nullopt},
        {"empty path", u"personal"_s, u""_s, std::nullopt},
        {"only slashes", u"personal"_s, u"//"_s, std::nullopt},
        {"cover spelt out", u"personal"_s, u"/cover/"_s, std::nullopt},
        {"language cover spelt out", u"personal"_s, u"/en/cover/"_s, std::nullopt},
        {"language twice", u"personal"_s, u"/en/en/"_s, std::nullopt},
        {"other spelt out", u"personal"_s, u"/other/"_s, std::nullopt},
        {"bucket path", u"personal"_s, u"[其他路径汇总]"_s, std::nullopt},
        {"letter case", u"personal"_s, u"/Blog/"_s, std::nullopt},
        {"qrv on asset", u"asset"_s, u"/qrv/"_s,
            ContentPage {u"asset"_s, u"/qrv/"_s, u"qrv"_s, u"QRV"_s, u"other"_s, 1}},
        {"qrv on union", u"union"_s, u"/qrv/"_s, std::nullopt},
        {"home on personal", u"personal"_s, u"/home/"_s,
            ContentPage {u"personal"_s, u"/home/"_s, u"home"_s, u"研究与思想首页"_s, u"other"_s, 1}},
        {"m on union", u"union"_s, u"/m/"_s, ContentPage {u"union"_s, u"/m/"_s, u"m"_s, u"移动入口"_s, u"other"_s, 1}},
        {"language section on union", u"union"_s, u"/ja/m/"_s,
            ContentPage {u"union"_s, u"/ja/m/"_s, u"m"_s, u"移动入口"_s, u"ja"_s, 1}},
        {"about is titled by website", u"asset"_s, u"/about/"_s,
            ContentPage {u"asset"_s, u"/about/"_s, u"about"_s, u"关于"_s, u"other"_s, 1}},
    };
    for (const auto &c : cases) {
        // The single view must come back in either case, so a path that is not public is counted
        // in the bucket and not dropped.
        const QList<ContentPage> pages = pagesOf(c.siteID, {page(c.path, 1)});
        EXPECT_EQ(pages, QList<ContentPage> {c.page.value_or(bucket(c.siteID, 1))}) << c.name;
    }
}

TEST(DashboardReportContent, MergesRowsOfOnePageAndAllBucketRowsOfAWebsite)
{
    // Two different posts end in the same row, 3 + 4 = 7, and neither of their paths appears in
    // the result.
    EXPECT_EQ(pagesOf(u"personal"_s, {page(u"/blog/post-a/"_s, 3), page(u"/blog/post-b/"_s, 4)}),
        QList<ContentPage> {bucket(u"personal"_s, 7)});
    EXPECT_EQ(pagesOf(u"personal"_s, {page(u"/en/blog/"_s, 5), page(u"/en/blog/"_s, 2)}),
        (QList<ContentPage> {{u"personal"_s, u"/en/blog/"_s, u"blog"_s, u"博客"_s, u"en"_s, 7}}));

    // One bucket row without a count: the bucket's views are absent and it ranks below a
    // page of no views.
    const QList<ContentPage> absentBucket
        = pagesOf(u"personal"_s, {page(u"/blog/post-a/"_s, 3), page(u"/blog/"_s, 0), page(u"/blog/post-b/"_s, absent)});
    EXPECT_EQ(absentBucket,
        (QList<ContentPage> {
            {u"personal"_s, u"/blog/"_s, u"blog"_s, u"博客"_s, u"other"_s, 0}, bucket(u"personal"_s, absent)}));

    // Views past 2^53 - 1 make an absent total rather than a wrong one.
    EXPECT_EQ(pagesOf(u"personal"_s, {page(u"/x/"_s, 9'007'199'254'740'991), page(u"/y/"_s, 1)}),
        QList<ContentPage> {bucket(u"personal"_s, absent)});
}

// Ties are common in this data on purpose: two pages have 9 views and two have 2. The identity
// then decides, and as it starts with the website id, asset goes before personal.
TEST(DashboardReportContent, SortsPagesAndSectionsByViewsThenIdentity)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        if (one.id == u"personal"_s)
            one.pages = QList<Site::Page> {page(u"/"_s, 2), page(u"/blog/"_s, 5), page(u"/en/blog/"_s, 4),
                page(u"/books/"_s, 9), page(u"/x/"_s, absent)};
        if (one.id == u"asset"_s)
            one.pages = QList<Site::Page> {page(u"/gold/"_s, 9), page(u"/"_s, 2)};
    });
    const DesktopDashboardReport all = report(snapshot);
    QStringList pageOrder;
    for (const ContentPage &one : all.pages)
        pageOrder.append(one.identity());
    EXPECT_EQ(pageOrder,
        (QStringList {u"asset/gold/"_s, u"personal/books/"_s, u"personal/blog/"_s, u"personal/en/blog/"_s, u"asset/"_s,
            u"personal/"_s, u"personal[其他路径汇总]"_s}));
    // The blog section adds its pages in both languages, 5 + 4 = 9, and so ties with books and
    // gold although none of its own pages has 9. The bucket row has an absent count and goes last.
    EXPECT_EQ(all.sections,
        (QList<ContentSection> {{u"asset"_s, u"gold"_s, u"黄金研究"_s, 9}, {u"personal"_s, u"blog"_s, u"博客"_s, 9},
            {u"personal"_s, u"books"_s, u"图书"_s, 9}, {u"asset"_s, u"cover"_s, u"平台首页"_s, 2},
            {u"personal"_s, u"cover"_s, u"平台首页"_s, 2}, {u"personal"_s, u"other"_s, u"未公开路径汇总"_s, absent}}));
}

// Choosing a language narrows the pages and the sections built from them. The language rows, the
// totals and the offered languages must stay the same as without the choice.
TEST(DashboardReportContent, FiltersPagesAndSectionsByLanguageOnly)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        one.pages = QList<Site::Page> {page(u"/"_s, 1), page(u"/en/"_s, 2), page(u"/ja/"_s, absent)};
        one.languages = QList<CountRow> {count(absent, u"英语"_s, 3)};
    });
    const DesktopDashboardReport all = report(snapshot);
    const DesktopDashboardReport english = report(snapshot, u"all"_s, u"en"_s);
    ASSERT_EQ(english.pages.size(), 3);
    for (const ContentPage &one : english.pages)
        EXPECT_EQ(one.language, u"en"_s);
    // One cover section for each website, holding only the 2 views of its English page.
    ASSERT_EQ(english.sections.size(), 3);
    for (const ContentSection &one : english.sections)
        EXPECT_EQ(one.views, 2);
    // Without the choice the cover adds 1 + 2 + an absent count, and the absent one makes the sum
    // absent.
    EXPECT_EQ(all.sections.constFirst().views, absent);
    EXPECT_EQ(english.languageRows, all.languageRows);
    EXPECT_EQ(english.languageTotals, all.languageTotals);
    EXPECT_EQ(english.availableLanguages, all.availableLanguages);
    // The Japanese page has no count, so Japanese is not offered.
    EXPECT_EQ(all.availableLanguages, (QStringList {u"en"_s, u"other"_s}));
    // A language that no page has gives an empty list; it does not switch the filter off.
    EXPECT_TRUE(report(snapshot, u"all"_s, u"fr"_s).pages.isEmpty());
}

TEST(DashboardReportContent, LimitsTheContentViewsToAContentWebsiteAndSection)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        one.pages = QList<Site::Page> {page(u"/"_s, 1), page(u"/en/about/"_s, 2), page(u"/about/"_s, 4)};
        // Only asset has the gold page, so a gold row in the result shows that asset's pages were
        // read.
        if (one.id == u"asset"_s)
            one.pages->append(page(u"/zh/gold/"_s, 8));
        one.languages = QList<CountRow> {count(absent, u"英语"_s, 3)};
    });
    // The arguments after the snapshot are website, page language, content website and section.
    // Here the first two are open and only the content website is limited.
    const DesktopDashboardReport asset = report(snapshot, u"all"_s, u"all"_s, u"asset"_s);
    for (const ContentPage &one : asset.pages)
        EXPECT_EQ(one.siteID, u"asset"_s);
    // One content website: the matrix is broken down by section, with the section's title.
    EXPECT_EQ(asset.languageRows,
        (QList<LanguageRow> {{u"asset"_s, u"about"_s, u"关于"_s, u"en"_s, 2},
            {u"asset"_s, u"about"_s, u"关于"_s, u"other"_s, 4}, {u"asset"_s, u"cover"_s, u"平台首页"_s, u"other"_s, 1},
            {u"asset"_s, u"gold"_s, u"黄金研究"_s, u"zh"_s, 8}}));
    // The totals come from the language list of asset alone, 3 for English, and not from the
    // pages, which would also give Chinese and "other".
    EXPECT_EQ(asset.languageTotals, (QList<LanguageRow> {{u"all"_s, absent, u"all"_s, u"en"_s, 3}}));

    // No "all" for the content website or section: only an absent one means no limit.
    EXPECT_TRUE(report(snapshot, u"all"_s, u"all"_s, u"all"_s).pages.isEmpty());
    // "all" is treated as a section key that no page has, unlike the first two arguments, where it
    // means no limit.
    EXPECT_TRUE(report(snapshot, u"all"_s, u"all"_s, std::nullopt, u"all"_s).pages.isEmpty());
    EXPECT_TRUE(report(snapshot, u"all"_s, u"all"_s, u"Asset"_s).languageTotals.isEmpty());

    // A section: its pages on every website, and the matrix from them, one row per website
    // and language, even though the websites have language lists.
    const DesktopDashboardReport about = report(snapshot, u"all"_s, u"all"_s, std::nullopt, u"about"_s);
    // Two "about" pages, one of them English, on each of three websites make 6. The matrix rows
    // are grouped by website id in alphabetical order, so personal stands before union here,
    // against the site order.
    EXPECT_EQ(about.pages.size(), 6);
    EXPECT_EQ(about.languageRows,
        (QList<LanguageRow> {{u"asset"_s, absent, u"asset"_s, u"en"_s, 2},
            {u"asset"_s, absent, u"asset"_s, u"other"_s, 4}, {u"personal"_s, absent, u"personal"_s, u"en"_s, 2},
            {u"personal"_s, absent, u"personal"_s, u"other"_s, 4}, {u"union"_s, absent, u"union"_s, u"en"_s, 2},
            {u"union"_s, absent, u"union"_s, u"other"_s, 4}}));
}

TEST(DashboardReportContent, OrdersTheLanguageMatrixByTheLanguageOrder)
{
    // Languages of one section whose code order (en, id, ja, other, zh) and view order
    // (id, en, other, zh, ja) both differ from the language order.
    const Snapshot snapshot = snapshotOf([](Site &one) {
        // Personal keeps no pages, so it must give no rows at all in the matrix over several
        // websites.
        if (one.id == u"personal"_s)
            return;
        one.pages = QList<Site::Page> {page(u"/en/about/"_s, 8), page(u"/id/about/"_s, 9), page(u"/about/"_s, 5),
            page(u"/ja/about/"_s, 1), page(u"/zh/about/"_s, 2)};
    });
    // One content website: its section's rows.
    EXPECT_EQ(report(snapshot, u"all"_s, u"all"_s, u"asset"_s).languageRows,
        (QList<LanguageRow> {{u"asset"_s, u"about"_s, u"关于"_s, u"zh"_s, 2},
            {u"asset"_s, u"about"_s, u"关于"_s, u"en"_s, 8}, {u"asset"_s, u"about"_s, u"关于"_s, u"ja"_s, 1},
            {u"asset"_s, u"about"_s, u"关于"_s, u"id"_s, 9}, {u"asset"_s, u"about"_s, u"关于"_s, u"other"_s, 5}}));
    // A section over several websites: website by website, each in the language order.
    QList<LanguageRow> bySite;
    // The expected rows repeat one fixed language order, zh, en, ja, id, other, for each website.
    // The section field is absent here and the website id stands in the place of the title.
    for (const QString &id : {u"asset"_s, u"union"_s}) {
        for (const auto &[language, views] :
            {std::pair {u"zh"_s, 2}, {u"en"_s, 8}, {u"ja"_s, 1}, {u"id"_s, 9}, {u"other"_s, 5}})
            bySite.append({id, absent, id, language, views});
    }
    EXPECT_EQ(report(snapshot, u"all"_s, u"all"_s, std::nullopt, u"about"_s).languageRows, bySite);
}

TEST(DashboardReportContent, TakesTheLanguageMatrixFromTheLanguageListsOfSeveralWebsites)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        one.pages = QList<Site::Page> {page(u"/"_s, 1)};
        // Languages are recognised by their Chinese label. "中文" gives zh 2 and "英语" gives en 8,
        // its name "x" being ignored, while "English" and the code "en" are both unknown labels
        // and add up to "other" 1 + 4 = 5.
        if (one.id == u"asset"_s)
            one.languages = QList<CountRow> {count(absent, u"English"_s, 1), count(absent, u"中文"_s, 2),
                count(absent, u"en"_s, 4), count(u"x"_s, u"英语"_s, 8)};
        // A recognised language with an absent count still gets its row; it is not dropped and not
        // shown as 0.
        if (one.id == u"personal"_s)
            one.languages = QList<CountRow> {count(absent, u"日语"_s, absent)};
        // Union has a page but an empty list. As other websites have lists, the matrix does not
        // fall back to union's page, so union has no row.
        if (one.id == u"union"_s)
            one.languages = QList<CountRow> {};
    });
    const DesktopDashboardReport all = report(snapshot);
    // Three groups in website order; within one, languageOrder. An empty list gives none.
    EXPECT_EQ(all.languageRows,
        (QList<LanguageRow> {{u"asset"_s, absent, u"asset"_s, u"zh"_s, 2}, {u"asset"_s, absent, u"asset"_s, u"en"_s, 8},
            {u"asset"_s, absent, u"asset"_s, u"other"_s, 5}, {u"personal"_s, absent, u"personal"_s, u"ja"_s, absent}}));
    // The totals add each language over the websites under the id "all", in the same language
    // order as the rows, so ja with its absent count stands between en and "other".
    EXPECT_EQ(all.languageTotals,
        (QList<LanguageRow> {{u"all"_s, absent, u"all"_s, u"zh"_s, 2}, {u"all"_s, absent, u"all"_s, u"en"_s, 8},
            {u"all"_s, absent, u"all"_s, u"ja"_s, absent}, {u"all"_s, absent, u"all"_s, u"other"_s, 5}}));

    // Without any list, the matrix comes from the pages, website by website.
    const Snapshot withoutLists = snapshotOf([](Site &one) { one.pages = QList<Site::Page> {page(u"/"_s, 1)}; });
    EXPECT_EQ(report(withoutLists).languageRows,
        (QList<LanguageRow> {{u"asset"_s, absent, u"asset"_s, u"other"_s, 1},
            {u"personal"_s, absent, u"personal"_s, u"other"_s, 1}, {u"union"_s, absent, u"union"_s, u"other"_s, 1}}));
    // The totals have no fallback to the pages: without language lists they are empty although the
    // matrix is not.
    EXPECT_TRUE(report(withoutLists).languageTotals.isEmpty());
}

TEST(DashboardReportContent, OffersTheLanguagesOfAllCountedPagesWhateverTheContentChoice)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        if (one.id == u"asset"_s)
            one.pages = QList<Site::Page> {page(u"/id/"_s, 1), page(u"/zh/gold/"_s, 1)};
        if (one.id == u"union"_s)
            one.pages = QList<Site::Page> {page(u"/th/m/"_s, 1), page(u"/ko/"_s, absent)};
    });
    // The result follows the language order and not the order of the pages, where id comes first.
    // Korean is missing because its only page has no count.
    const QStringList expected = {u"zh"_s, u"th"_s, u"id"_s};
    EXPECT_EQ(report(snapshot).availableLanguages, expected);
    // The language, content website and section chosen here do not shorten the list, so a user can
    // still switch to another language. The selected website in the next call does shorten it.
    EXPECT_EQ(report(snapshot, u"all"_s, u"zh"_s, u"union"_s, u"gold"_s).availableLanguages, expected);
    EXPECT_EQ(report(snapshot, u"union"_s).availableLanguages, QStringList {u"th"_s});
}

// A new segment starts at a day with sessions when the last earlier day with sessions is not the
// day just before it. A day without sessions keeps the current number and cannot bridge a gap: for
// the 2nd, the 3rd without sessions and the 4th the numbers are 0, 0, 1, although the dates follow
// each other. Dates that cannot be parsed are dropped before the numbering, and a repeated day
// counts as a break.
TEST(DashboardReportTrend, NumbersThePiecesOfLineByDaysWithSessions)
{
    const struct
    {
        const char *name;
        QList<Site::Day> days;
        QStringList dates;
        QList<int> segments;
    } cases[] = {
        {"1st, 2nd and 4th", {{u"2025-03-01"_s, 1, 1}, {u"2025-03-02"_s, 1, 1}, {u"2025-03-04"_s, 1, 1}},
            {u"2025-03-01"_s, u"2025-03-02"_s, u"2025-03-04"_s}, {0, 0, 1}},
        {"2nd without sessions", {{u"2025-03-01"_s, 1, 1}, {u"2025-03-02"_s, absent, 1}, {u"2025-03-04"_s, 1, 1}},
            {u"2025-03-01"_s, u"2025-03-02"_s, u"2025-03-04"_s}, {0, 0, 1}},
        {"3rd without sessions", {{u"2025-03-02"_s, 1, 1}, {u"2025-03-03"_s, absent, 1}, {u"2025-03-04"_s, 1, 1}},
            {u"2025-03-02"_s, u"2025-03-03"_s, u"2025-03-04"_s}, {0, 0, 1}},
        {"in date order", {{u"2025-03-02"_s, 1, 1}, {u"2025-02-28"_s, 1, 1}, {u"2025-03-01"_s, 1, 1}},
            {u"2025-02-28"_s, u"2025-03-01"_s, u"2025-03-02"_s}, {0, 0, 0}},
        {"unparsable date between", {{u"2025-03-01"_s, 1, 1}, {u"2025-03-01x"_s, 1, 1}, {u"2025-03-02"_s, 1, 1}},
            {u"2025-03-01"_s, u"2025-03-02"_s}, {0, 0}},
        {"unparsable date in a gap", {{u"2025-03-01"_s, 1, 1}, {u"2025-02-30"_s, 1, 1}, {u"2025-03-03"_s, 1, 1}},
            {u"2025-03-01"_s, u"2025-03-03"_s}, {0, 1}},
        {"repeated day", {{u"2025-03-01"_s, 1, 1}, {u"2025-03-01"_s, 2, 1}}, {u"2025-03-01"_s, u"2025-03-01"_s},
            {0, 1}},
        {"across a year", {{u"2024-12-31"_s, 1, 1}, {u"2025-01-01"_s, 1, 1}}, {u"2024-12-31"_s, u"2025-01-01"_s},
            {0, 0}},
        {"the calendar's ends", {{u"0001-01-01"_s, 1, 1}, {u"9999-12-31"_s, 1, 1}}, {u"0001-01-01"_s, u"9999-12-31"_s},
            {0, 1}},
        {"no sessions at all", {{u"2025-03-01"_s, absent, 1}, {u"2025-03-05"_s, absent, 1}},
            {u"2025-03-01"_s, u"2025-03-05"_s}, {0, 0}},
        {"empty", {}, {}, {}},
    };
    for (const auto &c : cases) {
        Site personal = site(u"personal"_s);
        personal.daily = c.days;
        // The days are sorted by date before they are numbered; otherwise the case given out of
        // order would not come back as one piece.
        const QList<TrendPoint> trend = report(snapshotOf({personal})).trend;
        QStringList dates;
        QList<int> segments;
        for (const TrendPoint &point : trend) {
            dates.append(point.date);
            segments.append(point.segment);
            // The point holds midnight in UTC, so that its day does not shift with the time zone
            // of the machine.
            EXPECT_EQ(point.day, QDateTime(QDate::fromString(point.date, Qt::ISODate), QTime(0, 0), Qt::UTC)) << c.name;
            EXPECT_EQ(point.siteID, u"personal"_s);
        }
        EXPECT_EQ(dates, c.dates) << c.name;
        EXPECT_EQ(segments, c.segments) << c.name;
    }
}

TEST(DashboardReportTrend, PutsDatesWrittenWithASignInCalendarOrder)
{
    // The day parser takes "+3" as the month 3: the 2nd of March, which as a text sorts
    // before the 1st.
    Site personal = site(u"personal"_s);
    personal.daily = QList<Site::Day> {{u"2025-03-03"_s, 1, 3}, {u"2025-+3-02"_s, 1, 2}, {u"2025-03-01"_s, 1, 1}};
    const QDateTime first(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
    // The date keeps the text it was given with, sign included, while sorting and numbering use
    // the parsed day. The three days follow each other, so the segment stays 0.
    EXPECT_EQ(report(snapshotOf({personal})).trend,
        (QList<TrendPoint> {{u"personal"_s, u"2025-03-01"_s, first, 1, 1, 0},
            {u"personal"_s, u"2025-+3-02"_s, first.addDays(1), 1, 2, 0},
            {u"personal"_s, u"2025-03-03"_s, first.addDays(2), 1, 3, 0}}));
}

TEST(DashboardReportTrend, KeepsEachWebsitesSeriesWithItsCounts)
{
    const Snapshot snapshot = snapshotOf([](Site &one) {
        if (one.id == u"personal"_s)
            one.daily = QList<Site::Day> {{u"2025-03-01"_s, 3, 7}};
        if (one.id == u"asset"_s)
            one.daily = QList<Site::Day> {{u"2025-03-01"_s, absent, 2}, {u"2025-03-03"_s, 1, absent}};
    });
    const QDateTime first(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
    // Numbering starts again at 0 for each website. Asset's second point also has 0 despite the
    // gap, because the earlier day has no sessions and there is no piece of line to break.
    EXPECT_EQ(report(snapshot).trend,
        (QList<TrendPoint> {{u"asset"_s, u"2025-03-01"_s, first, absent, 2, 0},
            {u"asset"_s, u"2025-03-03"_s, first.addDays(2), 1, absent, 0},
            {u"personal"_s, u"2025-03-01"_s, first, 3, 7, 0}}));
}

// Identities must stay unique within their list and stable. A language row without a section keeps
// an empty place between its slashes, as in "union//ja", so it cannot be taken for a row with one.
// Page identities join id and path directly, since a public path brings its own slash.
TEST(DashboardReportIdentities, SpellEachRowsKeyAsTheViewsUseIt)
{
    EXPECT_EQ((LanguageRow {u"union"_s, absent, u"union"_s, u"ja"_s, 1}.identity()), u"union//ja"_s);
    EXPECT_EQ((LanguageRow {u"all"_s, absent, u"all"_s, u"other"_s, 1}.identity()), u"all//other"_s);
    EXPECT_EQ((LanguageRow {u"asset"_s, u"gold"_s, u"黄金研究"_s, u"zh"_s, 1}.identity()), u"asset/gold/zh"_s);
    EXPECT_EQ(bucket(u"asset"_s, 1).identity(), u"asset[其他路径汇总]"_s);
    EXPECT_EQ(pagesOf(u"asset"_s, {page(u"/nothing/"_s, 1)}).constFirst().identity(), u"asset[其他路径汇总]"_s);
    EXPECT_EQ((ContentPage {u"union"_s, u"/en/m/"_s, u"m"_s, u"移动入口"_s, u"en"_s, 1}.identity()), u"union/en/m/"_s);
    EXPECT_EQ((ContentSection {u"union"_s, u"m"_s, u"移动入口"_s, 1}.identity()), u"union/m"_s);
    // The day is left empty because the identity uses only the website id and the date text.
    EXPECT_EQ((TrendPoint {u"asset"_s, u"2025-03-01"_s, {}, 1, 1, 0}.identity()), u"asset/2025-03-01"_s);
    EXPECT_EQ((DesktopDashboardReport::SourceFlow {u"asset"_s, u"google"_s, 1}.identity()), u"asset/google"_s);
    EXPECT_EQ((DesktopDashboardReport::CountryFlow {u"union"_s, u"Japan"_s, 1}.identity()), u"union/Japan"_s);
    EXPECT_EQ(identity(count(u"page_view"_s, u"Page view"_s, 1)), u"page_view"_s);
    EXPECT_EQ(identity(count(absent, u"Page view"_s, 1)), u"Page view"_s);
    // An empty name is still a name, so the label does not replace it. Only an absent name falls
    // back to the label.
    EXPECT_EQ(identity(count(u""_s, u"Page view"_s, 1)), u""_s);

    const DesktopDashboardReport::Terminal terminal {u"macos"_s, u"ready"_s, 3, absent, 1, 3};
    EXPECT_EQ(terminal.identity(), u"macos"_s);
    // The order is sessions, then views: 3 and absent.
    EXPECT_EQ(terminal.metrics(), (DesktopDashboardReport::Terminal::Metrics {3, absent}));
    // Other tests pick terminals by their place in this list, such as iphone at 1 and macos at 2,
    // so a change of order affects them too.
    EXPECT_EQ(DesktopDashboardReport::terminalOrder(),
        (QStringList {u"web"_s, u"iphone"_s, u"macos"_s, u"android"_s, u"windows"_s}));

    DesktopDashboardReport::Month month {u"2025-03"_s, {.views = 5}, 2, 3, std::nullopt, false, false};
    EXPECT_EQ(month.identity(), u"2025-03"_s);
    EXPECT_TRUE(month.partial());
    // Partial depends on coverage here: 2 of 3 websites is partial and 3 of 3 is not. Clearing the
    // metrics afterwards changes nothing, so missing counts alone do not make a month partial.
    month.coverage = 3;
    EXPECT_FALSE(month.partial());
    month.metrics = {};
    EXPECT_FALSE(month.partial());
}
