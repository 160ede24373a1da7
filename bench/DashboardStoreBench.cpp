#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshotStore.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

// The dashboard's last good copy of the largest snapshot the rules allow (about 16 MiB):
// stored through the dashboard's store and read back by a fresh store, as the next load
// does, against the project's atomic writer and a plain read of the same bytes. And the
// longest hold of the main thread during a whole load of that snapshot from a node that
// answers at once (decoding and storing included), seen by a heartbeat timer.

namespace {

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;
using nvl::DesktopDashboardNode;
using nvl::DesktopDashboardResult;
using nvl::DesktopDashboardSnapshotStore;

constexpr double stallLimit = 0.016;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "nvl_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

const QByteArray &worst()
{
    static const QByteArray bytes
        = nvl::snapshots::worst({nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()});
    return bytes;
}

// Runs a task to its end in an event loop of its own; rethrows what it threw.
template<typename T> T finish(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = run();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

QCoro::Task<bool> store(DesktopDashboardSnapshotStore &store, QByteArray bytes)
{
    QVariantMap record;
    record.insert(u"data"_s, bytes);
    record.insert(u"node"_s, u"hongKong"_s);
    QVariantMap values;
    values.insert(DesktopDashboardResult::lastSnapshotKey, record);
    co_await store.change(values, QStringList());
    co_return true;
}

// The product: the bytes stored, then read back by a store opened afresh.
QByteArray throughTheStore(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    {
        DesktopDashboardSnapshotStore writer(path);
        finish(store(writer, bytes));
    }
    DesktopDashboardSnapshotStore reader(path);
    const QVariantMap values = finish(reader.values());
    return values.value(DesktopDashboardResult::lastSnapshotKey).toMap().value(u"data"_s).toByteArray();
}

// The floor: the project's atomic write of the same bytes, and a plain read of them.
QByteArray throughAPlainFile(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    nvl::AtomicFile::write(path, bytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the plain copy cannot be read");
    return file.readAll();
}

void BM_DashboardStoreAgainstAtomicFile(benchmark::State &state)
{
    ensureApplication();
    const QByteArray &bytes = worst();
    QTemporaryDir folder;
    const QString storePath = folder.filePath(u"DashboardSnapshot.json"_s);
    const QString plainPath = folder.filePath(u"plain.json"_s);
    if (throughTheStore(storePath, bytes) != bytes || throughAPlainFile(plainPath, bytes) != bytes) {
        state.SkipWithError("the two sides do not give back the same bytes");
        return;
    }
    nvl::bench::Turns turns;
    for (auto _ : state) {
        state.SetIterationTime(turns.run(
            [&] {
                return nvl::bench::Turns::timed([&] { benchmark::DoNotOptimize(throughTheStore(storePath, bytes)); });
            },
            [&] {
                return nvl::bench::Turns::timed([&] { benchmark::DoNotOptimize(throughAPlainFile(plainPath, bytes)); });
            }));
    }
    turns.report(state);
    state.counters["bytes"] = double(bytes.size());
}

// A node that answers at once with the worst snapshot; no country.
class ImmediateNode final : public nvl::DesktopDashboardFetcher
{
public:
    QCoro::Task<std::optional<QString>> visitorCountry(std::stop_token) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QByteArray>> snapshot(DesktopDashboardNode, std::stop_token) override
    {
        QByteArray bytes = worst();
        co_return bytes;
    }
};

// The longest gap between two turns of the main thread's event loop during one load.
double longestHold(DesktopDashboardSnapshotStore &store)
{
    ImmediateNode node;
    Clock::time_point lastBeat = Clock::now();
    double longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - lastBeat).count());
        lastBeat = now;
    });
    heartbeat.start();
    lastBeat = Clock::now();
    const DesktopDashboardResult result
        = finish(DesktopDashboardResult::load(node, nvl::DesktopDashboardDecoder::background(), store));
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - lastBeat).count());
    heartbeat.stop();
    if (result.cached || result.fallback || result.node != DesktopDashboardNode::hongKong)
        throw std::runtime_error("the load did not take the node's answer");
    return longest;
}

void BM_DashboardLoadLongestHold(benchmark::State &state)
{
    ensureApplication();
    worst();
    QTemporaryDir folder;
    DesktopDashboardSnapshotStore store(folder.filePath(u"DashboardSnapshot.json"_s));
    std::vector<double> holds;
    for (auto _ : state) {
        const auto start = Clock::now();
        try {
            holds.push_back(longestHold(store));
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["stall_ms"] = nvl::bench::median(holds) * 1000;
    state.counters["stall_max_ms"] = *std::max_element(holds.begin(), holds.end()) * 1000;
}

} // namespace

BENCHMARK(BM_DashboardStoreAgainstAtomicFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DashboardLoadLongestHold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

[[maybe_unused]] static const bool dashboardStoreRatiosRegistered
    = nvl::bench::registerTurnsRatio("BM_DashboardStoreAgainstAtomicFile/iterations:5/manual_time",
          nvl::bench::Goal::timeAtMost(2), "Dashboard: store the worst snapshot's last good copy and read it back")
    && nvl::bench::registerLimit("BM_DashboardLoadLongestHold/iterations:5/manual_time", "stall_ms", stallLimit,
        "Dashboard: longest hold of the main thread during a load of the worst snapshot, median of the loads")
    && nvl::bench::registerLongestLimit("BM_DashboardLoadLongestHold/iterations:5/manual_time", "stall_max_ms",
        stallLimit, "Dashboard: longest hold of the main thread during a load of the worst snapshot, longest of all");
