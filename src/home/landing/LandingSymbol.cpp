#include "home/landing/LandingSymbol.h"

#include "platform/ui/SymbolIcons.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

void drawLandingSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    // Drawing a symbol reads and renders its SVG file: every tile and row repaints its
    // symbols, so the tinted pictures are kept in the application's pixmap cache.
    const QString key = u"nvl-landing-symbol:"_s + name + u':' + color.name(QColor::HexArgb) + u':'
        + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@' + QString::number(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = SymbolIcons::pixmap(name, color, size, ratio);
        if (pixmap.isNull())
            return;
        QPixmapCache::insert(key, pixmap);
    }
    const QSizeF drawn = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2), pixmap);
}

} // namespace nvl
