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
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

// The reader model's listings on the full-size generated package (see GeneratedPackage.h),
// watched from the main thread. The goal: no step of the main thread over 16 ms, so the
// window never stalls, whatever the model lists.
//
// BM_ModelSearch: from the keystroke that changes the search text to the listing the
// model publishes, with the 0.18 s debounce itself left out (a manual clock lets it
// pass at once), so what is measured is the model's own path: re-listing, the worker
// thread, the library's search with excerpts and the publication on the main thread.
// Goal: at most 50 ms for one language (English, the first). The peer is the same
// search called directly on the main thread, which blocks it for the whole search.
//
// BM_ModelListing: the listings without search text, by operation: 0 the model's
// construction up to its first listing and the entry it resumes (the first journal
// entry), 1 clearing the search text, 2 switching from the journal to the all shelf,
// 3 switching from the all shelf to the journal (which also reads its categories).
// The peer, BM_DirectListing, computes the same on the main thread: the listed shelf
// (at construction also opening the package, the journal and its first article; for
// the journal also its categories).
//
// The main thread is watched by a 1 ms heartbeat timer and by timing the model's own
// steps. Counters: the median in milliseconds; main_block_ms, the longest wait between
// two heartbeats in any iteration (it includes the time the system did not run the main
// thread, so it is noisy on a busy machine; for a peer it is its whole work);
// model_step_ms, the longest of the model's own steps on the main thread (the call
// itself, and each pass of the event loop in which the model changed a field, such as
// the publication of a listing), in wall time; model_step_cpu_ms, the longest of those
// steps in the main thread's processor time, which a busy machine does not inflate;
// and the number of entries listed.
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

// The processor time the calling thread has used, in milliseconds: unlike the wall
// time, it leaves out the time the system ran other threads instead.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Statistics
{
    std::vector<double> times;
    double longestBlock = 0; // the longest wait between heartbeats (or the direct work)
    double longestWork = 0; // the model's longest step on the main thread
    double longestWorkCpu = 0; // the same step's processor time
    qsizetype listed = 0;

    void report(benchmark::State &state)
    {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
        state.counters["main_block_ms"] = longestBlock;
        state.counters["model_step_ms"] = longestWork;
        state.counters["model_step_cpu_ms"] = longestWorkCpu;
        state.counters["listed"] = double(listed);
    }
};

// Watches the main thread while it waits for the model. The heartbeat: the longest wait
// between two of its ticks is the longest time the main thread was busy with something
// else. The model's steps: a pass of the event loop in which the model changes a field
// is timed from its first change notification to a call queued behind it, which runs
// once that pass has returned to the loop; a call into the model is timed as it runs.
class MainThreadWatch
{
public:
    MainThreadWatch()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, milliseconds(m_sinceTick) - 1);
            m_sinceTick.start();
        });
        m_deadline.setSingleShot(true); // a listing that never comes stops the run instead of hanging it
        m_deadline.setInterval(10000);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }

    // Times the model's passes of the event loop from now on.
    void observe(const nvl::ReaderModel &model)
    {
        QObject::connect(&model, &nvl::ReaderModel::willChange, &m_loop, [this] { noteChange(); });
        QObject::connect(&model, &nvl::ReaderModel::changed, &m_loop, [this] { noteChange(); });
    }

    // Starts the heartbeat; the longest gap and step count from here.
    void begin()
    {
        m_longestGap = 0;
        m_longestStep = 0;
        m_longestStepCpu = 0;
        m_sinceTick.start();
        m_heartbeat.start();
    }

    // Runs a call into the model as one step.
    template<typename Call> void step(Call call)
    {
        m_inCall = true;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadMilliseconds();
        call();
        noteStep(milliseconds(timer), threadMilliseconds() - cpu);
        m_inCall = false;
    }

    // Runs the event loop until `done` holds after a change of the model, or the deadline.
    // The loop ends behind the pass that made `done` true, so that pass is timed whole.
    void waitFor(const nvl::ReaderModel &model, std::function<bool()> done)
    {
        m_done = std::move(done);
        if (!m_done()) {
            const QMetaObject::Connection check = QObject::connect(&model, &nvl::ReaderModel::changed, &m_loop, [this] {
                if (m_done())
                    QMetaObject::invokeMethod(
                        &m_loop, [this] { quitWhenDone(); }, Qt::QueuedConnection);
            });
            m_deadline.start();
            m_loop.exec();
            m_deadline.stop();
            QObject::disconnect(check);
        }
        m_heartbeat.stop();
    }

    double longestGap() const { return m_longestGap; }
    double longestStep() const { return m_longestStep; }
    double longestStepCpu() const { return m_longestStepCpu; }

private:
    // A quit queued in an earlier wait finds another condition here.
    void quitWhenDone()
    {
        if (m_loop.isRunning() && m_done())
            m_loop.quit();
    }

    void noteChange()
    {
        if (m_inCall || m_inPass)
            return;
        m_inPass = true;
        m_pass.start();
        m_passCpu = threadMilliseconds();
        QMetaObject::invokeMethod(
            &m_loop,
            [this] {
                noteStep(milliseconds(m_pass), threadMilliseconds() - m_passCpu);
                m_inPass = false;
            },
            Qt::QueuedConnection);
    }

    void noteStep(double wall, double cpu)
    {
        m_longestStep = std::max(m_longestStep, wall);
        m_longestStepCpu = std::max(m_longestStepCpu, cpu);
    }

    QTimer m_heartbeat;
    QTimer m_deadline;
    QEventLoop m_loop;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_pass;
    std::function<bool()> m_done;
    double m_longestGap = 0;
    double m_longestStep = 0;
    double m_longestStepCpu = 0;
    double m_passCpu = 0;
    bool m_inCall = false;
    bool m_inPass = false;
};

// Saves a reading state that reads in `language`, without recent entries, so that the
// model resumes with the first journal entry.
void readIn(nvl::Language language)
{
    nvl::ReadingState reading;
    reading.language = language;
    setup().storage.save(reading);
}

// The model over the generated package.
std::unique_ptr<nvl::ReaderModel> makeModel(nvl::ManualClock &clock)
{
    auto transport = std::make_shared<nvl::WebsiteTransport>();
    return std::make_unique<nvl::ReaderModel>(
        setup().storage, nvl::UpdateClient(transport), nvl::ReaderCatalogClient(), nvl::BundleInfo(), transport, nullptr,
        clock);
}

void BM_ModelSearch(benchmark::State &state)
{
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(0)));
    const QStringList texts = queries(language, int(state.range(1)));
    setup(); // the application object the watch's event loop needs
    nvl::ManualClock clock;
    MainThreadWatch watch;
    readIn(language);
    const std::unique_ptr<nvl::ReaderModel> model = makeModel(clock);
    if (!model->database()) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    watch.waitFor(*model, [&] { return !model->listing() && model->active(); });
    watch.observe(*model);

    Statistics statistics;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString text = texts.at(next++ % texts.size());
        QElapsedTimer total;
        total.start();
        watch.begin();
        watch.step([&] { model->setQuery(text); });
        watch.step([&] { clock.advance(nvl::ReaderModel::searchDelay); }); // the worker starts here
        watch.waitFor(*model, [&] { return !model->listing(); });

        const double elapsed = milliseconds(total);
        state.SetIterationTime(elapsed / 1000);
        if (model->searching() || model->loadError()) {
            state.SkipWithError("the search did not end with a listing");
            break;
        }
        statistics.times.push_back(elapsed);
        statistics.longestWork = std::max(statistics.longestWork, watch.longestStep());
        statistics.longestWorkCpu = std::max(statistics.longestWorkCpu, watch.longestStepCpu());
        statistics.longestBlock = std::max(statistics.longestBlock, watch.longestGap());
        statistics.listed = model->entries().size();
    }
    statistics.report(state);
}

enum class ListingOperation { construction, clearingTheQuery, allShelf, journalShelf };

// The shelf an operation ends on.
nvl::Shelf listedShelf(ListingOperation operation)
{
    return operation == ListingOperation::journalShelf ? nvl::Shelf::journal : nvl::Shelf::all;
}

// What the model's listing must equal: the package's own listing, which is also what the
// peer computes. Checked in the first iteration.
bool listsTheShelf(const nvl::ReaderModel &model, nvl::Language language, nvl::Shelf shelf)
{
    return !model.entries().isEmpty()
        && model.entries() == model.database()->browse(language, shelf, QString(), std::nullopt, true);
}

void BM_ModelListing(benchmark::State &state)
{
    const auto operation = ListingOperation(state.range(0));
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(1)));
    const QString text = queries(language, 1).first();
    setup(); // the application object the watch's event loop needs
    nvl::ManualClock clock;
    MainThreadWatch watch;
    std::unique_ptr<nvl::ReaderModel> model;
    const auto started = [&] { return !model->listing() && model->active(); };
    readIn(language);
    if (operation != ListingOperation::construction) {
        model = makeModel(clock);
        watch.waitFor(*model, started);
        watch.observe(*model);
    }

    Statistics statistics;
    for (auto _ : state) {
        // What each operation starts from, outside the measurement.
        if (operation == ListingOperation::construction) {
            model.reset();
        } else if (operation == ListingOperation::clearingTheQuery) {
            model->setQuery(text);
            clock.advance(nvl::ReaderModel::searchDelay);
            watch.waitFor(*model, [&] { return !model->listing(); });
        } else {
            model->setShelf(operation == ListingOperation::allShelf ? nvl::Shelf::journal : nvl::Shelf::all);
            watch.waitFor(*model, [&] { return !model->listing(); });
        }

        QElapsedTimer total;
        total.start();
        watch.begin();
        if (operation == ListingOperation::construction) {
            watch.step([&] { model = makeModel(clock); });
            watch.observe(*model);
            watch.waitFor(*model, started);
        } else {
            watch.step([&] {
                if (operation == ListingOperation::clearingTheQuery)
                    model->setQuery(QString());
                else
                    model->setShelf(listedShelf(operation));
            });
            watch.waitFor(*model, [&] { return !model->listing(); });
        }

        const double elapsed = milliseconds(total);
        state.SetIterationTime(elapsed / 1000);
        if (!model->database() || model->loadError() || model->entries().isEmpty()
            || (statistics.times.empty() && !listsTheShelf(*model, language, listedShelf(operation)))) {
            state.SkipWithError("the model did not list the shelf");
            break;
        }
        statistics.times.push_back(elapsed);
        statistics.longestWork = std::max(statistics.longestWork, watch.longestStep());
        statistics.longestWorkCpu = std::max(statistics.longestWorkCpu, watch.longestStepCpu());
        statistics.longestBlock = std::max(statistics.longestBlock, watch.longestGap());
        statistics.listed = model->entries().size();
    }
    statistics.report(state);
}

// The same listings computed directly on the main thread, as the model once did.
void BM_DirectListing(benchmark::State &state)
{
    const auto operation = ListingOperation(state.range(0));
    const nvl::Language language = measuredLanguages().at(std::size_t(state.range(1)));
    std::shared_ptr<const nvl::LibraryDatabase> database = setup().storage.open();
    Statistics statistics;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (operation == ListingOperation::construction) {
            database = setup().storage.open();
            const QList<nvl::Entry> journal
                = database->browse(language, nvl::Shelf::journal, QString(), std::nullopt, false);
            benchmark::DoNotOptimize(database->article(journal.first().key));
        } else if (operation == ListingOperation::journalShelf) {
            benchmark::DoNotOptimize(database->categories(language, nvl::Shelf::journal));
        }
        const QList<nvl::Entry> listed
            = database->browse(language, listedShelf(operation), QString(), std::nullopt, true);
        const double elapsed = milliseconds(timer);
        state.SetIterationTime(elapsed / 1000);
        statistics.times.push_back(elapsed);
        statistics.longestBlock = std::max(statistics.longestBlock, elapsed);
        statistics.listed = listed.size();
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

void listingArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"operation", "language"});
    for (int operation = 0; operation <= int(ListingOperation::journalShelf); ++operation) {
        for (int language = 0; language < int(measuredLanguages().size()); ++language)
            benchmark->Args({operation, language});
    }
    benchmark->UseManualTime();
    benchmark->Unit(benchmark::kMillisecond);
}

bool registerRatios()
{
    for (int operation = 0; operation <= int(ListingOperation::journalShelf); ++operation) {
        for (int language = 0; language < int(measuredLanguages().size()); ++language) {
            const std::string arguments
                = "/operation:" + std::to_string(operation) + "/language:" + std::to_string(language) + "/manual_time";
            nvl::bench::registerPeerRatio("BM_ModelListing" + arguments, "BM_DirectListing" + arguments);
        }
    }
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
BENCHMARK(BM_ModelListing)->Apply(listingArguments);
BENCHMARK(BM_DirectListing)->Apply(listingArguments);

[[maybe_unused]] static const bool modelSearchRatiosRegistered = registerRatios();
