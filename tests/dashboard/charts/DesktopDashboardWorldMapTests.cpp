#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardReduceMotion.h"
#include "library/GraphemeClusters.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

using Geography = DesktopDashboardMapGeography;
using Map = DesktopDashboardWorldMap;
using Row = DesktopDashboardMapReport::Row;

// Six countries at known places and one square of land away from all of them
// (60°E–100°E, 0°–40°N).
const Geography &fixture()
{
    static const Geography geography = [] {
        Geography g;
        const QList<std::pair<QString, Geography::Point>> places {{u"FR"_s, {2, 46}}, {u"DE"_s, {10, 51}},
            {u"JP"_s, {138, 36}}, {u"BR"_s, {-50, -10}}, {u"US"_s, {-100, 40}}, {u"AU"_s, {134, -25}}};
        for (const auto &[id, point] : places) {
            g.regions.append({id, id, point, false});
            g.aliases.insert(Geography::key(id), id);
        }
        g.boundaries = {{{{60, 0}, {100, 0}, {100, 40}, {60, 40}, {60, 0}}}};
        return g;
    }();
    return geography;
}

Map::Region region(const QString &code, std::optional<qint64> value)
{
    return {code, code, value};
}

QList<Map::Site> threeSites()
{
    return {
        {u"asset"_s, u"Asset"_s, u"asset.example"_s,
            {region(u"FR"_s, 100), region(u"DE"_s, 50), region(u"JP"_s, 20), region(u"BR"_s, 10), region(u"US"_s, 5)}},
        {u"union"_s, u"Union"_s, u"union.example"_s, {region(u"DE"_s, 30), region(u"US"_s, 40)}},
        {u"personal"_s, u"Personal"_s, u"personal.example"_s, {}},
    };
}

class WorldMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScenePhaseWatch::setOverride(ScenePhase::active);
        ReduceMotion::setOverride(false);
        TextSizeSetting::setOverride(std::nullopt);
    }
    void TearDown() override
    {
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
        TextSizeSetting::setOverride(std::nullopt);
    }

    std::unique_ptr<Map> make(QList<Map::Site> sites = threeSites(),
        DesktopDashboardLanguage language = DesktopDashboardLanguage::en, bool wide = true,
        QList<Map::Region> regions = {})
    {
        return std::make_unique<Map>(std::move(regions), language, std::move(sites), wide, nullptr, &clock, &fixture());
    }

    static QAbstractButton *button(Map &map, const QString &name) { return map.findChild<QAbstractButton *>(name); }
    static QStringList playableIDs(const Map &map)
    {
        QStringList ids;
        for (const Row &row : map.report().playable)
            ids.append(row.id);
        return ids;
    }
    static const Row &row(const Map &map, const QString &id)
    {
        for (const Row &row : map.report().playable) {
            if (row.id == id)
                return row;
        }
        throw std::runtime_error("no such row");
    }
    // The canvas drawn into a transparent image at 372 × 163 (s = 1, x0 = 6, y0 = 14).
    static QImage draw(Map &map, QSize size = {372, 163}, qreal ratio = 1, bool cached = true)
    {
        settlePool();
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        map.canvas()->render(painter, QSizeF(size), cached);
        return image;
    }
    static QPointF at(double longitude, double latitude) { return {longitude + 186, 99 - latitude}; }
    // The canvas draws on the pool, or on this thread when no pool thread is free (an
    // earlier test's work still running on a busy machine). On this thread, Qt's raster
    // engine blends a large fill in pieces on the pool, which rounds some pixels one level
    // apart from the same fill blended whole; pictures compared pixel for pixel are drawn
    // with the pool's earlier work done, so that each takes the same path.
    static void settlePool() { QThreadPool::globalInstance()->waitForDone(); }

    ManualClock clock;
};

TEST_F(WorldMap, PlayPresentsEachRowInTurnAndWraps)
{
    auto map = make();
    const QStringList ids = playableIDs(*map);
    ASSERT_EQ(ids.size(), 5);
    map->choose(row(*map, u"FR"_s));
    map->chooseSite(u"asset"_s);
    button(*map, u"dashboard-world-playback"_s)->click();
    EXPECT_TRUE(map->isPlaying());
    EXPECT_FALSE(map->selectedCountry());
    EXPECT_FALSE(map->selectedSite());
    EXPECT_EQ(map->presentedCountry(), ids.at(0));
    for (int step = 1; step <= 5; ++step) {
        clock.advance(1799ms);
        EXPECT_EQ(map->presentedCountry(), ids.at(step - 1));
        clock.advance(1ms);
        EXPECT_EQ(map->presentedCountry(), ids.at(step % 5)) << step;
    }
}

TEST_F(WorldMap, PauseClearsAndPlayStartsOver)
{
    auto map = make();
    const QStringList ids = playableIDs(*map);
    EXPECT_EQ(clock.pendingTimers(), 0);
    map->togglePlayback();
    clock.advance(3600ms);
    EXPECT_EQ(map->presentedCountry(), ids.at(2));
    map->togglePlayback();
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
    map->togglePlayback();
    EXPECT_EQ(map->presentedCountry(), ids.at(0));
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(WorldMap, ReduceMotionHidesTheButtonAndPausesWhileOn)
{
    auto map = make();
    const QStringList ids = playableIDs(*map);
    auto *play = button(*map, u"dashboard-world-playback"_s);
    map->togglePlayback();
    clock.advance(1800ms);
    ReduceMotion::setOverride(true);
    EXPECT_TRUE(play->isHidden());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_TRUE(map->isPlaying());
    EXPECT_EQ(clock.pendingTimers(), 0);
    ReduceMotion::setOverride(false);
    EXPECT_FALSE(play->isHidden());
    EXPECT_EQ(map->presentedCountry(), ids.at(0));

    // The dashboard's own value does the same.
    clock.advance(1800ms);
    setDashboardReduceMotion(map.get(), true);
    EXPECT_TRUE(play->isHidden());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
    setDashboardReduceMotion(map.get(), false);
    EXPECT_EQ(map->presentedCountry(), ids.at(0));
}

TEST_F(WorldMap, AnInactiveSceneStopsAndActiveStartsOver)
{
    auto map = make();
    const QStringList ids = playableIDs(*map);
    map->togglePlayback();
    clock.advance(1800ms);
    ScenePhaseWatch::setOverride(ScenePhase::inactive);
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_FALSE(button(*map, u"dashboard-world-playback"_s)->isHidden());
    EXPECT_EQ(clock.pendingTimers(), 0);
    ScenePhaseWatch::setOverride(ScenePhase::active);
    EXPECT_EQ(map->presentedCountry(), ids.at(0));
}

TEST_F(WorldMap, NewPlayableRowsStartFromTheirFirst)
{
    auto map = make();
    map->togglePlayback();
    clock.advance(3600ms);
    auto sites = threeSites();
    sites[0].regions = {region(u"AU"_s, 500), region(u"JP"_s, 20)};
    map->setSites(sites);
    const QStringList ids = playableIDs(*map);
    ASSERT_EQ(ids.first(), u"AU"_s);
    EXPECT_EQ(map->presentedCountry(), u"AU"_s);
    clock.advance(1800ms);
    EXPECT_EQ(map->presentedCountry(), ids.at(1));
}

TEST_F(WorldMap, NothingPlayableHasNoButtonAndNoWait)
{
    QList<Map::Site> sites {{u"asset"_s, u"Asset"_s, u"asset.example"_s, {}}};
    auto map = make(sites);
    map->togglePlayback();
    EXPECT_TRUE(map->isPlaying());
    EXPECT_TRUE(button(*map, u"dashboard-world-playback"_s)->isHidden());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
    // The caption and the base only: the same pixels as the base alone.
    EXPECT_FALSE(map->findChild<QLabel *>(u"caption"_s)->isHidden());
    EXPECT_TRUE(map->findChild<QLabel *>(u"caption"_s)->testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage base(372, 163, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    {
        QPainter painter(&base);
        DesktopDashboardWorldMapCanvas::drawBase(
            painter, DesktopDashboardMapLayout::of(QSizeF(372, 163)), fixture(), {u"asset"_s});
    }
    EXPECT_EQ(draw(*map), base);
}

TEST_F(WorldMap, SiteCardsCountLocatedRegions)
{
    auto map = make();
    const QList<std::pair<QString, QString>> cases {
        {u"asset"_s, u"5"_s}, {u"union"_s, u"2"_s}, {u"personal"_s, u"0"_s}};
    for (const auto &[id, count] : cases) {
        auto *card = button(*map, u"dashboard-world-site-"_s + id);
        ASSERT_TRUE(card) << id.toStdString();
        EXPECT_EQ(card->findChild<QLabel *>(u"count"_s)->text(), count) << id.toStdString();
    }
}

TEST_F(WorldMap, SiteCardsKeepOrClearTheCountry)
{
    auto map = make();
    map->choose(row(*map, u"FR"_s));
    button(*map, u"dashboard-world-site-union"_s)->click();
    EXPECT_EQ(map->selectedSite(), u"union"_s);
    EXPECT_FALSE(map->selectedCountry());

    map->choose(row(*map, u"FR"_s));
    button(*map, u"dashboard-world-site-asset"_s)->click();
    EXPECT_EQ(map->selectedSite(), u"asset"_s);
    EXPECT_EQ(map->selectedCountry(), u"FR"_s);
    EXPECT_TRUE(button(*map, u"dashboard-world-site-asset"_s)->isChecked());
    EXPECT_FALSE(button(*map, u"dashboard-world-site-union"_s)->isChecked());

    button(*map, u"dashboard-world-site-asset"_s)->click();
    EXPECT_FALSE(map->selectedSite());
}

TEST_F(WorldMap, AnySiteCardStopsThePlayback)
{
    auto map = make();
    map->togglePlayback();
    button(*map, u"dashboard-world-site-personal"_s)->click();
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(WorldMap, SiteCardsStackAtAccessibilitySizes)
{
    TextSizeSetting::setOverride(TextSize::accessibility2);
    auto map = make();
    map->resize(900, 1400);
    map->show();
    auto *first = button(*map, u"dashboard-world-site-asset"_s);
    auto *second = button(*map, u"dashboard-world-site-union"_s);
    EXPECT_EQ(first->x(), second->x());
    EXPECT_GT(second->y(), first->y());
    TextSizeSetting::setOverride(std::nullopt);
    auto ordinary = make();
    ordinary->resize(900, 900);
    ordinary->show();
    EXPECT_EQ(button(*ordinary, u"dashboard-world-site-asset"_s)->y(),
        button(*ordinary, u"dashboard-world-site-union"_s)->y());
}

TEST_F(WorldMap, SelectionRulesFollowReloads)
{
    auto map = make();
    map->choose(row(*map, u"FR"_s));
    map->chooseSite(u"asset"_s);
    auto sites = threeSites();
    sites[0].regions[1].value = 60; // same ids, other numbers
    map->setSites(sites);
    EXPECT_EQ(map->selectedCountry(), u"FR"_s);
    EXPECT_EQ(map->selectedSite(), u"asset"_s);

    sites[0].regions.removeFirst(); // France gone
    map->setSites(sites);
    EXPECT_FALSE(map->selectedCountry());
    EXPECT_EQ(map->selectedSite(), u"asset"_s);

    sites.removeFirst(); // "asset" gone
    map->setSites(sites);
    EXPECT_FALSE(map->selectedSite());
}

TEST_F(WorldMap, RestoreTakesOverWhatTheMapHas)
{
    auto map = make();
    struct Case
    {
        Map::Selection given;
        Map::Selection kept;
    };
    const QList<Case> cases {
        {{u"FR"_s, u"union"_s, false}, {u"FR"_s, u"union"_s, false}},
        {{u"XX"_s, u"asset"_s, false}, {std::nullopt, u"asset"_s, false}}, // no such country
        {{u"DE"_s, u"other"_s, false}, {u"DE"_s, std::nullopt, false}}, // no such website
        {{std::nullopt, std::nullopt, true}, {std::nullopt, std::nullopt, true}},
    };
    for (const auto &c : cases) {
        map->restore(c.given);
        EXPECT_EQ(map->selection(), c.kept);
    }
    // Playing taken over starts from the first row.
    EXPECT_EQ(map->presentedCountry(), playableIDs(*map).first());
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(WorldMap, EmphasisFollowsSelectionAndPresentation)
{
    auto map = make();
    const Row fr = row(*map, u"FR"_s);
    const Row de = row(*map, u"DE"_s);
    map->choose(fr);
    EXPECT_DOUBLE_EQ(map->emphasis(de, u"asset"_s), 0.16);
    EXPECT_DOUBLE_EQ(map->emphasis(fr, u"asset"_s), 1);
    map->choose(fr);
    map->chooseSite(u"union"_s);
    EXPECT_DOUBLE_EQ(map->emphasis(de, u"asset"_s), 0.16);
    EXPECT_DOUBLE_EQ(map->emphasis(de, u"union"_s), 1);
    EXPECT_DOUBLE_EQ(map->emphasis(fr, std::nullopt), 0.16);
    EXPECT_DOUBLE_EQ(map->emphasis(de, std::nullopt), 1);
    map->togglePlayback();
    const QString presented = *map->presentedCountry();
    for (const Row &r : map->report().playable)
        EXPECT_DOUBLE_EQ(map->emphasis(r, std::nullopt), r.id == presented ? 1 : 0.43);
    // A selected country outside the rows fades every row.
    Row elsewhere;
    elsewhere.id = u"XX"_s;
    map->choose(elsewhere);
    for (const Row &r : map->report().playable)
        EXPECT_DOUBLE_EQ(map->emphasis(r, std::nullopt), 0.16);
}

TEST_F(WorldMap, CanvasDrawsLandMarkersAndRings)
{
    auto map = make();
    const QImage image = draw(*map);
    // Land inside the square, transparent ocean away from the graticule.
    EXPECT_GT(qAlpha(image.pixel(at(80, 20).toPoint())), 60);
    EXPECT_EQ(qAlpha(image.pixel(at(-160, -45).toPoint())), 0);
    // Site markers centred at ((i + 0.5) × W / 3, 12).
    for (int i = 0; i < 3; ++i) {
        const int c = int(std::floor((i + 0.5) * 372 / 3));
        const QRgb inner = image.pixel(c, 11);
        EXPECT_GT(qAlpha(inner), 200) << i;
        EXPECT_LT(qAlpha(image.pixel(c, 2)), 10) << i;
    }
    // France has the largest value: its ring stroked at √95 ≈ 9.75 (below the centre,
    // where no line runs).
    const QPointF fr = at(2, 46);
    const int cx = int(fr.x());
    const int cy = int(fr.y());
    EXPECT_GT(qAlpha(image.pixel(cx, cy + 9)), 150);
    EXPECT_LT(qAlpha(image.pixel(cx, cy + 7)), 80);
    EXPECT_LT(qAlpha(image.pixel(cx, cy + 12)), 30);
}

TEST_F(WorldMap, RingsScaleNearTheLargestIntegers)
{
    const qint64 huge = (qint64(1) << 53) + 1;
    QList<Map::Site> sites {{u"asset"_s, u"Asset"_s, u"asset.example"_s, {region(u"AU"_s, huge), region(u"BR"_s, 1)}}};
    auto map = make(sites);
    const QImage image = draw(*map);
    const QPointF br = at(-50, -10);
    // √5 ≈ 2.24: the stroke covers the pixel whose centre is 2.5 below.
    EXPECT_GT(qAlpha(image.pixel(int(br.x()), int(br.y()) + 2)), 120);
    EXPECT_LT(qAlpha(image.pixel(int(br.x()), int(br.y()) + 6)), 20);
    const QPointF au = at(134, -25);
    EXPECT_GT(qAlpha(image.pixel(int(au.x()), int(au.y()) + 9)), 150);
}

TEST_F(WorldMap, WithoutSitesRingsButNoMarkers)
{
    auto map = make({}, DesktopDashboardLanguage::en, true, {region(u"FR"_s, 10), region(u"JP"_s, 5)});
    ASSERT_EQ(map->report().playable.size(), 2);
    const QImage image = draw(*map);
    EXPECT_EQ(qAlpha(image.pixel(62, 11)), 0);
    EXPECT_EQ(qAlpha(image.pixel(186, 11)), 0);
    const QPointF fr = at(2, 46);
    EXPECT_GT(qAlpha(image.pixel(int(fr.x()), int(fr.y()) + 9)), 150);
}

TEST_F(WorldMap, CachedBaseEqualsAFreshDrawing)
{
    // Nothing playable: the canvas is the base layers alone.
    QList<Map::Site> sites {{u"asset"_s, u"Asset"_s, u"a"_s, {}}, {u"union"_s, u"Union"_s, u"u"_s, {}}};
    auto map = make(sites);
    for (qreal ratio : {1.0, 2.0}) {
        const QImage cached = draw(*map, {797, 391}, ratio, true);
        const QImage again = draw(*map, {797, 391}, ratio, true);
        const QImage fresh = draw(*map, {797, 391}, ratio, false);
        EXPECT_EQ(cached, fresh) << ratio;
        EXPECT_EQ(again, fresh) << ratio;
    }
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage &first, const QImage &second)
{
    if (first.size() != second.size() || first.format() != second.format() || first.depth() != 32)
        return 255;
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            largest = std::max({largest, std::abs(qAlpha(a[x]) - qAlpha(b[x])), std::abs(qRed(a[x]) - qRed(b[x])),
                std::abs(qGreen(a[x]) - qGreen(b[x])), std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
    }
    return largest;
}

// On the shipped land, whose outline is far from the fixture's square, the canvas shows
// every pixel of the base drawn whole into an image of its own, at whole and fractional
// pixel ratios.
TEST_F(WorldMap, CachedBaseOfTheShippedLandEqualsOneDrawnWhole)
{
    const QStringList ids {u"asset"_s, u"union"_s};
    QList<Map::Site> sites;
    for (const QString &id : ids)
        sites.append({id, id, id, {}});
    for (const QSize size : {QSize(797, 391), QSize(1013, 497)}) {
        for (qreal ratio : {1.0, 2.0, 1.5}) {
            QImage base(size * ratio, QImage::Format_ARGB32_Premultiplied);
            base.setDevicePixelRatio(ratio);
            base.fill(Qt::transparent);
            settlePool();
            DashboardAside::draw(
                DesktopDashboardWorldMapCanvas::inBands(base, 1, [&](QPainter &painter, const QRectF &) {
                    DesktopDashboardWorldMapCanvas::drawBase(
                        painter, DesktopDashboardMapLayout::of(QSizeF(size)), Geography::shared(), ids);
                }));
            QImage whole(base.size(), base.format());
            whole.setDevicePixelRatio(ratio);
            whole.fill(Qt::transparent);
            QPainter(&whole).drawImage(QPointF(0, 0), base);
            const auto map = std::make_unique<Map>(
                QList<Map::Region> {}, DesktopDashboardLanguage::en, sites, true, nullptr, &clock);
            map->canvas()->invalidateBase();
            const QImage cached = draw(*map, size, ratio, true);
            EXPECT_GT(largestDifference(cached, QImage(cached.size(), cached.format())), 100);
            EXPECT_EQ(largestDifference(cached, whole), 0) << size.width() << " at " << ratio;
        }
    }
}

TEST_F(WorldMap, LayeredLinesAndRingsStayCloseToDirectDrawing)
{
    auto map = make();
    const auto differences = [&] {
        std::pair<int, int> result;
        for (qreal ratio : {1.0, 2.0}) {
            const int difference
                = largestDifference(draw(*map, {797, 391}, ratio, true), draw(*map, {797, 391}, ratio, false));
            (ratio == 1 ? result.first : result.second) = difference;
        }
        return result;
    };
    // Nothing chosen: the layers hold every row as drawn; only the rounding of two
    // composited layers differs.
    auto [plain, plain2] = differences();
    EXPECT_LE(plain, 3);
    EXPECT_LE(plain2, 3);
    // Playing, and a country chosen: the highlighted row is drawn over its own faded copy
    // in the layers, and its lines over the other rows' lines (still under every ring).
    map->togglePlayback();
    clock.advance(1800ms);
    auto [playing, playing2] = differences();
    EXPECT_LE(playing, 36);
    EXPECT_LE(playing2, 36);
    map->choose(row(*map, u"DE"_s));
    auto [chosen, chosen2] = differences();
    EXPECT_LE(chosen, 36);
    EXPECT_LE(chosen2, 36);
    // A website chosen alone highlights no row: the layers hold every row as drawn.
    map->choose(row(*map, u"DE"_s));
    map->chooseSite(u"union"_s);
    auto [site, site2] = differences();
    EXPECT_LE(site, 3);
    EXPECT_LE(site2, 3);
    // Layers kept for another focus are not mixed up with this one.
    map->chooseSite(u"asset"_s);
    auto [other, other2] = differences();
    EXPECT_LE(other, 3);
    EXPECT_LE(other2, 3);
    std::cout << "largest differences: " << plain << " " << playing << " " << chosen << " " << site << " " << other
              << " (ratio 2: " << plain2 << " " << playing2 << " " << chosen2 << " " << site2 << " " << other2 << ")\n";
}

TEST_F(WorldMap, BandsDrawWhatTheWholeImageDraws)
{
    auto map = make();
    const QSizeF size(797, 391);
    const auto layout = DesktopDashboardMapLayout::of(size);
    const QStringList sites {u"asset"_s, u"union"_s, u"personal"_s};
    // The map's lines and rings, each band leaving out what cannot reach it, and curves
    // with gradient pens across every band edge.
    const auto draw = [&](QPainter &painter, const QRectF &band) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Row &r : map->report().playable) {
            const QPointF point = layout.project(r.point->at(0), r.point->at(1));
            map->canvas()->drawFlowLines(painter, layout, sites, r, point, map->report().maximum, {}, &band);
            if (DesktopDashboardWorldMapCanvas::pointBounds(r, point, map->report().maximum).intersects(band))
                map->canvas()->drawPoint(painter, layout, r, point, map->report().maximum, {}, false);
        }
        for (int i = 0; i < 60; ++i) {
            const QPointF from(13.7 * i + 3.3, 388.1 - 5.9 * i);
            const QPointF to(790 - 11.1 * i, 4.6 + 6.3 * i);
            QPainterPath path(from);
            path.cubicTo(from + QPointF(40, -120.5), to + QPointF(-30.25, 90), to);
            QLinearGradient gradient(from, to);
            gradient.setColorAt(0, QColor(101, 230, 245, 40));
            gradient.setColorAt(1, QColor(183, 164, 255, 200));
            painter.strokePath(path, QPen(QBrush(gradient), 0.55 + 0.05 * i, Qt::SolidLine, Qt::RoundCap));
        }
    };
    for (qreal ratio : {1.0, 2.0, 1.5, 0.5}) {
        QImage whole((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        const QImage empty = whole.copy();
        QImage banded = whole.copy();
        DashboardAside::draw(DesktopDashboardWorldMapCanvas::inBands(whole, 1, draw));
        DashboardAside::draw(DesktopDashboardWorldMapCanvas::inBands(banded, 3, draw));
        EXPECT_GT(largestDifference(whole, empty), 100) << "nothing drawn";
        // Shapes rasterize alike; a gradient's colour comes from floating-point arithmetic on
        // the pixel's place, which may round a unit or two apart when the place is moved.
        EXPECT_LE(largestDifference(whole, banded), 2) << ratio;
        // More bands than the pool has threads: the rest follow as threads come free. (At
        // a pixel ratio of 1 a pen of a pixel or less is drawn by a stroker of its own,
        // which starts a cut line afresh: many edges show it.)
        if (ratio == 2) {
            QImage thin = empty.copy();
            DashboardAside::draw(DesktopDashboardWorldMapCanvas::inBands(
                thin, 4 * std::max(QThreadPool::globalInstance()->maxThreadCount(), 1), draw));
            EXPECT_LE(largestDifference(whole, thin), 2) << ratio;
        }
        // Bands between given edges, as the flow lines are cut.
        QImage uneven = empty.copy();
        DashboardAside::draw(
            DesktopDashboardWorldMapCanvas::inBands(uneven, QList<double> {0, 0.11, 0.3, 0.52, 1}, draw));
        EXPECT_LE(largestDifference(whole, uneven), 2) << ratio;
    }
}

// The flow lines' band edges: in order from 0 to 1, one band per edge, the top bands
// thinner where the lines crowd towards the markers.
TEST_F(WorldMap, LineBandEdgesEvenTheWork)
{
    auto map = make();
    const auto layout = DesktopDashboardMapLayout::of(QSizeF(797, 391));
    const QStringList sites {u"asset"_s, u"union"_s, u"personal"_s};
    const QList<double> edges = map->canvas()->lineBandEdges(layout, sites, 4);
    ASSERT_EQ(edges.size(), 5);
    EXPECT_EQ(edges.front(), 0);
    EXPECT_EQ(edges.back(), 1);
    EXPECT_TRUE(std::is_sorted(edges.cbegin(), edges.cend()));
    // Every located point lies above 0.6 of the height; nothing below it to share.
    EXPECT_LT(edges.at(3), 0.6);
    EXPECT_EQ(map->canvas()->lineBandEdges(layout, sites, 1), (QList<double> {0, 1}));
    EXPECT_EQ(map->canvas()->lineBandEdges(layout, {}, 4), (QList<double> {0, 1}));
}

// A row's bounds hold every pixel its rings and dot change: drawn alone, nothing lands
// outside them, and each ring's halo reaches close to their edge.
TEST_F(WorldMap, PointBoundsHoldTheRings)
{
    auto map = make();
    const QSizeF size(797, 391);
    const auto layout = DesktopDashboardMapLayout::of(size);
    for (const Row &r : map->report().playable) {
        for (qreal ratio : {1.0, 2.0}) {
            QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            const QPointF center = layout.project(r.point->at(0), r.point->at(1)) + QPointF(0.37, 0.61);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                map->canvas()->drawPoint(painter, layout, r, center, map->report().maximum, {}, false);
            }
            const QRectF bounds = DesktopDashboardWorldMapCanvas::pointBounds(r, center, map->report().maximum);
            QRect touched;
            for (int y = 0; y < image.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(line[x]))
                        touched |= QRect(x, y, 1, 1);
                }
            }
            const QRectF pixels(bounds.topLeft() * ratio, bounds.size() * ratio);
            EXPECT_TRUE(pixels.contains(QRectF(touched))) << r.id.toStdString() << " " << ratio;
            EXPECT_GT(QRectF(touched).width(), pixels.width() - 6 * ratio) << r.id.toStdString() << " " << ratio;
        }
    }
}

// Shown in a window, the canvas starts drawing its base and layers when it is given its
// size, before its first paint; that paint shows what a canvas drawing them at its paint
// shows, and what a later paint shows.
TEST_F(WorldMap, FirstPaintDrawnAheadEqualsOneDrawnAtThePaint)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shown = new Map({}, DesktopDashboardLanguage::en, threeSites(), true, &window, &clock, &fixture());
    layout->addWidget(shown);
    // Sizes given while the window opens reach the canvas before it is visible; this
    // one reaches it shown.
    window.resize(1000, 720);
    window.show();
    window.resize(1100, 720);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(shown->canvas()->drawingAhead());
    const QSize size = shown->canvas()->size();
    ASSERT_GT(size.width(), 300);
    const QImage ahead = draw(*shown, size);
    EXPECT_FALSE(shown->canvas()->drawingAhead());
    auto other = make();
    EXPECT_EQ(ahead, draw(*other, size));
    EXPECT_EQ(ahead, draw(*shown, size));
    // Later sizes are drawn at their paint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    shown->canvas()->repaint();
    window.resize(1000, 720);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_FALSE(shown->canvas()->drawingAhead());
}

// A window already shown, as the screen's is when a page is made: a map added to it is laid
// out before it becomes visible and gets no resize after.
struct ShownWindow
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);

    ShownWindow()
    {
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1100, 720);
        window.show();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    Map *add(Map *map)
    {
        layout->addWidget(map);
        map->setVisible(true);
        return map;
    }
};

// A map made in a window already shown, as a page made when it is chosen, is laid out
// before it becomes visible and gets no resize after: it starts drawing as it is shown,
// at the size its first paint has.
TEST_F(WorldMap, MapMadeInAShownWindowDrawsAheadAsItIsShown)
{
    ShownWindow window;
    auto *shown
        = window.add(new Map({}, DesktopDashboardLanguage::en, threeSites(), true, &window.window, &clock, &fixture()));
    ASSERT_TRUE(shown->canvas()->drawingAhead());
    const QSize size = shown->canvas()->size();
    ASSERT_GT(size.width(), 300);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(shown->canvas()->size(), size);
    const QImage ahead = draw(*shown, size);
    EXPECT_FALSE(shown->canvas()->drawingAhead());
    EXPECT_EQ(ahead, draw(*make(), size));
}

// A map made ahead of its page, in a window not yet shown and laid out at the page's width,
// starts drawing there; moved into a shown window at that size, it draws nothing more before
// its first paint, which shows what a canvas drawing at its paint shows. Hidden, it draws
// nothing.
TEST_F(WorldMap, MapMadeAheadInAWindowNotYetShownDrawsWhileItWaits)
{
    QWidget shelf;
    auto *hidden = new Map({}, DesktopDashboardLanguage::en, threeSites(), true, &shelf, &clock, &fixture());
    hidden->hide();
    auto *waiting = new Map({}, DesktopDashboardLanguage::en, threeSites(), true, &shelf, &clock, &fixture());
    for (Map *map : {hidden, waiting})
        map->layOutAhead(1100);
    const QSize size = waiting->canvas()->size();
    ASSERT_GT(size.width(), 300);
    EXPECT_TRUE(waiting->canvas()->drawingAhead());
    EXPECT_FALSE(hidden->canvas()->drawingAhead());

    ShownWindow window;
    window.window.resize(1100, waiting->height());
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.add(waiting);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(waiting->canvas()->size(), size);
    EXPECT_TRUE(waiting->canvas()->drawingAhead()) << "the same drawings, not new ones";
    const QImage ahead = draw(*waiting, size);
    EXPECT_FALSE(waiting->canvas()->drawingAhead());
    EXPECT_EQ(ahead, draw(*make(), size));
}

// On the shipped geometry a map made again starts from the base the last one drew: the
// same pixels as a base drawn afresh.
TEST_F(WorldMap, BaseSharedByTheNextMapEqualsAFreshOne)
{
    const auto sites = threeSites();
    const auto first
        = std::make_unique<Map>(QList<Map::Region> {}, DesktopDashboardLanguage::en, sites, true, nullptr, &clock);
    const QImage drawn = draw(*first, {797, 391});
    const auto next
        = std::make_unique<Map>(QList<Map::Region> {}, DesktopDashboardLanguage::en, sites, true, nullptr, &clock);
    const QImage shared = draw(*next, {797, 391});
    EXPECT_EQ(shared, drawn);
    next->canvas()->invalidateBase();
    EXPECT_EQ(draw(*next, {797, 391}), shared);
    EXPECT_EQ(draw(*next, {797, 391}, 1, false), draw(*first, {797, 391}, 1, false));
}

// On the shipped geometry a map made again (the world page shown again) with the same report
// at the same size takes the layers the last one drew: it draws nothing before its first
// paint, which shows the same pixels.
TEST_F(WorldMap, MapShownAgainTakesTheLayersTheLastOneDrew)
{
    ShownWindow window;
    const auto showMap = [&] {
        return window.add(new Map({}, DesktopDashboardLanguage::en, threeSites(), true, &window.window, &clock));
    };
    Map *first = showMap();
    first->canvas()->invalidateBase();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize size = first->canvas()->size();
    ASSERT_GT(size.width(), 300);
    const QImage drawn = draw(*first, size);
    delete first;
    Map *again = showMap();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(again->canvas()->size(), size);
    EXPECT_FALSE(again->canvas()->drawingAhead()) << "the base or the layers were drawn again";
    EXPECT_EQ(draw(*again, size), drawn);
    // Forgotten, they are drawn afresh, to the same pixels.
    again->canvas()->invalidateBase();
    EXPECT_EQ(draw(*again, size), drawn);
}

TEST_F(WorldMap, NothingDrawnAtAnEmptySize)
{
    auto map = make();
    for (const QSize size : {QSize(0, 163), QSize(372, 0), QSize(0, 0)}) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QImage before = image.copy();
        QPainter painter(&image);
        map->canvas()->render(painter, QSizeF(size));
        painter.end();
        EXPECT_EQ(image, before) << size.width() << "x" << size.height();
    }
}

TEST_F(WorldMap, TextureTileMatchesEveryDotDrawn)
{
    // The shipped land, and a pixel ratio whose tile is two patterns wide.
    const QSizeF size(372, 163);
    const QPainterPath land = Geography::shared().outline(DesktopDashboardMapLayout::of(size));
    ASSERT_FALSE(land.isEmpty());
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        QImage tiled((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        tiled.setDevicePixelRatio(ratio);
        tiled.fill(Qt::transparent);
        QImage dotted = tiled;
        {
            QPainter painter(&tiled);
            DesktopDashboardWorldMapCanvas::drawTexture(painter, land, size);
        }
        {
            QPainter painter(&dotted);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(land);
            QPainterPath dots;
            for (int j = 0; 2 + 3.5 * j < size.height(); ++j) {
                for (int i = 0; 2 + 3.5 * i < size.width(); ++i)
                    dots.addEllipse(QRectF(2 + 3.5 * i, 2 + 3.5 * j, 0.85, 0.85));
            }
            QColor color = DesktopDashboardTheme::cyan;
            color.setAlphaF(0.31f);
            painter.fillPath(dots, color);
        }
        EXPECT_LE(largestDifference(tiled, dotted), 1) << ratio;
        qsizetype drawn = 0;
        for (int y = 0; y < tiled.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(tiled.constScanLine(y));
            drawn += std::count_if(line, line + tiled.width(), [](QRgb pixel) { return qAlpha(pixel) > 0; });
        }
        EXPECT_GT(drawn, tiled.width() * tiled.height() / 100) << ratio;
    }
}

TEST_F(WorldMap, TagStaysInsideTheEdges)
{
    struct Case
    {
        QPointF center;
        QRectF expected;
    };
    const QSizeF text(40, 12);
    const QList<Case> cases {
        {{100, 80}, {100 - 23, 66 - 8, 46, 16}}, // free
        {{5, 80}, {24 - 23, 66 - 8, 46, 16}}, // left: centre at h + 4
        {{370, 80}, {348 - 23, 66 - 8, 46, 16}}, // right: centre at W − h − 4
        {{100, 10}, {100 - 23, 9 - 8, 46, 16}}, // top: centre at 9
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopDashboardWorldMapCanvas::tagRect(text, c.center, 372), c.expected) << c.center.x();
}

TEST_F(WorldMap, TagCutsOnACharacterBoundary)
{
    auto map = make();
    Row row;
    row.id = u"ZZ"_s;
    // 20 plain letters, then an emoji, an e with a combining acute, and a Thai syllable
    // with a tone mark; the 24th character is the Thai one.
    const QString name
        = u"abcdefghijklmnopqrst"_s + u"\U0001F600"_s + u"e\u0301"_s + u"x"_s + u"\u0E01\u0E48"_s + u"\u0E2Atail"_s;
    row.country = name;
    const QString tag = map->canvas()->tagText(row);
    EXPECT_EQ(tag, u"abcdefghijklmnopqrst"_s + u"\U0001F600"_s + u"e\u0301"_s + u"x"_s + u"\u0E01\u0E48"_s);
    row.country = u"<b>bold</b>"_s;
    EXPECT_EQ(map->canvas()->tagText(row), u"<b>bold</b>"_s);
}

TEST_F(WorldMap, TapsChooseTheNearestWithinTwentyPoints)
{
    auto map = make();
    const QSizeF size(372, 163);
    const QPointF jp = at(138, 36);
    auto *canvas = map->canvas();
    EXPECT_EQ(canvas->rowAt(jp + QPointF(20, 0), size), playableIDs(*map).indexOf(u"JP"_s));
    EXPECT_FALSE(canvas->rowAt(jp + QPointF(20.01, 0), size));

    // Halfway between France and Germany: the earlier row wins.
    const QPointF middle = (at(2, 46) + at(10, 51)) / 2;
    const auto ids = playableIDs(*map);
    EXPECT_EQ(canvas->rowAt(middle, size), std::min(ids.indexOf(u"FR"_s), ids.indexOf(u"DE"_s)));

    // With "union" chosen, only its rows count: a tap on France picks Germany.
    map->chooseSite(u"union"_s);
    EXPECT_EQ(canvas->rowAt(at(2, 46), size), ids.indexOf(u"DE"_s));
    map->chooseSite(u"union"_s);

    // A miss keeps the playback; a hit stops it; a second tap clears the country.
    map->togglePlayback();
    canvas->tap(QPointF(5, 160), size);
    EXPECT_TRUE(map->isPlaying());
    EXPECT_TRUE(map->presentedCountry());
    canvas->tap(jp, size);
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(map->selectedCountry(), u"JP"_s);
    canvas->tap(jp, size);
    EXPECT_FALSE(map->selectedCountry());
}

TEST(WorldMapShipped, LandWhereTheWorldHasIt)
{
    QImage image(372, 163, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DesktopDashboardWorldMapCanvas::drawBase(
            painter, DesktopDashboardMapLayout::of(QSizeF(372, 163)), Geography::shared(), {});
    }
    EXPECT_GT(qAlpha(image.pixel(20 + 186, 99 - 5)), 40);
    EXPECT_EQ(qAlpha(image.pixel(-160 + 186, 99 + 10)), 0);
}

TEST(WorldMapTexts, EveryTextHasItsFiveTranslations)
{
    const QList<std::pair<QString, QString>> texts {{u"世界访客网络"_s, u"Global visitor network"_s},
        {u"GA4 国家／地区汇总 · 非实时访问轨迹"_s, u"GA4 by country or region · Non-realtime snapshot"_s},
        {u"暂停地区回放"_s, u"Pause region playback"_s}, {u"播放地区回放"_s, u"Play regions"_s},
        {u"个已定位地区"_s, u"located regions"_s},
        {u"光环面积表示国家／地区活跃用户分项；连线表示与平台的统计关系"_s,
            u"Ring area indicates active users by region. Lines connect report regions to their sites."_s},
        {u"暂无国家／地区数据"_s, u"No country or region data"_s}};
    for (const auto language : {DesktopDashboardLanguage::ja, DesktopDashboardLanguage::ko,
             DesktopDashboardLanguage::th, DesktopDashboardLanguage::vi, DesktopDashboardLanguage::id}) {
        for (const auto &[zh, en] : texts) {
            const QString text = language.text(zh, en);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, en) << qPrintable(language.code()) << " " << qPrintable(en);
        }
    }
}

// The card in a window, as a reader sees it.
class WorldMapScreens : public WorldMap, public ::testing::WithParamInterface<std::tuple<QString, bool>>
{
};

TEST_P(WorldMapScreens, LooksRight)
{
    const auto [code, wide] = GetParam();
    const auto language = *DesktopDashboardLanguage::fromRaw(code);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesktopDashboardTheme::background);
    window.setPalette(palette);
    auto *layout = new QVBoxLayout(&window);
    auto *map = new Map({}, language, threeSites(), wide, &window, &clock, &fixture());
    layout->addWidget(map);
    window.resize(wide ? 1100 : 520, wide ? 720 : 1000);
    window.show();
    map->togglePlayback();
    clock.advance(1800ms);
    const QString suffix = code + (wide ? u"-wide"_s : u"-narrow"_s);
    const QImage playing = map->grab().toImage();
    testing::saveScreenshot(playing, u"world-map-playing-"_s + suffix);
    map->choose(row(*map, u"DE"_s));
    map->chooseSite(u"union"_s);
    const QImage selected = map->grab().toImage();
    testing::saveScreenshot(selected, u"world-map-selected-"_s + suffix);
    // The title reads on the card.
    auto *title = map->findChild<QLabel *>(u"title"_s);
    const QRect area(title->mapTo(map, QPoint(0, 0)), title->size());
    EXPECT_GE(testing::highestContrast(selected, area, DesktopDashboardTheme::surface), 4.5);
    // The map is drawn inside its frame.
    EXPECT_NE(playing, selected);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WorldMapScreens, ::testing::Combine(::testing::Values(u"en"_s, u"th"_s, u"zh"_s), ::testing::Bool()));

} // namespace
} // namespace nvl
