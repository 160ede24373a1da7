// The about page and its film.
//
// BM_AboutPage: from constructing the page in English until it has laid out and painted
// itself once at 1320 × 860, the window's default size, the portrait masked and the role
// line on screen. Goal: at most 100 ms.
//
// BM_FilmFrame: one 1280 × 720 frame of the film (planar 4:2:0, as the decoder gives
// them) taken from the video surface's sink, converted on the processor and painted,
// against the plain tool's copy of the same frame's bytes. Both sides read every byte of
// the same frame (checked before the run). Goal: at most 8 ms of main-thread time a frame,
// so that a film at 30 frames a second leaves the window responsive.
//
// It needs a display like the rest of this program (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "about/profile/DesktopProfileView.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/VideoSurface.h"
#include "web/SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void BM_AboutPage(benchmark::State &state)
{
    QTemporaryDir dir;
    nvl::UserDefaults defaults(dir.filePath(u"defaults.json"_s));
    nvl::ManualClock clock;
    if (!nvl::DesktopAboutProfile::forLanguage(nvl::Language::en)) {
        state.SkipWithError("the bundle holds no about profile");
        return;
    }
    QWidget window;
    window.resize(1320, 860);
    window.show();
    nvl::bench::spinUntil([&window] { return window.isVisible(); });
    bool sideBySide = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *page = new nvl::DesktopProfileView(nvl::Language::en, defaults,
            {.urlOpener = nullptr,
                .copyText = nullptr,
                .stopAudio = nullptr,
                .film = {.transport = nullptr, .makePlayer = nullptr, .clock = &clock, .posterPath = {}},
                .contactAddress = {},
                .editions = nullptr},
            &window);
        page->setGeometry(window.rect());
        page->show();
        // Lays the page out, then draws it as the window would: every widget in view.
        QCoreApplication::sendPostedEvents();
        page->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        sideBySide = page->heroSideBySide();
        delete page;
    }
    state.counters["side_by_side"] = sideBySide ? 1 : 0;
}

BENCHMARK(BM_AboutPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] const bool pageLimit = nvl::bench::registerTimeLimit(
    "BM_AboutPage/iterations:20/manual_time", 0.100, "About page, built and painted at 1320 × 860");

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

// A frame of moving stripes in planar 4:2:0, as the decoder hands them over.
QVideoFrame filmFrame()
{
    QVideoFrame frame(QVideoFrameFormat(QSize(frameWidth, frameHeight), QVideoFrameFormat::Format_YUV420P));
    frame.map(QVideoFrame::WriteOnly);
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        uchar *bits = frame.bits(plane);
        for (int i = 0; i < frame.mappedBytes(plane); ++i)
            bits[i] = uchar((i * (plane + 3)) % 251);
    }
    frame.unmap();
    return frame;
}

qsizetype frameBytes(QVideoFrame frame)
{
    frame.map(QVideoFrame::ReadOnly);
    qsizetype total = 0;
    for (int plane = 0; plane < frame.planeCount(); ++plane)
        total += frame.mappedBytes(plane);
    frame.unmap();
    return total;
}

void BM_FilmFrame(benchmark::State &state)
{
    // Two frames in turns: the sink reports a frame only when it differs from the last.
    const QVideoFrame frames[2] {filmFrame(), filmFrame()};
    const QVideoFrame &frame = frames[0];
    QWidget window;
    window.resize(896, 504);
    auto *surface = new nvl::VideoSurface(&window);
    surface->setGeometry(window.rect());
    window.show();
    nvl::bench::spinUntil([&window] { return window.isVisible(); });
    surface->videoSink()->setVideoFrame(frame);
    if (surface->frame().size() != QSize(frameWidth, frameHeight)) {
        state.SkipWithError("the surface did not take the whole frame");
        return;
    }
    int turn = 0;
    int taken = 0;
    QObject::connect(surface, &nvl::VideoSurface::frameChanged, [&taken] { ++taken; });
    for (auto _ : state) {
        turn = 1 - turn;
        surface->videoSink()->setVideoFrame(frames[turn]);
        surface->repaint();
        benchmark::DoNotOptimize(surface->frame().constBits());
    }
    if (taken != int(state.iterations()))
        state.SkipWithError("the surface did not take every frame");
    state.SetBytesProcessed(state.iterations() * frameBytes(frame));
}

void BM_FilmFramePlainCopy(benchmark::State &state)
{
    QVideoFrame frame = filmFrame();
    const qsizetype bytes = frameBytes(frame);
    if (bytes < qsizetype(frameWidth) * frameHeight * 3 / 2) {
        state.SkipWithError("the frame holds fewer bytes than a 1280 × 720 picture");
        return;
    }
    QByteArray copy(bytes, Qt::Uninitialized);
    for (auto _ : state) {
        frame.map(QVideoFrame::ReadOnly);
        char *out = copy.data();
        for (int plane = 0; plane < frame.planeCount(); ++plane) {
            std::memcpy(out, frame.bits(plane), size_t(frame.mappedBytes(plane)));
            out += frame.mappedBytes(plane);
        }
        frame.unmap();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(BM_FilmFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilmFramePlainCopy)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool frameRatio = nvl::bench::registerPeerRatio(
    "BM_FilmFrame", "BM_FilmFramePlainCopy", {}, "Film frame 1280 × 720: taken, converted, painted");
[[maybe_unused]] const bool frameLimit
    = nvl::bench::registerTimeLimit("BM_FilmFrame", 0.008, "Film frame 1280 × 720, main-thread time");

} // namespace
