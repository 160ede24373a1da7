// The dashboard's audience page at 1320 × 860, for the largest valid snapshot (worst: ten
// thousand sources over three websites, ten thousand devices and events per website) and,
// beside it, for the typical one. The report is built once before the timing: the page is
// measured, not the report builder (DashboardReportBench measures that).
//
// BM_DashboardAudienceFirstPaint: the screen made on the audience page, shown, laid out and
//   drawn into an image. Goal: at most 100 ms.
// BM_DashboardAudienceScrollFrame: the page scrolled by one wheel step (40 points) through
//   the source flow and drawn again; /0 starts at the top of the flow, /1 in its middle,
//   where the curves of every source to a website below or above pass. Goal: at most 8 ms.
// BM_DashboardAudienceSelection: another source picked in the flow and the page drawn
//   again. Goal: at most 16 ms.
// BM_DashboardAudienceFlowFrame: the flow's own share of a scroll frame (no goal).
//
// The frames measure the window's thread. A tile of the flow crossed by more curves than a
// frame can draw (the middle of the worst flow, or any tile but the quietest after a pick) is
// drawn by the flow's background workers and shown when done; until then the frame shows the
// tile of an earlier pick, or no curves there.
//
// It needs a display like the rest of this program (see ArticleOpenBench.cpp); run it alone
// with --benchmark_filter=DashboardAudience.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DesktopDashboardSourceFlow.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using nvl::DesktopDashboardContentView;
using nvl::DesktopDashboardReport;
using nvl::DesktopDashboardResult;
using nvl::DesktopDashboardSnapshot;
using nvl::DesktopDashboardSourceFlow;

struct Prepared
{
    DesktopDashboardResult result;
    std::shared_ptr<const DesktopDashboardReport> report;
};

// 0: typical, 1: worst; decoded and reported once for the whole run.
const Prepared &prepared(int which)
{
    static const auto make = [](const QByteArray &document) {
        Prepared made {.result = {.snapshot = DesktopDashboardSnapshot::decode(document)}, .report = {}};
        made.report = std::make_shared<const DesktopDashboardReport>(
            report(made.result.snapshot, u"all"_s, u"all"_s, std::nullopt, std::nullopt));
        return made;
    };
    const nvl::snapshots::SiteHosts hosts {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
    if (which == 0) {
        static const Prepared typical = make(nvl::snapshots::typical(hosts));
        return typical;
    }
    static const Prepared worst = make(nvl::snapshots::worst(hosts));
    return worst;
}

// The screen on the audience page, made, shown and laid out.
std::unique_ptr<DesktopDashboardContentView> shownPage(const Prepared &data)
{
    const DesktopDashboardResult result = data.result;
    auto view = std::make_unique<DesktopDashboardContentView>(nvl::DesktopDashboardLanguage::en,
        [result](std::stop_token) -> QCoro::Task<DesktopDashboardResult> { co_return result; });
    const std::shared_ptr<const DesktopDashboardReport> built = data.report;
    view->setReportBuilder([built](const DesktopDashboardSnapshot &, const QString &, const QString &,
                               const std::optional<QString> &, const std::optional<QString> &) { return *built; });
    view->setPage(DesktopDashboardContentView::Page::audience);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(1320, 860);
    view->show();
    // The loaded result is taken once its report is built on a worker thread.
    nvl::bench::spinUntil([&view] { return !view->isLoading(); });
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return view;
}

QImage painted(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

// A frame of a shown window: drawn into the same image each time, as a window draws into
// its one backing store.
void repaint(QWidget &view, QImage &frame)
{
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

DesktopDashboardSourceFlow &flowOf(DesktopDashboardContentView &view, const Prepared &data)
{
    auto *flow = view.findChild<DesktopDashboardSourceFlow *>();
    if (!view.result() || !flow || flow->flow().rows().isEmpty()
        || flow->flow().rows().size() > data.report->sourceFlows.size())
        throw std::logic_error("the audience page shows no source flow for the snapshot");
    return *flow;
}

void BM_DashboardAudienceFirstPaint(benchmark::State &state)
{
    const Prepared &data = prepared(int(state.range(0)));
    {
        auto view = shownPage(data);
        flowOf(*view, data);
        if (painted(*view).pixelColor(660, 600) == QColor(Qt::black))
            throw std::logic_error("the audience page painted nothing");
    }
    for (auto _ : state) {
        auto view = shownPage(data);
        const QImage image = painted(*view);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["sources"] = double(flowOf(*shownPage(data), data).flow().rows().size());
}

// The scroll value that puts the flow's row band at `fraction` of its height at the top of
// the viewport.
int flowScroll(DesktopDashboardContentView &view, DesktopDashboardSourceFlow &flow, double fraction)
{
    QWidget *area = flow.area();
    const int top = area->mapTo(view.scrollArea()->widget(), QPoint()).y();
    return top + int(fraction * area->height());
}

void BM_DashboardAudienceScrollFrame(benchmark::State &state)
{
    const Prepared &data = prepared(int(state.range(0)));
    auto view = shownPage(data);
    DesktopDashboardSourceFlow &flow = flowOf(*view, data);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    const int start = flowScroll(*view, flow, state.range(1) == 0 ? 0.0 : 0.5);
    const int end = flowScroll(*view, flow, state.range(1) == 0 ? 0.0 : 0.5) + 40 * 200;
    bar->setValue(start);
    QImage frame = painted(*view);
    int value = start;
    for (auto _ : state) {
        value = value + 40 > std::min(end, bar->maximum()) ? start : value + 40;
        bar->setValue(value);
        repaint(*view, frame);
    }
}

// The same frame, only the flow's own part of it: its area where the viewport shows it.
void BM_DashboardAudienceFlowFrame(benchmark::State &state)
{
    const Prepared &data = prepared(int(state.range(0)));
    auto view = shownPage(data);
    DesktopDashboardSourceFlow &flow = flowOf(*view, data);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    const int start = flowScroll(*view, flow, state.range(1) == 0 ? 0.0 : 0.5);
    const int end = start + 40 * 200;
    int value = start;
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        value = value + 40 > std::min(end, bar->maximum()) ? start : value + 40;
        bar->setValue(value);
        QWidget *area = flow.area();
        const QRect visible = area->visibleRegion().boundingRect();
        area->render(&image, QPoint(), QRegion(visible), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DashboardAudienceSelection(benchmark::State &state)
{
    const Prepared &data = prepared(int(state.range(0)));
    auto view = shownPage(data);
    DesktopDashboardSourceFlow &flow = flowOf(*view, data);
    view->scrollArea()->verticalScrollBar()->setValue(flowScroll(*view, flow, 0) - 200);
    QImage frame = painted(*view);
    qsizetype row = 0;
    for (auto _ : state) {
        row = (row + 1) % std::min<qsizetype>(8, flow.flow().rows().size());
        flow.toggle(row);
        repaint(*view, frame);
    }
    if (!view->highlightedSource())
        throw std::logic_error("the pick did not reach the screen");
}

BENCHMARK(BM_DashboardAudienceFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardAudienceScrollFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_DashboardAudienceFlowFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_DashboardAudienceSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] const bool limits = [] {
    using nvl::bench::registerTimeLimit;
    registerTimeLimit("BM_DashboardAudienceFirstPaint/1/min_time:1.000/real_time", 0.100,
        "Audience page, worst: built and first painted 1320x860 (at most 100 ms)");
    registerTimeLimit("BM_DashboardAudienceFirstPaint/0/min_time:1.000/real_time", 0.100,
        "Audience page, typical: built and first painted 1320x860 (at most 100 ms)");
    registerTimeLimit("BM_DashboardAudienceScrollFrame/1/0/min_time:1.000/real_time", 0.008,
        "Audience page, worst: a scroll frame at the top of the flow (at most 8 ms)");
    registerTimeLimit("BM_DashboardAudienceScrollFrame/1/1/min_time:1.000/real_time", 0.008,
        "Audience page, worst: a scroll frame in the middle of the flow (at most 8 ms)");
    registerTimeLimit("BM_DashboardAudienceScrollFrame/0/0/min_time:1.000/real_time", 0.008,
        "Audience page, typical: a scroll frame through the flow (at most 8 ms)");
    registerTimeLimit("BM_DashboardAudienceSelection/1/min_time:1.000/real_time", 0.016,
        "Audience page, worst: a source picked and repainted (at most 16 ms)");
    registerTimeLimit("BM_DashboardAudienceSelection/0/min_time:1.000/real_time", 0.016,
        "Audience page, typical: a source picked and repainted (at most 16 ms)");
    return true;
}();

} // namespace
