#pragma once

#include <QColor>

class QImage;
class QRect;

namespace nvl::testing {

// The relative luminance of a colour (sRGB, its alpha ignored), 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

// The contrast ratio of two colours as the accessibility guidelines define it, from 1
// (the same luminance) to 21 (black on white). Text reads at 4.5 and more.
double contrastRatio(const QColor &first, const QColor &second);

// The most contrast any pixel of `image` inside `area` has against `paper`: how well the
// text or drawing there stands out from its ground.
double highestContrast(const QImage &image, const QRect &area, const QColor &paper);

} // namespace nvl::testing
