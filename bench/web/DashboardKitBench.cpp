// The dashboard kit's two drawings, each into a QImage against one solid fill of the same
// image in the same run: a backdrop frame at 1320 × 860, drawn again at every step of a
// window resize (goal: at most 8 ms, half a 60 Hz frame), and a neural-mark frame at
// 130 × 130, drawn twelve times a second while the mark is shown (goal: at most 1.5 ms).
// They need no web view and no display of their own; they run in the nvl_web_bench
// program (see ArticleOpenBench.cpp), alone with --benchmark_filter=Dashboard.

#include "PeerRatio.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"
#include "dashboard/kit/DesktopDashboardNeuralMark.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

const QSize backdropSize(1320, 860);
const QSize markSize(130, 130);

// A backdrop frame: the widget's drawing for a new size, layers and all.
void BM_DashboardBackdropFrame(benchmark::State &state)
{
    const QImage check = nvl::DesktopDashboardAmbientBackdrop::render(backdropSize);
    if (check.size() != backdropSize || check.pixelColor(660, 850) == QColor(Qt::black))
        throw std::logic_error("the backdrop draws nothing at 1320 × 860");
    for (auto _ : state) {
        QImage frame = nvl::DesktopDashboardAmbientBackdrop::render(backdropSize);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The floor: the same image filled with the background once.
void BM_DashboardBackdropFill(benchmark::State &state)
{
    QImage image(backdropSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(nvl::DesktopDashboardTheme::background);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A mark frame: the image cleared and the mark drawn at the next phase, as a tick does.
void BM_DashboardNeuralMarkFrame(benchmark::State &state)
{
    QImage image(markSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        nvl::DesktopDashboardNeuralMark::paint(painter, QSizeF(markSize), 0.3);
    }
    if (image.pixelColor(65, 65).alpha() == 0)
        throw std::logic_error("the mark draws nothing at 130 × 130");
    double phase = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        nvl::DesktopDashboardNeuralMark::paint(painter, QSizeF(markSize), phase);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        // One frame of 84 ms in a cycle of 38 s.
        phase += 0.084 / 38;
        if (phase >= 1)
            phase -= 1;
    }
}

void BM_DashboardNeuralMarkFill(benchmark::State &state)
{
    QImage image(markSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_DashboardBackdropFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardBackdropFill)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardNeuralMarkFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardNeuralMarkFill)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerPeerRatio("BM_DashboardBackdropFrame/min_time:1.000/real_time",
          "BM_DashboardBackdropFill/min_time:1.000/real_time", {}, "Dashboard backdrop frame 1320x860 vs one fill")
    && nvl::bench::registerPeerRatio("BM_DashboardNeuralMarkFrame/min_time:1.000/real_time",
        "BM_DashboardNeuralMarkFill/min_time:1.000/real_time", {}, "Dashboard neural-mark frame 130x130 vs one fill");
[[maybe_unused]] const bool limits = nvl::bench::registerTimeLimit("BM_DashboardBackdropFrame/min_time:1.000/real_time",
                                         0.008, "Dashboard backdrop frame 1320x860 (at most 8 ms)")
    && nvl::bench::registerTimeLimit("BM_DashboardNeuralMarkFrame/min_time:1.000/real_time", 0.0015,
        "Dashboard neural-mark frame 130x130 (at most 1.5 ms)");

} // namespace
