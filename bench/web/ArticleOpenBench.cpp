// Opening an article in the reader's web view: from ArticleWidget::setArticleView with a
// newly selected document to its page ready with every image loaded, against the floor
// of the same page HTML set with QWebEngineView::setHtml into a bare view whose profile
// serves the same 20 images through a trivial "nvl" handler. Both sides run in one
// process run, and the ratio is printed at the end.
//
// The web engine needs an X server, so this is a program of its own (built with the
// project, run on demand, not part of the tests). From the repository root:
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target nvl_web_bench
//   export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
//   flags="--disable-gpu --disable-background-timer-throttling"
//   export QTWEBENGINE_CHROMIUM_FLAGS="$flags --disable-renderer-backgrounding"
//   xvfb-run -a -s "-screen 0 1600x1200x24" build-rel/bench/nvl_web_bench --benchmark_repetitions=5
//
// Each open takes a few hundred milliseconds of the engine's own work (layout, image
// decoding, painting without a GPU), so a busy machine moves single runs by 20 % and
// more; with repetitions the ratio is taken between the medians.

#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "model/Copy.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReaderDocument.h"
#include "reader/ReaderScheme.h"
#include "web/ArticleOpenBenchPackage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int width = 1320;
constexpr int height = 900;
// Pages opened in turn, so that every open is a new page key.
constexpr int copies = 4;

// Spins the event loop until `condition` holds; false after 20 s. Blocks between events
// instead of polling, so the wait adds no latency of its own.
bool spinUntil(const std::function<bool()> &condition)
{
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { expired = true; });
    deadline.start(20000);
    while (!condition()) {
        if (expired)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// True when every image of the page is loaded and has its size, asked in `world`.
bool imagesComplete(QWebEnginePage &page, quint32 world)
{
    std::optional<bool> answer;
    page.runJavaScript(u"Array.from(document.images).filter(i => i.complete && i.naturalWidth > 0).length"_s, world,
        [&answer](const QVariant &value) { answer = value.toInt() == nvl::bench::openArticleImageCount; });
    if (!spinUntil([&] { return answer.has_value(); }))
        return false;
    return *answer;
}

// The floor's handler: the images from memory, nothing else.
class ImageHandler final : public QWebEngineUrlSchemeHandler
{
public:
    explicit ImageHandler(const QList<nvl::package::PackageAsset> &images)
    {
        for (const nvl::package::PackageAsset &image : images)
            m_images.insert(image.id, image);
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const auto image = m_images.constFind(url.path().mid(1));
        if (url.host() != u"asset"_s || image == m_images.cend()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(image->body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(image->mime.toUtf8(), buffer);
    }

private:
    QHash<QString, nvl::package::PackageAsset> m_images;
};

// Everything both sides read, made once after the application exists.
struct Bench
{
    QTemporaryDir folder;
    nvl::bench::OpenArticle article;
    std::shared_ptr<const nvl::LibraryDatabase> database;
    QList<nvl::ReaderDocument> documents;
    QList<QString> pages; // the HTML of each document, as the reader builds it

    // The reader side.
    std::unique_ptr<QWidget> readerWindow;
    nvl::ArticleWidget *reader = nullptr;

    // The floor: declared in teardown order (view and page before the profile).
    std::unique_ptr<ImageHandler> handler;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWidget> floorWindow;
    QWebEngineView *floor = nullptr;

    // The next document each side opens. Kept across runs of a benchmark, so that no
    // open ever repeats the page already shown (the reader would have nothing to load).
    int nextReaderPage = 0;
    int nextFloorPage = 0;

    Bench()
    {
        article = nvl::bench::openArticle();
        const QString path = folder.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(path, nvl::bench::openArticlePackage(article, copies));
        database = std::make_shared<const nvl::LibraryDatabase>(QUrl::fromLocalFile(path), false);
        for (int index = 0; index < copies; ++index) {
            const nvl::RecordKey key {nvl::Language::en, nvl::bench::openArticlePath(index)};
            nvl::ReaderDocument document;
            document.entry = database->entry(key).value();
            document.article = database->article(key);
            document.copy = nvl::Copy(nvl::Language::en);
            documents.append(document);
            pages.append(document.html(18));
        }

        readerWindow = std::make_unique<QWidget>();
        reader = new nvl::ArticleWidget(readerWindow.get());
        reader->resize(width, height);
        readerWindow->resize(width, height);

        handler = std::make_unique<ImageHandler>(article.images);
        profile = std::make_unique<QWebEngineProfile>();
        profile->installUrlSchemeHandler(nvl::ReaderScheme::name, handler.get());
        floorWindow = std::make_unique<QWidget>();
        floor = new QWebEngineView(floorWindow.get());
        floor->setPage(new QWebEnginePage(profile.get(), floor));
        floor->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        floor->resize(width, height);
        floorWindow->resize(width, height);
    }

    ~Bench()
    {
        readerWindow.reset();
        floorWindow.reset();
        profile.reset();
    }

    // Shows one side's window, alone, so both draw under the same conditions.
    static void showAlone(QWidget &shown, QWidget &hidden)
    {
        hidden.hide();
        shown.show();
        spinUntil([&] { return shown.isVisible(); });
    }

    nvl::ArticleView values(int index) const
    {
        nvl::ArticleView values;
        values.document = documents.at(index);
        values.database = database;
        values.size = 18;
        return values;
    }

    // When each step of one open ended, in milliseconds from its start; summed over the
    // timed opens and reported as averages beside the times.
    struct Steps
    {
        double handedOver = 0; // setArticleView / setHtml returned
        double loaded = 0; // the page's loadFinished
        double ready = 0; // the reader's pageReady (the page script done); the floor has none
        double imagesChecked = 0; // every image loaded, as the page tells
        int opens = 0;

        void report(benchmark::State &state) const
        {
            if (opens == 0)
                return;
            state.counters["handedOver_ms"] = handedOver / opens;
            state.counters["loaded_ms"] = loaded / opens;
            if (ready > 0)
                state.counters["ready_ms"] = ready / opens;
            state.counters["images_ms"] = imagesChecked / opens;
        }
    };

    static double millisecondsSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

    // One open on the reader side: the new document in, then its page ready with every
    // image loaded.
    bool openInReader(int index, Steps *steps)
    {
        QElapsedTimer clock;
        clock.start();
        bool ready = false;
        double readyAt = 0;
        double loadedAt = 0;
        const QMetaObject::Connection readyConnection
            = QObject::connect(&reader->coordinator(), &nvl::ArticleViewCoordinator::pageReady, [&] {
                  ready = true;
                  readyAt = millisecondsSince(clock);
              });
        reader->setArticleView(values(index));
        const double handedOverAt = millisecondsSince(clock);
        // The view exists once the first values are in; its load ends later, on the loop.
        const QMetaObject::Connection loadConnection = QObject::connect(
            reader->webView()->page(), &QWebEnginePage::loadFinished, [&] { loadedAt = millisecondsSince(clock); });
        const bool done = spinUntil([&] { return ready; })
            && imagesComplete(*reader->webView()->page(), nvl::ArticleViewCoordinator::readingWorldID);
        QObject::disconnect(readyConnection);
        QObject::disconnect(loadConnection);
        if (steps != nullptr) {
            steps->handedOver += handedOverAt;
            steps->loaded += loadedAt;
            steps->ready += readyAt;
            steps->imagesChecked += millisecondsSince(clock);
            ++steps->opens;
        }
        return done;
    }

    // One open on the floor: the same HTML, then load finished with every image loaded.
    bool openInFloor(int index, Steps *steps)
    {
        QElapsedTimer clock;
        clock.start();
        bool finished = false;
        bool ok = false;
        double loadedAt = 0;
        const QMetaObject::Connection connection
            = QObject::connect(floor->page(), &QWebEnginePage::loadFinished, [&](bool success) {
                  finished = true;
                  ok = success;
                  loadedAt = millisecondsSince(clock);
              });
        floor->page()->setHtml(pages.at(index), QUrl(u"nvl://reader/"_s));
        const double handedOverAt = millisecondsSince(clock);
        const bool done = spinUntil([&] { return finished; }) && ok
            && imagesComplete(*floor->page(), QWebEngineScript::ApplicationWorld);
        QObject::disconnect(connection);
        if (steps != nullptr) {
            steps->handedOver += handedOverAt;
            steps->loaded += loadedAt;
            steps->imagesChecked += millisecondsSince(clock);
            ++steps->opens;
        }
        return done;
    }
};

Bench *bench = nullptr;

// The size of what each open loads, beside the times.
void describe(benchmark::State &state)
{
    qsizetype imageBytes = 0;
    qsizetype smallest = std::numeric_limits<qsizetype>::max();
    qsizetype largest = 0;
    for (const nvl::package::PackageAsset &image : bench->article.images) {
        imageBytes += image.body.size();
        smallest = std::min(smallest, image.body.size());
        largest = std::max(largest, image.body.size());
    }
    state.counters["smallestImageKB"] = double(smallest) / 1024;
    state.counters["largestImageKB"] = double(largest) / 1024;
    state.counters["pageKB"] = double(bench->pages.first().toUtf8().size()) / 1024;
    state.counters["imagesKB"] = double(imageBytes) / 1024;
}

void BM_ArticleWidgetOpen(benchmark::State &state)
{
    Bench::showAlone(*bench->readerWindow, *bench->floorWindow);
    int &next = bench->nextReaderPage;
    Bench::Steps steps;
    if (!bench->openInReader(next++ % copies, nullptr)) // the view and its first page
        state.SkipWithError("the reader page never became ready");
    for (auto _ : state) {
        if (!bench->openInReader(next++ % copies, &steps)) {
            state.SkipWithError("the reader page never became ready");
            break;
        }
    }
    describe(state);
    steps.report(state);
}

void BM_SetHtmlFloor(benchmark::State &state)
{
    Bench::showAlone(*bench->floorWindow, *bench->readerWindow);
    int &next = bench->nextFloorPage;
    Bench::Steps steps;
    if (!bench->openInFloor(next++ % copies, nullptr))
        state.SkipWithError("the floor page never loaded");
    for (auto _ : state) {
        if (!bench->openInFloor(next++ % copies, &steps)) {
            state.SkipWithError("the floor page never loaded");
            break;
        }
    }
    describe(state);
    steps.report(state);
}

BENCHMARK(BM_ArticleWidgetOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_SetHtmlFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

[[maybe_unused]] const bool ratios = nvl::bench::registerPeerRatio(
    "BM_ArticleWidgetOpen/min_time:5.000/real_time", "BM_SetHtmlFloor/min_time:5.000/real_time");

// The usual console output, plus each benchmark's real time kept for the peer ratio.
// With repetitions (--benchmark_repetitions=5, steadier on a busy machine) the median
// of the repetitions stands for the benchmark instead of its last run.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !medians.count(name))
                realTimes[name] = run.GetAdjustedRealTime();
        }
        for (const auto &[name, time] : medians)
            realTimes[name] = time;
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> realTimes;

private:
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    nvl::ReaderScheme::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    RecordingReporter reporter;
    {
        Bench shared;
        bench = &shared;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        bench = nullptr;
    }
    nvl::bench::printPeerRatios(reporter.realTimes);
    benchmark::Shutdown();
    return 0;
}
