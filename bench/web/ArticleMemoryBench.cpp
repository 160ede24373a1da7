// The memory of the reader as articles are opened one after another, in the program's own
// window: the application composed as main() composes it (the shell's main view and its
// reading workspace) over a generated package of about 5,000 entries, which opens 500
// different articles in turn from the main view, each with a few images of its own, and
// each open waits for the reading page to be ready (the coordinator's pageReady, which
// follows the page's loadFinished). A second measure opens the same articles each in a new
// reader view (as when the reading page is built again: a new profile, page and view each
// time) in a plain window. The resident memory of the process after the 500th open is
// compared with that after the 50th, in the same run (goal: at most 1.2 times). The
// anonymous and shared parts, the C++ heap (in use and kept free by the allocator) and the
// web engine's own processes (renderers and their zygote, proportional set size, which
// the goal leaves out: the browser process is the one that holds the reader's state)
// are reported beside it.
//
// What held the memory, measured here (Xvfb, software compositing): glibc's free pages
// between blocks still in use (handed back when a page is ready and the process has grown
// by 24 MB since they last went back: about once every 34 opens here, 334 MiB after 500
// opens against 310 MiB when they went back after every page, and 415 MiB when they never
// did), and the bitmaps of
// each document's scroll bars, which the renderer shares with this process (a track of
// about 44 KB and a thumb of 12 to 16 KB per article, mapped from /dev/shm) and which the
// engine keeps for as long as the web page that showed them lives (the reader view gives
// its view a new page every ArticleViewCoordinator::loadsPerPage articles), and the
// toolbar's symbol pixmaps, made anew with every article and filed by each button's paint
// in the application's pixmap cache (up to its 10 MB; the symbols are now made once). What
// still grows: the package's pages that SQLite maps (the body and images of every article
// read, about 65 KB each; clean file pages the system takes back when it needs them) and
// the heap in use, by about 15 KB per open, inside the web engine.
//
// Run with the other web benchmarks (see ArticleOpenBench.cpp), or alone:
//   nvl_web_bench --benchmark_filter=ArticleMemory

#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "audio/DesktopAudio.h"
#include "library/LibraryDatabase.h"
#include "model/Copy.h"
#include "model/ReaderModel.h"
#include "platform/UserDefaults.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReaderDocument.h"
#include "shell/MainReaderView.h"
#include "shell/NorvaleApp.h"
#include "shell/ReaderWindow.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/OfflineServices.h"
#include "web/SpinUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using nvl::bench::spinUntil;

namespace {

constexpr int earlyOpens = 50;
constexpr int lateOpens = 500;
constexpr int imagesPerArticle = 2;

// One "Key:   value kB" line of a /proc file, in bytes; 0 when absent.
double procBytes(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields.first() == key)
            return fields.at(1).toDouble() * 1024;
    }
    return 0;
}

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The processes started by `pid` and by them in turn (the web engine's zygote and its
// renderers), whichever of its threads started them.
QList<qint64> descendants(qint64 pid)
{
    QList<qint64> found;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QByteArray &child : readProcFile(tasks + u'/' + task + u"/children"_s).simplified().split(' ')) {
            if (child.isEmpty())
                continue;
            found.append(child.toLongLong());
            found.append(descendants(child.toLongLong()));
        }
    }
    return found;
}

// The process's memory at one moment, in bytes.
struct MemorySample
{
    double resident = 0;
    double anonymous = 0;
    double shared = 0;
    double file = 0; // pages of mapped files: the program, its libraries, the package
    double heapInUse = 0;
    double heapFree = 0;
    // The web engine's own processes: their proportional set sizes summed, so the pages
    // they share with each other count once.
    double engine = 0;

    static MemorySample now()
    {
        MemorySample sample;
        const QByteArray status = readProcFile(u"/proc/self/status"_s);
        if (status.isEmpty())
            throw std::runtime_error("cannot read /proc/self/status");
        sample.resident = procBytes(status, "VmRSS:");
        sample.anonymous = procBytes(status, "RssAnon:");
        sample.shared = procBytes(status, "RssShmem:");
        sample.file = procBytes(status, "RssFile:");
        const struct mallinfo2 heap = mallinfo2();
        sample.heapInUse = double(heap.uordblks + heap.hblkhd);
        sample.heapFree = double(heap.fordblks);
        for (const qint64 child : descendants(QCoreApplication::applicationPid()))
            sample.engine += procBytes(readProcFile(u"/proc/%1/smaps_rollup"_s.arg(child)), "Pss:");
        return sample;
    }

    void report(benchmark::State &state, const std::string &suffix) const
    {
        state.counters["resident" + suffix] = resident;
        state.counters["anonymous" + suffix] = anonymous;
        state.counters["shared" + suffix] = shared;
        state.counters["file" + suffix] = file;
        state.counters["heapInUse" + suffix] = heapInUse;
        state.counters["heapFree" + suffix] = heapFree;
        state.counters["engine" + suffix] = engine;
    }
};

// The generated package's text entries (about 5,000: 7 languages of 715), each English
// one with `imagesPerArticle` figures whose bytes no other article shares, written once.
class Library
{
public:
    Library()
    {
        nvl::package::PackageContent content = nvl::bench::generatedPackageContent({715, 600});
        const nvl::bench::OpenArticle article = nvl::bench::openArticle();
        int serial = 0;
        for (nvl::package::PackageEntry &entry : content.entries) {
            if (entry.locale != u"en"_s)
                continue;
            const nvl::bench::OpenArticle copy = nvl::bench::freshCopy(article, serial);
            for (int image = 0; image < imagesPerArticle; ++image) {
                const nvl::package::PackageAsset &asset
                    = copy.images.at((serial * imagesPerArticle + image) % copy.images.size());
                entry.body += u"<figure><img src=\"nvl://asset/"_s + asset.id + u"\" alt=\"Figure\"></figure>\n"_s;
                content.assets.append(asset);
            }
            m_keys.append({nvl::Language::en, entry.id});
            ++serial;
        }
        nvl::package::writePackage(path(), content);
        m_database = std::make_shared<const nvl::LibraryDatabase>(QUrl::fromLocalFile(path()), false);
    }

    qsizetype size() const { return m_keys.size(); }
    QString path() const { return m_folder.filePath(u"Library.sqlite"_s); }
    const nvl::RecordKey &key(qsizetype index) const { return m_keys.at(index % m_keys.size()); }

    nvl::ArticleView values(qsizetype index) const
    {
        nvl::ArticleView values;
        values.document.entry = m_database->entry(key(index)).value();
        values.document.article = m_database->article(key(index));
        values.document.copy = nvl::Copy(nvl::Language::en);
        values.database = m_database;
        values.size = 18;
        return values;
    }

private:
    QTemporaryDir m_folder;
    QList<nvl::RecordKey> m_keys;
    std::shared_ptr<const nvl::LibraryDatabase> m_database;
};

const Library &library()
{
    static const Library library;
    if (library.size() < lateOpens)
        throw std::logic_error("the package holds too few articles");
    return library;
}

// The program's window as main() composes it ("norvale --skip-opening"), over the
// generated package as its library and a temporary support folder, shown.
class Program
{
public:
    explicit Program(const Library &library)
        : m_defaults(m_folder.filePath(u"UserDefaults.json"_s))
    {
        nvl::NorvaleApp::Services services
            = nvl::bench::offlineServices(m_folder.filePath(u"support"_s), library.path());
        std::shared_ptr<nvl::FilePanels> panels = services.filePanels;
        nvl::DesktopAudio &audio = nvl::DesktopAudio::shared();
        m_app = std::make_unique<nvl::NorvaleApp>(
            std::move(services), m_defaults, audio, nvl::NorvaleApp::desktopPages(panels, m_defaults, audio), true);
        m_app->model().setLanguage(nvl::Language::en);
        m_app->window().show();
        if (!spinUntil(
                [this] { return m_app->window().windowHandle() && m_app->window().windowHandle()->isExposed(); }))
            throw std::runtime_error("the window was never shown");
    }

    // Opens the entry from the main view, as a page's link to it does, and waits for its
    // reading page to be ready.
    void open(const nvl::RecordKey &key)
    {
        const std::optional<nvl::Entry> entry = m_app->model().database()->entry(key);
        if (!entry)
            throw std::runtime_error("an entry of the package is missing");
        // Posted, as a click on a link to it arrives: the views that the open rebuilds let
        // their old parts go with deleteLater, which only an event handed out by the loop
        // (not code outside it) has carried out while the loop runs.
        QMetaObject::invokeMethod(
            &m_app->window().mainView(), [this, entry] { m_app->window().mainView().openEntry(*entry); },
            Qt::QueuedConnection);
        const bool ready = spinUntil([&] {
            const auto *reader = m_app->window().findChild<nvl::ArticleWidget *>();
            return reader && reader->coordinator().loaded() && reader->coordinator().entryKey() == key;
        });
        if (!ready)
            throw std::runtime_error("an article page never became ready");
    }

private:
    QTemporaryDir m_folder;
    nvl::UserDefaults m_defaults;
    std::unique_ptr<nvl::NorvaleApp> m_app;
};

void BM_ArticleMemoryInWindow(benchmark::State &state)
{
    MemorySample early;
    MemorySample late;
    try {
        const Library &articles = library();
        for (auto _ : state) {
            Program program(articles);
            for (int index = 0; index < lateOpens; ++index) {
                program.open(articles.key(index));
                if (index + 1 == earlyOpens)
                    early = MemorySample::now();
            }
            late = MemorySample::now();
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    early.report(state, "_" + std::to_string(earlyOpens));
    late.report(state, "_" + std::to_string(lateOpens));
}

// One open in a reader view of its own: the next article in, then its page ready.
// Throws when it never gets there.
void open(nvl::ArticleWidget &reader, const nvl::ArticleView &values)
{
    bool ready = false;
    const QMetaObject::Connection connection
        = QObject::connect(&reader.coordinator(), &nvl::ArticleViewCoordinator::pageReady, [&] { ready = true; });
    reader.setArticleView(values);
    const bool done = spinUntil([&] { return ready; });
    QObject::disconnect(connection);
    if (!done)
        throw std::runtime_error("an article page never became ready");
}

void BM_ArticleMemoryFreshReader(benchmark::State &state)
{
    MemorySample early;
    MemorySample late;
    try {
        const Library &articles = library();
        for (auto _ : state) {
            QWidget window;
            window.resize(nvl::ReaderWindow::defaultSize);
            std::unique_ptr<nvl::ArticleWidget> reader;
            window.show();
            spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
            for (int index = 0; index < lateOpens; ++index) {
                reader.reset();
                reader = std::make_unique<nvl::ArticleWidget>(&window);
                reader->resize(window.size());
                reader->show();
                open(*reader, articles.values(index));
                if (index + 1 == earlyOpens)
                    early = MemorySample::now();
            }
            late = MemorySample::now();
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    early.report(state, "_" + std::to_string(earlyOpens));
    late.report(state, "_" + std::to_string(lateOpens));
}

BENCHMARK(BM_ArticleMemoryInWindow)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ArticleMemoryFreshReader)->Unit(benchmark::kSecond)->Iterations(1);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerMemoryRatio("BM_ArticleMemoryInWindow/iterations:1", "resident_500", "resident_50",
          nvl::bench::Goal::memoryAtMost(1.2), "Program memory after 500 article opens in its window against 50")
    && nvl::bench::registerMemoryRatio("BM_ArticleMemoryFreshReader/iterations:1", "resident_500", "resident_50",
        nvl::bench::Goal::memoryAtMost(1.2), "Reader memory, a new reader view for each of 500 opens against 50");

} // namespace
