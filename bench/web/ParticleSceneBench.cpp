// One frame of the about page's particle scene at 600 × 162, the size of the Approach
// chapter's panel: the sphere, turned to a fixed scene time, drawn in white dots into a
// QImage on the page's dark paper. The product draws each depth bucket's dots opaque into
// a reused layer and lays it on at the bucket's opacity (DesktopProfileParticleField::draw);
// the floor is the literal drawing, one path of circles per bucket filled six times. Both
// project the same 576 points and give the same picture, which the setup checks. Goals:
// at most half the path fills' time, and at most 4 ms a frame, since a frame comes every
// 1/30 s and the window needs the rest of that time.
//
// It runs in the web benchmark program for its QApplication (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "about/profile/DesktopProfileParticleField.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using Field = nvl::DesktopProfileParticleField;

const QSize frameSize(600, 162);
const QColor paper(7, 7, 7);
// A scene time well into the turn, so that the sphere is seen at a slant.
constexpr double sceneTime = 12.5;

void drawFrame(QImage &image, bool layered)
{
    image.fill(paper);
    QPainter painter(&image);
    if (layered)
        Field::draw(painter, QSizeF(frameSize), sceneTime, Field::figure(0), std::nullopt);
    else
        Field::drawAsPaths(painter, QSizeF(frameSize), sceneTime, Field::figure(0), std::nullopt);
}

// Both sides light the same pixels (their antialiased overlaps differ by a few levels).
bool sameDots(const QImage &first, const QImage &second)
{
    int lit = 0;
    int differ = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const bool one = first.pixelColor(x, y) != paper;
            lit += one;
            differ += one != (second.pixelColor(x, y) != paper);
        }
    }
    return lit > 1000 && differ <= lit / 1000;
}

void measureFrames(benchmark::State &state, bool layered)
{
    QImage product(frameSize, QImage::Format_ARGB32_Premultiplied);
    QImage floor(frameSize, QImage::Format_ARGB32_Premultiplied);
    drawFrame(product, true);
    drawFrame(floor, false);
    if (!sameDots(product, floor)) {
        state.SkipWithError("the layered frame and the path fills differ");
        return;
    }
    QImage &image = layered ? product : floor;
    for (auto _ : state) {
        drawFrame(image, layered);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ParticleFrameLayers(benchmark::State &state)
{
    measureFrames(state, true);
}

void BM_ParticleFramePathFills(benchmark::State &state)
{
    measureFrames(state, false);
}

BENCHMARK(BM_ParticleFrameLayers)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ParticleFramePathFills)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

[[maybe_unused]] const bool ratios
    = nvl::bench::registerPeerRatio("BM_ParticleFrameLayers/min_time:1.000/real_time",
          "BM_ParticleFramePathFills/min_time:1.000/real_time", nvl::bench::Goal::timeAtMost(0.5),
          "Particle scene frame 600 × 162: layers against six path fills")
    && nvl::bench::registerTimeLimit(
        "BM_ParticleFrameLayers/min_time:1.000/real_time", 0.004, "Particle scene frame 600 × 162");

} // namespace
