#include "home/landing/LandingSymbol.h"

#include "platform/ui/SymbolIcons.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace nvl {

void drawLandingSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    const QPixmap pixmap = SymbolIcons::pixmap(name, color, size, ratio);
    if (pixmap.isNull())
        return;
    const QSizeF drawn = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2), pixmap);
}

} // namespace nvl
