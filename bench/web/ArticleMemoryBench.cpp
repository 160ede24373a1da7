// The memory of the reader as articles are opened one after another: one ArticleWidget in a
// shown window (argument 0), or a new one for every open (argument 1, as when the reading
// page is built again), opens 500 different articles of a generated package of about 5,000 entries
// in turn, each with a few images of its own, and each open waits for its page to be
// ready (the coordinator's pageReady, which follows the page's loadFinished). The
// resident memory of the process after the 500th open is compared with that after the
// 50th, in the same run (goal: at most 1.2 times). The anonymous and shared parts and the
// C++ heap (in use and kept free by the allocator) are reported beside it.
//
// Run with the other web benchmarks (see ArticleOpenBench.cpp), or alone:
//   nvl_web_bench --benchmark_filter=ArticleMemory

#include "GeneratedPackage.h"
#include "PeerRatio.h"
#include "library/LibraryDatabase.h"
#include "model/Copy.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReaderDocument.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/SpinUntil.h"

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

// The process's memory at one moment, in bytes.
struct MemorySample
{
    double resident = 0;
    double anonymous = 0;
    double shared = 0;
    double heapInUse = 0;
    double heapFree = 0;

    static MemorySample now()
    {
        MemorySample sample;
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read /proc/self/status");
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            const double bytes = fields.at(1).toDouble() * 1024;
            if (fields.first() == "VmRSS:")
                sample.resident = bytes;
            else if (fields.first() == "RssAnon:")
                sample.anonymous = bytes;
            else if (fields.first() == "RssShmem:")
                sample.shared = bytes;
        }
        const struct mallinfo2 heap = mallinfo2();
        sample.heapInUse = double(heap.uordblks + heap.hblkhd);
        sample.heapFree = double(heap.fordblks);
        return sample;
    }

    void report(benchmark::State &state, const std::string &suffix) const
    {
        state.counters["resident" + suffix] = resident;
        state.counters["anonymous" + suffix] = anonymous;
        state.counters["shared" + suffix] = shared;
        state.counters["heapInUse" + suffix] = heapInUse;
        state.counters["heapFree" + suffix] = heapFree;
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
        const QString path = m_folder.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(path, content);
        m_database = std::make_shared<const nvl::LibraryDatabase>(QUrl::fromLocalFile(path), false);
    }

    qsizetype size() const { return m_keys.size(); }

    nvl::ArticleView values(qsizetype index) const
    {
        const nvl::RecordKey &key = m_keys.at(index % m_keys.size());
        nvl::ArticleView values;
        values.document.entry = m_database->entry(key).value();
        values.document.article = m_database->article(key);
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

// One open: the next article in, then its page ready. Throws when it never gets there.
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

void BM_ArticleMemory(benchmark::State &state)
{
    MemorySample early;
    MemorySample late;
    try {
        static const Library library;
        if (library.size() < lateOpens)
            throw std::logic_error("the package holds too few articles");
        for (auto _ : state) {
            QWidget window;
            window.resize(1320, 900);
            auto *reader = new nvl::ArticleWidget(&window);
            reader->resize(window.size());
            window.show();
            spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
            // Argument 1: every open in a new reader view, as when the reading page is
            // built again (a new profile, page and view each time).
            const bool fresh = state.range(0) == 1;
            for (int index = 0; index < lateOpens; ++index) {
                if (fresh && index > 0) {
                    delete reader;
                    reader = new nvl::ArticleWidget(&window);
                    reader->resize(window.size());
                    reader->show();
                }
                open(*reader, library.values(index));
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

BENCHMARK(BM_ArticleMemory)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerMemoryRatio("BM_ArticleMemory/0/iterations:1", "resident_500", "resident_50",
          nvl::bench::Goal::memoryAtMost(1.2), "Reader memory after 500 article opens against 50")
    && nvl::bench::registerMemoryRatio("BM_ArticleMemory/1/iterations:1", "resident_500", "resident_50",
        nvl::bench::Goal::memoryAtMost(1.2), "Reader memory, a new reader view for each of 500 opens against 50");

} // namespace
