#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>

class QPainter;

namespace nvl {

// A track's cover as the music page draws it, in a frame its caller sizes and clips: the
// image filling the frame with its proportions kept, or, without a readable cover, a
// faint accent tint with the note symbol in the middle.
class DesktopMusicArtwork
{
public:
    // The note symbol's size on the placeholder (the large-title text style).
    static constexpr int placeholderSymbolSize = 26;
    static constexpr qreal placeholderOpacity = 0.08;

    static void paint(QPainter &painter, const QRectF &frame, const std::optional<QImage> &cover, const QColor &accent,
        qreal devicePixelRatio);
};

} // namespace nvl
