// The dashboard screen, run in the nvl_web_bench program (see ArticleOpenBench.cpp), alone
// with --benchmark_filter=DashboardScreen: from a loader result of the typical snapshot to
// the first painted overview at 1320 × 860 (the screen made, shown with a loader that
// answers at once, laid out and drawn into an image). Goal: at most 100 ms. And the
// longest stall of the main thread while the program's loader gets its result (below).

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardNode.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <exception>
#include <future>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

nvl::snapshots::SiteHosts hosts()
{
    return {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
}

void BM_DashboardScreenFirstOverview(benchmark::State &state)
{
    const nvl::DesktopDashboardResult result {
        .snapshot = nvl::DesktopDashboardSnapshot::decode(nvl::snapshots::typical(hosts()))};
    const nvl::DesktopDashboardLoader loader
        = [result](std::stop_token) -> QCoro::Task<nvl::DesktopDashboardResult> { co_return result; };
    auto paintOnce = [&] {
        nvl::DesktopDashboardContentView view(nvl::DesktopDashboardLanguage::en, loader);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(1320, 860);
        view.show();
        // The loaded result is taken once its report is built on a worker thread.
        nvl::bench::spinUntil([&view] { return !view.isLoading(); });
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        const bool overview
            = view.result().has_value() && view.findChild<QWidget *>(u"dashboard-overview"_s) != nullptr;
        return std::pair {overview, image};
    };
    const auto [overview, check] = paintOnce();
    if (!overview || check.pixelColor(660, 430) == QColor(Qt::black))
        throw std::logic_error("the screen did not paint the overview of the typical snapshot");
    for (auto _ : state) {
        auto painted = paintOnce();
        benchmark::DoNotOptimize(painted.second.constBits());
    }
}

BENCHMARK(BM_DashboardScreenFirstOverview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

[[maybe_unused]] const bool limits
    = nvl::bench::registerTimeLimit("BM_DashboardScreenFirstOverview/min_time:2.000/real_time", 0.100,
        "Dashboard screen: typical result to the first painted overview 1320x860 (at most 100 ms)");

} // namespace

// The longest hold of the main thread while the program's loader (the network reader, the
// background decoder and the snapshot store) fetches the worst snapshot (about 16 MiB) from
// the fake website over TLS, decodes it and stores it: from the first request until the
// loader hands its result over, seen by a heartbeat timer. The fake website serves from a
// thread of its own, so its own encryption of the body is not counted as the window's.
// Goal: at most 16 ms.

namespace {

using Clock = std::chrono::steady_clock;

constexpr double loadStallLimit = 0.016;

// The fake website and its proxy, on a thread of its own with an event loop.
class FakeWebsiteThread final : public QThread
{
public:
    struct Reach
    {
        QNetworkProxy proxy;
        QSslConfiguration tls;
    };

    explicit FakeWebsiteThread(QByteArray snapshot)
        : m_snapshot(std::move(snapshot))
    {
    }
    ~FakeWebsiteThread() override
    {
        quit();
        wait();
    }

    // How the program reaches the server once it listens; throws what the server threw.
    Reach start()
    {
        std::future<Reach> reach = m_reach.get_future();
        QThread::start();
        return reach.get();
    }

protected:
    void run() override
    {
        std::optional<nvl::testing::FakeWebsite> site;
        std::optional<nvl::testing::FakeWebsiteServer> server;
        try {
            site.emplace();
            server.emplace(*site);
            const nvl::Url endpoint = *nvl::dashboardNode::endpoint(nvl::DesktopDashboardNode::hongKong);
            site->put(endpoint.url().path(QUrl::FullyEncoded).toUtf8(), m_snapshot, "application/json");
            server->countryLookupSite().putJson("/", QByteArray(R"({"country":"DE"})"));
            m_reach.set_value({server->proxy(), server->trustingConfiguration()});
        } catch (...) {
            m_reach.set_exception(std::current_exception());
            return;
        }
        exec();
    }

private:
    QByteArray m_snapshot;
    std::promise<Reach> m_reach;
};

// Runs a task to its end in an event loop of its own; rethrows what it threw.
template<typename T> T finishTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto run = [](QCoro::Task<T> running, std::optional<T> &value, std::exception_ptr &error, bool &done,
                   QEventLoop &loop) -> QCoro::Task<> {
        try {
            value = co_await std::move(running);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = run(std::move(task), value, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// The main thread's own processor time so far: a gap that holds little of it was the
// machine's other work, not the window's.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Hold
{
    double seconds = 0; // the longest gap between two turns of the event loop
    // The most processor time the main thread itself spent between two turns: the part of
    // a stall that is the window's own work, whatever else the machine runs.
    double busySeconds = 0;
};

// One load by the program's loader over a store opened afresh, as a new dashboard screen
// does; the longest gap between two turns of the main thread's event loop during it.
Hold longestLoadHold(const QString &storePath, const nvl::DesktopDashboardSnapshot &expected)
{
    nvl::DesktopDashboardSnapshotStore store(storePath);
    Hold longest;
    Clock::time_point lastBeat;
    double lastBusy = 0;
    const auto beat = [&] {
        const Clock::time_point now = Clock::now();
        const double busy = threadSeconds();
        const double gap = std::chrono::duration<double>(now - lastBeat).count();
        longest.seconds = std::max(longest.seconds, gap);
        longest.busySeconds = std::max(longest.busySeconds, busy - lastBusy);
        lastBeat = now;
        lastBusy = busy;
    };
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    heartbeat.start();
    lastBeat = Clock::now();
    lastBusy = threadSeconds();
    const nvl::DesktopDashboardResult result = finishTask(nvl::DesktopDashboardResult::load(
        nvl::DesktopDashboardFetcher::network(), nvl::DesktopDashboardDecoder::background(), store));
    beat();
    heartbeat.stop();
    if (result.cached || result.fallback || result.node != nvl::DesktopDashboardNode::hongKong
        || !(result.snapshot == expected))
        throw std::runtime_error("the load did not give the node's worst snapshot");
    return longest;
}

void BM_DashboardScreenLoadStall(benchmark::State &state)
{
    const QByteArray worst = nvl::snapshots::worst(hosts());
    const nvl::DesktopDashboardSnapshot expected = nvl::DesktopDashboardSnapshot::decode(worst);
    FakeWebsiteThread website(worst);
    const QNetworkProxy previousProxy = QNetworkProxy::applicationProxy();
    const QSslConfiguration previousTls = QSslConfiguration::defaultConfiguration();
    QTemporaryDir folder;
    std::vector<double> holds;
    std::vector<double> busy;
    try {
        const FakeWebsiteThread::Reach reach = website.start();
        QNetworkProxy::setApplicationProxy(reach.proxy);
        QSslConfiguration::setDefaultConfiguration(reach.tls);
        const QString storePath = folder.filePath(u"DashboardSnapshot.json"_s);
        // The first load writes the stored copy that every later store opens with.
        longestLoadHold(storePath, expected);
        for (auto _ : state) {
            const auto start = Clock::now();
            const Hold hold = longestLoadHold(storePath, expected);
            holds.push_back(hold.seconds);
            busy.push_back(hold.busySeconds);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
    QNetworkProxy::setApplicationProxy(previousProxy);
    QSslConfiguration::setDefaultConfiguration(previousTls);
    if (holds.empty())
        return;
    state.counters["stall_ms"] = nvl::bench::median(holds) * 1000;
    state.counters["stall_max_ms"] = *std::max_element(holds.begin(), holds.end()) * 1000;
    // The longest of the window's thread's own work between two turns (median of the loads).
    state.counters["stall_busy_ms"] = nvl::bench::median(busy) * 1000;
    state.counters["bytes"] = double(worst.size());
}

BENCHMARK(BM_DashboardScreenLoadStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] const bool loadStallLimits
    = nvl::bench::registerLimit("BM_DashboardScreenLoadStall/iterations:5/manual_time", "stall_ms", loadStallLimit,
          "Dashboard screen: longest main-thread stall while the loader fetches, decodes and stores the worst "
          "snapshot over TLS, median of the loads")
    && nvl::bench::registerLongestLimit("BM_DashboardScreenLoadStall/iterations:5/manual_time", "stall_max_ms",
        loadStallLimit,
        "Dashboard screen: longest main-thread stall while the loader fetches, decodes and stores the worst "
        "snapshot over TLS, longest of all");

} // namespace
