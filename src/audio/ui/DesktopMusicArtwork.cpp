#include "audio/ui/DesktopMusicArtwork.h"

#include "platform/ui/SymbolIcons.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace nvl {

void DesktopMusicArtwork::paint(QPainter &painter, const QRectF &frame, const std::optional<QImage> &cover,
    const QColor &accent, qreal devicePixelRatio)
{
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    if (cover && !cover->isNull()) {
        // Fill the frame and keep the proportions: the overflow falls outside the clip.
        QSizeF drawn = cover->size();
        drawn.scale(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *cover);
    } else {
        QColor tint = accent;
        tint.setAlphaF(placeholderOpacity);
        painter.fillRect(frame, tint);
        const QSize symbol(placeholderSymbolSize, placeholderSymbolSize);
        const QPixmap note = SymbolIcons::pixmap(u"music.note"_s, accent, symbol, devicePixelRatio);
        painter.drawPixmap(
            QPointF(frame.center().x() - symbol.width() / 2.0, frame.center().y() - symbol.height() / 2.0), note);
    }
    painter.restore();
}

} // namespace nvl
