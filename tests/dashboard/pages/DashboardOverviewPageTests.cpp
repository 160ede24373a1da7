/*
 * Tests the overview page at three levels. First come the pure figures, computed from reports
 * built in memory; then the page's blocks, laid out in a bare window by showBlocks; last the whole
 * screen, which loads a snapshot through a fake loader and is also checked by its pixels. The
 * builders at the top feed the first two levels, and fullReport is the base that tests alter field
 * by field to reach an edge case. Widgets are found by object name, so renaming one breaks tests
 * here. Both fixtures change process-wide settings and have to put them back after each test.
 */
#include "DashboardPagesFixture.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardTrendChart.h"
#include "dashboard/charts/TrendChartModel.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DesktopDashboardMetricTile.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardOverviewPage.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

namespace theme = DesktopDashboardTheme;
using Page = DashboardOverviewPage;
using Month = DesktopDashboardReport::Month;

// A website with nothing but its id and sessions. An absent count means unknown, which the tests
// below keep apart from a known 0.
DesktopDashboardSnapshot::Site overviewSite(const QString &id, std::optional<qint64> sessions)
{
    DesktopDashboardSnapshot::Site each;
    each.id = id;
    each.metrics.sessions = sessions;
    return each;
}

// A report of the given websites' sessions over `total`, with nothing else.
DesktopDashboardReport sessionsReport(
    const QList<std::pair<QString, std::optional<qint64>>> &sites, std::optional<qint64> total)
{
    // The total is stored as given and not summed from the websites, so a case can pair known
    // websites with an absent total, or a total of 120 with no website at all.
    DesktopDashboardReport report;
    for (const auto &[id, sessions] : sites)
        report.sites << overviewSite(id, sessions);
    report.metrics.sessions = total;
    return report;
}

DesktopDashboardReport::TrendPoint trendPoint(const QString &siteID, int dayOfMarch, std::optional<qint64> sessions)
{
    DesktopDashboardReport::TrendPoint point;
    point.siteID = siteID;
    // The day is midnight UTC and the ISO text is taken from it, so the two forms of the date
    // cannot disagree.
    point.day = QDateTime(QDate(2025, 3, dayOfMarch), QTime(0, 0), Qt::UTC);
    point.date = point.day.date().toString(Qt::ISODate);
    point.sessions = sessions;
    return point;
}

// Sessions and views are the same for every month; the tests vary the key, how many of the
// expected platforms reported, and the date the month runs through. Active users stay absent so
// that a month's card has to show a dash.
Month month(const QString &key, int coverage, int expected, std::optional<QString> through = std::nullopt)
{
    Month each;
    each.month = key;
    each.metrics.sessions = 1200;
    each.metrics.views = 3400;
    each.metrics.activeUsers = std::nullopt;
    each.coverage = coverage;
    each.expected = expected;
    each.through = std::move(through);
    return each;
}

// Three websites with every block filled: the brief leads with asset at 60 %.
DesktopDashboardReport fullReport()
{
    // The total is exactly 120 + 80 + 0, which makes the leading share 120 / 200 = 0.6. The third
    // website keeps a known 0: it gets no width in the share bar but still counts as one of the
    // three.
    DesktopDashboardReport report = sessionsReport({{u"asset"_s, 120}, {u"union"_s, 80}, {u"personal"_s, 0}}, 200);
    report.metrics.views = 300;
    report.metrics.activeUsers = 1234;
    report.metrics.events = 4567;
    report.metrics.engagedSessions = 150;
    report.metrics.engagementRate = 0.75;
    report.metrics.averageEngagementSeconds = 42.5;
    // Gives ten points, asset running from 21 to 25 and union from 11 to 15. They are interleaved
    // by day, so trend[2] and trend[3] are the two websites on 2 March; a later test relies on
    // those indexes.
    for (int day = 1; day <= 5; ++day) {
        report.trend << trendPoint(u"asset"_s, day, 20 + day);
        report.trend << trendPoint(u"union"_s, day, 10 + day);
    }
    // March is complete and has a through date, while February is one platform short and has none,
    // so the two cards differ in both optional lines.
    report.months = {month(u"2025-03"_s, 3, 3, u"2025-03-15"_s), month(u"2025-02"_s, 2, 3)};
    // This list names the months to show, newest first, and is separate from the reports above. A
    // key here without a report there is a month with a missing record.
    report.recentMonths = {u"2025-03"_s, u"2025-02"_s};
    return report;
}

// --- Figures -------------------------------------------------------------------------------

TEST(DashboardOverviewFigures, ViewsPerSessionAddsAppViewsAndNeedsViewsAndSessions)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> views, appViews, sessions;
        QString shown;
    };
    // The rows work out as 300 / 200 = 1.5, (300 + 100) / 200 = 2 and 100 / 300, rounded to 0.33.
    // Absent app views count as nothing, but absent web views give the dash even when app views
    // are known, since the sum would then be partial.
    const Case cases[] {
        {"web views only", 300, std::nullopt, 200, u"1.5"_s},
        {"web and app views", 300, 100, 200, u"2"_s},
        {"a third", 100, std::nullopt, 300, u"0.33"_s},
        {"no sessions", 300, std::nullopt, 0, u"—"_s},
        {"sessions absent", 300, std::nullopt, std::nullopt, u"—"_s},
        {"views absent", std::nullopt, 100, 200, u"—"_s},
        // Near the counts' bound the sum still converts without overflow.
        {"near 2^53", 9'007'199'254'740'991, 9'007'199'254'740'991, 9'007'199'254'740'991, u"2"_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        DesktopDashboardReport report;
        report.metrics.views = each.views;
        report.metrics.sessions = each.sessions;
        report.appViews = each.appViews;
        // The result is compared as formatted text, so an absent figure shows up as the dash and
        // the third needs no tolerance.
        EXPECT_EQ(DashboardICU::decimal(Page::viewsPerSession(report), {}, DesktopDashboardLanguage::en), each.shown);
    }
}

TEST(DashboardOverviewFigures, TheBriefNeedsOneClearLeaderAmongKnownSessions)
{
    struct Case
    {
        const char *name;
        DesktopDashboardReport report;
        std::optional<Page::Leader> leader;
    };
    // A leader needs at least two websites, all with known sessions, a total above 0 and strictly
    // more sessions than any other. A tie further down does not matter: 100, 50 and 50 of 200
    // still give asset with 0.5.
    const Case cases[] {
        {"120/80/0 of 200", sessionsReport({{u"asset"_s, 120}, {u"union"_s, 80}, {u"personal"_s, 0}}, 200),
            Page::Leader {u"asset"_s, 0.6}},
        {"the last leads", sessionsReport({{u"asset"_s, 1}, {u"union"_s, 2}, {u"personal"_s, 7}}, 10),
            Page::Leader {u"personal"_s, 0.7}},
        {"a tie for the most", sessionsReport({{u"asset"_s, 90}, {u"union"_s, 90}, {u"personal"_s, 20}}, 200),
            std::nullopt},
        {"a tie below the most", sessionsReport({{u"asset"_s, 100}, {u"union"_s, 50}, {u"personal"_s, 50}}, 200),
            Page::Leader {u"asset"_s, 0.5}},
        {"one absent sessions", sessionsReport({{u"asset"_s, 120}, {u"union"_s, std::nullopt}}, 200), std::nullopt},
        {"a total of 0", sessionsReport({{u"asset"_s, 0}, {u"union"_s, 0}}, 0), std::nullopt},
        {"an absent total", sessionsReport({{u"asset"_s, 3}, {u"union"_s, 1}}, std::nullopt), std::nullopt},
        {"a single website", sessionsReport({{u"asset"_s, 120}}, 120), std::nullopt},
        {"no website", sessionsReport({}, 120), std::nullopt},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<Page::Leader> leader = Page::leader(each.report);
        // Ends the test when only one side has a leader; after it, checking one optional is enough
        // to read both.
        ASSERT_EQ(leader.has_value(), each.leader.has_value());
        if (leader) {
            EXPECT_EQ(leader->siteID, each.leader->siteID);
            EXPECT_DOUBLE_EQ(leader->share, each.leader->share);
        }
    }
    // The share is kept as a fraction, and the formatter alone turns 0.6 into a percentage.
    EXPECT_EQ(DashboardICU::percentage(0.6, DesktopDashboardLanguage::en), u"60.0%"_s);
}

TEST(DashboardOverviewFigures, ShareWidthsSplitTheBarLeftAfterTheGaps)
{
    const DesktopDashboardReport report
        = sessionsReport({{u"asset"_s, 120}, {u"union"_s, 80}, {u"personal"_s, 0}}, 200);
    // Three parts have two gaps of 3 between them, so 306 leaves 300 to split into 180, 120 and 0.
    // The website without sessions still costs its gap. At a width of 4 the room would be 4 - 6 =
    // -2, which has to become 0.
    const QList<double> widths = Page::shareWidths(report, 306);
    ASSERT_EQ(widths.size(), 3);
    EXPECT_DOUBLE_EQ(widths[0], 300 * 0.6);
    EXPECT_DOUBLE_EQ(widths[1], 300 * 0.4);
    EXPECT_DOUBLE_EQ(widths[2], 0);
    // A bar narrower than its gaps has no room, and never a negative width.
    for (double width : Page::shareWidths(report, 4))
        EXPECT_DOUBLE_EQ(width, 0);
}

TEST(DashboardOverviewFigures, ChartPointsLeaveOutDaysWithoutSessions)
{
    DesktopDashboardReport report;
    // The absent day sits between points that are kept, so the checks also show that the remaining
    // points hold their order across websites.
    report.trend = {trendPoint(u"asset"_s, 1, 5), trendPoint(u"asset"_s, 2, std::nullopt), trendPoint(u"union"_s, 1, 0),
        trendPoint(u"asset"_s, 3, 7)};
    // Set apart from the default so that the last check can tell a segment carried over to the
    // chart from one left at 0.
    report.trend[3].segment = 1;
    const QList<DesktopDashboardChartPoint> points = Page::chartPoints(report);
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0], (DesktopDashboardChartPoint {u"asset"_s, report.trend[0].day, 0, 5}));
    // A known 0 is a day with sessions.
    EXPECT_EQ(points[1], (DesktopDashboardChartPoint {u"union"_s, report.trend[2].day, 0, 0}));
    EXPECT_EQ(points[2], (DesktopDashboardChartPoint {u"asset"_s, report.trend[3].day, 1, 7}));
}

TEST(DashboardOverviewFigures, KpiColumnsFollowWidthAndTextSize)
{
    // The first argument is the wide layout, the second an accessibility text size. The text size
    // outweighs the width: with it there is one column either way.
    EXPECT_EQ(Page::kpiColumns(true, false), 4);
    EXPECT_EQ(Page::kpiColumns(false, false), 2);
    EXPECT_EQ(Page::kpiColumns(true, true), 1);
    EXPECT_EQ(Page::kpiColumns(false, true), 1);
}

// --- Blocks in a window -------------------------------------------------------------------

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    // Compares channel by channel, leaving alpha out. Painted pixels rarely equal a theme colour
    // exactly because of blending and rounding, so callers choose how much difference to accept.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The overview's blocks, built as the router builds them, in a shown window.
class DashboardOverview : public ::testing::Test
{
protected:
    // The override is shared by the whole process, so each test starts by clearing whatever an
    // earlier one may have left.
    void SetUp() override { TextSizeSetting::setOverride(std::nullopt); }
    void TearDown() override
    {
        // The window goes first, so none of its widgets is still alive when the text size changes
        // back.
        host.reset();
        TextSizeSetting::setOverride(std::nullopt);
    }

    // Builds the blocks in a new window that replaces the last one, so pointers taken before a
    // second call dangle and have to be looked up again. `wide` goes to the blocks as given and is
    // not derived from `width`; the caller keeps the two in step.
    void showBlocks(const DesktopDashboardReport &report, const QString &site = u"all"_s, bool wide = true,
        int width = 1200, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        host = std::make_unique<QWidget>();
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, theme::background);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(host.get());
        layout->setSpacing(20);
        // The page is a local that ends with this call while its widgets live on in the window.
        // The callback captures the fixture, which outlives them, so a later click can still add
        // to `details`.
        const Page page(report, language, site, [this](DashboardDetail detail) { details << detail; });
        layout->addWidget(page.kpis(wide, host.get()));
        // There is no brief without a clear leader; the null result is skipped so that the other
        // blocks follow one another directly.
        if (QWidget *brief = page.dataBrief(host.get()))
            layout->addWidget(brief);
        layout->addWidget(page.overview(wide, host.get()));
        layout->addStretch(1);
        // The height is what the blocks ask for together, so a tall single-column layout is not
        // squeezed into a fixed window.
        host->resize(width, host->sizeHint().height());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // Delivers layout requests that are still queued, so the positions and sizes the tests
        // read next are the final ones.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    template<typename T = QWidget> T *child(const QString &name) const { return host->findChild<T *>(name); }

    QString labelText(const QString &name) const
    {
        // A missing label turns into a text no real label has, so a comparison fails with a
        // readable message instead of reading through null.
        auto *label = child<QLabel>(name);
        return label ? label->text() : u"<none>"_s;
    }

    // The tiles' distinct left edges: the grid's column count.
    int kpiColumnCount() const
    {
        // The set drops repeats: four tiles in two rows of two have only two distinct left edges,
        // which gives 2.
        std::set<int> lefts;
        for (auto *tile : host->findChildren<DesktopDashboardMetricTile *>())
            lefts.insert(tile->x());
        return int(lefts.size());
    }

    // Owns the window and, through Qt's parent links, the blocks in it.
    std::unique_ptr<QWidget> host;
    // The details asked for by button clicks, in click order. A second showBlocks call does not
    // clear it.
    QList<DashboardDetail> details;
};

TEST_F(DashboardOverview, KpiTilesInOrderWithTheirIdsAndTheThirdTitleFollowingTheSite)
{
    DesktopDashboardReport report = fullReport();
    report.metrics.engagementRate.reset();
    // The report is the same in both rounds and only the site argument changes, so the title has
    // to follow that argument and not the number of websites in the report.
    for (const auto &[site, usersTitle] :
        {std::pair {u"all"_s, u"Combined active users"_s}, std::pair {u"asset"_s, u"Active users"_s}}) {
        SCOPED_TRACE(site.toStdString());
        showBlocks(report, site);
        const QList<DesktopDashboardMetricTile *> tiles
            = child(u"dashboard-kpis"_s)->findChildren<DesktopDashboardMetricTile *>();
        ASSERT_EQ(tiles.size(), 4);
        const QStringList ids {u"dashboard-kpi-sessions"_s, u"dashboard-kpi-views"_s, u"dashboard-kpi-users"_s,
            u"dashboard-kpi-engagement"_s};
        const QStringList titles {u"Sessions"_s, u"Pageviews"_s, usersTitle, u"Engagement rate"_s};
        // A missing rate is "—", never 0.
        const QStringList values {u"200"_s, u"300"_s, u"1,234"_s, u"—"_s};
        for (int i = 0; i < 4; ++i) {
            auto *tile = child<DesktopDashboardMetricTile>(ids[i]);
            ASSERT_NE(tile, nullptr) << ids[i].toStdString();
            EXPECT_EQ(tile->title(), titles[i]);
            EXPECT_EQ(tile->value(), values[i]);
            EXPECT_EQ(tile->isFeatured(), i < 2);
        }
        EXPECT_EQ(child<DesktopDashboardMetricTile>(u"dashboard-kpi-engagement"_s)->accent(), theme::amber);
    }
}

TEST_F(DashboardOverview, KpiAndQualityGridsFollowWidthAndTheAccessibilityTextSize)
{
    struct Case
    {
        bool wide;
        TextSize size;
        int kpiColumns;
        int qualityColumns;
    };
    // At a normal text size the width changes only the figures, 4 columns against 2, while the
    // quality grid keeps its 2. At an accessibility size both fall to one column, even in the wide
    // layout.
    const Case cases[] {
        {true, TextSize::large, 4, 2},
        {false, TextSize::large, 2, 2},
        {true, TextSize::accessibility1, 1, 1},
        {false, TextSize::accessibility3, 1, 1},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(::testing::Message() << "wide " << each.wide << " size " << raw(each.size).toStdString());
        // Has to come before the build: showBlocks hands the blocks only `wide`, so they take the
        // text size from this setting.
        TextSizeSetting::setOverride(each.size);
        showBlocks(fullReport(), u"all"_s, each.wide, each.wide ? 1200 : 600);
        EXPECT_EQ(kpiColumnCount(), each.kpiColumns);
        std::set<int> lefts;
        // Only direct children are cells. Widgets deeper down have positions relative to their own
        // parents and would add false columns.
        for (QWidget *cell : child(u"dashboard-quality-grid"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            lefts.insert(cell->x());
        EXPECT_EQ(int(lefts.size()), each.qualityColumns);
    }
}

TEST_F(DashboardOverview, PanelsSitSideBySideWhenWideAndStackTrendFirstWhenNot)
{
    showBlocks(fullReport(), u"all"_s, true);
    QWidget *trend = child(u"dashboard-trend-panel"_s);
    QWidget *quality = child(u"dashboard-quality-panel"_s);
    EXPECT_EQ(trend->y(), quality->y());
    EXPECT_LT(trend->x(), quality->x());
    // One pixel of slack, as an odd width cannot be split into equal halves.
    EXPECT_NEAR(trend->width(), quality->width(), 1);

    showBlocks(fullReport(), u"all"_s, false, 600);
    // The second showBlocks call destroyed the first window, so both panels have to be looked up
    // again.
    trend = child(u"dashboard-trend-panel"_s);
    quality = child(u"dashboard-quality-panel"_s);
    EXPECT_EQ(trend->x(), quality->x());
    EXPECT_GE(quality->y(), trend->y() + trend->height() + 14);
}

TEST_F(DashboardOverview, DataBriefNamesTheLeaderItsShareAndSplitsTheBar)
{
    showBlocks(fullReport());
    QWidget *brief = child(u"dashboard-data-brief"_s);
    ASSERT_NE(brief, nullptr);
    // The brief shows the website's display name, not the id the report carries.
    EXPECT_EQ(labelText(u"dashboard-data-brief-leader"_s), u"PELLAR Asset"_s);
    EXPECT_EQ(labelText(u"dashboard-data-brief-share"_s), u"60.0%"_s);
    // The count covers every website in the report, the one with 0 sessions included.
    EXPECT_EQ(labelText(u"dashboard-data-brief-count"_s), u"3 / GA4"_s);
    EXPECT_EQ(brief->accessibleName(), u"Data brief, Leading platform, PELLAR Asset, 60.0%, Share of sessions"_s);

    // The bar's middle row: 60 % of what the two gaps leave in cyan, 40 % in violet, no mint.
    QWidget *bar = child(u"dashboard-share-bar"_s);
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    // Takes off the two gaps of 3. A bar 1006 wide would leave 1000, so about 600 cyan and 400
    // violet columns. The counts are image pixels and the width is in widget units, which agree at
    // a device pixel ratio of 1.
    const double room = bar->width() - 6;
    int cyan = 0, violet = 0, mint = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, image.height() / 2);
        // Each match adds 1, so the sums are columns of the middle row. Gap columns match none of
        // the three colours and are left out.
        cyan += near(colour, theme::cyan, 12);
        violet += near(colour, theme::violet, 12);
        mint += near(colour, theme::mint, 12);
    }
    // Two columns of slack for ends that are rounded to whole pixels or blended with the
    // background.
    EXPECT_NEAR(cyan, room * 0.6, 2);
    EXPECT_NEAR(violet, room * 0.4, 2);
    EXPECT_EQ(mint, 0);
    QAccessibleInterface *shareBar = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(shareBar, nullptr);
    // The bar is hidden from assistive technology because the brief's accessible name already
    // speaks the leader and its share.
    EXPECT_TRUE(shareBar->state().invisible);
}

TEST_F(DashboardOverview, NoBriefWithoutAClearLeader)
{
    DesktopDashboardReport tie = fullReport();
    // Lifts union from 80 to asset's 120. The total stays at 200, so the tie alone is what removes
    // the brief.
    tie.sites[1].metrics.sessions = 120;
    showBlocks(tie);
    EXPECT_EQ(child(u"dashboard-data-brief"_s), nullptr);
    EXPECT_NE(child(u"dashboard-kpis"_s), nullptr);
    EXPECT_NE(child(u"dashboard-overview"_s), nullptr);
}

TEST_F(DashboardOverview, QualityFiguresShowDashForMissingValues)
{
    DesktopDashboardReport report = fullReport();
    showBlocks(report);
    QStringList values;
    // Name and value are joined before comparing, so a right figure under the wrong title fails,
    // and so does a change of order.
    for (QWidget *cell : child(u"dashboard-quality-grid"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        values << cell->accessibleName() + u": "_s + dashboardAccessibleValue(cell);
    EXPECT_EQ(values,
        (QStringList {u"Engaged sessions: 150"_s, u"Average engagement per session: 42.5 s"_s,
            u"Views per session: 1.5"_s, u"Total events: 4,567"_s}));

    // Each of the four figures loses an input. Views per session goes blank through the missing
    // views alone, although sessions are still known.
    report.metrics.engagedSessions.reset();
    report.metrics.averageEngagementSeconds.reset();
    report.metrics.views.reset();
    report.metrics.events.reset();
    showBlocks(report);
    for (QWidget *cell : child(u"dashboard-quality-grid"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(dashboardAccessibleValue(cell), u"—"_s) << cell->accessibleName().toStdString();
}

TEST_F(DashboardOverview, ComparisonOnlyWithTwoWebsitesAndBothButtonsSetTheDetail)
{
    showBlocks(fullReport());
    auto *compare = child<QPushButton>(u"dashboard-comparison"_s);
    auto *more = child<QPushButton>(u"dashboard-monthly"_s);
    ASSERT_NE(compare, nullptr);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(compare->text(), u"Compare platforms"_s);
    // 44 is the commonly advised smallest size for a touch target, and both buttons have to keep
    // it whatever their text.
    EXPECT_GE(compare->height(), 44);
    EXPECT_GE(more->height(), 44);
    EXPECT_GE(more->width(), 44);
    QTest::mouseClick(compare, Qt::LeftButton);
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(details, (QList<DashboardDetail> {DashboardDetail::comparison, DashboardDetail::monthly}));

    // One website: no comparison, "View more" stays.
    DesktopDashboardReport single = fullReport();
    // Keeps the first website, asset, to match the site passed below.
    single.sites.resize(1);
    showBlocks(single, u"asset"_s);
    EXPECT_EQ(child(u"dashboard-comparison"_s), nullptr);
    EXPECT_NE(child(u"dashboard-monthly"_s), nullptr);
}

TEST_F(DashboardOverview, RecentMonthsCardsMissingRecordsAndTheEmptyState)
{
    DesktopDashboardReport report = fullReport();
    // January is listed but has no report in `months`, so it has to appear as a line saying so and
    // not as a card.
    report.recentMonths = {u"2025-03"_s, u"2025-02"_s, u"2025-01"_s};
    showBlocks(report);
    QWidget *march = child(u"dashboard-month-2025-03"_s);
    QWidget *february = child(u"dashboard-month-2025-02"_s);
    ASSERT_NE(march, nullptr);
    ASSERT_NE(february, nullptr);
    EXPECT_LT(march->y(), february->y());
    EXPECT_EQ(march->findChild<QLabel *>(u"dashboard-month-through"_s)->text(), u"Through 2025-03-15"_s);
    EXPECT_EQ(february->findChild<QLabel *>(u"dashboard-month-through"_s), nullptr);
    // Every platform reported in March; two of three in February.
    EXPECT_EQ(march->findChild<QLabel *>(u"dashboard-month-coverage"_s), nullptr);
    EXPECT_EQ(february->findChild<QLabel *>(u"dashboard-month-coverage"_s)->text(), u"2 / 3 platforms reporting"_s);
    QStringList figures;
    // Walks all descendants and keeps those with an accessible name, which here are the figure
    // pairs. Giving any other widget in the card an accessible name would add an entry and fail
    // the comparison.
    for (QWidget *pair : february->findChildren<QWidget *>()) {
        if (!pair->accessibleName().isEmpty())
            figures << pair->accessibleName() + u' ' + dashboardAccessibleValue(pair);
    }
    EXPECT_EQ(figures, (QStringList {u"Sessions 1,200"_s, u"Pageviews 3,400"_s, u"Active users —"_s}));
    EXPECT_EQ(labelText(u"dashboard-month-missing-2025-01"_s), u"2025-01 · No monthly report"_s);
    EXPECT_EQ(child(u"dashboard-quality-panel"_s)->findChild<QLabel *>(u"dashboard-empty"_s), nullptr);

    // With no monthly report at all, one empty text stands in for the whole list: even January's
    // missing line goes, though three months are still listed.
    report.months.clear();
    showBlocks(report);
    QWidget *quality = child(u"dashboard-quality-panel"_s);
    ASSERT_NE(quality->findChild<QLabel *>(u"dashboard-empty"_s), nullptr);
    EXPECT_EQ(quality->findChild<QLabel *>(u"dashboard-empty"_s)->text(), u"No data for this period"_s);
    EXPECT_EQ(child(u"dashboard-month-missing-2025-01"_s), nullptr);
    EXPECT_EQ(child(u"dashboard-month-2025-03"_s), nullptr);
    EXPECT_EQ(labelText(u"dashboard-quality-note"_s),
        u"Combined users are not deduplicated. Average engagement time is weighted by sessions."_s);
}

TEST_F(DashboardOverview, ATrendWithoutSessionsShowsTheEmptyStateAndItsNote)
{
    DesktopDashboardReport report = fullReport();
    // The points keep their days and lose only their counts. None can be drawn then, so the panel
    // has to treat a trend that is not empty like one without data.
    for (auto &point : report.trend)
        point.sessions.reset();
    showBlocks(report);
    QWidget *trend = child(u"dashboard-trend-panel"_s);
    EXPECT_EQ(trend->findChild<DesktopDashboardTrendChart *>(), nullptr);
    ASSERT_NE(trend->findChild<QLabel *>(u"dashboard-empty"_s), nullptr);
    EXPECT_TRUE(trend->findChild<QLabel *>(u"dashboard-empty"_s)->isVisible());
    EXPECT_EQ(trend->findChild<QLabel *>(u"dashboard-trend-note"_s)->text(),
        u"Daily and period reports retain their reported totals. Missing days are not filled with zeros."_s);
}

TEST_F(DashboardOverview, TheChartListsEveryDrawnPointAsAnAccessibleChild)
{
    DesktopDashboardReport report = fullReport();
    // Index 2 is asset on 2 March and index 3 is union on the same day. Nine of the ten points are
    // left, and 2 March still has one, now with 1234.
    report.trend[2].sessions.reset();
    report.trend[3].sessions = 1234;
    showBlocks(report);
    auto *chart = child(u"dashboard-trend-panel"_s)->findChild<DesktopDashboardTrendChart *>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->points().size(), 9);
    // The points hang under the plot inside the chart, so the interface is asked of the plot and
    // not of the chart itself.
    QAccessibleInterface *plot = QAccessible::queryAccessibleInterface(chart->plot());
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->childCount(), 9);
    QStringList children;
    for (int i = 0; i < plot->childCount(); ++i)
        children << plot->child(i)->text(QAccessible::Name) + u'=' + plot->child(i)->text(QAccessible::Value);
    EXPECT_TRUE(children.contains(u"Mar 2=1234"_s)) << children.join(u' ').toStdString();
    EXPECT_TRUE(children.contains(u"Mar 1=21"_s)) << children.join(u' ').toStdString();
    EXPECT_EQ(children.count(u"Mar 2=12"_s), 0) << "a day without sessions is not drawn";
}

TEST(DashboardMonthRow, ThroughAndCoverageInTheLanguage)
{
    struct Case
    {
        DesktopDashboardLanguage language;
        QString through;
        QString coverage;
        QString empty;
    };
    // Counts above 999 show that the coverage line groups its digits. The through date stays in
    // ISO form in all three languages, and the Thai texts keep Western digits.
    const Case cases[] {
        {DesktopDashboardLanguage::en, u"Through 2025-03-15"_s, u"1,000 / 1,200 platforms reporting"_s,
            u"No data for this period"_s},
        {DesktopDashboardLanguage::zh, u"截至 2025-03-15"_s, u"1,000 / 1,200 平台有记录"_s, u"本期暂无数据"_s},
        {DesktopDashboardLanguage::th, u"ถึง 2025-03-15"_s, u"1,000 / 1,200 แพลตฟอร์มที่รายงาน"_s, u"ไม่มีข้อมูลในช่วงนี้"_s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.language.code().toStdString());
        // The row is made without a parent, so the test has to own it; the same goes for the empty
        // label below.
        std::unique_ptr<QWidget> row(
            dashboardMonthRow(u"2025-03"_s, 5, std::nullopt, 7, 1000, 1200, u"2025-03-15"_s, each.language));
        EXPECT_EQ(row->objectName(), u"dashboard-month-2025-03"_s);
        EXPECT_EQ(row->findChild<QLabel *>(u"dashboard-month-label"_s)->text(), u"2025-03"_s);
        EXPECT_EQ(row->findChild<QLabel *>(u"dashboard-month-through"_s)->text(), each.through);
        EXPECT_EQ(row->findChild<QLabel *>(u"dashboard-month-coverage"_s)->text(), each.coverage);
        std::unique_ptr<QLabel> empty(dashboardEmpty(each.language));
        EXPECT_EQ(empty->text(), each.empty);
        EXPECT_EQ(empty->contentsMargins(), QMargins(0, 12, 0, 12));
    }
}

// --- The overview in the screen ----------------------------------------------------------------

using testing::typicalSnapshot;

// Runs the whole screen on a fake loader: `show` brings it to a settled state, the shot helpers
// grab it, and the check helpers read the pixels. An image has to be paired with the widget it was
// grabbed from, or the areas looked up in it are wrong.
class DashboardOverviewScreen : public ::testing::Test
{
protected:
    // With motion reduced, a grab shows the settled page and not a moment of an animation.
    void SetUp() override { ReduceMotion::setOverride(true); }
    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
    }

    DesktopDashboardContentView &show(QSize size, DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
    {
        // The answer has to be in place before the screen is created and shown, as loading it is
        // what the waiting below depends on.
        fake.immediate = testing::resultOf(typicalSnapshot());
        // Replaces the screen of an earlier call, so pointers into the old one must not be used
        // again.
        view = std::make_unique<DesktopDashboardContentView>(language, fake.loader());
        view->resize(size);
        view->show();
        // These are EXPECT checks because the function returns a value, and gtest's ASSERT macros
        // work only in functions that return nothing. A failure is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(testing::loadSettled(*view));
        EXPECT_TRUE(view->result().has_value());
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *view;
    }

    template<typename T = QWidget> T *child(const QString &name) const { return view->findChild<T *>(name); }

    // Scrolls so that `name` is in view under the pinned controls, grabs the screen and
    // checks that it is the dark page.
    QImage shot(const QString &name, const QString &file)
    {
        QWidget *part = child(name);
        EXPECT_NE(part, nullptr) << name.toStdString();
        // Measured in the scrolled content and not in the viewport, so the result does not depend
        // on where the page is scrolled at the moment.
        const int top = part->mapTo(view->scrollArea()->widget(), QPoint(0, 0)).y();
        // Leaves the part 12 below the pinned controls: with its top at 500 and controls 100 high
        // the bar goes to 388. The scroll bar clamps the value to its range, so a part near either
        // end of the page can land elsewhere.
        view->scrollArea()->verticalScrollBar()->setValue(top - view->controls()->height() - 12);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, file);
        // A pixel near the bottom right corner stands for the page's background. Relative
        // luminance runs from 0 for black to 1 for white, so 0.05 admits only very dark colours.
        const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
        EXPECT_LT(testing::relativeLuminance(corner), 0.05) << file.toStdString() << " is not dark";
        return image;
    }

    // The whole page, below the fold too, as `file`.
    QImage pageShot(const QString &file)
    {
        // Grabbing the page widget itself paints all of it whatever the scroll position, so places
        // in this image are measured from the page area and not from the screen.
        const QImage image = view->pageArea()->grab().toImage();
        testing::saveScreenshot(image, file);
        return image;
    }

    QRect areaOf(const QWidget *widget, const QWidget *in) const
    {
        // `in` has to be an ancestor of `widget`, as mapTo requires, and the widget the image was
        // grabbed from.
        return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
    }

    // In the page shot `label` is drawn whole and stands off the card under it.
    void checkLegible(const QImage &page, const QString &label, const QColor &paper)
    {
        auto *text = child<QLabel>(label);
        ASSERT_NE(text, nullptr) << label.toStdString();
        ASSERT_TRUE(text->isVisible()) << label.toStdString();
        // A wrapped label is cut when its lines need more height than it has; a label on one line
        // is cut when its text is wider than it is.
        if (text->wordWrap())
            EXPECT_LE(text->heightForWidth(text->width()), text->height()) << "cut: " << label.toStdString();
        else
            EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()))
                << "cut: " << label.toStdString();
        const QRect area = areaOf(text, view->pageArea());
        ASSERT_TRUE(page.rect().contains(area)) << label.toStdString() << " is out of the shot";
        // 4.5 to 1 is the WCAG AA minimum for normal text. The strongest contrast in the area is
        // taken, as the blended edges of letters are weaker than their strokes.
        EXPECT_GE(testing::highestContrast(page, area, paper), 4.5) << label.toStdString();
    }

    // Every website's line colour is in the plot of `image`, which shows `in`.
    void checkLines(const QImage &image, const QWidget *in)
    {
        auto *chart = view->findChild<DesktopDashboardTrendChart *>();
        ASSERT_NE(chart, nullptr);
        // Only the plot is searched, so the same colours elsewhere on the page cannot stand in for
        // a missing line.
        const QRect plot = areaOf(chart->plot(), in);
        ASSERT_TRUE(image.rect().contains(plot)) << "the plot is out of the shot";
        for (const QColor &line : {theme::cyan, theme::violet, theme::mint}) {
            int found = 0;
            // Reads every row but only every second column: a thin, nearly level line could fall
            // between skipped rows, while skipping columns only halves its hits.
            for (int y = plot.top(); y <= plot.bottom(); y += 1)
                for (int x = plot.left(); x <= plot.right(); x += 2)
                    found += near(image.pixelColor(x, y), line, 10);
            // Asks for more than 20 hits so that a few blended pixels do not pass for a line.
            EXPECT_GT(found, 20) << line.name().toStdString();
        }
    }

    // Declared before `view` and so destroyed after it, since the screen works with a loader that
    // comes from this object.
    testing::FakeLoader fake;
    std::unique_ptr<DesktopDashboardContentView> view;
};

TEST_F(DashboardOverviewScreen, TheRouterPlacesTheBlocksAndTheButtonsOpenTheirSheets)
{
    show({1320, 860});
    EXPECT_EQ(child(u"pending-dashboard-overview"_s), nullptr);
    EXPECT_NE(child(u"dashboard-kpis"_s), nullptr);
    EXPECT_NE(child(u"dashboard-overview"_s), nullptr);
    EXPECT_EQ(view->findChildren<DesktopDashboardMetricTile *>().size(), 4);
    for (const auto &[button, detail] : {std::pair {u"dashboard-monthly"_s, DashboardDetail::monthly},
             std::pair {u"dashboard-comparison"_s, DashboardDetail::comparison}}) {
        SCOPED_TRACE(button.toStdString());
        auto *pressed = child<QPushButton>(button);
        ASSERT_NE(pressed, nullptr);
        pressed->click();
        EXPECT_EQ(view->detail(), detail);
        ASSERT_NE(view->sheet(), nullptr);
        // Clears the detail before the next round, so the second button is not checked against the
        // sheet the first one opened.
        view->setDetail(std::nullopt);
    }
    // One website: the third title changes and the comparison goes; the page is rebuilt.
    view->selectSite(u"union"_s);
    EXPECT_EQ(child<DesktopDashboardMetricTile>(u"dashboard-kpi-users"_s)->title(), u"Active users"_s);
    EXPECT_EQ(child(u"dashboard-comparison"_s), nullptr);
    // The brief needs at least two websites to name a leader, so choosing one removes it as well.
    EXPECT_EQ(child(u"dashboard-data-brief"_s), nullptr);
}

TEST_F(DashboardOverviewScreen, ScreenshotsInEnglishThaiAndChineseAtTheDefaultAndMinimumWidth)
{
    for (const auto &[language, code] : {std::pair {DesktopDashboardLanguage::en, "en"},
             std::pair {DesktopDashboardLanguage::th, "th"}, std::pair {DesktopDashboardLanguage::zh, "zh"}}) {
        for (const QSize size : {QSize(1320, 860), QSize(700, 560)}) {
            const QString name = u"dashboard-overview-"_s + QLatin1String(code) + u'-' + QString::number(size.width());
            SCOPED_TRACE(name.toStdString());
            show(size, language);
            // The screen's column stays wide down to the minimum window: the panels sit side by side.
            EXPECT_TRUE(view->wide());
            shot(u"dashboard-kpis"_s, name + u"-figures"_s);
            const QImage trend = shot(u"dashboard-trend-panel"_s, name + u"-trend"_s);
            // This image shows the screen and the one below the page, so each check gets the
            // widget its own image was grabbed from.
            checkLines(trend, view.get());

            const QImage page = pageShot(name + u"-page"_s);
            auto *tile = child<DesktopDashboardMetricTile>(u"dashboard-kpi-sessions"_s);
            // Searches the whole tile, so it is enough that some text or mark in it stands off the
            // surface this far.
            EXPECT_GE(testing::highestContrast(page, areaOf(tile, view->pageArea()), theme::surface), 4.5);
            // The brief appears only when the snapshot has a clear leader, so its legibility is
            // checked only if it is there.
            if (child(u"dashboard-data-brief"_s))
                checkLegible(page, u"dashboard-data-brief-leader"_s, theme::surface);
            checkLegible(page, u"dashboard-trend-note"_s, theme::surface);
            checkLegible(page, u"dashboard-last-two-months"_s, theme::surface);
            checkLegible(page, u"dashboard-quality-note"_s, theme::surface);
            checkLines(page, view->pageArea());
        }
    }
}

TEST_F(DashboardOverviewScreen, ScreenshotWithAFocusedDay)
{
    show({1320, 860}, DesktopDashboardLanguage::zh);
    auto *chart = view->findChild<DesktopDashboardTrendChart *>();
    ASSERT_NE(chart, nullptr);
    const DesktopDashboardChartPoint &middle = chart->points().at(chart->points().size() / 2);
    // Puts the cursor at the time of an existing point, so the focused day is sure to have data to
    // show.
    chart->setCursor(middle.date.toMSecsSinceEpoch());
    ASSERT_TRUE(chart->focusDate().has_value());
    EXPECT_FALSE(chart->focusText().isEmpty());
    const QImage image = shot(u"dashboard-trend-panel"_s, u"dashboard-overview-zh-focused"_s);
    checkLines(image, view.get());
    // The dashed rule of the focused day crosses the plot in a half-transparent ink: grey
    // dashes down its column.
    const TrendChartModel::Mapping mapping(chart->points(), chart->plotArea());
    // The mapping works in the plot's own coordinates while the image shows the whole screen, so
    // this offset has to be added to each pixel read.
    const QPoint origin = chart->plot()->mapTo(view.get(), QPoint(0, 0));
    const int x = int(std::lround(mapping.x(chart->focusDate()->toMSecsSinceEpoch() + 0)));
    const QRectF area = chart->plotArea();
    int grey = 0;
    for (int y = int(area.top()) + 2; y < int(area.bottom()) - 2; ++y) {
        // Tries the column and its two neighbours, as the rule may be painted one pixel off the
        // rounded position. The break counts a row once even if several of them match.
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor colour = image.pixelColor(origin + QPoint(x + dx, y));
            // The distance between the strongest and weakest channel tells grey from colour: (150,
            // 155, 160) has a spread of 10 and counts, while a line of (40, 200, 230) has 190 and
            // does not. The floor of 90 on red leaves out the dark background, which is nearly
            // grey too.
            const int spread = std::max({colour.red(), colour.green(), colour.blue()})
                - std::min({colour.red(), colour.green(), colour.blue()});
            if (spread < 40 && colour.red() > 90) {
                ++grey;
                break;
            }
        }
    }
    // Dashes leave gaps, so only part of the rows can match. A quarter of the height is enough: in
    // a plot 200 high, more than 50 rows.
    EXPECT_GT(grey, area.height() * 0.25) << "no dashed rule at the focused day";
}

} // namespace
} // namespace nvl
