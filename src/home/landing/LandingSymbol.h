#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace nvl {

// Draws the symbol `name` tinted in `color`, fitted and centred in `rect`, sharp at
// the painter's device pixel ratio.
void drawLandingSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);

} // namespace nvl
