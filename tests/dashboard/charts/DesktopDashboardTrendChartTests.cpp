/*
 * Checks a dated line chart twice over: first the arithmetic that picks the focused day, the axis
 * values and the pixel mapping, then the real widget. The widget tests build a chart with
 * shownChart, move its cursor by setCursor or by mouse events, and read back focus text, legend
 * values, accessibility children or pixels. For pixel checks, renderPlot paints only the plot, and
 * a TrendChartModel::Mapping made from the same points and plotArea() tells where to look. A
 * picture shows the cursor as it was when rendered, so each state needs its own rendering after
 * setCursor.
 */
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardTrendChart.h"
#include "dashboard/charts/TrendChartModel.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

constexpr qint64 dayMsecs = 86'400'000;

// Midnight in UTC, so the millisecond value is an exact multiple of dayMsecs; the axis test
// depends on that.
QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2025, month, dayOfMonth), QTime(0, 0), Qt::UTC);
}

// The value comes before the segment here, but the struct takes the segment first. Most tests
// leave the segment at 0, which puts a site's points in one unbroken run.
DesktopDashboardChartPoint point(const QString &site, QDateTime date, qint64 value, qint64 segment = 0)
{
    return DesktopDashboardChartPoint {site, std::move(date), segment, value};
}

qint64 msecs(const QDateTime &date)
{
    return date.toMSecsSinceEpoch();
}

TEST(TrendChartModel, FocusDateIsTheNearestDayEarlierPointWinningTies)
{
    const QDateTime d1 = day(3, 1), d2 = day(3, 2), d3 = day(3, 3);
    // Exactly 43,200,000 ms from both d1 and d2, so neither day is nearer. The tie goes to the
    // point that comes first in the list, not to the earlier date: listing d2 first makes d2 the
    // focus. One millisecond more leaves d2 43,199,999 ms away and d1 43,200,001, and the order no
    // longer matters.
    const qint64 half = msecs(d1) + dayMsecs / 2;
    const struct
    {
        const char *name;
        QList<DesktopDashboardChartPoint> points;
        std::optional<qint64> cursor;
        std::optional<QDateTime> focus;
    } cases[] = {
        {"no cursor", {point(u"asset"_s, d1, 1)}, std::nullopt, std::nullopt},
        {"no points", {}, msecs(d1), std::nullopt},
        {"halfway, earlier day first", {point(u"asset"_s, d1, 1), point(u"asset"_s, d2, 1)}, half, d1},
        {"halfway, later day first", {point(u"asset"_s, d2, 1), point(u"asset"_s, d1, 1)}, half, d2},
        {"just past halfway", {point(u"asset"_s, d1, 1), point(u"asset"_s, d2, 1)}, half + 1, d2},
        {"before the first day", {point(u"asset"_s, d2, 1), point(u"asset"_s, d3, 1)}, msecs(d1) - 5 * dayMsecs, d2},
        {"after the last day", {point(u"asset"_s, d2, 1), point(u"asset"_s, d3, 1)}, msecs(d3) + 50 * dayMsecs, d3},
        {"two sites on one day", {point(u"union"_s, d2, 4), point(u"asset"_s, d2, 9), point(u"asset"_s, d3, 1)},
            msecs(d2) + 3600'000, d2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrendChartModel::focusDate(c.points, c.cursor), c.focus) << c.name;
}

TEST(TrendChartModel, UpperBoundAndSeriesKey)
{
    // The bound leaves 3 above the largest value, so 97 gives 100 and 100 gives 103. No points, or
    // only zeros, give 3, which keeps the vertical range from being empty.
    EXPECT_EQ(TrendChartModel::upperBound({}), 3);
    EXPECT_EQ(TrendChartModel::upperBound({point(u"asset"_s, day(3, 1), 0)}), 3);
    EXPECT_EQ(TrendChartModel::upperBound({point(u"asset"_s, day(3, 1), 97), point(u"asset"_s, day(3, 2), 4)}), 100);
    EXPECT_EQ(TrendChartModel::upperBound({point(u"asset"_s, day(3, 1), 100)}), 103);
    // Adding 3 to the largest qint64 would overflow, so the bound must stop at that maximum.
    EXPECT_EQ(TrendChartModel::upperBound({point(u"asset"_s, day(3, 1), std::numeric_limits<qint64>::max())}),
        std::numeric_limits<qint64>::max());
    // The key joins site and segment; the value 1 and the date take no part. Two segments of one
    // site therefore have different keys.
    EXPECT_EQ(TrendChartModel::seriesKey(point(u"asset"_s, day(3, 1), 1, 2)), u"asset/2"_s);
}

TEST(TrendChartModel, AxesStayFewAndRound)
{
    EXPECT_EQ(TrendChartModel::yAxisValues(3), (QList<qint64> {0, 1, 2, 3}));
    // The last axis value may lie below the bound: with 103 the steps of 50 end at 100, and 150
    // would fall outside the plot.
    EXPECT_EQ(TrendChartModel::yAxisValues(103), (QList<qint64> {0, 50, 100}));
    EXPECT_EQ(TrendChartModel::yAxisValues(1003), (QList<qint64> {0, 500, 1000}));
    // The last bound is above 2^53, where a double can no longer hold every integer, so arithmetic
    // that rounds up could push the top value past the bound.
    for (qint64 upper : {qint64(1), qint64(3), qint64(7), qint64(103), qint64(9'007'199'254'740'995)}) {
        const QList<qint64> values = TrendChartModel::yAxisValues(upper);
        // Fatal on purpose: values.back() below needs a list that is not empty.
        ASSERT_FALSE(values.isEmpty());
        EXPECT_LE(values.size(), 5) << upper;
        EXPECT_LE(values.back(), upper);
    }
    const QList<qint64> days = TrendChartModel::xAxisValues(msecs(day(1, 1)), msecs(day(3, 31)));
    EXPECT_GE(days.size(), 3);
    EXPECT_LE(days.size(), 5);
    // Every mark must fall on a UTC midnight; an even split of the range into equal parts would
    // usually land between days.
    for (qint64 value : days)
        EXPECT_EQ(value % dayMsecs, 0);
    // A range of zero length gives one mark, neither an empty list nor the same day repeated.
    EXPECT_EQ(TrendChartModel::xAxisValues(msecs(day(3, 2)), msecs(day(3, 2))), QList<qint64> {msecs(day(3, 2))});
}

TEST(TrendChartModel, MappingOfASingleDayAndOfNoneSitsInTheMiddle)
{
    const QRectF plot(10, 0, 100, 50);
    // The plot runs from x = 10 to 110, so its middle is 60. A single day has no time span to
    // divide by and is placed there.
    EXPECT_DOUBLE_EQ(TrendChartModel::Mapping({point(u"asset"_s, day(3, 2), 5)}, plot).x(msecs(day(3, 2))), 60);
    const TrendChartModel::Mapping none({}, plot);
    EXPECT_DOUBLE_EQ(none.x(0), 60);
    // With no points the upper bound is still 3, so value 0 sits on the bottom edge at 50 and
    // value 3 on the top edge at 0.
    EXPECT_DOUBLE_EQ(none.y(0), 50);
    EXPECT_DOUBLE_EQ(none.y(3), 0);
}

TEST(DesktopDashboardChartPoint, IdIsTheSiteAndTheShortestSeconds)
{
    // Ids count seconds from this instant, so a day later gives 86400.0, 1500 ms gives 1.5 and a
    // day earlier gives a negative number. The segment 3 passed below leaves no trace in the id.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(point(u"asset"_s, reference, 5, 3).id(), u"asset0.0"_s);
    EXPECT_EQ(point(u"asset"_s, reference.addDays(1), 5).id(), u"asset86400.0"_s);
    EXPECT_EQ(point(u"union"_s, reference.addMSecs(1500), 5).id(), u"union1.5"_s);
    EXPECT_EQ(point(u"union"_s, reference.addDays(-1), 5).id(), u"union-86400.0"_s);
}

// The chart laid out at a fixed size, painted into an image.
struct Rendered
{
    std::unique_ptr<DesktopDashboardTrendChart> chart;
    QImage image;
    QRectF plot;
};

QImage renderPlot(DesktopDashboardTrendChart &chart)
{
    // One image pixel stands for one widget unit, so mapping coordinates can be used as pixel
    // positions. A new QImage holds undefined memory, hence the fill before rendering.
    QImage image(chart.plot()->size(), QImage::Format_ARGB32);
    image.fill(DesktopDashboardTheme::background);
    chart.plot()->render(&image);
    return image;
}

// The chart has no parent, so the returned pointer owns it and must outlive anything taken from
// it, such as plot().
std::unique_ptr<DesktopDashboardTrendChart> shownChart(QList<DesktopDashboardChartPoint> points, QStringList sites,
    DesktopDashboardLanguage language, QSize size = {560, 320})
{
    auto chart = std::make_unique<DesktopDashboardTrendChart>(std::move(points), std::move(sites), language);
    chart->setStyleSheet(u"background: %1"_s.arg(DesktopDashboardTheme::background.name()));
    chart->resize(size);
    // Qt holds back the resize event of a hidden widget until it is shown, so callers may read
    // sizes only after this.
    chart->show();
    return chart;
}

int colourDistance(QColor a, QColor b)
{
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white. Alpha is ignored.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether a pixel within `radius` of (x, y) is near `colour`.
bool colourNear(const QImage &image, int x, int y, QColor colour, int radius = 1, int tolerance = 60)
{
    // Looks at a square of 2 × radius + 1 pixels a side, so radius 1 covers 9 pixels and absorbs
    // rounding in the caller's position.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && colourDistance(image.pixelColor(p), colour) <= tolerance)
                return true;
        }
    }
    return false;
}

TEST(DesktopDashboardTrendChart, LinesBreakAtAGapAndFocusEnlargesTheDaysPoints)
{
    // Asset: days 1–3, then a gap of days 4–7, then 8–10, all at 50 in a plot up to 53.
    QList<DesktopDashboardChartPoint> points;
    for (int d : {1, 2, 3})
        points.append(point(u"asset"_s, day(3, d), 50, 0));
    // The new segment number marks the break; the dates alone are not what this test relies on.
    for (int d : {8, 9, 10})
        points.append(point(u"asset"_s, day(3, d), 50, 1));
    auto chart = shownChart(points, {u"asset"_s}, DesktopDashboardLanguage::en);
    const QColor asset = DesktopDashboardTheme::siteColor(u"asset");
    const QImage image = renderPlot(*chart);
    const QRectF plotArea = chart->plotArea();
    ASSERT_GT(plotArea.width(), 100);
    // Must use the same points and area as the chart, or the positions probed below would not
    // match what was painted.
    const TrendChartModel::Mapping mapping(points, plotArea);
    // Takes fractional days: 2.5 is noon on March 2, midway between two points, so colour found
    // there comes from the line and not from a point's dot.
    const auto xOf = [&](double dayNumber) {
        return int(std::lround(mapping.x(msecs(day(3, 1)) + qint64((dayNumber - 1) * dayMsecs))));
    };
    const int lineRow = int(std::lround(mapping.y(50)));
    EXPECT_TRUE(colourNear(image, xOf(2.5), lineRow, asset, 1, 40)) << "no line before the gap";
    EXPECT_TRUE(colourNear(image, xOf(8.5), lineRow, asset, 1, 40)) << "no line after the gap";
    // A wider square and a looser tolerance than above make this check harder to pass: even a
    // faint trace of the line at the middle of the gap fails it.
    EXPECT_FALSE(colourNear(image, xOf(5.5), lineRow, asset, 2, 80)) << "the line bridges the gap";

    // No focus: 3 px right of day 9's centre is not the site colour; focused, it is.
    // Pixels are addressed by the point they contain.
    const int x9 = int(std::floor(mapping.x(msecs(day(3, 9)))));
    // A pixel about 3 px from the point's centre, off the line and off the rule, that lies
    // wholly inside a focused point (radius 3.48) and wholly outside a plain one (1.96).
    const QPointF centre(mapping.x(msecs(day(3, 9))), mapping.y(50));
    std::optional<QPoint> probe;
    // Walks the 9 × 9 pixels around the centre from the top left and stops both loops at the first
    // one that fits.
    for (int py = int(centre.y()) - 4; py <= int(centre.y()) + 4 && !probe; ++py) {
        for (int px = int(centre.x()) - 4; px <= int(centre.x()) + 4 && !probe; ++px) {
            double nearest = 1e9, farthest = 0;
            for (QPointF corner :
                {QPointF(px, py), QPointF(px + 1, py), QPointF(px, py + 1), QPointF(px + 1, py + 1)}) {
                // Measuring corners is enough: the conditions below reject the row and column
                // holding the centre, so the closest spot of any accepted pixel is one of its
                // corners.
                const double d = std::hypot(corner.x() - centre.x(), corner.y() - centre.y());
                nearest = std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
            // Keeps the whole pixel at least 1.05 px above or below the line's centre. With the
            // centre at y = 20.5, rows 19 to 21 are rejected.
            const bool offLine = py >= centre.y() + 1.05 || py + 1 <= centre.y() - 1.05;
            // Rejects just the column that contains the centre, where the vertical rule is drawn.
            const bool offRule = px + 1 <= std::floor(centre.x()) || px > std::floor(centre.x());
            if (farthest < 3.45 && nearest > 2.0 && offLine && offRule)
                probe = QPoint(px, py);
        }
    }
    ASSERT_TRUE(probe);
    EXPECT_GT(colourDistance(renderPlot(*chart).pixelColor(*probe), asset), 200);
    // One hour past midnight, to show that the cursor snaps to day 9 and need not hit it exactly.
    chart->setCursor(msecs(day(3, 9)) + 3600'000);
    ASSERT_EQ(chart->focusDate(), day(3, 9));
    const QImage focused = renderPlot(*chart);
    EXPECT_LT(colourDistance(focused.pixelColor(*probe), asset), 30) << focused.pixelColor(*probe).name().toStdString();
    testing::saveScreenshot(*chart, u"dashboard-trend-chart-gap-focused-en"_s);

    // The rule at the focus: dashes of ink at half opacity, with gaps, down the plot below the line.
    int inked = 0, clear = 0;
    // Stays 10 px clear of the line and of the plot's bottom edge, so only the rule can light up
    // this column.
    for (int y = lineRow + 10; y < int(plotArea.bottom()) - 10; ++y) {
        const QColor c = focused.pixelColor(x9, y);
        (c.lightness() > 80 ? inked : clear) += 1;
    }
    // Both counts matter: a solid rule would leave few clear pixels, and a missing one few inked
    // pixels.
    EXPECT_GT(inked, 10);
    EXPECT_GT(clear, 10);
    const QImage unfocused = [&] {
        chart->setCursor(std::nullopt);
        return renderPlot(*chart);
    }();
    int inkedWithout = 0;
    for (int y = lineRow + 10; y < int(plotArea.bottom()) - 10; ++y)
        inkedWithout += unfocused.pixelColor(x9, y).lightness() > 80 ? 1 : 0;
    // Without focus the same stretch must be dark, which proves the inked pixels above came from
    // the rule and not from the background.
    EXPECT_EQ(inkedWithout, 0);
}

TEST(DesktopDashboardTrendChart, HoverSetsTheCursorAndLeavingOrOutsideClearsIt)
{
    auto chart = shownChart(
        {point(u"asset"_s, day(3, 1), 5), point(u"asset"_s, day(3, 5), 7)}, {u"asset"_s}, DesktopDashboardLanguage::en);
    QWidget *plot = chart->plot();
    const QRectF area = chart->plotArea();
    const QPointF inside(area.right() - 2, plot->height() / 2.0);
    // No button is held, as in a real hover. Qt drops such moves for a widget without mouse
    // tracking, so this also depends on the plot having it on.
    QMouseEvent move(QEvent::MouseMove, inside, plot->mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    ASSERT_TRUE(chart->cursor());
    EXPECT_EQ(chart->focusDate(), day(3, 5));
    EXPECT_EQ(chart->focusText(), u"Mar 5"_s);
    // Still on the plot widget but left of its drawing area, so no leave event is involved.
    const QPointF outside(1, plot->height() / 2.0);
    QMouseEvent moveOut(
        QEvent::MouseMove, outside, plot->mapToGlobal(outside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &moveOut);
    EXPECT_FALSE(chart->cursor());
    // The move outside already cleared the cursor; it is set again so that the leave event has
    // something to clear.
    chart->setCursor(msecs(day(3, 1)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plot, &leave);
    EXPECT_FALSE(chart->cursor());
    EXPECT_EQ(chart->focusText(), QString());
}

TEST(DesktopDashboardTrendChart, LegendValuesFollowTheFocusedDay)
{
    auto chart = shownChart(
        {point(u"asset"_s, day(3, 2), 1234), point(u"union"_s, day(3, 3), 8), point(u"personal"_s, day(3, 2), 77)},
        {u"asset"_s, u"union"_s, u"absent"_s}, DesktopDashboardLanguage::en);
    // Without a focused day the value is empty. The dash below means something else: a day is
    // focused, but the site has no point on it.
    EXPECT_EQ(chart->legendValue(u"asset"_s), QString());
    chart->setCursor(msecs(day(3, 2)));
    EXPECT_EQ(chart->legendValue(u"asset"_s), u"1,234"_s);
    // This site's only point is on March 3; the legend does not borrow the value of a neighbouring
    // day.
    EXPECT_EQ(chart->legendValue(u"union"_s), u"—"_s);
    EXPECT_TRUE(chart->hasLegendEntry(u"absent"_s));
    EXPECT_EQ(chart->legendValue(u"absent"_s), u"—"_s);
    // Drawn, but not listed.
    EXPECT_FALSE(chart->hasLegendEntry(u"personal"_s));
    EXPECT_EQ(chart->focusText(), u"Mar 2"_s);
}

TEST(DesktopDashboardTrendChart, DatesStayInUtcWhateverTheLocalZone)
{
    const QByteArray before = qgetenv("TZ");
    // Midnight UTC on March 2 is 16:00 on March 1 in this zone, so any formatting in local time
    // would show the wrong day.
    qputenv("TZ", "America/Los_Angeles");
    // Makes the C library read the changed variable again.
    tzset();
    auto chart = shownChart({point(u"asset"_s, day(3, 2), 5)}, {u"asset"_s}, DesktopDashboardLanguage::en);
    chart->setCursor(msecs(day(3, 2)));
    EXPECT_EQ(chart->focusText(), u"Mar 2"_s);
    auto zh = shownChart({point(u"asset"_s, day(3, 2), 5)}, {u"asset"_s}, DesktopDashboardLanguage::zh);
    zh->setCursor(msecs(day(3, 2)));
    EXPECT_EQ(zh->focusText(), u"3月2日"_s);
    EXPECT_EQ(DashboardICU::utcDate(msecs(day(3, 2)), "MMdd", DesktopDashboardLanguage::en), u"03/02"_s);
    // A null array means the variable was not set, which differs from set but empty. The checks
    // above are non-fatal so that this restoring is reached even when one fails; an ASSERT there
    // would return early and leave the zone changed for later tests.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

TEST(DesktopDashboardTrendChart, PointsAreAccessibleChildrenWithDayAndValue)
{
    auto chart = shownChart({point(u"asset"_s, day(3, 2), 1234), point(u"other"_s, day(3, 3), 8)}, {u"asset"_s},
        DesktopDashboardLanguage::en);
    QAccessibleInterface *plot = QAccessible::queryAccessibleInterface(chart->plot());
    ASSERT_NE(plot, nullptr);
    // One child per point, including the site that is missing from the legend list.
    ASSERT_EQ(plot->childCount(), 2);
    EXPECT_EQ(plot->child(0)->text(QAccessible::Name), u"Mar 2"_s);
    // Plain digits, unlike the legend, which groups the same number as 1,234.
    EXPECT_EQ(plot->child(0)->text(QAccessible::Value), u"1234"_s);
    EXPECT_EQ(plot->child(1)->text(QAccessible::Name), u"Mar 3"_s);
    EXPECT_EQ(plot->indexOfChild(plot->child(1)), 1);
    EXPECT_EQ(plot->child(0)->parent(), plot);
}

TEST(DesktopDashboardTrendChart, BadInputDrawsWithoutFault)
{
    // The last list has values around 2^53 that differ by only 993, where conversion to double
    // loses single units.
    const QList<QList<DesktopDashboardChartPoint>> inputs = {
        {},
        {point(u"asset"_s, day(3, 2), 5)},
        {point(u"asset"_s, day(3, 2), 0), point(u"asset"_s, day(3, 3), 0)},
        {point(u"asset"_s, day(3, 2), 9'007'199'254'740'993), point(u"asset"_s, day(3, 3), 9'007'199'254'740'000)},
    };
    for (const auto &points : inputs) {
        auto chart = shownChart(points, {u"asset"_s}, DesktopDashboardLanguage::en);
        chart->setCursor(msecs(day(3, 2)));
        const QImage image = renderPlot(*chart);
        EXPECT_FALSE(image.isNull());
        // The cursor is set in every round, so only the empty list may end without a focused day.
        EXPECT_EQ(chart->focusDate().has_value(), !points.isEmpty());
    }
}

TEST(DesktopDashboardTrendChart, TheFocusedLegendStaysInsideANarrowChart)
{
    // Three websites with a focused day need more than the 300 pixels a narrow panel gives
    // the legend on one row: the last entry starts a second row instead of running past
    // the edge, and every name and value is drawn whole.
    QList<DesktopDashboardChartPoint> points;
    const QStringList sites {u"asset"_s, u"union"_s, u"personal"_s};
    for (const QString &site : sites)
        points.append(point(site, day(3, 2), 123'456));
    auto chart = shownChart(points, sites, DesktopDashboardLanguage::en, {300, 400});
    chart->setCursor(msecs(day(3, 2)));
    // Focusing fills in the legend values, and Qt lays out again only on a posted event. No event
    // loop runs here, so without this the label positions could be out of date.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect bounds = chart->rect();
    for (const QString &site : sites) {
        // The value label carries the site's id as its object name; its parent also holds the
        // entry's other labels, which are checked with it.
        auto *value = chart->findChild<QLabel *>(site);
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(value->isVisible());
        for (QLabel *label : value->parentWidget()->findChildren<QLabel *>()) {
            const QRect area(label->mapTo(chart.get(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(bounds.contains(area)) << label->text().toStdString() << " lies past the chart's edge";
            // A label can lie inside the chart and still be squeezed, so its width is compared
            // with what its text needs.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << " is cut";
        }
    }
    testing::saveScreenshot(*chart, u"dashboard-trend-chart-en-300-focused-legend"_s);
}

TEST(DesktopDashboardTrendChart, Screenshots)
{
    QList<DesktopDashboardChartPoint> points;
    const QStringList sites {u"asset"_s, u"union"_s, u"personal"_s};
    for (int s = 0; s < 3; ++s) {
        for (int d = 1; d <= 40; ++d) {
            if (s == 2 && d >= 15 && d <= 19)
                continue; // a gap
            // Repeatable numbers that vary within 45 steps, with each site 30 higher than the one
            // before. Site 0 on day 1 gets 40 + 37 = 77; site 2 gets 40 + 60 + 59 % 45 = 114.
            const qint64 value = 40 + 30 * s + (d * 37 + s * 11) % 45;
            // Days count on from February 1, so day 40 is March 12. The third site's points after
            // its gap get segment 1.
            points.append(point(sites[s], day(2, 1).addDays(d - 1), value, s == 2 && d > 19 ? 1 : 0));
        }
    }
    const struct
    {
        DesktopDashboardLanguage language;
        const char *code;
        int width;
        bool focused;
    } shots[] = {
        {DesktopDashboardLanguage::en, "en", 1090, false},
        {DesktopDashboardLanguage::en, "en", 330, true},
        {DesktopDashboardLanguage::th, "th", 1090, true},
        {DesktopDashboardLanguage::zh, "zh", 560, true},
    };
    for (const auto &shot : shots) {
        auto chart = shownChart(points, sites, shot.language, QSize(shot.width, 320));
        // February 20 is the first day after the gap, so all three sites have a value to show.
        if (shot.focused)
            chart->setCursor(msecs(day(2, 20)));
        const QString name = u"dashboard-trend-chart-%1-%2%3"_s.arg(QString::fromLatin1(shot.code))
                                 .arg(shot.width)
                                 .arg(shot.focused ? u"-focused"_s : QString());
        testing::saveScreenshot(*chart, name);
        QImage image(chart->size(), QImage::Format_ARGB32);
        chart->render(&image);
        // Each website's colour shows in the plot.
        for (const QString &site : sites) {
            bool found = false;
            // Testing every second column is enough to find a line that runs across the plot, and
            // both loops end at the first match.
            for (int y = 0; y < 226 && !found; ++y)
                for (int x = 0; x < image.width() && !found; x += 2)
                    found = colourDistance(image.pixelColor(x, y), DesktopDashboardTheme::siteColor(site)) < 30;
            EXPECT_TRUE(found) << name.toStdString() << " " << site.toStdString();
        }
    }
}

} // namespace
} // namespace nvl
