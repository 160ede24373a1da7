/*
 * Checks the source flow chart in two layers: the model that turns links into rows, sites, column
 * positions and curves, and the widget that paints them and reports the chosen source. The model
 * tests build a Flow from links and compare plain numbers, while the widget tests go through
 * ShownFlow, which puts the widget in an exposed window before pixels, signals, label texts or
 * accessibility nodes are read. The order of the links in a fixture matters: it settles ties
 * between rows and the order of the lines listed for a selected source.
 */
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "library/Site.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Link = DesktopDashboardSourceLink;
using SourceFlowModel::Flow;

// Takes the row names alone, so that the sorting of a flow can be compared with one list.
QStringList sources(const Flow &flow)
{
    QStringList result;
    for (const SourceFlowModel::Row &row : flow.rows())
        result.append(row.source);
    return result;
}

// Gathers the curves in the order forEachCurve hands them out. The band test relies on that order,
// so nothing here may sort or merge them.
QList<SourceFlowModel::Curve> curves(const Flow &flow, double width, double top, double bottom)
{
    QList<SourceFlowModel::Curve> result;
    flow.forEachCurve(width, top, bottom, [&](const SourceFlowModel::Curve &curve) { result.append(curve); });
    return result;
}

// The sessions fall from 5 to 1, so the rows keep this order: a is row 0 and e is row 4. The click
// and key tests count on those positions.
QList<Link> fiveSources()
{
    return {{u"a"_s, u"asset"_s, 5}, {u"b"_s, u"union"_s, 4}, {u"c"_s, u"personal"_s, 3}, {u"d"_s, u"asset"_s, 2},
        {u"e"_s, u"union"_s, 1}};
}

// --- Derived values ----------------------------------------------------------------------------

TEST(SourceFlowModel, ColumnsAtAWidth)
{
    // The left column is 36% of the width but at least 95, the right one 27% but at least 83. At
    // 300 that gives 108 and 83 (27% would be 81), the end is 300 - 83 = 217, and the control x is
    // the middle, (108 + 217) / 2 = 162.5.
    const struct
    {
        double width, left, right, end, control;
    } cases[] = {
        {300, 108, 83, 217, 162.5},
        {200, 95, 83, 117, 106},
        {1000, 360, 270, 730, 545},
        // Below 178 the ends lie left of the starts.
        {150, 95, 83, 67, 81},
    };
    for (const auto &c : cases) {
        const SourceFlowModel::Columns columns = SourceFlowModel::columns(c.width);
        EXPECT_DOUBLE_EQ(columns.left, c.left) << c.width;
        EXPECT_DOUBLE_EQ(columns.right, c.right) << c.width;
        EXPECT_DOUBLE_EQ(columns.start, c.left) << c.width;
        EXPECT_DOUBLE_EQ(columns.end, c.end) << c.width;
        EXPECT_DOUBLE_EQ(columns.control, c.control) << c.width;
    }
}

TEST(SourceFlowModel, CanvasHeightFollowsTheRowsAndTheTextSize)
{
    // Two rows need only 2 * 48 = 96, which is below the minimum of 180. Five rows need 5 * 48 =
    // 240, or 5 * 82 = 410 with the larger text, and so are set by the rows.
    const QList<Link> two {{u"a"_s, u"asset"_s, 1}, {u"b"_s, u"asset"_s, 1}};
    const struct
    {
        const char *name;
        QList<Link> links;
        bool accessibility;
        int rowHeight, height;
    } cases[] = {
        {"five", fiveSources(), false, 48, 240},
        {"two, the minimum", two, false, 48, 180},
        {"five at an accessibility size", fiveSources(), true, 82, 410},
        {"none", {}, false, 48, 180},
    };
    for (const auto &c : cases) {
        const Flow flow(c.links, c.accessibility);
        EXPECT_EQ(flow.rowHeightPoints(), c.rowHeight) << c.name;
        EXPECT_EQ(flow.height(), c.height) << c.name;
    }
    // With no links largest() is 1 rather than 0. It is the divisor in the curve width, sessions *
    // 13 / largest + 1, so it must not become 0.
    const Flow none({}, false);
    EXPECT_TRUE(none.rows().isEmpty());
    EXPECT_TRUE(none.sites().isEmpty());
    EXPECT_EQ(none.largest(), 1);
    EXPECT_TRUE(curves(none, 300, 0, 180).isEmpty());
}

TEST(SourceFlowModel, RowsByTotalWithTiesInOrderOfFirstAppearance)
{
    // The links of one source are merged although others stand between them: late has 2 + 2 = 4,
    // big has 3 + 7 = 10 and tie has 4. late and tie are equal, and late comes first because its
    // first link does.
    const Flow flow({{u"late"_s, u"asset"_s, 2}, {u"big"_s, u"asset"_s, 3}, {u"tie"_s, u"union"_s, 4},
                        {u"late"_s, u"union"_s, 2}, {u"big"_s, u"personal"_s, 7}, {u"zero"_s, u"asset"_s, 0}},
        false);
    EXPECT_EQ(sources(flow), (QStringList {u"big"_s, u"late"_s, u"tie"_s, u"zero"_s}));
    EXPECT_EQ(flow.rows()[0].total, 10);
    // A merged row keeps its separate links in input order; they are not summed per source into
    // one.
    EXPECT_EQ(flow.rows()[1].links, (QList<Link> {{u"late"_s, u"asset"_s, 2}, {u"late"_s, u"union"_s, 2}}));
    // This is the largest single link, big to personal with 7, and not the largest row total,
    // which is 10.
    EXPECT_EQ(flow.largest(), 7);
    EXPECT_EQ(flow.sites(), (QStringList {u"asset"_s, u"union"_s, u"personal"_s}));
    // The source with no sessions has a row but no curve.
    for (const SourceFlowModel::Curve &curve : curves(flow, 300, 0, flow.height()))
        EXPECT_NE(curve.row, 3);
    // Six links, less the one with 0 sessions, give five curves.
    EXPECT_EQ(curves(flow, 300, 0, flow.height()).size(), 5);
}

TEST(SourceFlowModel, AnUnknownWebsiteDrawsNothingButCounts)
{
    // The link to shop counts towards a's total, 5 + 40 = 45, and sets the scale for the curve
    // widths, but it gets no curve and no site entry. b stays as a row although its only link has
    // 0 sessions.
    const Flow flow(
        {{u"a"_s, u"asset"_s, 5}, {u"a"_s, u"shop"_s, 40}, {u"b"_s, u"union"_s, 0}, {u"c"_s, u"asset"_s, 9}}, false);
    EXPECT_EQ(sources(flow), (QStringList {u"a"_s, u"c"_s, u"b"_s}));
    EXPECT_EQ(flow.rows()[0].total, 45);
    EXPECT_EQ(flow.largest(), 40);
    // union has only a link of 0 sessions and keeps its entry; shop has none.
    EXPECT_EQ(flow.sites(), (QStringList {u"asset"_s, u"union"_s}));
    // Of the four links only two are drawable: a to asset and c to asset. The other two have an
    // unknown site or no sessions.
    const QList<SourceFlowModel::Curve> drawn = curves(flow, 300, 0, flow.height());
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0].site, u"asset"_s);
    EXPECT_EQ(drawn[0].row, 0);
    // The scale is the undrawn 40, so the width is 5 * 13 / 40 + 1 = 2.625. Dividing by the
    // largest drawn link, 9, would make the curve wider.
    EXPECT_DOUBLE_EQ(drawn[0].width, 5 * 13.0 / 40 + 1);
    EXPECT_EQ(drawn[1].row, 1);
    // Ends at the website centres: asset first of two over 180.
    EXPECT_DOUBLE_EQ(drawn[0].to.y(), 45);
    // c is in the second row, whose centre lies at 48 + 48 / 2 = 72.
    EXPECT_DOUBLE_EQ(drawn[1].from.y(), 72);
}

TEST(SourceFlowModel, TotalsSaturateInsteadOfWrapping)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    // A sum that just reaches the limit is exact, one beyond it stays at the limit in either
    // direction, and ordinary mixed signs add as usual.
    EXPECT_EQ(SourceFlowModel::saturatingAdd(top - 1, 1), top);
    EXPECT_EQ(SourceFlowModel::saturatingAdd(top, 1), top);
    EXPECT_EQ(SourceFlowModel::saturatingAdd(bottom, -1), bottom);
    EXPECT_EQ(SourceFlowModel::saturatingAdd(3, -5), -2);
    QList<Link> links;
    // One less than 2^53. A qint64 holds 1024 of these, since 1024 * (2^53 - 1) is 2^63 - 1024, so
    // the 1100 links below pass the limit and the total must stop at the maximum.
    constexpr qint64 nearLimit = (qint64(1) << 53) - 1;
    for (int i = 0; i < 1100; ++i)
        links.append({u"many"_s, u"asset"_s, nearLimit});
    links.append({u"one"_s, u"asset"_s, 1});
    const Flow flow(links, false);
    EXPECT_EQ(flow.rows()[0].total, top);
    EXPECT_EQ(flow.rows()[1].total, 1);
    // largest() compares single links, so the saturated total of the row has no influence on it.
    EXPECT_EQ(flow.largest(), nearLimit);
}

TEST(SourceFlowModel, BandFindsEveryCurveThatCanReachIt)
{
    // 200 sources at 48 each make a canvas of 9600. The remainder by 50 mixes thick, thin and
    // empty links, so the curves differ in width and the rows are not in the order of i.
    QList<Link> links;
    for (int i = 0; i < 200; ++i) {
        for (const QString &site : {u"asset"_s, u"union"_s, u"personal"_s})
            links.append({u"s"_s + QString::number(i), site, qint64((i * 37 + site.size()) % 50)});
    }
    const Flow flow(links, false);
    // Asking for the whole canvas gives the reference list; the bands below are checked against
    // it.
    const QList<SourceFlowModel::Curve> all = curves(flow, 500, 0, flow.height());
    // The bands cover the top, a part away from the middle, one that crosses the row edge at 3216,
    // a thin one at the middle, the bottom end, and one wholly above the canvas.
    for (const auto &[top, bottom] : {std::pair {0.0, 100.0}, {1500.0, 1700.0}, {3190.0, 3300.0}, {4790.0, 4800.0},
             {9000.0, 9600.0}, {-50.0, -10.0}}) {
        QList<SourceFlowModel::Curve> expected;
        for (const SourceFlowModel::Curve &curve : all) {
            // A curve runs between the heights of its two ends, and half its width is added on
            // both sides. A curve that only touches the band with its edge therefore counts as
            // reaching it.
            const double low = std::min(curve.from.y(), curve.to.y()) - curve.width / 2;
            const double high = std::max(curve.from.y(), curve.to.y()) + curve.width / 2;
            if (high >= top && low <= bottom)
                expected.append(curve);
        }
        // The search may return extra curves but may not miss one, because a missed curve would
        // leave a gap in a partial repaint.
        const QList<SourceFlowModel::Curve> found = curves(flow, 500, top, bottom);
        // Each reaching curve is found, in drawing order; at most a few near misses more.
        qsizetype at = 0;
        // Walks both lists at once and moves on in expected only at a match. at reaches the full
        // size only if each expected curve was found and in the same order; extra curves in
        // between are skipped.
        for (const SourceFlowModel::Curve &curve : found) {
            if (at < expected.size() && expected[at].row == curve.row && expected[at].site == curve.site)
                ++at;
        }
        EXPECT_EQ(at, expected.size()) << top;
        // The slack of 12 keeps the search from passing by simply returning all curves for each
        // band.
        EXPECT_LE(found.size(), expected.size() + 12) << top;
    }
}

TEST(SourceFlowModel, FlattenedCurveIsCutToTheBandAlongOneSubdivision)
{
    // Starts at the centre of row 0, y = 24, and drops to 4000, so that a band of 100 is a small
    // part of its height.
    const SourceFlowModel::Curve curve {QPointF(108, 24), QPointF(217, 4000), 162.5, 6, u"asset"_s, 0};
    // The band reaches over the full height here, so nothing is cut off and both end points are
    // kept exactly.
    const QPolygonF whole = SourceFlowModel::flattened(curve, 0, 4000, 5);
    ASSERT_GE(whole.size(), 8);
    EXPECT_EQ(whole.first(), QPointF(108, 24));
    EXPECT_EQ(whole.last(), QPointF(217, 4000));
    // The last argument widens the band by 5 on both sides, from 1900..2000 to 1895..2005. The
    // checks below use these widened limits.
    const QPolygonF band = SourceFlowModel::flattened(curve, 1900, 2000, 5);
    ASSERT_GE(band.size(), 2);
    EXPECT_LT(band.size(), whole.size());
    // The band's points are a run of the whole line's points, no taller than the band and
    // a piece on either side.
    const qsizetype start = whole.indexOf(band.first());
    // The points are compared exactly, not nearly. If a band were subdivided on its own, its
    // points would be slightly off and a partial repaint would not match a full one.
    ASSERT_GE(start, 0);
    for (qsizetype i = 0; i < band.size(); ++i)
        EXPECT_EQ(band[i], whole[start + i]);
    // The run must begin at or above 1895 and end at or below 2005, so the line covers the widened
    // band. The 128 limits how far a piece may stick out on either side.
    EXPECT_LE(band.first().y(), 1895);
    EXPECT_GE(band.first().y(), 1895 - 128);
    EXPECT_GE(band.last().y(), 2005);
    EXPECT_LE(band.last().y(), 2005 + 128);
}

TEST(SourceFlowModel, SourceNamesFollowTheTableWithTheConfiguredHosts)
{
    // Made-up hosts are passed in so that the result does not depend on the settings of the build.
    const SourceFlowModel::Hosts hosts {u"stats.odd-host.test"_s, u"union.odd-host.test"_s};
    const DesktopDashboardLanguage zh = DesktopDashboardLanguage::zh;
    const DesktopDashboardLanguage en = DesktopDashboardLanguage::en;
    const DesktopDashboardLanguage ja = DesktopDashboardLanguage::ja;
    // Only a configured host followed by the suffix is translated. The suffix alone, the suffix
    // after other text and a name with markup come back unchanged in both languages, because an
    // unknown key is shown as it is.
    const struct
    {
        QString key, zh, en;
    } cases[] = {
        {u"直接或来源不明"_s, u"直接或来源不明"_s, u"Direct / unknown"_s},
        {u"Google自然搜索"_s, u"Google 自然搜索"_s, u"Google organic search"_s},
        {u"stats.odd-host.test引荐"_s, u"stats.odd-host.test引荐"_s, u"stats.odd-host.test referral"_s},
        {u"union.odd-host.test引荐"_s, u"union.odd-host.test引荐"_s, u"union.odd-host.test referral"_s},
        {u"其他来源"_s, u"其他来源"_s, u"Other sources"_s},
        {u"其他引荐"_s, u"其他引荐"_s, u"其他引荐"_s},
        {u"引荐"_s, u"引荐"_s, u"引荐"_s},
        {u"<b>bing</b> & co"_s, u"<b>bing</b> & co"_s, u"<b>bing</b> & co"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SourceFlowModel::sourceName(c.key, zh, hosts), c.zh) << c.key.toStdString();
        EXPECT_EQ(SourceFlowModel::sourceName(c.key, en, hosts), c.en) << c.key.toStdString();
    }
    // Japanese: the translation of the Chinese label, the English label for the hosts.
    EXPECT_EQ(SourceFlowModel::sourceName(u"stats.odd-host.test引荐"_s, ja, hosts), u"stats.odd-host.test referral"_s);
    // The Japanese texts are not spelled out here; it is enough that they differ from the Chinese
    // key or the English label, which shows that a translation was found.
    EXPECT_NE(SourceFlowModel::sourceName(u"直接或来源不明"_s, ja, hosts), u"直接或来源不明"_s);
    EXPECT_NE(SourceFlowModel::sourceName(u"Google自然搜索"_s, ja, hosts), u"Google organic search"_s);
    // Every fixed label has its translation in the five other languages.
    for (DesktopDashboardLanguage language : {DesktopDashboardLanguage::ja, DesktopDashboardLanguage::ko,
             DesktopDashboardLanguage::th, DesktopDashboardLanguage::vi, DesktopDashboardLanguage::id}) {
        for (const QString &key : {u"直接或来源不明"_s, u"Google自然搜索"_s, u"其他来源"_s}) {
            const QString shown = SourceFlowModel::sourceName(key, language, hosts);
            // A missing translation would show up as the English or the Chinese label, so the name
            // must differ from both.
            EXPECT_NE(shown, SourceFlowModel::sourceName(key, en, hosts)) << key.toStdString();
            EXPECT_NE(shown, SourceFlowModel::sourceName(key, zh, hosts)) << key.toStdString();
        }
        EXPECT_NE(language.text(u"显示全部来源"_s, u"Show all sources"_s), u"Show all sources"_s);
    }
    // The hosts of this build, read from the settings.
    EXPECT_EQ(SourceFlowModel::Hosts::configured().dashboard, dashboardHost());
    EXPECT_EQ(SourceFlowModel::Hosts::configured().unionSite, unionWebsiteHost());
    // Without a third argument sourceName uses the configured hosts, so their referrals are
    // translated.
    EXPECT_EQ(SourceFlowModel::sourceName(dashboardHost() + u"引荐"_s, en), dashboardHost() + u" referral"_s);
    EXPECT_EQ(SourceFlowModel::sourceName(unionWebsiteHost() + u"引荐"_s, en), unionWebsiteHost() + u" referral"_s);
    // The made-up host is not among the configured ones, so its key stays untranslated even in
    // English.
    EXPECT_EQ(SourceFlowModel::sourceName(u"stats.odd-host.test引荐"_s, en), u"stats.odd-host.test引荐"_s);
}

// --- The widget ----------------------------------------------------------------------------------

// A flow in a shown window of the given width.
struct ShownFlow
{
    std::unique_ptr<DesktopDashboardSourceFlow> flow;

    // Without a selection the std::nullopt must be passed explicitly; only the language has a
    // default.
    ShownFlow(QList<Link> links, std::optional<QString> selected, int width,
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en)
        : flow(std::make_unique<DesktopDashboardSourceFlow>(std::move(links), std::move(selected), language))
    {
        flow->resize(width, flow->sizeHint().height());
        flow->show();
        // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
        // constructor. A window that is not exposed is reported, and the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(flow.get()));
        // Sized a second time because the height hint is read again once the window is exposed.
        // activate() then applies the layout at once, so tests can read child positions without
        // running the event loop.
        flow->resize(width, flow->sizeHint().height());
        flow->layout()->activate();
    }

    // The area drawn over black.
    QImage areaImage() const
    {
        // DrawChildren without DrawWindowBackground leaves the black fill in place where nothing
        // is painted. The pixel tests need this, since they read opacity from the brightness over
        // black.
        QImage image(flow->area()->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        flow->area()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

// The coverage of a column of pixels by a curve of `colour` at `alpha`, over black, from the
// green channel.
double coveredHeight(const QImage &image, int x, int top, int bottom, QColor colour, double alpha)
{
    // A fully covered pixel adds 1 and a half covered edge pixel adds 0.5, so the sum is the
    // curve's height with antialiasing included. bottom is exclusive, and neither the colour's
    // green nor alpha may be 0.
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        sum += qGreen(image.pixel(x, y)) / (colour.green() * alpha);
    return sum;
}

TEST(DesktopDashboardSourceFlow, CurvesAreAsWideAsTheirSessionsAndFadeForAnotherSource)
{
    // The widths follow from 100 as the largest link: A gets 100 * 13 / 100 + 1 = 14 and B gets 50
    // * 13 / 100 + 1 = 7.5. Each is measured within its own row of 48.
    const QList<Link> links {{u"A"_s, u"asset"_s, 100}, {u"B"_s, u"asset"_s, 50}};
    ShownFlow shown(links, std::nullopt, 300);
    ASSERT_EQ(shown.flow->area()->width(), 300);
    EXPECT_EQ(shown.flow->area()->height(), 180);
    const QImage image = shown.areaImage();
    // Just right of the source column, where the curves leave it.
    const int x = 109;
    EXPECT_NEAR(coveredHeight(image, x, 0, 48, DesktopDashboardTheme::cyan, 0.62), 14, 0.15);
    EXPECT_NEAR(coveredHeight(image, x, 48, 96, DesktopDashboardTheme::cyan, 0.62), 7.5, 0.15);
    // The pixel at y = 24 lies in the middle of A's curve and is fully covered, so its brightness
    // is the opacity itself.
    EXPECT_NEAR(qGreen(image.pixel(x, 24)) / double(DesktopDashboardTheme::cyan.green()), 0.62, 0.01);

    // The chosen source keeps 0.62 while the other falls to 0.08.
    shown.flow->setSelected(u"B"_s);
    const QImage faded = shown.areaImage();
    EXPECT_NEAR(qGreen(faded.pixel(x, 24)) / double(DesktopDashboardTheme::cyan.green()), 0.08, 0.01);
    EXPECT_NEAR(qGreen(faded.pixel(x, 72)) / double(DesktopDashboardTheme::cyan.green()), 0.62, 0.01);
    EXPECT_EQ(shown.flow->siteLines().size(), 1);

    // A source without a row: everything fades, nothing is marked or listed.
    shown.flow->setSelected(u"nobody"_s);
    const QImage none = shown.areaImage();
    EXPECT_NEAR(qGreen(none.pixel(x, 24)) / double(DesktopDashboardTheme::cyan.green()), 0.08, 0.01);
    EXPECT_NEAR(qGreen(none.pixel(x, 72)) / double(DesktopDashboardTheme::cyan.green()), 0.08, 0.01);
    EXPECT_TRUE(shown.flow->clearButton()->isVisible());
    EXPECT_TRUE(shown.flow->siteLines().isEmpty());
    // No row is marked: the rows' backgrounds stay black.
    EXPECT_EQ(none.pixel(2, 24), QColor(Qt::black).rgb());
    EXPECT_EQ(none.pixel(2, 72), QColor(Qt::black).rgb());
}

TEST(DesktopDashboardSourceFlow, APartialRepaintDrawsTheSamePixelsAsAFullOne)
{
    QList<Link> links;
    for (int i = 0; i < 120; ++i) {
        for (const QString &site : {u"asset"_s, u"union"_s, u"personal"_s})
            links.append({u"source "_s + QString::number(i), site, qint64((i * 53 + site.size() * 7) % 400)});
    }
    // 120 rows of 48 make a canvas 5760 high, with the site ends spread over it, so many curves
    // pass through the middle.
    ShownFlow shown(links, u"source 40"_s, 420);
    const QSize size = shown.flow->area()->size();
    ASSERT_EQ(size.height(), 120 * 48);
    // The middle of this canvas is crossed by more curves than a frame draws: the first full
    // repaint leaves those tiles to the background and shows them once drawn.
    QSignalSpy drawn(shown.flow.get(), &DesktopDashboardSourceFlow::canvasDrawn);
    // The spy exists before the first render, so a signal cannot slip by. wait() needs a new
    // emission after it is called, which is why the canvas is first asserted to be unfinished.
    QImage first(size, QImage::Format_RGB32);
    first.fill(Qt::black);
    shown.flow->area()->render(&first, QPoint(), QRegion(), QWidget::DrawChildren);
    ASSERT_FALSE(shown.flow->isCanvasDrawn());
    ASSERT_TRUE(drawn.wait(120'000)) << "the busy tiles were never drawn";
    ASSERT_TRUE(shown.flow->isCanvasDrawn());
    QImage full(size, QImage::Format_RGB32);
    full.fill(Qt::black);
    shown.flow->area()->render(&full, QPoint(), QRegion(), QWidget::DrawChildren);
    // The first image lacked the busy tiles, so it must differ from the finished one; otherwise
    // the test would not have met the delayed drawing at all.
    EXPECT_NE(first, full);
    EXPECT_TRUE(shown.flow->isCanvasDrawn()) << "drawn tiles are kept";
    // One band lies around the middle at 2880, where the curves are dense, the other in the upper
    // part.
    for (const QRect band : {QRect(0, 2870, size.width(), 64), QRect(0, 1000, size.width(), 300)}) {
        // Drawn as a window's backing store draws it: only the band, into an image of its size.
        QImage part(band.size(), QImage::Format_RGB32);
        part.fill(Qt::black);
        // render() puts the top left of the region at the image's origin, so row y of the part is
        // row band.top() + y of the full image.
        shown.flow->area()->render(&part, QPoint(), QRegion(band), QWidget::DrawChildren);
        int differing = 0;
        int lit = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                differing += part.pixel(x, y) != full.pixel(x, band.top() + y);
                // Counts pixels that are not black, because two empty images would also agree.
                // More than a tenth of the band must be painted.
                lit += part.pixel(x, y) != QColor(Qt::black).rgb();
            }
        }
        EXPECT_EQ(differing, 0) << band.top();
        EXPECT_GT(lit, band.width() * band.height() / 10) << "curves cross the band " << band.top();
    }
    // Another pick: the busy tiles of the old pick stand in until the new ones are drawn.
    shown.flow->setSelected(u"source 7"_s);
    QImage standIn(size, QImage::Format_RGB32);
    standIn.fill(Qt::black);
    shown.flow->area()->render(&standIn, QPoint(), QRegion(), QWidget::DrawChildren);
    ASSERT_FALSE(shown.flow->isCanvasDrawn());
    const QRect middle(0, 2870, size.width(), 64);
    // Only the middle is compared: its tiles are the busy ones that still show the old choice.
    EXPECT_EQ(standIn.copy(middle), full.copy(middle)) << "the old pick's tile stands in";
    ASSERT_TRUE(drawn.wait(120'000));
    QImage repicked(size, QImage::Format_RGB32);
    repicked.fill(Qt::black);
    shown.flow->area()->render(&repicked, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(repicked.copy(middle), full.copy(middle));
}

TEST(DesktopDashboardSourceFlow, TapsToggleAndMoveTheChoiceAndTheButtonClearsIt)
{
    ShownFlow shown(fiveSources(), std::nullopt, 300);
    DesktopDashboardSourceFlow &flow = *shown.flow;
    QSignalSpy changes(&flow, &DesktopDashboardSourceFlow::selectedChanged);
    EXPECT_FALSE(flow.clearButton()->isVisible());
    QWidget *area = flow.area();
    // y = 24 + 48 = 72 is the centre of row 1, which is b. Likewise 24 + 3 * 48 = 168 is the
    // centre of row 3, d.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 24 + 48));
    EXPECT_EQ(flow.selected(), u"b"_s);
    EXPECT_TRUE(flow.clearButton()->isVisible());
    EXPECT_GE(flow.clearButton()->height(), 44);
    EXPECT_EQ(flow.clearButton()->text(), u"Show all sources"_s);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 24 + 3 * 48));
    EXPECT_EQ(flow.selected(), u"d"_s);
    // A second tap on the chosen row clears the choice, whereas the tap before it moved the choice
    // from b to d directly.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 24 + 3 * 48));
    EXPECT_EQ(flow.selected(), std::nullopt);
    // Right of the column and below the rows nothing is hit.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(150, 24));
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 5 * 48 - 1 + 10));
    EXPECT_EQ(flow.selected(), std::nullopt);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 24));
    EXPECT_TRUE(flow.clearButton()->isVisible());
    // The button has just become visible. The layout is applied now so that the button has its
    // place and size before it is clicked.
    flow.layout()->activate();
    QTest::mouseClick(flow.clearButton(), Qt::LeftButton);
    EXPECT_EQ(flow.selected(), std::nullopt);
    EXPECT_FALSE(flow.clearButton()->isVisible());
    // The five changes are b, d, none, a and none. The two clicks that hit nothing add no signal.
    ASSERT_EQ(changes.size(), 5);
    EXPECT_EQ(changes[0][0].value<std::optional<QString>>(), u"b"_s);
    EXPECT_EQ(changes[2][0].value<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(changes[3][0].value<std::optional<QString>>(), u"a"_s);
    // The caller's value is taken without being reported back.
    flow.setSelected(u"c"_s);
    EXPECT_EQ(changes.size(), 5);
    EXPECT_EQ(flow.selected(), u"c"_s);
}

TEST(DesktopDashboardSourceFlow, KeysMoveAlongTheRowsAndSpaceTogglesTheFocusedOne)
{
    ShownFlow shown(fiveSources(), std::nullopt, 300);
    DesktopDashboardSourceFlow &flow = *shown.flow;
    QWidget *area = flow.area();
    area->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.window()) || area->hasFocus());
    // The expected value is the selection after each key, so moving alone must not change it. The
    // focus starts at a, two steps down reach c, End goes to e and a further Down stays there;
    // Home and Up do the same at the top.
    const struct
    {
        Qt::Key key;
        std::optional<QString> selected;
    } steps[] = {
        {Qt::Key_Space, u"a"_s},
        {Qt::Key_Down, u"a"_s},
        {Qt::Key_Down, u"a"_s},
        {Qt::Key_Return, u"c"_s},
        {Qt::Key_End, u"c"_s},
        {Qt::Key_Down, u"c"_s},
        {Qt::Key_Space, u"e"_s},
        {Qt::Key_Home, u"e"_s},
        {Qt::Key_Up, u"e"_s},
        {Qt::Key_Enter, u"a"_s},
        {Qt::Key_Space, std::nullopt},
    };
    for (const auto &step : steps) {
        QTest::keyClick(area, step.key);
        EXPECT_EQ(flow.selected(), step.selected) << step.key;
    }
    QAccessibleInterface *areaInterface = QAccessible::queryAccessibleInterface(area);
    // After the last step the focused row is the first one. It is reported as the focus child only
    // while the area has the keyboard focus.
    EXPECT_EQ(areaInterface->focusChild(), area->hasFocus() ? areaInterface->child(0) : nullptr);
}

// Joins the label texts of each line with a bar, so that name and number can be compared as one
// string.
QStringList lineTexts(const DesktopDashboardSourceFlow &flow)
{
    QStringList result;
    for (QWidget *line : flow.siteLines()) {
        QStringList parts;
        for (QLabel *label : line->findChildren<QLabel *>())
            parts.append(label->text());
        result.append(parts.join(u" | "_s));
    }
    return result;
}

TEST(DesktopDashboardSourceFlow, TheSelectedSourceListsItsSessionsPerWebsiteInLinkOrder)
{
    // The three links of a are listed in input order, not by size, and include the unknown site
    // and the one with 0 sessions, neither of which gets a curve. The total is 1200 + 30 + 0 =
    // 1230.
    const QList<Link> links {
        {u"a"_s, u"union"_s, 1200}, {u"a"_s, u"shop"_s, 30}, {u"b"_s, u"asset"_s, 5}, {u"a"_s, u"asset"_s, 0}};
    ShownFlow shown(links, u"a"_s, 300);
    EXPECT_EQ(
        lineTexts(*shown.flow), (QStringList {u"ZURAROVEDAZ | 1,200"_s, u"Orlen K.M. | 30"_s, u"PELLAR Asset | 0"_s}));
    EXPECT_EQ(shown.flow->total(0), u"1,230"_s);
    shown.flow->setSelected(u"b"_s);
    EXPECT_EQ(lineTexts(*shown.flow), (QStringList {u"PELLAR Asset | 5"_s}));
    shown.flow->setSelected(std::nullopt);
    EXPECT_TRUE(lineTexts(*shown.flow).isEmpty());
    EXPECT_FALSE(shown.flow->clearButton()->isVisible());
    // Numbers in the dashboard's locale.
    ShownFlow chinese(links, u"a"_s, 300, DesktopDashboardLanguage::zh);
    EXPECT_EQ(chinese.flow->clearButton()->text(), u"显示全部来源"_s);
    EXPECT_EQ(chinese.flow->total(0), u"1,230"_s);
}

TEST(DesktopDashboardSourceFlow, RowsAreReadAsButtonsWithTheirTotalAndChoice)
{
    const QList<Link> links {{u"直接或来源不明"_s, u"asset"_s, 12345}, {u"x"_s, u"union"_s, 2}};
    ShownFlow shown(links, u"x"_s, 300);
    EXPECT_EQ(shown.flow->objectName(), u"dashboard-source-flow"_s);
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(shown.flow->area());
    ASSERT_NE(area, nullptr);
    // Two rows come first and two websites after them, which makes four children.
    ASSERT_EQ(area->childCount(), 4);
    QAccessibleInterface *first = area->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::Button);
    EXPECT_EQ(first->text(QAccessible::Name), u"Direct / unknown"_s);
    EXPECT_EQ(first->text(QAccessible::Value), u"12,345"_s);
    EXPECT_TRUE(first->state().checkable);
    EXPECT_FALSE(first->state().checked);
    EXPECT_TRUE(area->child(1)->state().checked);
    EXPECT_EQ(area->indexOfChild(area->child(1)), 1);
    EXPECT_EQ(area->child(1)->parent(), area);
    EXPECT_EQ(area->child(2)->text(QAccessible::Name), u"PELLAR Asset"_s);
    EXPECT_EQ(area->child(3)->text(QAccessible::Name), u"ZURAROVEDAZ"_s);
    // rect() and childAt() both use screen coordinates, so the centre can be passed on without
    // mapping.
    const QRect rowRect = first->rect();
    EXPECT_EQ(rowRect.height(), 48);
    EXPECT_EQ(area->childAt(rowRect.center().x(), rowRect.center().y()), first);
    // Pressing the element is a tap.
    QAccessibleActionInterface *action = first->actionInterface();
    ASSERT_NE(action, nullptr);
    // The press moves the choice from x to the first row. The states are read again from the same
    // interfaces, so they must follow the widget's current choice.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shown.flow->selected(), u"直接或来源不明"_s);
    EXPECT_TRUE(first->state().checked);
    EXPECT_FALSE(area->child(1)->state().checked);
}

TEST(DesktopDashboardSourceFlow, SnapshotNamesStayPlainAndWithinTwoLines)
{
    // U+200D joins the code points into one cluster of 8 UTF-16 units. Repeated 2000 times it
    // gives a name of 16000 units without a space to break at.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    // The falling sessions 9 to 5 keep the rows in this order, so the row index below is the index
    // in this list.
    const QList<Link> links {{u"<b>bold</b> & <i>co</i>"_s, u"asset"_s, 9}, {u"שלום עולם مرحبا"_s, u"asset"_s, 8},
        {QString(u"a very long source name "_s).repeated(200), u"asset"_s, 7}, {family.repeated(2000), u"union"_s, 6},
        {u"line\nbreak\u2029para"_s, u"union"_s, 5}};
    ShownFlow shown(links, std::nullopt, 300);
    const QImage image = shown.areaImage();
    // Every name is drawn inside its row's frame and nothing of it spills over the curves.
    const int frameRight = 108 - 4;
    for (int row = 0; row < 5; ++row) {
        // The curves start at x = 108, so a lit pixel left of 104 belongs to the row itself and
        // not to a curve.
        bool drawn = false;
        for (int y = row * 48; y < row * 48 + 48; ++y) {
            for (int x = 0; x < frameRight; ++x)
                drawn = drawn || image.pixel(x, y) != QColor(Qt::black).rgb();
        }
        EXPECT_TRUE(drawn) << row;
    }
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(shown.flow->area());
    EXPECT_EQ(area->child(0)->text(QAccessible::Name), u"<b>bold</b> & <i>co</i>"_s);
    testing::saveScreenshot(image, u"source-flow-bad-names"_s);
}

TEST(DesktopDashboardSourceFlow, ScreenshotsPlainAndSelected)
{
    // The referral key is built from the configured host, so the picture shows it translated in
    // any build.
    QList<Link> links {{u"直接或来源不明"_s, u"asset"_s, 1800}, {u"直接或来源不明"_s, u"union"_s, 900},
        {u"Google自然搜索"_s, u"personal"_s, 1400}, {u"其他来源"_s, u"union"_s, 400},
        {u"其他来源"_s, u"personal"_s, 220}, {dashboardHost() + u"引荐"_s, u"asset"_s, 300}};
    for (const auto &[name, selected] : {std::pair {u"source-flow-en"_s, std::optional<QString>()},
             std::pair {u"source-flow-en-selected"_s, std::optional<QString>(u"其他来源"_s)}}) {
        ShownFlow shown(links, selected, 520);
        QImage image(shown.flow->size(), QImage::Format_RGB32);
        // The widget is rendered without its own background, so the page colour is filled in
        // first; the contrast below is measured against it.
        image.fill(DesktopDashboardTheme::background);
        shown.flow->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        testing::saveScreenshot(image, name);
        // The curves stand out from the page.
        const QRect curvesArea = QRect(200, 0, 120, shown.flow->area()->height())
                                     .translated(shown.flow->area()->mapTo(shown.flow.get(), QPoint()));
        EXPECT_GE(testing::highestContrast(image, curvesArea, DesktopDashboardTheme::background), 3.0)
            << name.toStdString();
    }
}

} // namespace
} // namespace nvl
