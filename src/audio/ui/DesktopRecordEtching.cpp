/*
 * Works out where a record's parts lie for a given size and draws them in one accent colour, in
 * this widget or through any painter handed in. The static paint() takes its layout from disc()
 * and draws back to front: tinted disc, groove lines, solid spindle. paintEvent() only adds the
 * widget's rectangle and the accent for its palette's scheme, so both ways give the same picture.
 */
#include "audio/ui/DesktopRecordEtching.h"

#include "audio/ui/DesktopMusicAccent.h"
#include "platform/ui/Appearance.h"

#include <QPainter>
#include <algorithm>

namespace nvl {

DesktopRecordEtching::Disc DesktopRecordEtching::disc(const QSizeF &size)
{
    const qreal side = std::min(size.width(), size.height());
    Disc result;
    // The longer side's spare room is split evenly: 200 × 100 gives a square of side 100 at (50,
    // 0).
    result.square = QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    // Scales 1.0, 0.9 … 0.3: each groove is the disc inset by side × (1 − s) / 2.
    for (int step = 0; step < grooveCount; ++step) {
        const qreal scale = (10 - step) / 10.0;
        // With side 100, step 7 has scale 0.3 and inset 35, a circle 30 wide.
        const qreal inset = side * (1 - scale) / 2;
        result.grooves.append(result.square.adjusted(inset, inset, -inset, -inset));
    }
    result.spindleCentre = QPointF(size.width() / 2, size.height() / 2);
    return result;
}

void DesktopRecordEtching::paint(QPainter &painter, const QRectF &canvas, const QColor &accent)
{
    const Disc parts = disc(canvas.size());
    painter.save();
    painter.translate(canvas.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    QColor fill = accent;
    fill.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(parts.square);

    QColor groove = accent;
    groove.setAlphaF(0.35f);
    painter.setPen(QPen(groove, 0.75));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF &circle : parts.grooves)
        painter.drawEllipse(circle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(parts.spindleCentre, spindleDiameter / 2, spindleDiameter / 2);
    painter.restore();
}

DesktopRecordEtching::DesktopRecordEtching(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopRecordEtching::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), desktopMusicAccent(Appearance::schemeOf(palette())));
}

} // namespace nvl
