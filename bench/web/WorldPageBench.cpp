// The dashboard's world page, in the nvl_web_bench program (see ArticleOpenBench.cpp), alone
// with --benchmark_filter=WorldPage.
//
// BM_WorldPageShow: the screen, loaded with three websites of 250 countries each and
// showing the overview, turns to the world page: the report's country values handed to the
// map, the website cards, the map and the list of 250 rows built, laid out and painted
// (the first paint) at 1320 × 860. Goal: at most 60 ms.
// BM_WorldPageTerminals: its peer in the same run, the same screen turning to the terminals
// page, the lightest of the five; the ratio is printed with both.
// BM_WorldPageWorst: the world page of the largest valid snapshot (`worst`, about 10,000
// country rows). Goal: at most 100 ms.
// BM_WorldPagePlaybackStep: one step of the region playback on the world page of 3 × 250
// countries and the page painted again. Goal: the step makes no row of the country list
// (the counter rows_made stays 0).

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DashboardCountryRows.h"
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/pages/DashboardWorldSites.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QSize windowSize(1320, 860);
constexpr qsizetype countriesPerSite = 250;

nvl::snapshots::SiteHosts hosts()
{
    return {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
}

// The typical snapshot with each website's countries replaced by 250 of its own: the
// geometry's located regions by code first, then named places the map cannot locate.
const nvl::DesktopDashboardResult &wideWorldResult()
{
    static const nvl::DesktopDashboardResult result = [] {
        nvl::DesktopDashboardSnapshot snapshot
            = nvl::DesktopDashboardSnapshot::decode(nvl::snapshots::typical(hosts()));
        QStringList names;
        for (const auto &region : nvl::DesktopDashboardMapGeography::shared().regions) {
            if (region.code && region.point && !names.contains(*region.code))
                names << *region.code;
            if (names.size() == countriesPerSite)
                break;
        }
        while (names.size() < countriesPerSite)
            names << u"Place "_s + QString::number(names.size());
        for (qsizetype s = 0; s < snapshot.sites.size(); ++s) {
            QList<nvl::DesktopDashboardCountRow> rows;
            for (qsizetype c = 0; c < names.size(); ++c)
                rows.append({.name = std::nullopt, .label = names[c], .value = qint64(1 + (c * 37 + s * 11) % 900)});
            snapshot.sites[s].countries = rows;
        }
        return nvl::DesktopDashboardResult {.snapshot = std::move(snapshot)};
    }();
    return result;
}

const nvl::DesktopDashboardResult &worstResult()
{
    static const nvl::DesktopDashboardResult result {
        .snapshot = nvl::DesktopDashboardSnapshot::decode(nvl::snapshots::worst(hosts()))};
    return result;
}

struct Screen
{
    std::unique_ptr<nvl::DesktopDashboardContentView> view;
    QImage image {windowSize, QImage::Format_ARGB32_Premultiplied};
};

std::unique_ptr<Screen> loadedScreen(const nvl::DesktopDashboardResult &result)
{
    auto screen = std::make_unique<Screen>();
    screen->view = std::make_unique<nvl::DesktopDashboardContentView>(nvl::DesktopDashboardLanguage::en,
        [result](std::stop_token) -> QCoro::Task<nvl::DesktopDashboardResult> { co_return result; });
    screen->view->setAttribute(Qt::WA_DontShowOnScreen);
    screen->view->resize(windowSize);
    screen->view->show();
    // The loaded result is taken once its report is built on a worker thread.
    nvl::bench::spinUntil([&screen] { return !screen->view->isLoading(); });
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!screen->view->result())
        throw std::logic_error("the screen did not take the snapshot");
    return screen;
}

void show(Screen &screen, nvl::DashboardPage page)
{
    screen.view->setPage(page);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    screen.view->render(&screen.image);
}

nvl::DashboardCountryRows *countryList(const Screen &screen)
{
    return screen.view->findChild<nvl::DashboardCountryRows *>();
}

// The page shown, with as many rows listed as `countries` and some of them made.
void checkWorldPage(const Screen &screen, qsizetype countries)
{
    const nvl::DashboardCountryRows *list = countryList(screen);
    if (!list || list->count() != countries || list->rowsMade() == 0)
        throw std::logic_error("the world page does not list the snapshot's countries");
}

// One turn: back to the overview outside the timing, then to `page`. The map's base,
// which a map made again for the same size and websites takes over from the last one, is
// dropped first, so that every turn pays what the page's first showing pays.
void turnTo(benchmark::State &state, Screen &screen, nvl::DashboardPage page)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (auto *map = screen.view->findChild<nvl::DesktopDashboardWorldMap *>())
            map->canvas()->invalidateBase();
        show(screen, nvl::DashboardPage::overview);
        state.ResumeTiming();
        show(screen, page);
        benchmark::DoNotOptimize(screen.image.constBits());
    }
}

qsizetype countryRows(nvl::DesktopDashboardContentView &view)
{
    qsizetype rows = 0;
    for (const auto &site : view.worldSites())
        rows += site.regions.size();
    return rows;
}

void BM_WorldPageShow(benchmark::State &state)
{
    nvl::ReduceMotion::setOverride(true);
    const auto screen = loadedScreen(wideWorldResult());
    if (countryRows(*screen->view) != 3 * countriesPerSite)
        throw std::logic_error("the world page is not handed 3 × 250 country values");
    show(*screen, nvl::DashboardPage::world);
    checkWorldPage(*screen, countriesPerSite);
    turnTo(state, *screen, nvl::DashboardPage::world);
    nvl::ReduceMotion::setOverride(std::nullopt);
}

void BM_WorldPageTerminals(benchmark::State &state)
{
    nvl::ReduceMotion::setOverride(true);
    const auto screen = loadedScreen(wideWorldResult());
    show(*screen, nvl::DashboardPage::terminals);
    if (!screen->view->findChild<QWidget *>(u"dashboard-terminals"_s))
        throw std::logic_error("the terminals page did not show");
    turnTo(state, *screen, nvl::DashboardPage::terminals);
    nvl::ReduceMotion::setOverride(std::nullopt);
}

void BM_WorldPageWorst(benchmark::State &state)
{
    nvl::ReduceMotion::setOverride(true);
    const auto screen = loadedScreen(worstResult());
    show(*screen, nvl::DashboardPage::world);
    const nvl::DashboardCountryRows *list = countryList(*screen);
    if (!list || list->count() < 1000 || list->rowsMade() == 0 || list->rowsMade() > 200)
        throw std::logic_error("the worst world page does not list thousands of rows, making the visible ones");
    turnTo(state, *screen, nvl::DashboardPage::world);
    nvl::ReduceMotion::setOverride(std::nullopt);
}

// The world page alone, as the screen builds it, on a manual clock that drives the playback.
void BM_WorldPagePlaybackStep(benchmark::State &state)
{
    nvl::ScenePhaseWatch::setOverride(nvl::ScenePhase::active);
    nvl::ReduceMotion::setOverride(false);
    nvl::ManualClock clock;
    const auto screen = loadedScreen(wideWorldResult());
    QList<nvl::DesktopDashboardWorldMap::Site> sites;
    for (const auto &site : screen->view->worldSites())
        sites.append({site.id, site.name, site.domain, site.regions});
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1140, windowSize.height());
    auto *map = new nvl::DesktopDashboardWorldMap({}, nvl::DesktopDashboardLanguage::en, sites, true, &window, &clock);
    const int height = map->hasHeightForWidth() ? map->heightForWidth(1140) : -1;
    map->resize(1140, height > 0 ? height : std::max(map->sizeHint().height(), windowSize.height()));
    window.show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(map->size(), QImage::Format_ARGB32_Premultiplied);
    map->render(&image);
    auto *list = map->findChild<nvl::DashboardCountryRows *>();
    if (!list || list->count() != countriesPerSite || list->rowsMade() == 0 || map->report().playable.size() < 100)
        throw std::logic_error("the world map does not list 250 countries, most of them located");
    map->togglePlayback();
    clock.advance(1800ms);
    map->render(&image);
    const std::optional<QString> first = map->presentedCountry();
    clock.advance(1800ms);
    if (!map->isPlaying() || !first || map->presentedCountry() == first)
        throw std::logic_error("the playback does not step");
    const int made = list->rowsMade();
    const QList<nvl::DashboardCountryRow *> before = list->madeRows();
    for (auto _ : state) {
        clock.advance(1800ms);
        map->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows_made"] = double(list->rowsMade() - made);
    if (list->rowsMade() != made || list->madeRows() != before)
        state.SkipWithError("a playback step made rows of the country list");
    nvl::ReduceMotion::setOverride(std::nullopt);
    nvl::ScenePhaseWatch::setOverride(std::nullopt);
}

BENCHMARK(BM_WorldPageShow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldPageTerminals)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldPageWorst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldPagePlaybackStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] const bool ratio = nvl::bench::registerPeerRatio("BM_WorldPageShow/min_time:2.000/real_time",
    "BM_WorldPageTerminals/min_time:2.000/real_time", {}, "World page 3 × 250 countries vs terminals page");
[[maybe_unused]] const bool limits
    = nvl::bench::registerTimeLimit("BM_WorldPageShow/min_time:2.000/real_time", 0.060, "World page 3 × 250 countries")
    && nvl::bench::registerTimeLimit(
        "BM_WorldPageWorst/min_time:2.000/real_time", 0.100, "World page of the worst snapshot");

} // namespace
