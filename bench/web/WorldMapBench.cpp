// The dashboard's world map at 797 × 391 on the shipped geometry, with 170 located
// countries and three websites.
//
// BM_WorldMapColdPaint: the whole canvas with nothing cached (base layers, flow lines,
// rings and a tag). Goal: at most 20 times the floor.
// BM_WorldMapPlaybackStep: one step of the region playback and the canvas painted again.
// BM_WorldMapSelection: another country chosen and the canvas painted again.
// BM_WorldMapSiteSelection: another website card chosen (the three in turn) and the
// canvas painted again.
// Goals for these three: at most 5 times the floor, and at most 16 ms. They measure the
// steady state: the layers of a focus (playing, a country chosen, one website chosen) are
// drawn at its first paint, at the cost of a cold paint less the base, and then kept.
// BM_WorldMapLandFloor: the floor, the plain tool's least work for a map: the land
// outline (made once) filled once in an opaque colour at the same size.
//
// It needs a display like the rest of this program (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using nvl::DesktopDashboardMapGeography;
using nvl::DesktopDashboardWorldMap;

const QSize canvasSize(797, 391);

QList<DesktopDashboardWorldMap::Site> benchSites()
{
    const auto &geography = DesktopDashboardMapGeography::shared();
    QList<DesktopDashboardWorldMap::Site> sites {{u"asset"_s, u"Asset"_s, u"asset.example"_s, {}},
        {u"union"_s, u"Union"_s, u"union.example"_s, {}}, {u"personal"_s, u"Personal"_s, u"personal.example"_s, {}}};
    int located = 0;
    for (const auto &region : geography.regions) {
        if (!region.point || region.point->size() != 2 || !region.code)
            continue;
        for (int s = 0; s < 3; ++s) {
            if ((located + s) % 3 != 2)
                sites[s].regions.append({*region.code, *region.code, qint64(1 + (located * 37 + s * 11) % 900)});
        }
        if (++located == 170)
            break;
    }
    return sites;
}

struct Scene
{
    Scene()
    {
        nvl::ScenePhaseWatch::setOverride(nvl::ScenePhase::active);
        nvl::ReduceMotion::setOverride(false);
        map = std::make_unique<DesktopDashboardWorldMap>(QList<DesktopDashboardWorldMap::Region> {},
            nvl::DesktopDashboardLanguage::en, benchSites(), true, nullptr, &clock);
        image = QImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    }
    void paint(bool cached = true)
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        map->canvas()->render(painter, QSizeF(canvasSize), cached);
    }

    nvl::ManualClock clock;
    std::unique_ptr<DesktopDashboardWorldMap> map;
    QImage image;
};

void BM_WorldMapColdPaint(benchmark::State &state)
{
    Scene scene;
    if (scene.map->report().playable.size() < 150)
        state.SkipWithError("too few located rows");
    for (auto _ : state) {
        scene.map->canvas()->invalidateBase();
        scene.paint();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_WorldMapPlaybackStep(benchmark::State &state)
{
    Scene scene;
    scene.map->togglePlayback();
    scene.paint();
    for (auto _ : state) {
        scene.clock.advance(1800ms);
        scene.paint();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_WorldMapSelection(benchmark::State &state)
{
    Scene scene;
    scene.paint();
    const auto &rows = scene.map->report().playable;
    qsizetype i = 0;
    for (auto _ : state) {
        scene.map->choose(rows.at(i++ % rows.size()));
        scene.paint();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_WorldMapSiteSelection(benchmark::State &state)
{
    Scene scene;
    scene.paint();
    const auto &sites = scene.map->sites();
    qsizetype i = 0;
    for (auto _ : state) {
        // Always another website than the one chosen, so each step changes the focus.
        scene.map->chooseSite(sites.at(i++ % sites.size()).id);
        scene.paint();
        benchmark::DoNotOptimize(scene.image.constBits());
    }
}

void BM_WorldMapLandFloor(benchmark::State &state)
{
    const QPainterPath land
        = DesktopDashboardMapGeography::shared().outline(nvl::DesktopDashboardMapLayout::of(QSizeF(canvasSize)));
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(land, QColor(20, 32, 57));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_WorldMapColdPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapPlaybackStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapSiteSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapLandFloor)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool coldRatio = nvl::bench::registerPeerRatio("BM_WorldMapColdPaint", "BM_WorldMapLandFloor",
    nvl::bench::Goal::timeAtMost(20), "World map 797 × 391: cold paint");
[[maybe_unused]] const bool stepRatio = nvl::bench::registerPeerRatio("BM_WorldMapPlaybackStep", "BM_WorldMapLandFloor",
    nvl::bench::Goal::timeAtMost(5), "World map 797 × 391: playback step");
[[maybe_unused]] const bool selectionRatio = nvl::bench::registerPeerRatio("BM_WorldMapSelection",
    "BM_WorldMapLandFloor", nvl::bench::Goal::timeAtMost(5), "World map 797 × 391: selection change");
[[maybe_unused]] const bool siteRatio = nvl::bench::registerPeerRatio("BM_WorldMapSiteSelection",
    "BM_WorldMapLandFloor", nvl::bench::Goal::timeAtMost(5), "World map 797 × 391: website chosen");
[[maybe_unused]] const bool stepLimit
    = nvl::bench::registerTimeLimit("BM_WorldMapPlaybackStep", 0.016, "World map playback step");
[[maybe_unused]] const bool selectionLimit
    = nvl::bench::registerTimeLimit("BM_WorldMapSelection", 0.016, "World map selection change");
[[maybe_unused]] const bool siteLimit
    = nvl::bench::registerTimeLimit("BM_WorldMapSiteSelection", 0.016, "World map website chosen");

} // namespace
