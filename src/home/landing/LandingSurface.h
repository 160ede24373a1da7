#pragma once

#include "home/landing/LandingPalette.h"

#include <QRectF>

class QPainter;

namespace nvl {

// Paints the card surface the landing tiles share: `rect` rounded by `cornerRadius`,
// filled with the card colour, with a one-point hairline border stroked inside it.
void drawLandingSurface(QPainter &painter, const QRectF &rect, qreal cornerRadius, const LandingPalette &palette);

} // namespace nvl
