// The dashboard screen, run in the nvl_web_bench program (see ArticleOpenBench.cpp), alone
// with --benchmark_filter=DashboardScreen: from a loader result of the typical snapshot to
// the first painted overview at 1320 × 860 (the screen made, shown with a loader that
// answers at once, laid out and drawn into an image). Goal: at most 100 ms.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <stdexcept>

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
