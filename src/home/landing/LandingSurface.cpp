#include "home/landing/LandingSurface.h"

#include <QPainter>
#include <QPainterPath>

namespace nvl {

void drawLandingSurface(QPainter &painter, const QRectF &rect, qreal cornerRadius, const LandingPalette &palette)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, palette.c(LandingPalette::cardSurface));
    // Inset by half the pen so that the whole line falls inside the shape.
    QPainterPath border;
    border.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.strokePath(border, QPen(palette.c(LandingPalette::hairline), 1));
}

} // namespace nvl
