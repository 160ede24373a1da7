// The reflections page over a meditation shelf of 2,000 reflections (the cap of the
// library's browse), in English and in Thai, over twelve themes:
// - the page built and painted once at 1320 × 860 in a shown window, as the main view
//   builds it when the route is first shown (goal: at most 100 ms), with the library's
//   categories and browse alone, the page's reads, measured beside it;
// - one scroll frame (about three cards down, the page painted again; goal: at most 8 ms);
// - the rebuild on a change of the interface language, painted again (goal: it blocks the
//   main thread no longer than the first build).
// The model and its library are made once. Runs in the nvl_web_bench program (see
// ArticleOpenBench.cpp for how); these benchmarks alone with --benchmark_filter=Reflections.

#include "PeerRatio.h"
#include "about/reflections/DesktopReflectionView.h"
#include "about/reflections/ReflectionList.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "model/ReaderModel.h"
#include "package/LibraryPackageWriter.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/SpinUntil.h"
#include "website/WebsiteTransport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int shelfSize = nvl::LibraryDatabase::rowLimit;
constexpr int themeCount = 12;

nvl::package::PackageEntry reflection(nvl::Language language, int index)
{
    const QString hex = index == 7 ? u"072062ac"_s : QString::asprintf("%08x", 0x10000000 + index);
    const QString path = u"/meditation/#"_s + hex;
    nvl::package::PackageEntry entry;
    entry.locale = raw(language);
    entry.id = path;
    entry.section = u"meditation"_s;
    const bool thai = language == nvl::Language::th;
    entry.title = thai ? u"บทใคร่ครวญที่ %1 ว่าด้วยความช้าและความสงบ"_s.arg(index)
                       : u"Reflection %1 on slowness and quiet"_s.arg(index);
    if (index % 9 != 0) {
        entry.summary = thai
            ? u"ความคิดสั้น ๆ ว่าด้วยการฟัง การรอ และสิ่งที่เหลืออยู่เมื่อวันหนึ่งผ่านไป บทที่ %1"_s.arg(index)
            : u"A short thought on listening, waiting and what remains when a day has passed. Note %1."_s.arg(index);
    }
    entry.category = (thai ? u"หัวข้อ %1"_s : u"Theme %1"_s).arg(index % themeCount + 1);
    if (index % 5 == 0)
        entry.category += u" · more"_s;
    entry.date = QDate(2026, 9, 1).addDays(-index).toString(Qt::ISODate);
    entry.url = u"https://norvale.example/"_s + raw(language) + path;
    entry.body = u"<p>Body.</p>"_s;
    return entry;
}

// The model over a library whose meditation shelf holds 2,000 reflections in English and
// in Thai, with the filler records of the article benchmarks.
struct ReflectionsSetup
{
    QTemporaryDir dir;
    std::unique_ptr<nvl::UserDefaults> defaults;
    std::unique_ptr<nvl::Appearance> appearance;
    nvl::ManualClock clock;
    std::unique_ptr<nvl::ReaderModel> model;
    QWidget window;

    ReflectionsSetup()
    {
        nvl::package::PackageContent content = nvl::bench::openArticlePackage({});
        for (const nvl::Language language : {nvl::Language::en, nvl::Language::th}) {
            for (int index = 0; index < shelfSize; ++index)
                content.entries.append(reflection(language, index));
        }
        content.setMeta(u"counts"_s, nvl::package::countsJson(content.entries));
        const QString packagePath = dir.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(packagePath, content);

        const nvl::LibraryStorage storage {
            QUrl::fromLocalFile(dir.filePath(u"support"_s) + u'/'), QUrl::fromLocalFile(packagePath)};
        nvl::ReadingState state;
        state.language = nvl::Language::en;
        storage.save(state);
        defaults = std::make_unique<nvl::UserDefaults>(dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<nvl::Appearance>(*defaults);
        auto transport = std::make_shared<nvl::WebsiteTransport>();
        model = std::make_unique<nvl::ReaderModel>(storage, nvl::UpdateClient(transport), nvl::ReaderCatalogClient(),
            nvl::BundleInfo(), transport, nullptr, clock);
        nvl::bench::spinUntil([this] { return !model->listing(); });

        // The main view's content area the page is shown in.
        window.resize(1320, 860);
        window.show();
        nvl::bench::spinUntil([this] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    }

    // The page, laid out and painted once as the window shows it.
    nvl::DesktopReflectionView *build()
    {
        auto *view = new nvl::DesktopReflectionView(
            *model, [](const nvl::Entry &) {}, *appearance, &window);
        view->setGeometry(window.rect());
        view->show();
        QCoreApplication::sendPostedEvents();
        view->repaint();
        return view;
    }

    // What the page reads of the library: the themes and the whole shelf.
    qsizetype read() const
    {
        const nvl::LibraryDatabase &database = *model->database();
        const QStringList themes = database.categories(model->language(), nvl::Shelf::meditation);
        const QList<nvl::Entry> shelf
            = database.browse(model->language(), nvl::Shelf::meditation, QString(), std::nullopt, false);
        return themes.size() + shelf.size();
    }
};

bool checked(benchmark::State &state, ReflectionsSetup &setup)
{
    if (!setup.model->database()) {
        state.SkipWithError("the generated package did not open");
        return false;
    }
    if (setup.read() != themeCount + shelfSize) {
        state.SkipWithError("the shelf does not hold 2,000 reflections over twelve themes");
        return false;
    }
    return true;
}

void BM_ReflectionsPageBuild(benchmark::State &state)
{
    ReflectionsSetup setup;
    if (!checked(state, setup))
        return;
    // English and Thai in turns, as the language change below alternates them.
    qsizetype listed = 0;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.model->setLanguage(turn++ % 2 ? nvl::Language::th : nvl::Language::en);
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        nvl::DesktopReflectionView *view = setup.build();
        listed = view->list()->entries().size();
        state.PauseTiming();
        delete view;
        state.ResumeTiming();
    }
    if (listed != shelfSize - 1)
        state.SkipWithError("the page does not list the shelf without its featured reflection");
    state.counters["listed"] = double(listed);
}

void BM_ReflectionsLibraryReads(benchmark::State &state)
{
    ReflectionsSetup setup;
    if (!checked(state, setup))
        return;
    setup.model->setLanguage(nvl::Language::en);
    qsizetype read = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(read = setup.read());
    state.counters["rows"] = double(read);
}

void BM_ReflectionsScrollFrame(benchmark::State &state)
{
    ReflectionsSetup setup;
    if (!checked(state, setup))
        return;
    setup.model->setLanguage(nvl::Language::en);
    std::unique_ptr<nvl::DesktopReflectionView> view(setup.build());
    QScrollBar &bar = *view->scrollArea()->verticalScrollBar();
    constexpr int step = 3 * 130;
    for (auto _ : state) {
        int next = bar.value() + step;
        if (next > bar.maximum())
            next = 0;
        bar.setValue(next);
        // The list measures the cards coming into view; the page takes its new height.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->scrollArea()->viewport()->repaint();
    }
    state.counters["range"] = double(bar.maximum());
}

void BM_ReflectionsLanguageRebuild(benchmark::State &state)
{
    ReflectionsSetup setup;
    if (!checked(state, setup))
        return;
    setup.model->setLanguage(nvl::Language::en);
    std::unique_ptr<nvl::DesktopReflectionView> view(setup.build());
    int turn = 0;
    for (auto _ : state) {
        setup.model->setLanguage(turn++ % 2 ? nvl::Language::en : nvl::Language::th);
        QCoreApplication::sendPostedEvents();
        view->repaint();
    }
    if (view->list()->entries().size() != shelfSize - 1)
        state.SkipWithError("the rebuilt page does not list the shelf");
}

} // namespace

BENCHMARK(BM_ReflectionsPageBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReflectionsLibraryReads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReflectionsScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReflectionsLanguageRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] static const bool reflectionsLimits
    = nvl::bench::registerTimeLimit("BM_ReflectionsPageBuild/min_time:1.000/real_time", 0.100,
          "Reflections page of 2,000 reflections: build and first paint")
    && nvl::bench::registerPeerRatio("BM_ReflectionsPageBuild/min_time:1.000/real_time",
        "BM_ReflectionsLibraryReads/min_time:1.000/real_time", {},
        "Reflections page build against its library reads alone")
    && nvl::bench::registerTimeLimit("BM_ReflectionsScrollFrame/min_time:1.000/real_time", 0.008,
        "Reflections page of 2,000 reflections: one scroll frame")
    && nvl::bench::registerPeerRatio("BM_ReflectionsLanguageRebuild/min_time:1.000/real_time",
        "BM_ReflectionsPageBuild/min_time:1.000/real_time", nvl::bench::Goal::timeAtMost(1.0),
        "Reflections page: rebuild on a language change against the first build");
