// How long the dashboard holds the main thread of a shown window (see MainThreadHolds.h)
// with the largest valid snapshot (`worst`: ten thousand sources, countries, devices and
// events per website), at 1320 × 860, as a reader uses it. Runs in the nvl_web_bench
// program (see ArticleOpenBench.cpp), alone with --benchmark_filter=DashboardHolds.
//
// BM_DashboardHoldsPageSwitch/<page>: the screen, loaded and settled on another page (the
//   overview, or the terminals page for the overview), turns to the page by its rail: from
//   the click until the page has painted (the audience page's flow and the world map's
//   canvas included) and the scroll back to the controls has ended. Goal: no hold longer
//   than 16 ms, the goal of the other painted views.
// BM_DashboardHoldsAudienceWheel: the audience page scrolled by wheel notches over the
//   source flow, one notch after the other as soon as the last one is shown, 40 notches
//   down from the top of the flow each pass: each notch's longest hold. Goal: at most
//   16 ms. The counter pass_ms is the time of a whole pass of 40 notches.
// BM_DashboardHoldsStoredOpen: the dashboard opened with no website reachable, from its
//   stored copy ("DashboardSnapshot.json", read by a store opened afresh as a new program
//   does): the stored copy read, decoded and reported and the overview first painted.
//   Goal: the overview painted within 1 s, and no hold longer than 16 ms.
// BM_DashboardHoldsBareWindow: the floor of the stored open's first frame: a new window of
//   the same size that only fills itself with one colour, from its creation until it has
//   painted, then the same settling. Its first paint writes the window's backing store,
//   fresh memory that the main thread faults in page by page, so a new window of this size
//   holds the thread at least this long on the same machine.
//
// The reduce-motion setting is left as the machine has it: the scroll back to the
// controls is animated, as a reader sees it.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "web/MainThreadHolds.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using nvl::DashboardPage;
using nvl::DesktopDashboardContentView;
using nvl::DesktopDashboardResult;
using nvl::DesktopDashboardSnapshot;
using nvl::bench::Heartbeat;
using nvl::bench::Holds;
using nvl::bench::isWithin;
using nvl::bench::PaintWatch;
using nvl::bench::spinUntil;
using nvl::bench::turnFor;

constexpr double holdLimit = 0.016;
constexpr double openLimit = 1.0;
const QSize windowSize(1320, 860);
// After a step has shown, the loop keeps turning this long, so that what the step queued
// for later (deferred layout, drawings that arrive, the 240 ms scroll back) counts too.
constexpr int settleMs = 300;
constexpr int notchesPerPass = 40;

nvl::snapshots::SiteHosts hosts()
{
    return {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
}

const QByteArray &worstDocument()
{
    static const QByteArray document = nvl::snapshots::worst(hosts());
    return document;
}

const DesktopDashboardResult &worstResult()
{
    static const DesktopDashboardResult result {.snapshot = DesktopDashboardSnapshot::decode(worstDocument())};
    return result;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Notes when the page area has painted with `page` on it.
std::unique_ptr<PaintWatch> pagePaintWatch(const DesktopDashboardContentView &view, DashboardPage page)
{
    return std::make_unique<PaintWatch>([&view, page](const QWidget &widget) {
        return view.page() == page && isWithin(widget, u"dashboard-page-area"_s);
    });
}

// The page shown as a reader waits for it: painted, with the flow's curves in view and
// the world map's canvas drawn, and the scroll back to the controls ended.
bool pageShown(DesktopDashboardContentView &view, DashboardPage page, const PaintWatch &watch)
{
    if (!watch.painted || view.scrollAnimation()->state() == QAbstractAnimation::Running)
        return false;
    if (page == DashboardPage::audience) {
        const auto *flow = view.findChild<nvl::DesktopDashboardSourceFlow *>();
        return flow && flow->isCanvasDrawn();
    }
    if (page == DashboardPage::world) {
        const auto *map = view.findChild<nvl::DesktopDashboardWorldMap *>();
        return map && !map->canvas()->drawingAhead();
    }
    return true;
}

// The screen in a window of its own, shown and loaded by `loader`.
std::unique_ptr<DesktopDashboardContentView> shownScreen(nvl::DesktopDashboardLoader loader)
{
    auto view = std::make_unique<DesktopDashboardContentView>(nvl::DesktopDashboardLanguage::en, std::move(loader));
    view->resize(windowSize);
    view->move(0, 0);
    view->show();
    return view;
}

// The screen loaded with the worst snapshot, settled on the overview.
std::unique_ptr<DesktopDashboardContentView> loadedScreen()
{
    const DesktopDashboardResult &result = worstResult();
    auto view = shownScreen([&result](std::stop_token) -> QCoro::Task<DesktopDashboardResult> { co_return result; });
    const auto watch = pagePaintWatch(*view, DashboardPage::overview);
    if (!spinUntil([&] { return view->result() && pageShown(*view, DashboardPage::overview, *watch); }))
        throw std::runtime_error("the screen never showed the worst snapshot's overview");
    turnFor(settleMs);
    return view;
}

// Turns the screen to `page` as its rail button does, from the event loop, and waits
// until it is shown and settled; the heartbeat watches all of it. The time to the page
// shown, in milliseconds.
double turnTo(DesktopDashboardContentView &view, DashboardPage page, Heartbeat *heartbeat = nullptr)
{
    if (view.page() == page)
        return 0;
    const auto watch = pagePaintWatch(view, page);
    QElapsedTimer clock;
    if (heartbeat)
        heartbeat->start();
    clock.start();
    QTimer::singleShot(0, &view, [&view, page] { view.setPage(page); });
    if (!spinUntil([&] { return view.page() == page && pageShown(view, page, *watch); }))
        throw std::runtime_error("the page never showed");
    const double shown = milliseconds(clock);
    turnFor(settleMs);
    if (heartbeat)
        heartbeat->stop();
    return shown;
}

void BM_DashboardHoldsPageSwitch(benchmark::State &state)
{
    const auto page = DashboardPage(state.range(0));
    const DashboardPage from = page == DashboardPage::overview ? DashboardPage::terminals : DashboardPage::overview;
    Holds holds;
    try {
        const auto view = loadedScreen();
        for (auto _ : state) {
            turnTo(*view, from);
            Heartbeat heartbeat;
            state.SetIterationTime(turnTo(*view, page, &heartbeat) / 1000);
            holds.add(heartbeat);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
}

// A wheel notch down where the reader's pointer rests (`at`, in the scroll area's viewport).
// The window system's notch reaches the widget under the pointer, which hands it on up to
// the viewport; Qt hands on only the window system's own events, so this one goes to the
// viewport directly.
void wheelNotch(QScrollArea &area, QPoint at)
{
    QWidget *viewport = area.viewport();
    QCoreApplication::postEvent(viewport,
        new QWheelEvent(QPointF(at), viewport->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false));
}

void BM_DashboardHoldsAudienceWheel(benchmark::State &state)
{
    Holds holds;
    std::vector<double> passes;
    try {
        const auto screen = loadedScreen();
        DesktopDashboardContentView &view = *screen;
        turnTo(view, DashboardPage::audience);
        auto *flow = view.findChild<nvl::DesktopDashboardSourceFlow *>();
        if (!flow || flow->flow().rows().size() < 1000)
            throw std::runtime_error("the audience page shows no flow of thousands of sources");
        QScrollBar *bar = view.scrollArea()->verticalScrollBar();
        const int flowTop = flow->area()->mapTo(view.scrollArea()->widget(), QPoint()).y();
        // The pointer rests over the middle of the curves, where the flow fills the window.
        const QPoint pointer(view.scrollArea()->viewport()->width() / 2, view.scrollArea()->viewport()->height() / 2);
        int notch = 0;
        QElapsedTimer pass;
        for (auto _ : state) {
            if (notch % notchesPerPass == 0) {
                if (notch > 0)
                    passes.push_back(milliseconds(pass));
                bar->setValue(flowTop);
                spinUntil([&] { return flow->isCanvasDrawn(); });
                turnFor(settleMs);
                pass.start();
            }
            ++notch;
            const int before = bar->value();
            PaintWatch watch([](const QWidget &widget) { return isWithin(widget, u"dashboard-scroll"_s); });
            Heartbeat heartbeat;
            QElapsedTimer clock;
            heartbeat.start();
            clock.start();
            wheelNotch(*view.scrollArea(), pointer);
            if (!spinUntil([&] { return bar->value() != before && watch.painted; }))
                throw std::runtime_error("a wheel notch did not scroll the page");
            // The frame that shows the notch ends with the paint pass, before the loop turns.
            turnFor(0);
            state.SetIterationTime(milliseconds(clock) / 1000);
            heartbeat.stop();
            holds.add(heartbeat);
        }
        if (notch % notchesPerPass == 0)
            passes.push_back(milliseconds(pass));
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
    if (!passes.empty())
        state.counters["pass_ms"] = nvl::bench::median(passes);
}

// A website that cannot be reached: no country, no snapshot.
class Unreachable final : public nvl::DesktopDashboardFetcher
{
public:
    QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QByteArray>> snapshot(nvl::DesktopDashboardNode, std::stop_token) override
    {
        co_return std::nullopt;
    }
};

QCoro::Task<> storeWorst(nvl::DesktopDashboardSnapshotStore &store)
{
    QVariantMap record;
    record.insert(u"data"_s, worstDocument());
    record.insert(u"node"_s, u"hongKong"_s);
    QVariantMap values;
    values.insert(DesktopDashboardResult::lastSnapshotKey, record);
    co_await store.change(values, QStringList());
}

void BM_DashboardHoldsStoredOpen(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"DashboardSnapshot.json"_s);
    Holds holds;
    std::vector<double> opens;
    try {
        {
            nvl::DesktopDashboardSnapshotStore store(path);
            bool stored = false;
            [](nvl::DesktopDashboardSnapshotStore &store, bool &stored) -> QCoro::Task<> {
                co_await storeWorst(store);
                stored = true;
            }(store, stored);
            if (!spinUntil([&] { return stored; }))
                throw std::runtime_error("the stored copy was never written");
        }
        Unreachable website;
        for (auto _ : state) {
            auto store = std::make_unique<nvl::DesktopDashboardSnapshotStore>(path);
            Heartbeat heartbeat;
            QElapsedTimer clock;
            heartbeat.start();
            clock.start();
            auto view = shownScreen([&](std::stop_token stop) {
                return DesktopDashboardResult::load(
                    website, nvl::DesktopDashboardDecoder::background(), *store, std::move(stop));
            });
            const auto watch = pagePaintWatch(*view, DashboardPage::overview);
            if (!spinUntil([&] { return view->result() && watch->painted; }))
                throw std::runtime_error("the overview never painted");
            turnFor(0);
            const double open = milliseconds(clock);
            turnFor(settleMs);
            heartbeat.stop();
            if (!view->result() || !view->result()->cached || view->result()->snapshot.sites.size() != 3)
                throw std::runtime_error("the screen did not open the stored copy");
            view.reset();
            store.reset();
            opens.push_back(open);
            holds.add(heartbeat);
            state.SetIterationTime(open / 1000);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
    state.counters["open_ms"] = nvl::bench::median(opens);
    state.counters["open_max_ms"] = *std::max_element(opens.begin(), opens.end());
}

// A window of the screen's size that only fills itself with the dashboard's background.
class PlainFill final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), nvl::DesktopDashboardTheme::background); }
};

void BM_DashboardHoldsBareWindow(benchmark::State &state)
{
    Holds holds;
    try {
        for (auto _ : state) {
            Heartbeat heartbeat;
            QElapsedTimer clock;
            heartbeat.start();
            clock.start();
            auto window = std::make_unique<PlainFill>();
            window->resize(windowSize);
            window->move(0, 0);
            window->show();
            PaintWatch watch([&window](const QWidget &widget) { return &widget == window.get(); });
            if (!spinUntil([&] { return watch.painted; }))
                throw std::runtime_error("the window never painted");
            turnFor(0);
            const double shown = milliseconds(clock);
            turnFor(settleMs);
            heartbeat.stop();
            holds.add(heartbeat);
            state.SetIterationTime(shown / 1000);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
}

BENCHMARK(BM_DashboardHoldsPageSwitch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DashboardHoldsAudienceWheel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2 * notchesPerPass);
BENCHMARK(BM_DashboardHoldsStoredOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DashboardHoldsBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] const bool limits = [] {
    using nvl::bench::registerHoldLimits;
    const char *pages[] = {"overview", "content page", "audience page", "terminals page", "world map"};
    for (int page = 0; page < 5; ++page) {
        registerHoldLimits("BM_DashboardHoldsPageSwitch/" + std::to_string(page) + "/iterations:5/manual_time",
            holdLimit,
            std::string("Dashboard, largest snapshot: switch to the ") + pages[page] + ", longest main-thread hold",
            "switches");
    }
    registerHoldLimits("BM_DashboardHoldsAudienceWheel/iterations:80/manual_time", holdLimit,
        "Audience page, largest snapshot: a wheel notch over the source flow, longest main-thread hold", "notches");
    registerHoldLimits("BM_DashboardHoldsStoredOpen/iterations:5/manual_time", holdLimit,
        "Dashboard opened from its stored copy, largest snapshot: longest main-thread hold", "opens");
    nvl::bench::registerLimit("BM_DashboardHoldsStoredOpen/iterations:5/manual_time", "open_ms", openLimit,
        "Dashboard opened from its stored copy, largest snapshot: read, decoded, reported and the overview first "
        "painted, median of the opens");
    nvl::bench::registerLongestLimit("BM_DashboardHoldsStoredOpen/iterations:5/manual_time", "open_max_ms", openLimit,
        "Dashboard opened from its stored copy, largest snapshot: read, decoded, reported and the overview first "
        "painted, longest of all opens");
    return true;
}();

} // namespace
