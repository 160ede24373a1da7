// The dashboard's overview page, run in the nvl_web_bench program (see ArticleOpenBench.cpp),
// alone with --benchmark_filter=DashboardOverview: its three blocks built from the report of
// the typical snapshot (all three websites, 90 days) in a 1320 × 860 window's column, laid
// out and first painted into an image. Goal: at most 100 ms. The floor shows the same
// figures as plain labels and the same daily lines as plain polylines, laid out and painted
// at the same size.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DesktopDashboardMetricTile.h"
#include "dashboard/pages/DashboardOverviewPage.h"
#include "library/Site.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Both sides are built at this size, so their images have the same number of pixels to paint.
const QSize windowSize(1320, 860);
// The screen's column: 1140 at most, with its margins of 25.
constexpr int columnMargin = 25;
// This width includes the two margins of 25, so the blocks themselves get 1090.
constexpr int columnWidth = 1140;

// Decoding the snapshot and building the report happen once, on the first call. Both benchmarks
// call this before their timed loop, so neither counts that work, and both read the same report.
const nvl::DesktopDashboardReport &typicalReport()
{
    static const nvl::DesktopDashboardReport report = nvl::report(nvl::DesktopDashboardSnapshot::decode(
        nvl::snapshots::typical({nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()})));
    return report;
}

// The figures the page shows, as the page formats them.
QStringList figures(const nvl::DesktopDashboardReport &report)
{
    const auto language = nvl::DesktopDashboardLanguage::en;
    const auto &metrics = report.metrics;
    // These eight headline figures fill the first two rows of the floor's grid of four columns.
    // checkSameWork compares whole strings, so a format that differs from the page's, even by a
    // separator, counts as a missing figure.
    QStringList texts {nvl::DashboardICU::number(metrics.sessions, language),
        nvl::DashboardICU::number(metrics.views, language), nvl::DashboardICU::number(metrics.activeUsers, language),
        nvl::DashboardICU::percentage(metrics.engagementRate, language),
        nvl::DashboardICU::number(metrics.engagedSessions, language),
        nvl::DashboardICU::decimal(metrics.averageEngagementSeconds, u"s"_s, language),
        nvl::DashboardICU::decimal(nvl::DashboardOverviewPage::viewsPerSession(report), {}, language),
        nvl::DashboardICU::number(metrics.events, language)};
    // Each recent month found adds four texts (its key and three figures), which makes one more
    // grid row. A key without a matching entry in the report's months adds nothing, and the break
    // keeps a repeated month from being listed twice.
    for (const QString &key : report.recentMonths) {
        for (const auto &month : report.months) {
            if (month.month == key) {
                texts << key << nvl::DashboardICU::number(month.metrics.sessions, language)
                      << nvl::DashboardICU::number(month.metrics.views, language)
                      << nvl::DashboardICU::number(month.metrics.activeUsers, language);
                break;
            }
        }
    }
    return texts;
}

// A window of the screen's size holding `content` in the screen's column.
std::unique_ptr<QWidget> window()
{
    auto host = std::make_unique<QWidget>();
    // With this attribute show() still lays the widget out and marks it visible, but no window
    // appears on the display.
    host->setAttribute(Qt::WA_DontShowOnScreen);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, nvl::DesktopDashboardTheme::background);
    host->setPalette(palette);
    host->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(host.get());
    // At 1320 wide this gives (1320 - 1140) / 2 + 25 = 115 on each side, which leaves 1090 for the
    // blocks. In a window narrower than the column the plain margin of 25 takes over.
    const int side = std::max(columnMargin, (windowSize.width() - columnWidth) / 2 + columnMargin);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(20);
    host->resize(windowSize);
    return host;
}

// Call this once per host and after its last block is added: the stretch has to come last to take
// up the spare height below the blocks. The cast relies on window() having installed a
// QVBoxLayout.
QImage shown(QWidget &host)
{
    static_cast<QVBoxLayout *>(host.layout())->addStretch(1);
    host.show();
    // Layout requests are posted events and no event loop runs here, so they are delivered by
    // hand. Otherwise render() could draw blocks at sizes that are not yet settled.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A new QImage of this kind has uninitialised pixels; the host's background, drawn first by
    // render(), is what lies under the blocks.
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    host.render(&image);
    return image;
}

// The product: the overview's blocks as the router builds them.
std::pair<std::unique_ptr<QWidget>, QImage> overviewPage(const nvl::DesktopDashboardReport &report)
{
    auto host = window();
    const nvl::DashboardOverviewPage page(report, nvl::DesktopDashboardLanguage::en, u"all"_s, [](auto) {});
    auto *layout = static_cast<QVBoxLayout *>(host->layout());
    layout->addWidget(page.kpis(true, host.get()));
    // The data brief can be null, and the column then holds just the other two blocks.
    if (QWidget *brief = page.dataBrief(host.get()))
        layout->addWidget(brief);
    layout->addWidget(page.overview(true, host.get()));
    QImage image = shown(*host);
    // The host is returned with its image so that checkSameWork can read its widgets. In the timed
    // loops the pair dies at the end of each pass, so tearing the widgets down is part of the
    // measured time.
    return {std::move(host), std::move(image)};
}

// The floor's lines: every website's days as one opaque polyline per run of days.
class PlainLines final : public QWidget
{
public:
    PlainLines(const nvl::DesktopDashboardReport &report, QWidget *parent)
        : QWidget(parent)
        , m_points(nvl::DashboardOverviewPage::chartPoints(report))
    {
        setFixedHeight(226);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_points.isEmpty())
            return;
        // The top starts at 1, not 0, so a report whose values are all zero draws along the bottom
        // edge instead of dividing by zero.
        qint64 first = m_points.front().date.toMSecsSinceEpoch(), last = first, top = 1;
        for (const auto &point : m_points) {
            first = std::min(first, point.date.toMSecsSinceEpoch());
            last = std::max(last, point.date.toMSecsSinceEpoch());
            top = std::max(top, point.value);
        }
        QHash<QString, QList<QPointF>> series;
        QStringList keys;
        for (const auto &point : m_points) {
            const QString key = point.site + u'/' + QString::number(point.segment);
            // QHash has no fixed order, so the keys are kept apart in order of first appearance,
            // which also sets the order of drawing. The test must come before series[key], which
            // inserts the key.
            if (!series.contains(key))
                keys << key;
            // Dates map linearly to the width and values to the height, measured up from the
            // bottom. In a widget 1090 wide and 226 high, a point halfway through the period with
            // half the top value lands at (545, 113). If all points share one date, they go to the
            // middle.
            const double x = last > first ? double(point.date.toMSecsSinceEpoch() - first) / double(last - first) : 0.5;
            series[key] << QPointF(x * width(), height() - double(point.value) / double(top) * height());
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QString &key : keys) {
            // The part before the slash is the website, which picks the colour. Runs of one
            // website thus share a colour but stay separate lines, with no stroke across the gap
            // between them.
            painter.setPen(QPen(nvl::DesktopDashboardTheme::siteColor(key.section(u'/', 0, 0)), 2));
            painter.drawPolyline(series[key].data(), int(series[key].size()));
        }
    }

private:
    QList<nvl::DesktopDashboardChartPoint> m_points;
};

std::pair<std::unique_ptr<QWidget>, QImage> plainPage(const nvl::DesktopDashboardReport &report)
{
    auto host = window();
    auto *grid = new QWidget(host.get());
    auto *cells = new QGridLayout(grid);
    const QStringList texts = figures(report);
    // Texts fill the grid row by row: index 8, the first month's key, goes to row 2, column 0.
    for (int i = 0; i < int(texts.size()); ++i) {
        auto *label = new QLabel(texts[i], grid);
        label->setTextFormat(Qt::PlainText);
        cells->addWidget(label, i / 4, i % 4);
    }
    auto *layout = static_cast<QVBoxLayout *>(host->layout());
    layout->addWidget(grid);
    layout->addWidget(new PlainLines(report, host.get()));
    QImage image = shown(*host);
    return {std::move(host), std::move(image)};
}

// Gathers texts from wherever a block may hold its figure. Empty and repeated entries do no harm,
// since the caller only asks whether a figure is in the list.
QStringList shownTexts(const QWidget &host)
{
    QStringList texts;
    for (const QLabel *label : host.findChildren<QLabel *>())
        texts << label->text();
    // A metric block gives its figure as the element's value.
    for (const QWidget *widget : host.findChildren<QWidget *>())
        texts << widget->accessibleDescription() << nvl::dashboardAccessibleValue(widget);
    for (const auto *tile : host.findChildren<nvl::DesktopDashboardMetricTile *>())
        texts << tile->value();
    return texts;
}

// Both sides show every figure and paint the lines in the websites' colours.
void checkSameWork(const nvl::DesktopDashboardReport &report)
{
    const auto product = overviewPage(report);
    const auto floor = plainPage(report);
    const QStringList productTexts = shownTexts(*product.first);
    const QStringList floorTexts = shownTexts(*floor.first);
    for (const QString &figure : figures(report)) {
        if (!productTexts.contains(figure) || !floorTexts.contains(figure))
            throw std::logic_error("a figure is missing on one side: " + figure.toStdString());
    }
    for (const QImage &image : {product.second, floor.second}) {
        bool cyan = false;
        // The scan stops at the first pixel of exactly this colour. Antialiased edge pixels are
        // blended and do not match, so some pixel must be fully covered.
        for (int y = 0; y < image.height() && !cyan; ++y)
            for (int x = 0; x < image.width() && !cyan; ++x)
                cyan = image.pixelColor(x, y) == nvl::DesktopDashboardTheme::cyan;
        if (!cyan)
            throw std::logic_error("a side did not paint the asset line");
    }
    // Guards the size of the workload: with fewer than 200 points the timings would describe a
    // lighter page.
    if (nvl::DashboardOverviewPage::chartPoints(report).size() < 200)
        throw std::logic_error("the typical report has fewer days than expected");
}

// The check builds both pages once before the loop, so a page that lacks a figure throws before
// anything is timed, and the first build of each stays out of the result.
void BM_DashboardOverviewPage(benchmark::State &state)
{
    const nvl::DesktopDashboardReport &report = typicalReport();
    checkSameWork(report);
    for (auto _ : state) {
        auto painted = overviewPage(report);
        benchmark::DoNotOptimize(painted.second.constBits());
    }
}

void BM_DashboardOverviewPlainFloor(benchmark::State &state)
{
    const nvl::DesktopDashboardReport &report = typicalReport();
    for (auto _ : state) {
        auto painted = plainPage(report);
        benchmark::DoNotOptimize(painted.second.constBits());
    }
}

// The minimum time and the real-time setting become part of the benchmark's name, as
// "/min_time:2.000/real_time". Changing either here means changing the names registered below too.
BENCHMARK(BM_DashboardOverviewPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DashboardOverviewPlainFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Initialising this constant is what makes the registration run, before main starts. The page is
// named first and its floor second.
[[maybe_unused]] const bool ratio = nvl::bench::registerPeerRatio("BM_DashboardOverviewPage/min_time:2.000/real_time",
    "BM_DashboardOverviewPlainFloor/min_time:2.000/real_time", {},
    "Dashboard overview: built and first painted 1320x860, against plain labels and polylines");
// The limit is in seconds, so 0.100 is the goal of 100 ms, although the benchmark reports
// milliseconds.
[[maybe_unused]] const bool limit = nvl::bench::registerTimeLimit("BM_DashboardOverviewPage/min_time:2.000/real_time",
    0.100, "Dashboard overview: typical report built and first painted 1320x860 (at most 100 ms)");

} // namespace
