#pragma once

#include <QDateTime>
#include <QString>

namespace nvl {

// One day of one website in the trend chart: the day at 00:00 UTC, the run of consecutive
// days it belongs to within its website, and the day's sessions.
struct DesktopDashboardChartPoint
{
    QString site;
    QDateTime date;
    qint64 segment = 0;
    qint64 value = 0;

    // The site followed by the seconds from 2001-01-01 00:00 UTC to the day, in the shortest
    // text that reads back as the same double, ".0" after a whole number: "asset0.0".
    QString id() const;

    bool operator==(const DesktopDashboardChartPoint &) const = default;
};

} // namespace nvl
