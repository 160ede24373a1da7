// A collection page of 150 keys, the most the recent list holds: from constructing the
// recent page over a model whose reading state lists 150 English entries (each opened on
// one of ten days, with a reading progress) until the page has laid out and painted
// itself once at 1100 × 900, in the list style with its date headers and in the grid.
// The model, its library and the reading state are made once; every iteration builds a
// new page, as the main view does when the route is shown. Goal: at most 100 ms.
//
// It needs a display like the rest of this program (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "home/collections/DesktopCollectionView.h"
#include "library/LibraryStorage.h"
#include "model/ReaderModel.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/SpinUntil.h"
#include "website/WebsiteTransport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int keyCount = 150;
const QList<nvl::Shelf> shelves {
    nvl::Shelf::journal, nvl::Shelf::papers, nvl::Shelf::books, nvl::Shelf::blog, nvl::Shelf::meditation};

QString entryPath(int index)
{
    return u"/"_s + raw(shelves.at(index % shelves.size())) + u"/collection-"_s + QString::number(index) + u'/';
}

// The library with 150 English entries beside the filler records, and a reading state
// whose recent and saved lists hold all of them.
struct CollectionSetup
{
    QTemporaryDir dir;
    std::unique_ptr<nvl::UserDefaults> defaults;
    std::unique_ptr<nvl::Appearance> appearance;
    nvl::ManualClock clock;
    std::unique_ptr<nvl::ReaderModel> model;

    CollectionSetup()
    {
        nvl::package::PackageContent content = nvl::bench::openArticlePackage({});
        for (int index = 0; index < keyCount; ++index) {
            nvl::package::PackageEntry entry;
            entry.locale = u"en"_s;
            entry.id = entryPath(index);
            entry.section = raw(shelves.at(index % shelves.size()));
            entry.title = u"A collected essay on slow reading, number "_s + QString::number(index);
            entry.summary = u"What stays with a reader after the page is turned, and what the margins keep "_s
                + u"of an afternoon spent with one book. Entry "_s + QString::number(index) + u'.';
            entry.category = index % 3 == 0 ? QString() : u"Method"_s;
            entry.date = u"2026-0"_s + QString::number(1 + index % 9) + u"-1"_s + QString::number(index % 10);
            entry.url = u"https://norvale.example/en"_s + entryPath(index);
            entry.body = u"<p>Body.</p>"_s;
            content.entries.append(entry);
        }
        content.setMeta(u"counts"_s, nvl::package::countsJson(content.entries));
        const QString packagePath = dir.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(packagePath, content);

        const nvl::LibraryStorage storage {
            QUrl::fromLocalFile(dir.filePath(u"support"_s) + u'/'), QUrl::fromLocalFile(packagePath)};
        nvl::ReadingState state;
        state.language = nvl::Language::en;
        state.visitedAt.emplace();
        const QDateTime now(QDate(2026, 9, 20), QTime(18, 0), Qt::UTC);
        for (int index = 0; index < keyCount; ++index) {
            const nvl::RecordKey key {nvl::Language::en, entryPath(index)};
            state.recent.append(key);
            state.saved.append(key);
            state.visitedAt->insert(key.id(), now.addSecs(-index * 4 * 3600));
            state.progress.insert(key.id(), (index % 100) / 100.0);
        }
        storage.save(state);

        defaults = std::make_unique<nvl::UserDefaults>(dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<nvl::Appearance>(*defaults);
        auto transport = std::make_shared<nvl::WebsiteTransport>();
        model = std::make_unique<nvl::ReaderModel>(storage, nvl::UpdateClient(transport), nvl::ReaderCatalogClient(),
            nvl::BundleInfo(), transport, nullptr, clock);
        nvl::bench::spinUntil([this] { return !model->listing(); });
    }
};

void BM_CollectionPage150(benchmark::State &state)
{
    CollectionSetup setup;
    if (!setup.model->database()) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    const auto style = nvl::CollectionStyle(state.range(0));
    setup.defaults->set(nvl::DesktopCollectionView::styleKey, raw(style));
    // The window the page is shown in, as the main view's content area holds it.
    QWidget window;
    window.resize(1100, 900);
    window.show();
    nvl::bench::spinUntil([&window] { return window.isVisible(); });
    qsizetype listed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *view = new nvl::DesktopCollectionView(
            *setup.model, nvl::Shelf::recent, [](const nvl::Entry &) {}, *setup.appearance, *setup.defaults,
            QTimeZone(0), &window);
        view->setGeometry(window.rect());
        view->show();
        // Lays the page out, then draws it as the window would: every widget in view.
        QCoreApplication::sendPostedEvents();
        view->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        listed = view->entries().size();
        delete view;
    }
    state.counters["entries"] = double(listed);
}

BENCHMARK(BM_CollectionPage150)
    ->Arg(int(nvl::CollectionStyle::list))
    ->Arg(int(nvl::CollectionStyle::grid))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

[[maybe_unused]] const bool limits = nvl::bench::registerTimeLimit("BM_CollectionPage150/0/iterations:20/manual_time",
                                         0.100, "Collection page of 150 keys, list with date headers")
    && nvl::bench::registerTimeLimit(
        "BM_CollectionPage150/3/iterations:20/manual_time", 0.100, "Collection page of 150 keys, grid");

} // namespace
