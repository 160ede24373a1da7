#include "support/GuiContrast.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace nvl::testing {

namespace {

double linear(double component)
{
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double highestContrast(const QImage &image, const QRect &area, const QColor &paper)
{
    const QRect inside = area.intersected(image.rect());
    double highest = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            highest = std::max(highest, contrastRatio(image.pixelColor(x, y), paper));
    }
    return highest;
}

} // namespace nvl::testing
