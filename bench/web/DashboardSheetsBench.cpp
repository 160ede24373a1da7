// The dashboard's monthly sheet for the largest valid snapshot (three websites of 1,200
// months each, one report for all three), run in the nvl_web_bench program (see
// ArticleOpenBench.cpp), alone with --benchmark_filter=DashboardMonthlySheet:
// - opened and first painted at the sheet's 720 × 620 (made, shown, laid out and drawn into
//   an image). Goal: at most 100 ms.
// - one scroll frame in it: the bar moved by one wheel step of 120 and the sheet drawn
//   again, months coming into view made and those far out of it dropped. Goal: at most 8 ms.

#include "PeerRatio.h"
#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardReport.h"
#include "dashboard/pages/DashboardDetailSheet.h"
#include "library/Site.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const nvl::DesktopDashboardReport &worstReport()
{
    static const nvl::DesktopDashboardReport built = [] {
        const nvl::snapshots::SiteHosts hosts {nvl::assetWebsiteHost(), nvl::unionWebsiteHost(), nvl::websiteHost()};
        return nvl::report(nvl::DesktopDashboardSnapshot::decode(nvl::snapshots::worst(hosts)), u"all"_s, u"all"_s,
            std::nullopt, std::nullopt);
    }();
    if (built.months.size() != 1200)
        throw std::logic_error("the largest snapshot's report does not hold 1,200 months");
    return built;
}

std::unique_ptr<nvl::DashboardDetailSheet> openSheet()
{
    auto sheet = std::make_unique<nvl::DashboardDetailSheet>(
        nvl::DashboardDetail::monthly, worstReport(), nvl::DesktopDashboardLanguage::en, u"engagementRate"_s);
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->resize(720, 620);
    sheet->show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return sheet;
}

QImage paint(QWidget &sheet)
{
    QImage image(sheet.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.render(&image);
    return image;
}

// The month in view at the top is the one the report has at `index`.
void checkMonth(const nvl::DashboardDetailSheet &sheet, int index)
{
    const QWidget *block = sheet.monthList()->block(index);
    const auto *key = block ? block->findChild<QLabel *>(u"dashboard-month-label"_s) : nullptr;
    if (!key || key->text() != worstReport().months.at(index).month)
        throw std::logic_error("the monthly sheet does not show the report's month");
}

void BM_DashboardMonthlySheetOpen(benchmark::State &state)
{
    {
        auto sheet = openSheet();
        checkMonth(*sheet, 0);
        const QImage image = paint(*sheet);
        // The title, in ink, stands in the sheet's top left corner.
        bool title = false;
        for (int y = 20; y < 60 && !title; ++y) {
            for (int x = 20; x < 200 && !title; ++x)
                title = image.pixelColor(x, y).lightness() > 200;
        }
        if (!title)
            throw std::logic_error("the monthly sheet painted no title");
    }
    for (auto _ : state) {
        auto sheet = openSheet();
        const QImage image = paint(*sheet);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DashboardMonthlySheetScrollFrame(benchmark::State &state)
{
    auto sheet = openSheet();
    paint(*sheet);
    QScrollBar *bar = sheet->verticalScrollBar();
    const int step = 120;
    int direction = 1;
    for (auto _ : state) {
        // Down through the months, and back up from the end.
        if (bar->value() + direction * step > bar->maximum() || bar->value() + direction * step < 0)
            direction = -direction;
        bar->setValue(bar->value() + direction * step);
        const QImage image = paint(*sheet);
        benchmark::DoNotOptimize(image.constBits());
    }
    bar->setValue(sheet->monthList()->mapTo(sheet->widget(), QPoint(0, sheet->monthList()->top(1199))).y());
    checkMonth(*sheet, 1199);
}

BENCHMARK(BM_DashboardMonthlySheetOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DashboardMonthlySheetScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

[[maybe_unused]] const bool limits
    = nvl::bench::registerTimeLimit("BM_DashboardMonthlySheetOpen/min_time:2.000/real_time", 0.100,
          "Dashboard monthly sheet: 3 x 1,200 months opened and first painted 720x620 (at most 100 ms)")
    && nvl::bench::registerTimeLimit("BM_DashboardMonthlySheetScrollFrame/min_time:2.000/real_time", 0.008,
        "Dashboard monthly sheet: one scroll frame of 120 in 1,200 months (at most 8 ms)");

} // namespace
