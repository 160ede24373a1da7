#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "library/ReadingState.h"
#include "model/ReaderModel.h"
#include "platform/ManualClock.h"
#include "website/ReaderCatalogClient.h"
#include "website/UpdateClient.h"
#include "website/WebsiteTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

// The listing search through the reader model on the full-size generated package (see
// GeneratedPackage.h): from the keystroke that changes the search text to the listing
// the model publishes, with the 0.18 s debounce itself left out (a manual clock lets
// it pass at once), so what is measured is the model's own path: re-listing, the
// worker thread, the library's search with excerpts and the publication on the main
// thread. The goal: at most 50 ms for one language (English, the first), with the main
// thread never blocked for more than 16 ms. A 1 ms heartbeat timer on the main thread
// watches the blocking while the worker searches; the keystroke and the end of the
// debounce are timed as they run. The peer is the same search called directly on the
// main thread, which blocks it for the whole search.
//
// Counters: the median in milliseconds; main_block_ms, the longest wait between two
// heartbeats in any iteration (it includes the time the system did not run the main
// thread, so it is noisy on a busy machine; for the peer it is the whole search);
// model_step_ms, the longest of the model's own steps on the main thread (keystroke,
// end of the debounce, publication of the listing); and the number of entries listed.
// Run it from a Release build.

using namespace Qt::StringLiterals;

namespace {

// The model needs an event loop; the benchmark program has no application object.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "nvl_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The generated package as the seed of a support folder whose reading state reads in
// the measured language. Written once per run.
struct Setup
{
    QTemporaryDir directory;
    nvl::LibraryStorage storage;
};

const Setup &setup()
{
    static const std::unique_ptr<Setup> made = [] {
        ensureApplication();
        auto setup = std::make_unique<Setup>();
        const QString seed = setup->directory.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(seed, nvl::bench::generatedPackageContent());
        std::fprintf(stderr, "package: %.1f MiB\n", double(QFile(seed).size()) / (1024.0 * 1024.0));
        setup->storage.seed = QUrl::fromLocalFile(seed);
        setup->storage.directory = QUrl::fromLocalFile(setup->directory.filePath(u"support"_s) + u'/');
        return setup;
    }();
    return *made;
}

const std::vector<nvl::Language> &measuredLanguages()
{
    static const std::vector<nvl::Language> languages {nvl::Language::en, nvl::Language::zh};
    return languages;
}

// Queries of `count` words of middling frequency, each at least three characters;
// consecutive queries differ, so every keystroke re-lists.
QStringList queries(nvl::Language language, int count)
{
    const QStringList words = nvl::bench::vocabulary(language).words;
    QStringList chosen;
    for (qsizetype rank = 25; rank < words.size(); rank += 7) {
        if (words.at(rank).size() >= 3)
            chosen.append(words.at(rank));
    }
    QStringList result;
    for (qsizetype first = 0; first + count <= chosen.size() && result.size() < 8; first += count)
        result.append(chosen.mid(first, count).join(u' '));
    return result;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Statistics
{
    std::vector<double> times;
    double longestBlock = 0; // the longest wait between heartbeats (or the direct search)
    double longestWork = 0; // the model's longest step on the main thread
    qsizetype listed = 0;

    void report(benchmark::State &state)
    {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
        state.counters["main_block_ms"] = longestBlock;
        state.counters["model_step_ms"] = longestWork;
        state.counters["listed"] = double(listed);
    }
};

void BM_ModelSearch(benchmark::State &state)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QStringList texts = queries(language, int(state.range(1)));
    const Setup &shared = setup();
    nvl::ReadingState reading;
    reading.language = language;
    shared.storage.save(reading);

    nvl::ManualClock clock;
    auto transport = std::make_shared<nvl::WebsiteTransport>();
    nvl::ReaderModel model(shared.storage, nvl::UpdateClient(transport), nvl::ReaderCatalogClient(), nvl::BundleInfo(),
        transport, nullptr, clock);
    if (!model.database()) {
        state.SkipWithError("the generated package did not open");
        return;
    }

    // The heartbeat: the longest wait between two of its ticks is the longest time the
    // main thread was busy with something else.
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, milliseconds(sinceTick) - 1);
        sinceTick.start();
    });

    // The model's own work on the main thread when it publishes the result: from the
    // first assignment of the listing to the end of the search.
    QElapsedTimer publishing;
    double publication = 0;
    QObject::connect(&model, &nvl::ReaderModel::willChange, [&](nvl::ReaderModel::Field field) {
        if (field == nvl::ReaderModel::Field::entries && model.searching())
            publishing.start();
    });

    QEventLoop loop;
    QTimer deadline; // a search that never ends stops the run instead of hanging it
    deadline.setSingleShot(true);
    deadline.setInterval(10000);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&model, &nvl::ReaderModel::changed, &loop, [&](nvl::ReaderModel::Field field) {
        if (field == nvl::ReaderModel::Field::searching && !model.searching()) {
            publication = publishing.isValid() ? milliseconds(publishing) : 0;
            loop.quit();
        }
    });

    Statistics statistics;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString text = texts.at(next++ % texts.size());
        QElapsedTimer total;
        total.start();

        QElapsedTimer step;
        step.start();
        model.setQuery(text);
        double block = milliseconds(step);
        step.start();
        clock.advance(nvl::ReaderModel::searchDelay); // the worker starts here
        block = std::max(block, milliseconds(step));

        longestGap = 0;
        sinceTick.start();
        heartbeat.start();
        deadline.start();
        loop.exec();
        deadline.stop();
        heartbeat.stop();

        const double elapsed = milliseconds(total);
        state.SetIterationTime(elapsed / 1000);
        if (model.searching() || model.loadError()) {
            state.SkipWithError("the search did not end with a listing");
            break;
        }
        statistics.times.push_back(elapsed);
        statistics.longestWork = std::max({statistics.longestWork, block, publication});
        statistics.longestBlock = std::max(statistics.longestBlock, longestGap);
        statistics.listed = model.entries().size();
    }
    statistics.report(state);
}

// The same search called directly on the main thread: the library's own time.
void BM_DirectBrowse(benchmark::State &state)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QStringList texts = queries(language, int(state.range(1)));
    const auto database = setup().storage.open();
    Statistics statistics;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString text = texts.at(next++ % texts.size());
        QElapsedTimer timer;
        timer.start();
        const QList<nvl::Entry> found = database->browse(language, nvl::Shelf::all, text, std::nullopt, true);
        const double elapsed = milliseconds(timer);
        state.SetIterationTime(elapsed / 1000);
        statistics.times.push_back(elapsed);
        statistics.longestBlock = std::max(statistics.longestBlock, elapsed);
        statistics.listed = found.size();
    }
    statistics.report(state);
}

void queryArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"language", "words"});
    for (int language = 0; language < int(measuredLanguages().size()); ++language) {
        for (int words = 1; words <= 2; ++words)
            benchmark->Args({language, words});
    }
    benchmark->UseManualTime();
    benchmark->Unit(benchmark::kMillisecond);
}

bool registerRatios()
{
    for (int language = 0; language < int(measuredLanguages().size()); ++language) {
        for (int words = 1; words <= 2; ++words) {
            const std::string arguments
                = "/language:" + std::to_string(language) + "/words:" + std::to_string(words) + "/manual_time";
            nvl::bench::registerPeerRatio("BM_ModelSearch" + arguments, "BM_DirectBrowse" + arguments);
        }
    }
    return true;
}

} // namespace

BENCHMARK(BM_ModelSearch)->Apply(queryArguments);
BENCHMARK(BM_DirectBrowse)->Apply(queryArguments);

[[maybe_unused]] static const bool modelSearchRatiosRegistered = registerRatios();
