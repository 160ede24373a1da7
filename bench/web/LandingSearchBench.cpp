// The landing page's explore search on the full-size generated package (see
// GeneratedPackage.h, the package the search and model benchmarks read), in a shown
// landing view on the explore section, with the view's real clock: the reader types a
// word letter by letter, 60 ms apart, into the search field.
//
// hits_ms: from the last keystroke to the library hits published into the view state
// (the 180 ms wait included). Goal: at most 240 ms.
// main_block_ms: the longest wait between two beats of a 1 ms heartbeat timer on the
// main thread, from the first keystroke until the search has ended and its results are
// shown (the rows included), median of the searches; main_block_max_ms the longest of
// all. Goal for both: at most 16 ms. It includes the time the system ran
// other threads instead, so it is noisy on a busy machine; main_block_cpu_ms is the
// longest of those waits in the main thread's processor time over all searches.
// Also: the median time to the end of the search (searching false) and the library
// hits listed. The skills kept offline are the model's (an empty store); the published
// skill search answers at once with nothing (the website is not reachable here).
// Runs in the nvl_web_bench program (see ArticleOpenBench.cpp for how); these
// benchmarks alone with --benchmark_filter=LandingSearch.

#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "audio/DesktopAudio.h"
#include "audio/SoundFilePlayer.h"
#include "home/landing/DesktopLandingView.h"
#include "library/LibraryStorage.h"
#include "library/ReadingState.h"
#include "model/ReaderModel.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "web/SpinUntil.h"
#include "website/ReaderCatalogClient.h"
#include "website/UpdateClient.h"
#include "website/WebsiteTransport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using nvl::bench::spinUntil;

namespace {

constexpr int keystrokeMs = 60;

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The generated package as the seed of a support folder. Written once per run.
struct Library
{
    QTemporaryDir directory;
    nvl::LibraryStorage storage;
};

const Library &library()
{
    static const std::unique_ptr<Library> made = [] {
        auto library = std::make_unique<Library>();
        const QString seed = library->directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(seed, nvl::bench::generatedPackageContent());
        std::fprintf(stderr, "package: %.1f MiB\n", double(QFile(seed).size()) / (1024.0 * 1024.0));
        library->storage.seed = QUrl::fromLocalFile(seed);
        library->storage.directory = QUrl::fromLocalFile(library->directory.filePath(u"support"_s) + u'/');
        return library;
    }();
    return *made;
}

// Words of middling frequency, at least five characters, so each has hits and takes
// several keystrokes.
QStringList words(nvl::Language language)
{
    const QStringList vocabulary = nvl::bench::vocabulary(language).words;
    QStringList chosen;
    for (qsizetype rank = 25; rank < vocabulary.size() && chosen.size() < 8; rank += 7) {
        if (vocabulary.at(rank).size() >= (language == nvl::Language::zh ? 2 : 5))
            chosen.append(vocabulary.at(rank));
    }
    return chosen;
}

QCoro::Task<QList<nvl::SkillSearchHit>> noPublishedSkills(QString, nvl::Language)
{
    co_return QList<nvl::SkillSearchHit>();
}

// The processor time the calling thread has used, in milliseconds.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest wait between two beats of a 1 ms timer on the main thread.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, milliseconds(m_sinceBeat) - 1);
            m_sinceBeat.start();
            const double cpu = threadMilliseconds();
            m_longestCpu = std::max(m_longestCpu, cpu - m_cpuAtBeat);
            m_cpuAtBeat = cpu;
        });
    }
    void start()
    {
        m_longestGap = 0;
        m_longestCpu = 0;
        m_sinceBeat.start();
        m_cpuAtBeat = threadMilliseconds();
        m_timer.start();
    }
    // The longest of those waits in the main thread's processor time, which time the
    // system gave other threads (a busy machine) does not inflate.
    double longestCpu() const { return m_longestCpu; }
    double stop()
    {
        m_timer.stop();
        return m_longestGap;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    double m_longestGap = 0;
    double m_longestCpu = 0;
    double m_cpuAtBeat = 0;
};

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void press(QLineEdit &edit, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&edit, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&edit, &up);
}

void BM_LandingSearch(benchmark::State &state)
{
    const nvl::Language language = state.range(0) == 0 ? nvl::Language::en : nvl::Language::zh;
    const QStringList typed = words(language);
    nvl::ReadingState reading;
    reading.language = language;
    library().storage.save(reading);

    auto transport = std::make_shared<nvl::WebsiteTransport>();
    nvl::ReaderModel model(library().storage, nvl::UpdateClient(transport), nvl::ReaderCatalogClient(),
        nvl::BundleInfo(), transport, nullptr);
    if (!model.database()) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    spinUntil([&] { return !model.listing() && model.active(); });

    QTemporaryDir settings;
    nvl::UserDefaults defaults(settings.filePath(u"defaults.json"_s));
    nvl::Appearance appearance(defaults);
    // Nothing is read aloud here: an audio service without music or a speech engine.
    nvl::DesktopAudio audio(
        nvl::Clock::system(), defaults, nvl::DesktopMusicCatalog(), nvl::SoundFilePlayer::open, nullptr);
    nvl::DesktopLandingView view(
        model, u"explore"_s, [](const nvl::Entry &) {}, [](nvl::Shelf) {}, [](const QString &) {}, appearance, audio);
    nvl::LandingSearchSources sources = nvl::LandingSearchSources::of(model);
    sources.publishedSkills = noPublishedSkills;
    view.setSearchSources(sources);
    view.resize(1200, 900);
    view.show();
    auto *edit = view.findChild<QLineEdit *>(u"desktop-explore-search"_s);
    if (!edit || !spinUntil([&] { return view.isVisible(); })) {
        state.SkipWithError("no explore search field");
        return;
    }

    QElapsedTimer sinceLastKey;
    double published = -1;
    QObject::connect(&view, &nvl::DesktopLandingView::stateChanged, [&] {
        if (published < 0 && !view.state().searchResults.isEmpty())
            published = milliseconds(sinceLastKey);
    });

    // One search before the timed ones: the first search of a run reads the package from
    // disk and builds the fonts the rows use.
    view.changeState([&](nvl::LandingViewState &landing) { landing.search = typed.last(); });
    spinUntil([&] { return !view.state().searching; });

    Heartbeat heartbeat;
    std::vector<double> hits;
    std::vector<double> ends;
    std::vector<double> blocks;
    std::vector<double> blocksCpu;
    qsizetype listed = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString word = typed.at(next++ % typed.size());
        view.changeState([](nvl::LandingViewState &landing) { landing.search.clear(); });
        waitFor(50);
        published = -1;

        heartbeat.start();
        for (qsizetype letter = 0; letter < word.size(); ++letter) {
            if (letter > 0)
                waitFor(keystrokeMs);
            sinceLastKey.start();
            press(*edit, word.mid(letter, 1));
        }
        const bool ended = spinUntil([&] { return !view.state().searching; });
        const double end = milliseconds(sinceLastKey);
        waitFor(30); // the results' rows are laid out and drawn
        blocks.push_back(heartbeat.stop());
        blocksCpu.push_back(heartbeat.longestCpu());
        state.SetIterationTime(end / 1000);
        if (!ended || published < 0 || view.state().search != word) {
            state.SkipWithError("the search did not publish library hits");
            break;
        }
        hits.push_back(published);
        ends.push_back(end);
        listed = view.state().searchResults.size();
    }
    std::sort(hits.begin(), hits.end());
    std::sort(ends.begin(), ends.end());
    state.counters["hits_ms"] = hits.empty() ? 0 : hits.back();
    state.counters["hits_median_ms"] = hits.empty() ? 0 : hits[hits.size() / 2];
    state.counters["end_median_ms"] = ends.empty() ? 0 : ends[ends.size() / 2];
    if (!blocks.empty()) {
        state.counters["main_block_ms"] = nvl::bench::median(blocks);
        state.counters["main_block_max_ms"] = *std::max_element(blocks.begin(), blocks.end());
        state.counters["main_block_cpu_ms"] = *std::max_element(blocksCpu.begin(), blocksCpu.end());
    }
    state.counters["listed"] = double(listed);
}

BENCHMARK(BM_LandingSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

[[maybe_unused]] const bool limits
    = nvl::bench::registerLimit("BM_LandingSearch/0/iterations:8/manual_time", "hits_ms", 0.240,
          "Landing search (en): library hits after the last keystroke (slowest of 8)")
    && nvl::bench::registerLimit("BM_LandingSearch/0/iterations:8/manual_time", "main_block_ms", 0.016,
        "Landing search (en): longest main-thread stall, median of the searches")
    && nvl::bench::registerLongestLimit("BM_LandingSearch/0/iterations:8/manual_time", "main_block_max_ms", 0.016,
        "Landing search (en): longest main-thread stall, longest of all searches")
    && nvl::bench::registerLimit("BM_LandingSearch/1/iterations:8/manual_time", "hits_ms", 0.240,
        "Landing search (zh): library hits after the last keystroke (slowest of 8)")
    && nvl::bench::registerLimit("BM_LandingSearch/1/iterations:8/manual_time", "main_block_ms", 0.016,
        "Landing search (zh): longest main-thread stall, median of the searches")
    && nvl::bench::registerLongestLimit("BM_LandingSearch/1/iterations:8/manual_time", "main_block_max_ms", 0.016,
        "Landing search (zh): longest main-thread stall, longest of all searches");

} // namespace
