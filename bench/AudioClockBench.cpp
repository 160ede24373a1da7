#include "PeerRatio.h"
#include "audio/DesktopAudio.h"
#include "platform/Json.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

// The audio service's clock while music plays: one iteration is 20 ticks of 0.25 s, the
// cycle after which the service saves the listener's place, all on the main thread. The
// goal is absolute: a tick takes at most 0.5 ms of the main thread. Counters, in
// milliseconds: tick_ms, the median tick without a save; save_tick_ms, the tick that
// saves (the user defaults are written to disk, fsync included, before it returns);
// mean_tick_ms, the cycle's time over 20; save_tick_cpu_ms, the saving tick in the main
// thread's processor time (the rest of its wall time the thread waits for the disk). The floor does the same plainly:
// it reads the player's position 20 times and writes the same four values once with QFile (no fsync, no rename). The
// bundled catalogue is played through a player that sounds nothing, since the machines that run the benchmarks have no
// audio device.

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

    void sound(double seconds) { m_time = std::min(m_time + seconds, 290.0); }

private:
    double m_time = 0;
};

void BM_AudioClockTick(benchmark::State &state)
{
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

    nvl::bench::Turns turns;
    std::vector<double> ticks;
    std::vector<double> saveTicks;
    std::vector<double> saveTicksCpu;
    QFile plainFile(folder.filePath(u"plain.json"_s));
    for (auto _ : state) {
        const double product = turns.run(
            [&] {
                double cycle = 0;
                for (int tick = 1; tick <= nvl::DesktopAudio::ticksPerSave; ++tick) {
                    player->sound(0.25);
                    const double cpuStart = threadCpuSeconds();
                    const double time
                        = nvl::bench::Turns::timed([&] { clock.advance(nvl::DesktopAudio::tickInterval); });
                    (tick == nvl::DesktopAudio::ticksPerSave ? saveTicks : ticks).push_back(time);
                    if (tick == nvl::DesktopAudio::ticksPerSave)
                        saveTicksCpu.push_back(threadCpuSeconds() - cpuStart);
                    cycle += time;
                }
                if (defaults.value(nvl::DesktopAudio::stateKey).toMap().value(u"elapsed"_s).toDouble()
                    != player->currentTime())
                    std::abort();
                return cycle;
            },
            [&] {
                return nvl::bench::Turns::timed([&] {
                    double elapsed = 0;
                    for (int tick = 0; tick < nvl::DesktopAudio::ticksPerSave; ++tick) {
                        elapsed = player->currentTime();
                        benchmark::DoNotOptimize(elapsed);
                    }
                    const QByteArray document = nvl::json::write(QJsonObject {{u"track"_s, audio.track()->id},
                        {u"elapsed"_s, elapsed}, {u"shuffle"_s, false}, {u"repeat"_s, u"off"_s}});
                    if (!plainFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
                        || plainFile.write(document) != document.size())
                        std::abort();
                    plainFile.close();
                });
            });
        state.SetIterationTime(product);
    }
    turns.report(state);
    const auto median = [](std::vector<double> times) {
        if (times.empty())
            return 0.0;
        std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
        return times[times.size() / 2] * 1e3;
    };
    state.counters["tick_ms"] = median(ticks);
    state.counters["save_tick_ms"] = median(saveTicks);
    state.counters["save_tick_cpu_ms"] = median(saveTicksCpu);
    state.counters["mean_tick_ms"] = state.counters[nvl::bench::productCounter] / nvl::DesktopAudio::ticksPerSave;
}
BENCHMARK(BM_AudioClockTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool audioClockRatioRegistered
    = nvl::bench::registerTurnsRatio("BM_AudioClockTick/manual_time", {}, "audio clock: 20 ticks and one save");

} // namespace
