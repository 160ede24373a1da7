/*
 * Does the arithmetic of a chart of values over days: the point nearest a cursor, the value range,
 * the conversion between data and plot positions, and round axis marks. Mapping scans the points
 * once when built and takes its top value from upperBound; its x, y and msecsAt then work from the
 * stored ends. The axis functions take plain bounds and share no state with it.
 */
#include "dashboard/charts/TrendChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nvl::TrendChartModel {

namespace {

constexpr qint64 dayMsecs = 86'400'000;

} // namespace

std::optional<QDateTime> focusDate(const QList<DesktopDashboardChartPoint> &points, std::optional<qint64> cursor)
{
    if (!cursor || points.isEmpty())
        return std::nullopt;
    // Distances as doubles: a cursor far from the days cannot overflow.
    const auto distance = [&](const DesktopDashboardChartPoint &point) {
        return std::abs(double(point.date.toMSecsSinceEpoch()) - double(*cursor));
    };
    qsizetype best = 0;
    double bestDistance = distance(points.front());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double d = distance(points[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return points[best].date;
}

qint64 upperBound(const QList<DesktopDashboardChartPoint> &points)
{
    qint64 largest = 0;
    if (!points.isEmpty()) {
        // Starting from the lowest value rather than 0 lets points that are all negative give
        // their own maximum.
        largest = std::numeric_limits<qint64>::min();
        for (const DesktopDashboardChartPoint &point : points)
            largest = std::max(largest, point.value);
    }
    // Held at the limit so that adding 3 cannot overflow. A largest value of 10 gives 13, and -5
    // gives -2, which is returned as 1. The result is therefore at least 1, and Mapping::y can
    // divide by it.
    const qint64 upper
        = largest > std::numeric_limits<qint64>::max() - 3 ? std::numeric_limits<qint64>::max() : largest + 3;
    return upper < 2 ? 1 : upper;
}

QString seriesKey(const DesktopDashboardChartPoint &point)
{
    return point.site + QLatin1Char('/') + QString::number(point.segment);
}

Mapping::Mapping(const QList<DesktopDashboardChartPoint> &points, const QRectF &plot)
    : m_plot(plot)
    , m_upper(upperBound(points))
{
    if (points.isEmpty())
        return;
    // The ends start reversed so that the first point sets both; the points need not be in date
    // order.
    m_first = std::numeric_limits<qint64>::max();
    m_last = std::numeric_limits<qint64>::min();
    for (const DesktopDashboardChartPoint &point : points) {
        const qint64 msecs = point.date.toMSecsSinceEpoch();
        m_first = std::min(m_first, msecs);
        m_last = std::max(m_last, msecs);
    }
}

double Mapping::x(qint64 msecs) const
{
    if (m_last <= m_first)
        return m_plot.center().x();
    return m_plot.left() + (double(msecs) - double(m_first)) / (double(m_last) - double(m_first)) * m_plot.width();
}

double Mapping::y(double value) const
{
    // Plot coordinates grow downwards, so 0 lies on the bottom edge and m_upper on the top edge.
    return m_plot.bottom() - value / double(m_upper) * m_plot.height();
}

qint64 Mapping::msecsAt(double x) const
{
    if (m_last <= m_first || m_plot.width() <= 0)
        return m_first;
    // The inverse of x, rounded to whole milliseconds. The fraction is not clamped, so a position
    // outside the plot gives an instant outside the domain.
    const double fraction = (x - m_plot.left()) / m_plot.width();
    return m_first + qint64(std::llround(fraction * (double(m_last) - double(m_first))));
}

QList<qint64> xAxisValues(qint64 firstMsecs, qint64 lastMsecs)
{
    // Integer division truncates towards zero, so the remainder's sign decides the correction: the
    // first day is rounded up and the last down, before 1970 too. Noon on day 0 as the first
    // instant gives day 1.
    const qint64 firstDay = firstMsecs / dayMsecs + (firstMsecs % dayMsecs > 0 ? 1 : 0);
    const qint64 lastDay = lastMsecs / dayMsecs - (lastMsecs % dayMsecs < 0 ? 1 : 0);
    if (lastDay < firstDay)
        return {};
    const qint64 span = lastDay - firstDay;
    static constexpr qint64 steps[] = {1, 2, 5, 7, 14, 30, 60, 90, 180, 365};
    qint64 step = steps[std::size(steps) - 1];
    // The quotient of at most 4 allows up to five marks. A span of 29 days gives 5 with step 5 and
    // 4 with step 7, so the marks fall on days 0, 7, 14, 21 and 28 after the first.
    for (qint64 candidate : steps) {
        if (span / candidate <= 4) {
            step = candidate;
            break;
        }
    }
    // Spans too long for the largest listed step double it: 4000 days go from 365 through 730 to
    // 1460.
    while (span / step > 4)
        step *= 2;
    QList<qint64> values;
    for (qint64 day = firstDay; day <= lastDay; day += step)
        values.append(day * dayMsecs);
    return values;
}

QList<qint64> yAxisValues(qint64 upper)
{
    if (upper <= 0)
        return {0};
    // The smallest 1/2/5 × 10ⁿ step that gives at most four steps up to the bound.
    const double raw = double(upper) / 4.0;
    // For an upper bound of 13, raw is 3.25 and magnitude 1, so the factors 1 and 2 fall short and
    // the step is 5, with marks at 0, 5 and 10.
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    // Small bounds give fractional steps, which are raised to a whole number so that marks stay
    // distinct: a bound of 1 gives 0.5, then 1.
    const qint64 whole = std::max<qint64>(1, qint64(std::ceil(step)));
    QList<qint64> values;
    for (qint64 value = 0; value <= upper && values.size() < 16; value += whole) {
        values.append(value);
        // Leaves before the next addition, which could overflow when upper is near the 64-bit
        // limit.
        if (value > upper - whole)
            break;
    }
    return values;
}

} // namespace nvl::TrendChartModel
