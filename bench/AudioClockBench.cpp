#include "PeerRatio.h"
#include "audio/DesktopAudio.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>

// The audio service's clock while music plays, on the main thread: a tick refreshes the
// position, and every 20th tick also saves the listener's place in the user defaults,
// whose writer thread puts it on disk (fsync included) while the main thread goes on.
// The goal is absolute, 0.5 ms of the main thread for a tick, held separately for the
// ordinary ticks (kind 0: the mean of the 19 ticks of a cycle that do not save) and for
// the tick that saves (kind 1). Counter cpu_ms: the same ticks in the main thread's
// processor time. The bundled catalogue is played through a player that sounds nothing,
// since the machines that run the benchmarks have no audio device.

using namespace Qt::StringLiterals;

namespace {

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A player that "sounds" by moving its position when asked.
class SilentPlayer final : public nvl::MusicPlayer
{
public:
    double duration() const override { return 300; }
    double currentTime() const override { return m_time; }
    void setCurrentTime(double seconds) override { m_time = seconds; }
    bool play() override { return true; }
    void pause() override { }
    void stop() override { }

    // Wraps before the end, so that every save has a new position to write.
    void sound(double seconds) { m_time = std::fmod(m_time + seconds, 290.0); }

private:
    double m_time = 0;
};

void BM_AudioClockTick(benchmark::State &state)
{
    const bool measureSave = state.range(0) == 1;
    QTemporaryDir folder;
    nvl::ManualClock clock;
    nvl::UserDefaults defaults(folder.filePath(u"UserDefaults.json"_s));
    SilentPlayer *player = nullptr;
    nvl::DesktopAudio audio(
        clock, defaults, nvl::DesktopMusicCatalog::bundled(),
        [&player](const QString &) {
            auto made = std::make_unique<SilentPlayer>();
            player = made.get();
            return std::unique_ptr<nvl::MusicPlayer>(std::move(made));
        },
        nullptr);
    audio.toggle();
    if (!audio.musicIsPlaying() || !player) {
        state.SkipWithError("the bundled music did not start");
        return;
    }

    double cpu = 0;
    for (auto _ : state) {
        double wall = 0;
        double measured = 0;
        for (int tick = 1; tick <= nvl::DesktopAudio::ticksPerSave; ++tick) {
            player->sound(0.25);
            const double cpuStart = threadCpuSeconds();
            const double time = nvl::bench::Turns::timed([&] { clock.advance(nvl::DesktopAudio::tickInterval); });
            const bool saves = tick == nvl::DesktopAudio::ticksPerSave;
            if (saves == measureSave) {
                wall += time;
                cpu += threadCpuSeconds() - cpuStart;
                ++measured;
            }
        }
        // The save of the cycle holds where the player is.
        if (defaults.value(nvl::DesktopAudio::stateKey).toMap().value(u"elapsed"_s).toDouble()
            != player->currentTime()) {
            state.SkipWithError("the tick did not save the position");
            return;
        }
        state.SetIterationTime(wall / measured);
    }
    state.counters["cpu_ms"] = benchmark::Counter(
        cpu * 1e3 / double(measureSave ? 1 : nvl::DesktopAudio::ticksPerSave - 1), benchmark::Counter::kAvgIterations);
}
// Every iteration writes the user defaults once, so the count is fixed rather than grown to a
// span of the (tiny) measured time.
BENCHMARK(BM_AudioClockTick)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool audioClockLimitsRegistered
    = nvl::bench::registerTimeLimit("BM_AudioClockTick/kind:0/iterations:100/manual_time", 0.0005, "Audio clock tick")
    && nvl::bench::registerTimeLimit(
        "BM_AudioClockTick/kind:1/iterations:100/manual_time", 0.0005, "Audio clock tick that saves");

} // namespace
