/*
 * Builds the dashboard's fonts at pixel sizes: the text-style overload scales the style's size and
 * hands it to the pixel overload, which the monospaced variant also starts from before replacing
 * the families.
 */
#include "dashboard/kit/DashboardFonts.h"

#include "platform/ui/TextSize.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

QFont dashboardFont(qreal pixels, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(TextStyles::families());
    // Rounds to a whole pixel, 12.5 giving 13, and stays at least 1 because Qt refuses sizes of
    // zero or less.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

QFont dashboardFont(TextStyle style, QFont::Weight weight)
{
    return dashboardFont(scaledMetric(TextStyles::spec(style).pointSize, style, TextSizeSetting::current()), weight);
}

QFont dashboardMonospacedFont(qreal pixels, QFont::Weight weight)
{
    QFont font = dashboardFont(pixels, weight);
    // The interface's families after the monospaced ones draw what those lack (Chinese, Thai).
    font.setFamilies(QStringList {u"DejaVu Sans Mono"_s, u"Noto Sans Mono"_s} + TextStyles::families());
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace nvl
