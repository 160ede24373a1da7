// How long single steps hold the main thread in the real window: the application
// composed as main() composes it (model, window, desktop pages) over the full-size
// generated package (see GeneratedPackage.h), shown at the window's default size, with
// an offline website. A zero-interval timer beats whenever the event loop turns, so the
// longest gap between two beats is the longest time the step kept the loop from
// turning, wherever it did (the call itself, queued work after it, layout, painting;
// see MainThreadHolds.h).
//
// BM_UpdatesFirstPaint: from choosing the updates section (with the landing page on the
//   discover section) until a widget of the updates page has painted. Goal: at most
//   100 ms.
// BM_LanguageSwitchHold: the longest hold while the interface language changes between
//   English and Chinese, until the model has listed the new language, reopened its entry
//   and the window has settled. Argument 0: the landing page shows the updates section;
//   1: the reading page shows an article. Goal: at most 50 ms.
// BM_AppearanceSwitchHold: the same for a switch between the light and dark appearance.
// BM_ArticleOpenHold: the longest hold while the reading page opens another entry of
//   the blog shelf (never the first open, which builds the page and its web view), until
//   the page is ready. Goal: at most 50 ms.
//
// Each hold counter (hold_ms) is the median over the iterations, hold_max_ms the
// longest, and the table shows both; hold_cpu_ms is the main thread's processor time in its longest gap, which a
// busy machine does not inflate, and hold_faults the pages the main thread faulted in
// during that gap (each one costs tens of microseconds on a virtual machine: the window's
// flush copies its whole image, about 1,100 pages at the default size, and once those
// copies came from pages the allocator had handed back, they held the window for 20 ms
// and more). Runs in the nvl_web_bench program (see
// ArticleOpenBench.cpp for how); these benchmarks alone with
// --benchmark_filter='Updates|Switch|ArticleOpenHold'.

#include "web/WindowHoldsBench.h"

#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "audio/DesktopAudio.h"
#include "audio/DesktopMusicCatalog.h"
#include "audio/SoundFilePlayer.h"
#include "model/ReaderModel.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "shell/MainReaderView.h"
#include "shell/NorvaleApp.h"
#include "shell/ReaderWindow.h"
#include "web/MainThreadHolds.h"
#include "web/OfflineServices.h"
#include "web/SpinUntil.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using nvl::bench::Heartbeat;
using nvl::bench::Holds;
using nvl::bench::isWithin;
using nvl::bench::PaintWatch;
using nvl::bench::spinUntil;
using nvl::bench::turnFor;

namespace {

constexpr double holdLimit = 0.050;
constexpr double firstPaintLimit = 0.100;
// After a step's condition holds, the loop keeps turning this long so that work the step
// queued for later (layout, deferred rows, repaints) counts too.
constexpr int settleMs = 250;

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The application over the generated package, in a temporary support folder, with its
// window shown. Made once per run.
class Window
{
public:
    Window()
    {
        const QString seed = m_directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(seed, nvl::bench::generatedPackageContent());
        nvl::NorvaleApp::Services services = nvl::bench::offlineServices(m_directory.filePath(u"support/"_s), seed);
        nvl::MainReaderView::Pages pages = nvl::NorvaleApp::desktopPages(services.filePanels, m_defaults, m_audio);
        m_app = std::make_unique<nvl::NorvaleApp>(std::move(services), m_defaults, m_audio, std::move(pages), true);
        window().show();
        if (!spinUntil([this] { return window().isVisible() && model().active() && !model().listing(); }))
            throw std::runtime_error("the window never opened its first entry");
        turnFor(settleMs);
    }

    nvl::ReaderModel &model() const { return m_app->model(); }
    nvl::ReaderWindow &window() const { return m_app->window(); }
    nvl::MainReaderView &view() const { return window().mainView(); }
    nvl::Appearance &appearance() const { return m_app->appearance(); }

    // The landing page on `section`, painted and settled.
    void showSection(nvl::DesktopSection section)
    {
        view().selectSection(section);
        turnFor(settleMs);
    }

    // The reading page, built, with its first article shown.
    nvl::ArticleWidget &showReading()
    {
        if (auto *page = qobject_cast<nvl::ReaderWorkspaceView *>(view().routePage()))
            return page->articleWidget();
        const QList<nvl::Entry> &entries = model().entries();
        if (entries.isEmpty())
            throw std::runtime_error("the listing is empty");
        openAndWait(entries.first());
        return qobject_cast<nvl::ReaderWorkspaceView *>(view().routePage())->articleWidget();
    }

    // Opens `entry` in the reading page and waits until its page is ready.
    void openAndWait(const nvl::Entry &entry)
    {
        const std::optional<nvl::Entry> &active = model().active();
        const bool shown = active && active->key == entry.key && view().routePage();
        if (shown)
            return;
        bool ready = false;
        QMetaObject::Connection connection;
        if (auto *page = qobject_cast<nvl::ReaderWorkspaceView *>(view().routePage())) {
            connection = QObject::connect(&page->articleWidget().coordinator(), &nvl::ArticleViewCoordinator::pageReady,
                [&ready] { ready = true; });
        }
        view().openEntry(entry);
        if (!connection) {
            // The first open builds the page: its view comes with the values.
            auto *page = qobject_cast<nvl::ReaderWorkspaceView *>(view().routePage());
            if (!page)
                throw std::runtime_error("no reading page");
            connection = QObject::connect(&page->articleWidget().coordinator(), &nvl::ArticleViewCoordinator::pageReady,
                [&ready] { ready = true; });
        }
        const bool done = spinUntil([&] { return ready && !model().listing(); });
        QObject::disconnect(connection);
        if (!done)
            throw std::runtime_error("the article never became ready");
    }

private:
    QTemporaryDir m_directory;
    nvl::UserDefaults m_defaults {m_directory.filePath(u"UserDefaults.json"_s)};
    // Nothing is read aloud here: an audio service without music or a speech engine.
    nvl::DesktopAudio m_audio {
        nvl::Clock::system(), m_defaults, nvl::DesktopMusicCatalog(), nvl::SoundFilePlayer::open, nullptr};
    std::unique_ptr<nvl::NorvaleApp> m_app;
};

// Made by the first benchmark that needs it, closed by closeHoldsWindow().
std::unique_ptr<Window> made;

Window &window()
{
    if (!made)
        made = std::make_unique<Window>();
    return *made;
}

void BM_UpdatesFirstPaint(benchmark::State &state)
{
    Holds holds;
    std::vector<double> paints;
    try {
        Window &shown = window();
        for (auto _ : state) {
            shown.showSection(nvl::DesktopSection::discover);
            PaintWatch watch([](const QWidget &widget) { return isWithin(widget, u"updates-page"_s); });
            Heartbeat heartbeat;
            QElapsedTimer clock;
            heartbeat.start();
            clock.start();
            shown.view().selectSection(nvl::DesktopSection::updates);
            double painted = 0;
            if (!spinUntil([&] { return watch.painted; }))
                throw std::runtime_error("the updates page never painted");
            // The paint pass that delivered the event ends before the loop turns again.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            painted = milliseconds(clock);
            turnFor(settleMs);
            heartbeat.stop();
            holds.add(heartbeat);
            paints.push_back(painted);
            state.SetIterationTime(painted / 1000);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["first_paint_ms"] = nvl::bench::median(paints);
    holds.report(state);
}

// Runs `change` on a watched loop until `settled` holds, then lets the loop settle.
template<typename Change, typename Settled> void watchHold(Heartbeat &heartbeat, Change &&change, Settled &&settled)
{
    heartbeat.start();
    // The change starts from the loop, as a click or a menu command would.
    QTimer::singleShot(0, change);
    if (!spinUntil(settled))
        throw std::runtime_error("the change never settled");
    turnFor(settleMs);
    heartbeat.stop();
}

void placeFor(Window &shown, int place)
{
    if (place == 0) {
        shown.showSection(nvl::DesktopSection::updates);
    } else {
        shown.showReading();
        turnFor(settleMs);
    }
}

void BM_LanguageSwitchHold(benchmark::State &state)
{
    Holds holds;
    try {
        Window &shown = window();
        placeFor(shown, int(state.range(0)));
        nvl::ReaderModel &model = shown.model();
        for (auto _ : state) {
            const nvl::Language next = model.language() == nvl::Language::en ? nvl::Language::zh : nvl::Language::en;
            Heartbeat heartbeat;
            QElapsedTimer clock;
            clock.start();
            watchHold(
                heartbeat, [&model, next] { model.setLanguage(next); },
                [&] { return model.language() == next && !model.listing() && model.active(); });
            state.SetIterationTime(milliseconds(clock) / 1000);
            holds.add(heartbeat);
        }
        if (model.language() != nvl::Language::en) {
            model.setLanguage(nvl::Language::en);
            spinUntil([&] { return !model.listing() && model.active(); });
            turnFor(settleMs);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
}

void BM_AppearanceSwitchHold(benchmark::State &state)
{
    Holds holds;
    try {
        Window &shown = window();
        placeFor(shown, int(state.range(0)));
        nvl::Appearance &appearance = shown.appearance();
        for (auto _ : state) {
            const nvl::ColorScheme next
                = appearance.scheme() == nvl::ColorScheme::dark ? nvl::ColorScheme::light : nvl::ColorScheme::dark;
            Heartbeat heartbeat;
            QElapsedTimer clock;
            clock.start();
            watchHold(
                heartbeat,
                [&appearance, next] {
                    appearance.setSetting(
                        next == nvl::ColorScheme::dark ? nvl::AppearanceSetting::dark : nvl::AppearanceSetting::light);
                },
                [&] { return appearance.scheme() == next; });
            state.SetIterationTime(milliseconds(clock) / 1000);
            holds.add(heartbeat);
        }
        appearance.setSetting(nvl::AppearanceSetting::system);
        turnFor(settleMs);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
}

void BM_ArticleOpenHold(benchmark::State &state)
{
    Holds holds;
    try {
        Window &shown = window();
        shown.showReading();
        nvl::ReaderModel &model = shown.model();
        model.setShelf(nvl::Shelf::blog);
        spinUntil([&] { return !model.listing(); });
        const QList<nvl::Entry> entries = model.entries().mid(0, 40);
        if (entries.size() < 2)
            throw std::runtime_error("the blog shelf lists too few entries");
        // The first open of this shelf is not timed.
        shown.openAndWait(entries.first());
        turnFor(settleMs);
        qsizetype next = 1;
        for (auto _ : state) {
            const nvl::Entry entry = entries.at(next);
            next = next + 1 < entries.size() ? next + 1 : 0;
            Heartbeat heartbeat;
            QElapsedTimer clock;
            heartbeat.start();
            clock.start();
            shown.openAndWait(entry);
            state.SetIterationTime(milliseconds(clock) / 1000);
            turnFor(settleMs);
            heartbeat.stop();
            holds.add(heartbeat);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    holds.report(state);
}

} // namespace

void nvl::bench::closeHoldsWindow()
{
    made.reset();
}

BENCHMARK(BM_UpdatesFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_LanguageSwitchHold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_AppearanceSwitchHold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_ArticleOpenHold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

[[maybe_unused]] static const bool windowHoldLimits
    = nvl::bench::registerLimit("BM_UpdatesFirstPaint/iterations:7/manual_time", "first_paint_ms", firstPaintLimit,
          "Updates page (1,000 blog records): first paint")
    && nvl::bench::registerHoldLimits("BM_LanguageSwitchHold/0/iterations:6/manual_time", holdLimit,
        "Language switch on the updates page: longest main-thread hold", "switches")
    && nvl::bench::registerHoldLimits("BM_LanguageSwitchHold/1/iterations:6/manual_time", holdLimit,
        "Language switch while reading: longest main-thread hold", "switches")
    && nvl::bench::registerHoldLimits("BM_AppearanceSwitchHold/0/iterations:6/manual_time", holdLimit,
        "Appearance switch on the updates page: longest main-thread hold", "switches")
    && nvl::bench::registerHoldLimits("BM_AppearanceSwitchHold/1/iterations:6/manual_time", holdLimit,
        "Appearance switch while reading: longest main-thread hold", "switches")
    && nvl::bench::registerHoldLimits("BM_ArticleOpenHold/iterations:9/manual_time", holdLimit,
        "Article open after the first (full-size library): longest main-thread hold", "opens");
