#pragma once

#include <QPointF>
#include <QSizeF>

namespace nvl {

// Where the world map sits in a canvas: an equirectangular box of longitudes −180…180 and
// latitudes 85…−60 (north up), 360 s × 145 s, centred and moved 5 points down, so that at
// least 6 points stay free left and right and 9 above and below before the shift. The
// canvas drawing and its tap handling both build it from the same canvas size.
struct DesktopDashboardMapLayout
{
    double width = 0;
    double height = 0;
    double scale = 0;
    double x0 = 0;
    double y0 = 0;

    static DesktopDashboardMapLayout of(QSizeF canvas);
    // The canvas point of a longitude and latitude in degrees.
    QPointF project(double longitude, double latitude) const
    {
        return {x0 + (longitude + 180) * scale, y0 + (85 - latitude) * scale};
    }

    friend bool operator==(const DesktopDashboardMapLayout &, const DesktopDashboardMapLayout &) = default;
};

} // namespace nvl
