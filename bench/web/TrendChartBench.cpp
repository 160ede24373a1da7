// The trend chart repaints at every pointer move over its plot: one paint at 560 × 226 of
// three websites over 90 days (270 points in 21 runs of days) with a focused day, into a
// QImage, against the same lines alone drawn opaque into the same image in the same run
// (goal: at most 8 ms a paint, half a 60 Hz frame). No web view; runs in nvl_web_bench
// (see ArticleOpenBench.cpp), alone with --benchmark_filter=TrendChart.

#include "PeerRatio.h"
#include "dashboard/charts/DesktopDashboardTrendChart.h"
#include "dashboard/charts/TrendChartModel.h"
#include "dashboard/data/DesktopDashboardTheme.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

const QSize plotSize(560, 226);

QList<nvl::DesktopDashboardChartPoint> ninetyDays()
{
    const QStringList sites {QStringLiteral("asset"), QStringLiteral("union"), QStringLiteral("personal")};
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    QList<nvl::DesktopDashboardChartPoint> points;
    for (qsizetype s = 0; s < sites.size(); ++s) {
        qint64 segment = 0;
        for (int day = 0; day < 90; ++day) {
            // A new run every 13 days: seven runs a website.
            if (day > 0 && day % 13 == 0)
                ++segment;
            points.append({sites[s], first.addDays(day), segment, 40 + 30 * s + (day * 37 + s * 11) % 45});
        }
    }
    return points;
}

struct Fixture
{
    std::unique_ptr<nvl::DesktopDashboardTrendChart> chart;
    QImage image {plotSize, QImage::Format_ARGB32_Premultiplied};
};

std::unique_ptr<Fixture> makeFixture()
{
    auto fixture = std::make_unique<Fixture>();
    const QList<nvl::DesktopDashboardChartPoint> points = ninetyDays();
    fixture->chart = std::make_unique<nvl::DesktopDashboardTrendChart>(points,
        QStringList {QStringLiteral("asset"), QStringLiteral("union"), QStringLiteral("personal")},
        nvl::DesktopDashboardLanguage::en);
    fixture->chart->resize(plotSize.width(), 400);
    fixture->chart->plot()->resize(plotSize);
    fixture->chart->setCursor(points[45].date.toMSecsSinceEpoch());
    if (!fixture->chart->focusDate())
        throw std::logic_error("no focused day");
    return fixture;
}

// The floor: the same lines alone, opaque, straight, in the same plot rectangle.
void drawLines(QPainter &painter, const QList<nvl::DesktopDashboardChartPoint> &points, const QRectF &plot)
{
    const nvl::TrendChartModel::Mapping mapping(points, plot);
    QHash<QString, QList<QPointF>> series;
    QList<QString> keys;
    for (const auto &point : points) {
        const QString key = nvl::TrendChartModel::seriesKey(point);
        if (!series.contains(key))
            keys.append(key);
        series[key].append(QPointF(mapping.x(point.date.toMSecsSinceEpoch()), mapping.y(double(point.value))));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QString &key : keys) {
        const QList<QPointF> &line = series[key];
        painter.setPen(QPen(nvl::DesktopDashboardTheme::siteColor(key.section(QLatin1Char('/'), 0, 0)), 2,
            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line.data(), int(line.size()));
    }
}

void BM_TrendChartPaint(benchmark::State &state)
{
    const auto fixture = makeFixture();
    for (auto _ : state) {
        fixture->image.fill(nvl::DesktopDashboardTheme::background);
        fixture->chart->plot()->render(&fixture->image);
        benchmark::DoNotOptimize(fixture->image.constBits());
    }
}

void BM_TrendChartLinesOnly(benchmark::State &state)
{
    const auto fixture = makeFixture();
    const QRectF plot = fixture->chart->plotArea();
    const QList<nvl::DesktopDashboardChartPoint> &points = fixture->chart->points();
    // Both sides draw the same lines: a line pixel of the floor is a line pixel of the chart.
    {
        QImage chartImage(plotSize, QImage::Format_ARGB32_Premultiplied);
        chartImage.fill(nvl::DesktopDashboardTheme::background);
        fixture->chart->plot()->render(&chartImage);
        fixture->image.fill(nvl::DesktopDashboardTheme::background);
        QPainter painter(&fixture->image);
        drawLines(painter, points, plot);
        painter.end();
        const nvl::TrendChartModel::Mapping mapping(points, plot);
        const QPoint probe(int(mapping.x(points[1].date.toMSecsSinceEpoch())), int(mapping.y(double(points[1].value))));
        if (fixture->image.pixelColor(probe) == nvl::DesktopDashboardTheme::background
            || chartImage.pixelColor(probe) == nvl::DesktopDashboardTheme::background)
            throw std::logic_error("the two sides do not draw the same line");
    }
    for (auto _ : state) {
        fixture->image.fill(nvl::DesktopDashboardTheme::background);
        QPainter painter(&fixture->image);
        drawLines(painter, points, plot);
        painter.end();
        benchmark::DoNotOptimize(fixture->image.constBits());
    }
}

BENCHMARK(BM_TrendChartPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_TrendChartLinesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] const bool registered = nvl::bench::registerPeerRatio("BM_TrendChartPaint/min_time:1.000/real_time",
    "BM_TrendChartLinesOnly/min_time:1.000/real_time", {}, "trend chart paint, 560 × 226, 270 points");
[[maybe_unused]] const bool limited
    = nvl::bench::registerTimeLimit("BM_TrendChartPaint/min_time:1.000/real_time", 0.008, "trend chart paint ≤ 8 ms");

} // namespace
