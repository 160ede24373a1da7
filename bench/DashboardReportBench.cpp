#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "library/Site.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

// Building the dashboard report with every choice at its default ("all", "all", no content
// website, no section), against decoding the same snapshot in the same run. A snapshot is
// decoded once per refresh, while a report is built on the main thread at every change of a
// choice; so the report should take at most half the decode, and in absolute terms at most
// 16 ms for the typical snapshot and 100 ms for the worst, so that a filter change never
// freezes the window.
//
// The documents are the data tests' own: typical (500 pages and 200 rows in every other
// list of each website) and worst (10,000 rows in every list, 1,200 months of history).

namespace {

enum class Document { typical, worst };

const QByteArray &document(Document which)
{
    static const nvl::snapshots::SiteHosts hosts {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
    static const QByteArray typical = nvl::snapshots::typical(hosts);
    static const QByteArray worst = nvl::snapshots::worst(hosts);
    return which == Document::typical ? typical : worst;
}

void BM_DashboardReport(benchmark::State &state, Document which)
{
    const nvl::DesktopDashboardSnapshot snapshot = nvl::DesktopDashboardSnapshot::decode(document(which));
    // The report must cover the whole document, or the measure would be of less work.
    const nvl::DesktopDashboardReport checked = nvl::report(snapshot);
    if (checked.sites.size() != 3 || checked.pages.isEmpty() || checked.sources.isEmpty() || checked.months.isEmpty()) {
        state.SkipWithError("the report does not cover the snapshot");
        return;
    }
    for (auto _ : state) {
        const nvl::DesktopDashboardReport built = nvl::report(snapshot);
        benchmark::DoNotOptimize(built.pages.constData());
    }
}

void BM_DashboardDecode(benchmark::State &state, Document which)
{
    const QByteArray &bytes = document(which);
    for (auto _ : state) {
        const nvl::DesktopDashboardSnapshot decoded = nvl::DesktopDashboardSnapshot::decode(bytes);
        benchmark::DoNotOptimize(decoded.sites.constData());
    }
}

BENCHMARK_CAPTURE(BM_DashboardReport, typical, Document::typical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DashboardDecode, typical, Document::typical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DashboardReport, worst, Document::worst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DashboardDecode, worst, Document::worst)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool dashboardReportRegistered
    = nvl::bench::registerPeerRatio("BM_DashboardReport/typical", "BM_DashboardDecode/typical",
          nvl::bench::Goal::timeAtMost(0.5), "Dashboard report against decode, typical snapshot")
    && nvl::bench::registerPeerRatio("BM_DashboardReport/worst", "BM_DashboardDecode/worst",
        nvl::bench::Goal::timeAtMost(0.5), "Dashboard report against decode, worst snapshot")
    && nvl::bench::registerTimeLimit("BM_DashboardReport/typical", 0.016, "Dashboard report, typical snapshot")
    && nvl::bench::registerTimeLimit("BM_DashboardReport/worst", 0.100, "Dashboard report, worst snapshot");

} // namespace
