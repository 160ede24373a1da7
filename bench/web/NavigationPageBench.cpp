// The link directory with 2,000 generated links in mixed scripts (Latin with and without
// accents, Chinese, Thai, Vietnamese), in four sections of five groups.
//
// BM_NavigationFilter: the list for one keystroke of a search, the sections and groups
// rebuilt with the links that match, against the plain tool's scan of the same links:
// QString::contains without regard to case over the unfolded title, summary and address,
// building the same lists. The term matches the same links either way (checked before the
// run), so both sides return the same result. Goal: at most twice the plain scan.
//
// BM_NavigationPage2000: from constructing the page over the directory until it has laid
// out and painted itself once at 1320 × 860, the window's default size. Goal: at most
// 100 ms.
//
// It needs a display like the rest of this program (see ArticleOpenBench.cpp).

#include "PeerRatio.h"
#include "home/navigation/DesktopNavigationView.h"
#include "home/navigation/NavigationSearch.h"
#include "library/LibraryStorage.h"
#include "model/ReaderModel.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "web/ArticleOpenBenchPackage.h"
#include "web/SpinUntil.h"
#include "website/WebsiteTransport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int sectionCount = 4;
constexpr int groupsPerSection = 5;
constexpr int linksPerGroup = 100;
// What the field holds after the keystroke.
const QString keystroke = u"res"_s;

// Half the links are resources (the term in their titles), the others archives whose
// texts do not hold it; summaries and hosts vary the scripts.
QJsonObject generatedLink(int number)
{
    const QString n = QString::number(number);
    static const QStringList summaries {
        u"Một kho tài nguyên mở cho người đọc, số "_s,
        u"常用网站与工具，第 "_s,
        u"แหล่งข้อมูลสำหรับผู้อ่าน ลำดับที่ "_s,
        u"Café notes on open catalogues, number "_s,
    };
    const bool resource = number % 2 == 0;
    return {
        {u"id"_s, QString(u"link-"_s + n)},
        {u"title"_s, QString((resource ? u"Resource "_s : u"Archive "_s) + n + u" · 资料 · ข้อมูล"_s)},
        {u"summary"_s, QString(summaries.at(number % summaries.size()) + n)},
        {u"url"_s, QString(u"https://site-"_s + n + u".example.org/"_s + (resource ? u"open/"_s : u"shelf/"_s) + n)},
    };
}

QByteArray generatedDirectory()
{
    QJsonArray sections;
    int number = 0;
    for (int s = 0; s < sectionCount; ++s) {
        QJsonArray groups;
        for (int g = 0; g < groupsPerSection; ++g) {
            QJsonArray links;
            for (int l = 0; l < linksPerGroup; ++l)
                links.append(generatedLink(number++));
            groups.append(QJsonObject {{u"id"_s, QString(u"g"_s + QString::number(s * groupsPerSection + g))},
                {u"title"_s, QString(u"Group "_s + QString::number(g))}, {u"links"_s, links}});
        }
        sections.append(QJsonObject {{u"id"_s, QString(u"s"_s + QString::number(s))},
            {u"title"_s, QString(u"Section "_s + QString::number(s))}, {u"groups"_s, groups}});
    }
    return QJsonDocument(QJsonObject {{u"en"_s, sections}}).toJson(QJsonDocument::Compact);
}

const nvl::DesktopNavigationSnapshot::Editions &directory()
{
    static const nvl::DesktopNavigationSnapshot::Editions editions
        = nvl::DesktopNavigationSnapshot::decode(generatedDirectory());
    return editions;
}

// The plain tool: case-insensitive containment on the texts as written.
QList<nvl::DesktopNavigationSection> plainFilter(
    const QList<nvl::DesktopNavigationSection> &sections, const QString &query)
{
    const QString term = query.trimmed();
    QList<nvl::DesktopNavigationSection> result;
    for (const nvl::DesktopNavigationSection &section : sections) {
        nvl::DesktopNavigationSection kept {.id = section.id, .title = section.title, .groups = {}};
        for (const nvl::DesktopNavigationGroup &group : section.groups) {
            nvl::DesktopNavigationGroup keptGroup {.id = group.id, .title = group.title, .links = {}};
            for (const nvl::DesktopNavigationLink &link : group.links) {
                if (link.title.contains(term, Qt::CaseInsensitive) || link.summary.contains(term, Qt::CaseInsensitive)
                    || link.url.text().contains(term, Qt::CaseInsensitive))
                    keptGroup.links.append(link);
            }
            if (!keptGroup.links.isEmpty())
                kept.groups.append(std::move(keptGroup));
        }
        if (!kept.groups.isEmpty())
            result.append(std::move(kept));
    }
    return result;
}

QStringList linkIds(const QList<nvl::DesktopNavigationSection> &sections)
{
    QStringList ids;
    for (const nvl::DesktopNavigationSection &section : sections) {
        for (const nvl::DesktopNavigationGroup &group : section.groups) {
            for (const nvl::DesktopNavigationLink &link : group.links)
                ids.append(link.id);
        }
    }
    return ids;
}

bool sidesAgree(benchmark::State &state, const QList<nvl::DesktopNavigationSection> &sections)
{
    const QStringList product = linkIds(nvl::NavigationSearch::filtered(sections, std::nullopt, keystroke));
    const QStringList plain = linkIds(plainFilter(sections, keystroke));
    if (nvl::DesktopNavigationSnapshot::linkCount(sections) != 2000 || product != plain || product.size() != 1000) {
        state.SkipWithError("the two filters do not list the same 1,000 of 2,000 links");
        return false;
    }
    return true;
}

void BM_NavigationFilter(benchmark::State &state)
{
    const QList<nvl::DesktopNavigationSection> sections = directory().value(u"en"_s);
    if (!sidesAgree(state, sections))
        return;
    for (auto _ : state) {
        QList<nvl::DesktopNavigationSection> listed
            = nvl::NavigationSearch::filtered(sections, std::nullopt, keystroke);
        benchmark::DoNotOptimize(listed);
    }
}

void BM_NavigationFilterPlainContains(benchmark::State &state)
{
    const QList<nvl::DesktopNavigationSection> sections = directory().value(u"en"_s);
    if (!sidesAgree(state, sections))
        return;
    for (auto _ : state) {
        QList<nvl::DesktopNavigationSection> listed = plainFilter(sections, keystroke);
        benchmark::DoNotOptimize(listed);
    }
}

BENCHMARK(BM_NavigationFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationFilterPlainContains)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool filterRatio
    = nvl::bench::registerPeerRatio("BM_NavigationFilter", "BM_NavigationFilterPlainContains",
        nvl::bench::Goal::timeAtMost(2.0), "Link directory filter, one keystroke over 2,000 links");

// An English model over the smallest library, as the page reads its language, texts and
// opener from it.
struct PageSetup
{
    QTemporaryDir dir;
    std::unique_ptr<nvl::UserDefaults> defaults;
    std::unique_ptr<nvl::Appearance> appearance;
    nvl::ManualClock clock;
    std::unique_ptr<nvl::ReaderModel> model;

    PageSetup()
    {
        const QString packagePath = dir.filePath(u"Library.sqlite"_s);
        nvl::package::writePackage(packagePath, nvl::bench::openArticlePackage({}));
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
    }
};

void BM_NavigationPage2000(benchmark::State &state)
{
    PageSetup setup;
    if (nvl::DesktopNavigationSnapshot::linkCount(directory().value(u"en"_s)) != 2000) {
        state.SkipWithError("the generated directory does not hold 2,000 links");
        return;
    }
    // The window the page is shown in, as the main view's content area holds it.
    QWidget window;
    window.resize(1320, 860);
    window.show();
    nvl::bench::spinUntil([&window] { return window.isVisible(); });
    qsizetype total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *view = new nvl::DesktopNavigationView(*setup.model, *setup.appearance, directory(), {}, &window);
        view->setGeometry(window.rect());
        view->show();
        // Lays the page out, then draws it as the window would: every widget in view.
        QCoreApplication::sendPostedEvents();
        view->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        total = view->total();
        delete view;
    }
    state.counters["links"] = double(total);
}

BENCHMARK(BM_NavigationPage2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] const bool pageLimit = nvl::bench::registerTimeLimit(
    "BM_NavigationPage2000/iterations:20/manual_time", 0.100, "Link directory page of 2,000 links, built and painted");

} // namespace
