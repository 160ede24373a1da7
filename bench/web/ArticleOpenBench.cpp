// Opening an article in the reader's web view: from ArticleWidget::setArticleView with a
// newly selected document to its page ready with every image loaded, against the floor
// of a bare view loading the same page HTML and the same 20 images from memory through a
// trivial "nvl" handler (faster than setHtml, whose data address the engine has to
// decode first), with no scripts and no web channel. Every open, on either side,
// loads a copy of the article whose images have addresses no other open used, so both
// sides fetch and decode all 20 images every time and nothing comes from the engine's
// cache. The two sides open in turns, in an order drawn at random for each turn; the
// table at the end gives the medians of both and their ratio (goal: at most 1.2).
//
// The web engine needs an X server, so this is a program of its own (built with the
// project, run on demand, not part of the tests); scripts/bench runs it. By hand, from
// the repository root:
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target nvl_web_bench
//   export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
//   flags="--disable-gpu --disable-background-timer-throttling"
//   export QTWEBENGINE_CHROMIUM_FLAGS="$flags --disable-renderer-backgrounding"
//   xvfb-run -a -s "-screen 0 1600x1200x24" build-bench/bench/nvl_web_bench --benchmark_repetitions=3
//
// Each open takes a few hundred milliseconds of the engine's own work (layout, image
// decoding, painting without a GPU), so a busy machine moves single opens by 20 % and
// more; the turns and the medians keep that out of the ratio.

#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "model/Copy.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReaderDocument.h"
#include "reader/ReaderScheme.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/SpinUntil.h"
#include "web/StartupBench.h"
#include "web/WindowHoldsBench.h"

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
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

using nvl::bench::spinUntil;

namespace {

constexpr int width = 1320;
constexpr int height = 900;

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

// What both sides must show alike: the number of headings, each image's size and the
// length of the text.
QString pageSignature(QWebEnginePage &page, quint32 world)
{
    std::optional<QString> answer;
    page.runJavaScript(u"document.querySelectorAll('h2').length + '|' + "
                       "Array.from(document.images).map(i => i.naturalWidth + 'x' + i.naturalHeight).join(',') + "
                       "'|' + document.body.textContent.length"_s,
        world, [&answer](const QVariant &value) { answer = value.toString(); });
    if (!spinUntil([&] { return answer.has_value(); }))
        return {};
    return *answer;
}

// The floor's handler: pages and images from memory, nothing else.
class MemoryHandler final : public QWebEngineUrlSchemeHandler
{
public:
    void setContent(QHash<QString, QByteArray> pages, const QList<nvl::package::PackageAsset> &images)
    {
        m_pages = std::move(pages);
        m_images.clear();
        for (const nvl::package::PackageAsset &image : images)
            m_images.insert(image.id, image);
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const QString name = url.path().mid(1);
        if (url.host() == u"reader"_s && m_pages.contains(name)) {
            reply(job, "text/html;charset=utf-8", m_pages.value(name));
            return;
        }
        const auto image = m_images.constFind(name);
        if (url.host() != u"asset"_s || image == m_images.cend()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, image->mime.toUtf8(), image->body);
    }

private:
    static void reply(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
    {
        auto *buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }

    QHash<QString, QByteArray> m_pages;
    QHash<QString, nvl::package::PackageAsset> m_images;
};

// Counts the image requests that reach the network layer of a profile: an image the
// engine answers from its own cache never gets here.
class ImageRequestCounter final : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.requestUrl().host() == u"asset"_s)
            ++count;
    }

    int count = 0;
};

// When each step of one open ended, in milliseconds from its start; summed over the
// timed opens and reported as averages beside the times, to show where the time goes.
struct Steps
{
    std::string side;
    double handedOver = 0; // setArticleView / load returned
    double loaded = 0; // the page's loadFinished
    double ready = 0; // the reader's pageReady (the page script done); the floor has none
    int opens = 0;

    void add(double handedOverAt, double loadedAt, double readyAt)
    {
        handedOver += handedOverAt;
        loaded += loadedAt;
        ready += readyAt;
        ++opens;
    }

    void report(benchmark::State &state) const
    {
        if (opens == 0)
            return;
        state.counters[side + "_handedOver_ms"] = handedOver / opens;
        state.counters[side + "_loaded_ms"] = loaded / opens;
        if (ready > 0)
            state.counters[side + "_ready_ms"] = ready / opens;
    }
};

double millisecondsSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The pages of one run of the benchmark: a copy of the article for every open, in a
// package of their own.
struct Pages
{
    std::shared_ptr<const nvl::LibraryDatabase> database;
    QList<nvl::ReaderDocument> documents;
    QList<QString> html; // each document's page as the reader builds it
    QList<nvl::package::PackageAsset> images;
};

// The two views, made once after the application exists, and the pages of the run.
class Bench
{
public:
    Bench()
    {
        m_article = nvl::bench::openArticle();

        m_readerWindow = std::make_unique<QWidget>();
        m_reader = new nvl::ArticleWidget(m_readerWindow.get());
        m_reader->resize(width, height);
        m_readerWindow->resize(width, height);

        m_handler = std::make_unique<MemoryHandler>();
        m_profile = std::make_unique<QWebEngineProfile>();
        m_profile->installUrlSchemeHandler(nvl::ReaderScheme::name, m_handler.get());
        m_floorWindow = std::make_unique<QWidget>();
        m_floor = new QWebEngineView(m_floorWindow.get());
        m_floor->setPage(new QWebEnginePage(m_profile.get(), m_floor));
        m_floor->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        m_floor->resize(width, height);
        m_floorWindow->resize(width, height);
    }

    ~Bench()
    {
        // Views and pages before the profile that serves them.
        m_readerWindow.reset();
        m_floorWindow.reset();
        m_profile.reset();
    }

    // Makes `count` new pages for the opens of one run; no image address repeats one of
    // an earlier run.
    void preparePages(int count)
    {
        QList<nvl::bench::OpenArticle> copies;
        for (int index = 0; index < count; ++index)
            copies.append(nvl::bench::freshCopy(m_article, m_nextSerial++));
        // A new file for every run: the reader may still hold the previous database.
        const QString path = m_folder.filePath(u"Library-"_s + QString::number(m_nextSerial) + u".sqlite"_s);
        nvl::package::writePackage(path, nvl::bench::openArticlePackage(copies));
        m_pages = {};
        m_pages.database = std::make_shared<const nvl::LibraryDatabase>(QUrl::fromLocalFile(path), false);
        for (int index = 0; index < count; ++index) {
            const nvl::RecordKey key {nvl::Language::en, nvl::bench::openArticlePath(index)};
            nvl::ReaderDocument document;
            document.entry = m_pages.database->entry(key).value();
            document.article = m_pages.database->article(key);
            document.copy = nvl::Copy(nvl::Language::en);
            m_pages.documents.append(document);
            m_pages.html.append(document.html(18));
            m_pages.images += copies.at(index).images;
        }
        QHash<QString, QByteArray> floorPages;
        for (int index = 0; index < count; ++index)
            floorPages.insert(floorPageName(index), m_pages.html.at(index).toUtf8());
        m_handler->setContent(std::move(floorPages), m_pages.images);
        m_nextPage = 0;
    }

    // The next page no open has shown yet.
    int takePage()
    {
        if (m_nextPage >= m_pages.documents.size())
            throw std::logic_error("no fresh page left for this run");
        return m_nextPage++;
    }

    // One open on the reader side: the new document in, then its page ready with every
    // image loaded. Returns its time in seconds; throws when the page never gets there.
    double openInReader(int index, Steps &steps)
    {
        showAlone(*m_readerWindow, *m_floorWindow);
        QElapsedTimer clock;
        clock.start();
        bool ready = false;
        double readyAt = 0;
        double loadedAt = 0;
        const QMetaObject::Connection readyConnection
            = QObject::connect(&m_reader->coordinator(), &nvl::ArticleViewCoordinator::pageReady, [&] {
                  ready = true;
                  readyAt = millisecondsSince(clock);
              });
        m_reader->setArticleView(values(index));
        const double handedOverAt = millisecondsSince(clock);
        // The view exists once the first values are in; its load ends later, on the loop.
        const QMetaObject::Connection loadConnection = QObject::connect(
            m_reader->webView()->page(), &QWebEnginePage::loadFinished, [&] { loadedAt = millisecondsSince(clock); });
        const bool done = spinUntil([&] { return ready; })
            && imagesComplete(*m_reader->webView()->page(), nvl::ArticleViewCoordinator::readingWorldID);
        const double total = millisecondsSince(clock);
        QObject::disconnect(readyConnection);
        QObject::disconnect(loadConnection);
        if (!done)
            throw std::runtime_error("the reader page never became ready with its images");
        steps.add(handedOverAt, loadedAt, readyAt);
        return total / 1000;
    }

    // One open on the floor: the same HTML at an address of its own, then load finished
    // with every image loaded.
    double openInFloor(int index, Steps &steps)
    {
        showAlone(*m_floorWindow, *m_readerWindow);
        QElapsedTimer clock;
        clock.start();
        bool finished = false;
        bool ok = false;
        double loadedAt = 0;
        const QMetaObject::Connection connection
            = QObject::connect(m_floor->page(), &QWebEnginePage::loadFinished, [&](bool success) {
                  finished = true;
                  ok = success;
                  loadedAt = millisecondsSince(clock);
              });
        m_floor->page()->load(QUrl(u"nvl://reader/"_s + floorPageName(index)));
        const double handedOverAt = millisecondsSince(clock);
        const bool done = spinUntil([&] { return finished; }) && ok
            && imagesComplete(*m_floor->page(), QWebEngineScript::ApplicationWorld);
        const double total = millisecondsSince(clock);
        QObject::disconnect(connection);
        if (!done)
            throw std::runtime_error("the floor page never loaded with its images");
        steps.add(handedOverAt, loadedAt, 0);
        return total / 1000;
    }

    // Both views show the page they opened last alike; throws when they differ.
    void checkSamePage()
    {
        const QString reader = pageSignature(*m_reader->webView()->page(), nvl::ArticleViewCoordinator::readingWorldID);
        const QString floor = pageSignature(*m_floor->page(), QWebEngineScript::ApplicationWorld);
        if (reader.isEmpty() || reader != floor) {
            throw std::runtime_error(
                "the reader and the floor show different pages: " + reader.toStdString() + " / " + floor.toStdString());
        }
    }

    // One more open on each side, with the image requests counted: all 20 must reach
    // each side's handler, as in the timed opens, which load their pages the same way.
    void checkImagesFetched()
    {
        Steps untimed;
        ImageRequestCounter reader;
        ImageRequestCounter floor;
        QWebEngineProfile *readerProfile = m_reader->coordinator().profile();
        readerProfile->setUrlRequestInterceptor(&reader);
        m_profile->setUrlRequestInterceptor(&floor);
        openInReader(takePage(), untimed);
        openInFloor(takePage(), untimed);
        readerProfile->setUrlRequestInterceptor(nullptr);
        m_profile->setUrlRequestInterceptor(nullptr);
        if (reader.count != nvl::bench::openArticleImageCount || floor.count != nvl::bench::openArticleImageCount) {
            throw std::runtime_error("images came from the engine's cache: " + std::to_string(reader.count) + " and "
                + std::to_string(floor.count) + " requests");
        }
    }

    // The size of what each open loads, beside the times.
    void describe(benchmark::State &state) const
    {
        qsizetype imageBytes = 0;
        for (const nvl::package::PackageAsset &image : m_article.images)
            imageBytes += image.body.size();
        state.counters["pageKB"] = double(m_pages.html.isEmpty() ? 0 : m_pages.html.first().toUtf8().size()) / 1024;
        state.counters["imagesKB"] = double(imageBytes) / 1024;
    }

private:
    // Shows one side's window, alone, so both draw under the same conditions.
    static void showAlone(QWidget &shown, QWidget &hidden)
    {
        hidden.hide();
        shown.show();
        spinUntil([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); });
    }

    // Unique across runs, like the reader's page addresses.
    QString floorPageName(int index) const { return QString::number(m_nextSerial) + u'-' + QString::number(index); }

    nvl::ArticleView values(int index) const
    {
        nvl::ArticleView values;
        values.document = m_pages.documents.at(index);
        values.database = m_pages.database;
        values.size = 18;
        return values;
    }

    QTemporaryDir m_folder;
    nvl::bench::OpenArticle m_article;
    int m_nextSerial = 0;
    Pages m_pages;
    int m_nextPage = 0;

    // The reader side.
    std::unique_ptr<QWidget> m_readerWindow;
    nvl::ArticleWidget *m_reader = nullptr;

    // The floor: declared in teardown order (view and page before the profile).
    std::unique_ptr<MemoryHandler> m_handler;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWidget> m_floorWindow;
    QWebEngineView *m_floor = nullptr;
};

Bench *bench = nullptr;

void BM_ArticleOpenAgainstFloor(benchmark::State &state)
{
    Steps readerSteps {"reader"};
    Steps floorSteps {"floor"};
    nvl::bench::Turns turns;
    try {
        // Each side opens the same page once untimed (the reader's first values make its
        // view), and both must show it alike; every timed open then has a page of its own,
        // and one more open per side at the end shows that its images were fetched.
        bench->preparePages(3 + 2 * int(state.max_iterations));
        Steps untimed;
        const int first = bench->takePage();
        bench->openInReader(first, untimed);
        bench->openInFloor(first, untimed);
        bench->checkSamePage();
        for (auto _ : state) {
            state.SetIterationTime(turns.run([&] { return bench->openInReader(bench->takePage(), readerSteps); },
                [&] { return bench->openInFloor(bench->takePage(), floorSteps); }));
        }
        bench->checkImagesFetched();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
    readerSteps.report(state);
    floorSteps.report(state);
    bench->describe(state);
}

BENCHMARK(BM_ArticleOpenAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerTurnsRatio("BM_ArticleOpenAgainstFloor/iterations:15/manual_time",
        nvl::bench::Goal::timeAtMost(1.2), "Open an article with 20 images (web view)");

} // namespace

int main(int argc, char **argv)
{
    // The start-up measure starts this program again as each of its sides.
    if (const std::optional<int> child = nvl::bench::runStartupChildIfAsked(argc, argv))
        return *child;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    nvl::ReaderScheme::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    nvl::bench::RecordingReporter reporter;
    {
        Bench shared;
        bench = &shared;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        nvl::bench::closeHoldsWindow();
        bench = nullptr;
    }
    nvl::bench::printPeerRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
