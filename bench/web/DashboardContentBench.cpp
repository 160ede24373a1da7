// The dashboard's content page on the largest valid snapshot (`worst`), in the nvl_web_bench
// program (see ArticleOpenBench.cpp), alone with --benchmark_filter=DashboardContent.
//
// BM_DashboardContentPage: the screen, loaded and showing the overview, turns to the content
// page: the page built from the report (the router's report is the overview's, already
// built), laid out and painted at 1320 × 860. Goal: at most 100 ms.
// BM_DashboardContentPlain: its floor, the plain tool's least work for the same picture: the
// same panels, treemap tiles, top rows, matrix cells and notes drawn straight into the same
// image with QPainter, without widgets.
// BM_DashboardTreemapResize: one step of a window resize: the treemap one point wider or
// narrower, laid out again and its panel painted. Goal: at most 8 ms, half a 60 Hz frame.
// BM_DashboardTreemapPlain: its floor, the same two-level layout and the same rectangles
// filled into the same image.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/charts/DesktopDashboardTreemap.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardContentPage.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "platform/ui/ReduceMotion.h"
#include "web/SpinUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

namespace theme = nvl::DesktopDashboardTheme;

// Both sides of the page comparison paint into an image of exactly this size, so a change here
// moves the measured page and its floor together. The fixed coordinates in drawPlainPage are
// chosen for it and must be adapted by hand.
const QSize windowSize(1320, 860);
const QSize treemapSize(520, 236);

// Decoded on the first call and then shared by the benchmarks of this file, so no timed loop pays
// for the decoding once setup has called it.
const nvl::DesktopDashboardResult &worstResult()
{
    static const nvl::DesktopDashboardResult result {
        .snapshot = nvl::DesktopDashboardSnapshot::decode(
            nvl::snapshots::worst({nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()}))};
    return result;
}

const nvl::DesktopDashboardReport &worstReport()
{
    static const nvl::DesktopDashboardReport report = nvl::report(worstResult().snapshot, u"all"_s);
    return report;
}

// --- The page ----------------------------------------------------------------------------------

struct Screen
{
    std::unique_ptr<nvl::DesktopDashboardContentView> view;
    // Premultiplied ARGB32 is a format QPainter draws into quickly, and the plain drawing uses the
    // same one, so the pixel format gives neither side an advantage.
    QImage image {windowSize, QImage::Format_ARGB32_Premultiplied};
};

// Sets the reduce-motion override before the view exists and leaves it on, because the screen is
// still used after the return. The caller has to lift it with setOverride(std::nullopt).
std::unique_ptr<Screen> loadedScreen()
{
    nvl::ReduceMotion::setOverride(true);
    auto screen = std::make_unique<Screen>();
    const nvl::DesktopDashboardResult result = worstResult();
    // The loader keeps its own copy of the result in the lambda. The coroutine reads that copy
    // through the lambda object, not from its own frame, so the lambda must outlive the running
    // task.
    screen->view = std::make_unique<nvl::DesktopDashboardContentView>(nvl::DesktopDashboardLanguage::en,
        [result](std::stop_token) -> QCoro::Task<nvl::DesktopDashboardResult> { co_return result; });
    // Must be set before show(): the widget then counts as visible and gets its layout and events,
    // but no window appears on the screen.
    screen->view->setAttribute(Qt::WA_DontShowOnScreen);
    screen->view->resize(windowSize);
    screen->view->show();
    // The loaded result is taken once its report is built on a worker thread.
    nvl::bench::spinUntil([&screen] { return !screen->view->isLoading(); });
    // Delivers the layout requests already queued for all objects now, instead of leaving them to
    // a later turn of the event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The end of loading alone does not prove success, so an absent result stops the benchmark
    // here rather than letting it time an empty screen.
    if (!screen->view->result())
        throw std::logic_error("the screen did not take the worst snapshot");
    return screen;
}

// The timed step of the page benchmark. It runs without turning the event loop: the page change,
// the queued layout and the painting of the whole widget tree happen one after the other on this
// thread.
void showContent(Screen &screen)
{
    screen.view->setPage(nvl::DashboardPage::content);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    screen.view->render(&screen.image);
}

void BM_DashboardContentPage(benchmark::State &state)
{
    const auto screen = loadedScreen();
    // One untimed turn first, so the checks below have a content page to search and first-use
    // costs stay out of the measurement.
    showContent(*screen);
    auto *treemap = screen->view->findChild<nvl::DesktopDashboardTreemap *>(u"dashboard-treemap"_s);
    if (!treemap || treemap->sectionTiles().isEmpty()
        || !screen->view->findChild<nvl::DesktopDashboardLanguageMatrix *>(u"dashboard-language-matrix"_s))
        throw std::logic_error("the content page of the worst snapshot has no treemap or matrix");
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass has to start from another page, or setPage in showContent would have no change
        // to make. The overview's own layout is flushed while the clock is paused, so it is not
        // charged to the content page.
        screen->view->setPage(nvl::DashboardPage::overview);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.ResumeTiming();
        showContent(*screen);
        benchmark::DoNotOptimize(screen->image.constBits());
    }
    // The override is global to the program, so it is lifted for the benchmarks that run after
    // this one.
    nvl::ReduceMotion::setOverride(std::nullopt);
}

// What the plain drawing draws: the counts the check compares with the page's widgets.
struct Drawn
{
    qsizetype tiles = 0;
    // Counts every pair of row and column, including those drawn as a dash: 4 rows and 5 columns
    // give 20.
    qsizetype cells = 0;
};

Drawn drawPlainPage(QImage &image, const QList<nvl::DesktopDashboardContentTile> &tiles,
    const QList<nvl::DesktopDashboardLanguageCell> &cells)
{
    Drawn drawn;
    // The image is reused between passes. Without this fill the translucent tints and smoothed
    // edges would blend with the previous picture.
    image.fill(theme::background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    painter.setFont(font);
    const QRectF left(45, 120, 538, 760);
    const QRectF right(597, 120, 538, 760);
    painter.setPen(theme::line);
    painter.setBrush(theme::surface);
    painter.drawRoundedRect(left, 20, 20);
    painter.drawRoundedRect(right, 20, 20);
    painter.setPen(theme::ink);
    painter.drawText(left.adjusted(18, 18, 0, 0).topLeft(), u"Content attention"_s);
    painter.drawText(right.adjusted(18, 18, 0, 0).topLeft(), u"Content language matrix"_s);

    // The treemap: the same two-level map, its tiles filled and labelled.
    const QPointF origin(63, 200);
    // The layout is computed on every call on purpose of the comparison: the page has to lay out
    // its treemap too, so the floor includes that work.
    const nvl::TreemapLayout::SiteMap map = nvl::TreemapLayout::siteMap(tiles, treemapSize);
    for (const auto &placed : map.sections) {
        // One point is taken off each side, which leaves two points between neighbours: tiles at 0
        // to 100 and 100 to 200 fill 1 to 99 and 101 to 199.
        const QRectF rect = placed.rect.translated(origin).adjusted(1, 1, -1, -1);
        painter.fillRect(rect, nvl::dashboardSiteColor(placed.tile.site));
        if (nvl::TreemapLayout::showsText(placed.rect)) {
            painter.drawText(rect.adjusted(5, 5, -5, -5), Qt::AlignLeft | Qt::AlignTop, placed.tile.title);
            painter.drawText(
                rect.adjusted(5, 22, -5, -5), Qt::AlignLeft | Qt::AlignTop, QString::number(placed.tile.views));
        }
        ++drawn.tiles;
    }
    // Only the order of the result is used, not its rectangles, so a unit square is enough. With
    // fewer than three tiles the loop below draws just those.
    const QList<nvl::TreemapLayout::Placed> top = nvl::TreemapLayout::layout(tiles, QRectF(0, 0, 1, 1));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, top.size()); ++i) {
        const double y = 450 + 50 * double(i);
        painter.drawText(QPointF(origin.x(), y), top[i].tile.title);
        painter.drawText(QPointF(origin.x() + 400, y), QString::number(top[i].tile.views));
    }

    // The matrix: one tinted cell with its number per row and column.
    const QStringList columns = nvl::LanguageMatrixModel::columns(cells);
    const QStringList rows = nvl::LanguageMatrixModel::rows(cells);
    const qint64 maximum = nvl::LanguageMatrixModel::maximum(cells);
    for (qsizetype c = 0; c < columns.size(); ++c)
        painter.drawText(QPointF(727 + 49 * double(c), 200), columns[c].toUpper());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const double y = 210 + 42 * double(r);
        // The row's label comes from the first cell found in any column, since a row may lack a
        // cell in the first one. It stays empty, and no label is drawn, if none is found.
        std::optional<nvl::DesktopDashboardLanguageCell> first;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const auto cell = nvl::LanguageMatrixModel::cell(cells, rows[r], columns[c]);
            if (!first)
                first = cell;
            // The part of the row key before the first slash selects the colour, so a key "a/b"
            // takes the colour of "a".
            QColor tint = nvl::dashboardSiteColor(rows[r].section(u'/', 0, 0));
            // A missing cell and a cell without a value are treated alike here and in the text
            // below. A value of zero is still a value and is drawn as 0, not as a dash.
            tint.setAlphaF(float(nvl::LanguageMatrixModel::tint(cell ? cell->value : std::nullopt, maximum)));
            // Columns are 49 points apart and 44 wide, rows 42 apart and 36 high, leaving gaps of
            // 5 and 6. Column 2 starts at 727 + 98 = 825. The label's 112 points from 615 end
            // where column 0 begins.
            const QRectF face(727 + 49 * double(c), y, 44, 36);
            painter.fillRect(face, tint);
            painter.drawText(
                face, Qt::AlignCenter, cell && cell->value ? QLocale(QLocale::English).toString(*cell->value) : u"—"_s);
            ++drawn.cells;
        }
        if (first)
            painter.drawText(QRectF(615, y, 112, 36), Qt::AlignLeft | Qt::AlignVCenter, first->title);
    }
    painter.setPen(theme::muted);
    painter.drawText(QRectF(63, 800, 500, 40), Qt::TextWordWrap,
        u"Grouped by platform and top-level section. Individual articles are not ranked."_s);
    painter.drawText(QRectF(615, 800, 500, 40), Qt::TextWordWrap,
        u"Unrecognized or unprefixed paths are grouped separately. These are content languages."_s);
    return drawn;
}

void BM_DashboardContentPlain(benchmark::State &state)
{
    const nvl::DesktopDashboardReport &report = worstReport();
    // Tiles and cells are derived once, outside the loop, so the floor holds only layout and
    // drawing, not the work of deriving them from the report.
    const auto tiles = nvl::DashboardContentPage::tiles(report, nvl::DesktopDashboardLanguage::en);
    const auto cells = nvl::DashboardContentPage::cells(report, nvl::DesktopDashboardLanguage::en);
    QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    {
        // Both sides draw the same tiles and cells.
        const auto screen = loadedScreen();
        showContent(*screen);
        auto *treemap = screen->view->findChild<nvl::DesktopDashboardTreemap *>(u"dashboard-treemap"_s);
        auto *matrix = screen->view->findChild<nvl::DesktopDashboardLanguageMatrix *>(u"dashboard-language-matrix"_s);
        // Lifted before the checks, so a throw below does not leave the override on.
        nvl::ReduceMotion::setOverride(std::nullopt);
        if (!treemap || !matrix || treemap->tiles() != tiles)
            throw std::logic_error("the page's treemap is not made of the plain drawing's tiles");
        // Uses the panel's actual size, not treemapSize, so that the section counts compared below
        // come from the same area.
        const nvl::TreemapLayout::SiteMap map = nvl::TreemapLayout::siteMap(tiles, treemap->panel()->size());
        const Drawn drawn = drawPlainPage(image, tiles, cells);
        if (treemap->sectionTiles().size() != map.sections.size() || matrix->tiles().size() != drawn.cells)
            throw std::logic_error("the plain drawing draws other tiles or cells than the page");
    }
    for (auto _ : state) {
        const Drawn drawn = drawPlainPage(image, tiles, cells);
        benchmark::DoNotOptimize(drawn);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// --- The treemap on a resize ---------------------------------------------------------------

struct Treemap
{
    std::unique_ptr<nvl::DesktopDashboardTreemap> view;
    // One point wider than the base size, so the wide step's 521 points fit without being cut off.
    QImage image {treemapSize + QSize(1, 0), QImage::Format_ARGB32_Premultiplied};
    int step = 0;
};

std::unique_ptr<Treemap> shownTreemap()
{
    auto treemap = std::make_unique<Treemap>();
    // Built without a parent, so the unique_ptr is its only owner.
    treemap->view = std::make_unique<nvl::DesktopDashboardTreemap>(
        nvl::DashboardContentPage::tiles(worstReport(), nvl::DesktopDashboardLanguage::en), u"Content attention"_s,
        nvl::DesktopDashboardLanguage::en, nullptr);
    treemap->view->setAttribute(Qt::WA_DontShowOnScreen);
    treemap->view->resize(treemapSize.width(), treemap->view->sizeHint().height());
    treemap->view->show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return treemap;
}

// One step: one point wider, then one narrower, and so on.
void resizeStep(Treemap &treemap)
{
    // Even steps give 521 points and odd ones 520, so every call changes the width. Qt ignores a
    // resize to the same size, and the step would then measure painting alone.
    const int width = treemapSize.width() + (treemap.step++ % 2 == 0 ? 1 : 0);
    // The view is already shown, so the resize event is delivered within this call and the panel
    // can be rendered right after it. The height is kept, so only the width varies.
    treemap.view->resize(width, treemap.view->height());
    // On the narrow step the panel covers 520 of the image's 521 columns; the fill clears what the
    // wide step left in the last one.
    treemap.image.fill(theme::surface);
    treemap.view->panel()->render(&treemap.image);
}

void BM_DashboardTreemapResize(benchmark::State &state)
{
    const auto treemap = shownTreemap();
    resizeStep(*treemap);
    // The first step is the wide one, so the panel must now be 521 points wide. This also shows
    // that the panel takes the view's full width.
    if (treemap->view->panel()->width() != treemapSize.width() + 1 || treemap->view->sectionTiles().isEmpty())
        throw std::logic_error("the treemap did not follow the resize");
    for (auto _ : state) {
        resizeStep(*treemap);
        benchmark::DoNotOptimize(treemap->image.constBits());
    }
}

// Draws the outlines of the blocks first and the section tiles over them. It returns the number of
// sections, which the caller compares with the real treemap.
qsizetype drawPlainTreemap(QImage &image, const QList<nvl::DesktopDashboardContentTile> &tiles, const QSize &size)
{
    image.fill(theme::surface);
    QPainter painter(&image);
    const nvl::TreemapLayout::SiteMap map = nvl::TreemapLayout::siteMap(tiles, size);
    for (const auto &block : map.blocks) {
        painter.setPen(nvl::dashboardSiteColor(block.tile.site));
        painter.drawRect(block.rect.adjusted(1, 1, -1, -1));
    }
    for (const auto &placed : map.sections)
        painter.fillRect(placed.rect.adjusted(1, 1, -1, -1), nvl::dashboardSiteColor(placed.tile.site));
    return map.sections.size();
}

void BM_DashboardTreemapPlain(benchmark::State &state)
{
    const auto tiles = nvl::DashboardContentPage::tiles(worstReport(), nvl::DesktopDashboardLanguage::en);
    QImage image(treemapSize + QSize(1, 0), QImage::Format_ARGB32_Premultiplied);
    {
        const auto treemap = shownTreemap();
        resizeStep(*treemap);
        // Taken after one step, so the check runs at the wide size. The real treemap is destroyed
        // at the end of this block, before the timing starts.
        const QSize size = treemap->view->panel()->size();
        if (drawPlainTreemap(image, tiles, size) != treemap->view->sectionTiles().size())
            throw std::logic_error("the plain drawing fills other tiles than the treemap");
    }
    int step = 0;
    for (auto _ : state) {
        // The same alternation of 521 and 520 points as resizeStep, so no two passes in a row lay
        // out the same size.
        const QSize size(treemapSize.width() + (step++ % 2 == 0 ? 1 : 0), treemapSize.height());
        benchmark::DoNotOptimize(drawPlainTreemap(image, tiles, size));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// MinTime and UseRealTime become part of the benchmark's registered name, as
// "/min_time:2.000/real_time". Changing either here means changing the names given below as well.
BENCHMARK(BM_DashboardContentPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DashboardContentPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardTreemapResize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DashboardTreemapPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Runs during static initialisation, before main. The && registers the second pair only if the
// first call returned true.
[[maybe_unused]] const bool ratios
    = nvl::bench::registerPeerRatio("BM_DashboardContentPage/min_time:2.000/real_time",
          "BM_DashboardContentPlain/min_time:1.000/real_time", {},
          "Dashboard content page, worst snapshot, 1320x860: built and painted vs drawn plainly")
    && nvl::bench::registerPeerRatio("BM_DashboardTreemapResize/min_time:1.000/real_time",
        "BM_DashboardTreemapPlain/min_time:1.000/real_time", {},
        "Dashboard treemap resize step, worst snapshot: relaid out and painted vs plain rectangles");
// Limits are in seconds: 0.100 is 100 ms and 0.008 is 8 ms, although the benchmarks display
// milliseconds.
[[maybe_unused]] const bool limits = nvl::bench::registerTimeLimit("BM_DashboardContentPage/min_time:2.000/real_time",
                                         0.100, "Dashboard content page, worst snapshot, 1320x860 (at most 100 ms)")
    && nvl::bench::registerTimeLimit(
        "BM_DashboardTreemapResize/min_time:1.000/real_time", 0.008, "Dashboard treemap resize step (at most 8 ms)");

} // namespace
