#pragma once

#include "dashboard/charts/DesktopDashboardChartPoint.h"

#include <QList>
#include <QRectF>
#include <optional>

namespace nvl::TrendChartModel {

// The day in focus: the date of the point nearest to `cursor` (milliseconds since the epoch),
// the earlier point in `points` on equal distance; none without a cursor or points.
std::optional<QDateTime> focusDate(const QList<DesktopDashboardChartPoint> &points, std::optional<qint64> cursor);

// The top of the y domain: the largest value plus 3 (no points count as 0), 1 when below 2.
qint64 upperBound(const QList<DesktopDashboardChartPoint> &points);

// The series a point's area and line belong to: "asset/2".
QString seriesKey(const DesktopDashboardChartPoint &point);

// Where days and values lie in the plot rectangle, in UTC. The x domain runs from the first
// to the last day of the points; a single day (or none) sits in the middle.
class Mapping
{
public:
    Mapping(const QList<DesktopDashboardChartPoint> &points, const QRectF &plot);

    double x(qint64 msecs) const;
    double y(double value) const;
    // The instant under a horizontal position; the plot's middle day when the domain is a point.
    qint64 msecsAt(double x) const;

    qint64 firstMsecs() const { return m_first; }
    qint64 lastMsecs() const { return m_last; }
    qint64 upper() const { return m_upper; }
    const QRectF &plot() const { return m_plot; }

private:
    QRectF m_plot;
    qint64 m_first = 0;
    qint64 m_last = 0;
    qint64 m_upper = 3;
};

// About four marks at round steps: whole days (1, 2, 5, 7, 14, 30, ... days) for x, as
// milliseconds since the epoch at 00:00 UTC within first ... last.
QList<qint64> xAxisValues(qint64 firstMsecs, qint64 lastMsecs);
// About four marks at 1/2/5 × 10ⁿ from 0 up to `upper`.
QList<qint64> yAxisValues(qint64 upper);

} // namespace nvl::TrendChartModel
