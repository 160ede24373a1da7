#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardMapGeography.h"
#include "dashboard/charts/DesktopDashboardMapLayout.h"
#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "library/Site.h"

#include <QPainterPath>
#include <benchmark/benchmark.h>

// The world map rebuilds its report and draws its land on the main thread whenever its
// inputs or its size change.
//
// - The report of 3 websites × 250 regions (named by code, English and Chinese names in
//   turn), against the least any join must do: NFKD of the same 1,500 texts (code and name
//   of each region). Goal: at most 3 times that.
// - The outline of the bundled geometry in a 797 × 391 canvas, against the same path built
//   from points projected in advance. Goal: at most 1.5 times that.
// - The report of the worst snapshot's country lists (3 × 10,000 distinct names), against
//   NFKD of its texts; in absolute terms at most 16 ms.

namespace {

using nvl::DesktopDashboardMapGeography;
using nvl::DesktopDashboardMapReport;
using nvl::DesktopDashboardWorldMapRegion;
using nvl::DesktopDashboardWorldMapSite;

QList<DesktopDashboardWorldMapSite> typicalSites()
{
    const QList<DesktopDashboardMapGeography::Region> &regions = DesktopDashboardMapGeography::shared().regions;
    QList<DesktopDashboardWorldMapSite> sites;
    for (const QString &id : nvl::DesktopDashboardSnapshot::siteOrder()) {
        DesktopDashboardWorldMapSite site {id, id, {}, {}};
        for (qsizetype index = 0; index < regions.size() && index < 250; ++index) {
            const QString code = regions[index].code.value_or(regions[index].id);
            QString name = code;
            const qsizetype turn = (index + sites.size()) % 3;
            if (turn == 1)
                name = nvl::DashboardICU::regionName(code, nvl::DesktopDashboardLanguage::en).value_or(code);
            else if (turn == 2)
                name = nvl::DashboardICU::regionName(code, nvl::DesktopDashboardLanguage::zh).value_or(code);
            site.regions.append({name, name, index * 37 % 1000});
        }
        sites.append(site);
    }
    return sites;
}

QList<DesktopDashboardWorldMapSite> worstSites()
{
    static const nvl::snapshots::SiteHosts hosts {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
    const nvl::DesktopDashboardSnapshot snapshot = nvl::DesktopDashboardSnapshot::decode(nvl::snapshots::worst(hosts));
    const nvl::DesktopDashboardReport report = nvl::report(snapshot);
    QList<DesktopDashboardWorldMapSite> sites;
    for (const QString &id : nvl::DesktopDashboardSnapshot::siteOrder()) {
        DesktopDashboardWorldMapSite site {id, id, {}, {}};
        for (const nvl::DesktopDashboardReport::CountryFlow &flow : report.countryFlows) {
            if (flow.siteID == id)
                site.regions.append({flow.country, flow.country, flow.value});
        }
        sites.append(site);
    }
    return sites;
}

enum class Input { typical, worst };

const QList<DesktopDashboardWorldMapSite> &sitesOf(Input input)
{
    static const QList<DesktopDashboardWorldMapSite> typical = typicalSites();
    static const QList<DesktopDashboardWorldMapSite> worst = worstSites();
    return input == Input::typical ? typical : worst;
}

qsizetype regionCount(const QList<DesktopDashboardWorldMapSite> &sites)
{
    qsizetype count = 0;
    for (const DesktopDashboardWorldMapSite &site : sites)
        count += site.regions.size();
    return count;
}

void BM_DashboardMapReport(benchmark::State &state, Input input)
{
    const QList<DesktopDashboardWorldMapSite> &sites = sitesOf(input);
    const DesktopDashboardMapReport checked({}, sites);
    const qsizetype expected = input == Input::typical ? 250 : 10'000;
    if (regionCount(sites) != 3 * expected || checked.rows.size() < expected) {
        state.SkipWithError("the report does not cover the input");
        return;
    }
    for (auto _ : state) {
        const DesktopDashboardMapReport report({}, sites);
        benchmark::DoNotOptimize(report.rows.constData());
    }
}

void BM_DashboardMapReportFloor(benchmark::State &state, Input input)
{
    const QList<DesktopDashboardWorldMapSite> &sites = sitesOf(input);
    for (auto _ : state) {
        qsizetype length = 0;
        for (const DesktopDashboardWorldMapSite &site : sites) {
            for (const DesktopDashboardWorldMapRegion &region : site.regions) {
                length += region.code.normalized(QString::NormalizationForm_KD).size();
                length += region.country.normalized(QString::NormalizationForm_KD).size();
            }
        }
        benchmark::DoNotOptimize(length);
    }
}

constexpr QSizeF canvas {797, 391};

// The projected rings of the outline, with the same points skipped.
QList<QList<QPointF>> projectedRings()
{
    const nvl::DesktopDashboardMapLayout layout = nvl::DesktopDashboardMapLayout::of(canvas);
    QList<QList<QPointF>> rings;
    for (const DesktopDashboardMapGeography::Polygon &polygon : DesktopDashboardMapGeography::shared().boundaries) {
        for (const DesktopDashboardMapGeography::Ring &ring : polygon) {
            if (ring.isEmpty() || ring.first().size() != 2)
                continue;
            QList<QPointF> points;
            for (const DesktopDashboardMapGeography::Point &point : ring) {
                if (point.size() == 2)
                    points.append(layout.project(point[0], point[1]));
            }
            rings.append(points);
        }
    }
    return rings;
}

QPainterPath pathOf(const QList<QList<QPointF>> &rings)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QList<QPointF> &ring : rings) {
        path.moveTo(ring.first());
        for (qsizetype index = 1; index < ring.size(); ++index)
            path.lineTo(ring[index]);
        path.closeSubpath();
    }
    return path;
}

void BM_DashboardMapOutline(benchmark::State &state)
{
    const DesktopDashboardMapGeography &geography = DesktopDashboardMapGeography::shared();
    const nvl::DesktopDashboardMapLayout layout = nvl::DesktopDashboardMapLayout::of(canvas);
    if (geography.boundaries.isEmpty() || geography.outline(layout) != pathOf(projectedRings())) {
        state.SkipWithError("the outline differs from the path of the projected points");
        return;
    }
    for (auto _ : state) {
        const QPainterPath path = geography.outline(nvl::DesktopDashboardMapLayout::of(canvas));
        benchmark::DoNotOptimize(path.elementCount());
    }
}

void BM_DashboardMapOutlineFloor(benchmark::State &state)
{
    const QList<QList<QPointF>> rings = projectedRings();
    for (auto _ : state) {
        const QPainterPath path = pathOf(rings);
        benchmark::DoNotOptimize(path.elementCount());
    }
}

BENCHMARK_CAPTURE(BM_DashboardMapReport, typical, Input::typical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DashboardMapReportFloor, typical, Input::typical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardMapOutline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardMapOutlineFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DashboardMapReport, worst, Input::worst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DashboardMapReportFloor, worst, Input::worst)->Unit(benchmark::kMillisecond);

const bool registered
    = nvl::bench::registerPeerRatio("BM_DashboardMapReport/typical", "BM_DashboardMapReportFloor/typical",
          nvl::bench::Goal::timeAtMost(3), "World map report, 3 × 250 regions")
    && nvl::bench::registerPeerRatio("BM_DashboardMapOutline", "BM_DashboardMapOutlineFloor",
        nvl::bench::Goal::timeAtMost(1.5), "World map outline, 797 × 391")
    && nvl::bench::registerPeerRatio(
        "BM_DashboardMapReport/worst", "BM_DashboardMapReportFloor/worst", {}, "World map report, 3 × 10,000 names")
    && nvl::bench::registerTimeLimit("BM_DashboardMapReport/worst", 0.016, "World map report, 3 × 10,000 names");

} // namespace
