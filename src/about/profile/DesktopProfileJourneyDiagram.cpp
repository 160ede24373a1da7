/*
 * Lays out a run of stops over three lanes and paints it as a widget that caches its picture. The
 * static shapes() turns progress, count and size into plain geometry and weights, and the drawing
 * functions only read that result. The setters store a value and schedule a repaint; paintEvent()
 * then compares size, pixel ratio, progress and count with those of the kept pixmap. On a
 * difference it paints paper, dots and stops into a new pixmap, in that order.
 */
#include "about/profile/DesktopProfileJourneyDiagram.h"

#include "about/profile/DesktopProfileChapterKit.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

QColor white(qreal opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(std::clamp(opacity, qreal(0), qreal(1))));
    return color;
}

qreal clampedProgress(qreal progress, int count)
{
    // Both cases must leave before the clamp: a count of 0 would give it an upper bound below the
    // lower one, and NaN would pass through it unchanged.
    if (count <= 0 || std::isnan(progress))
        return 0;
    return std::clamp(progress, qreal(0), qreal(count - 1));
}

QList<QPointF> dotGrid(QSizeF size)
{
    QList<QPointF> dots;
    for (qreal y = 5; y < size.height(); y += 14) {
        for (qreal x = 7; x < size.width(); x += 14)
            dots.append(QPointF(x, y));
    }
    return dots;
}

QPainterPath connectorPath(const std::array<qreal, 3> &lanes, qreal from, qreal to)
{
    const qreal middle = (from + to) / 2;
    const qreal centre = lanes[1];
    QPainterPath path;
    for (const qreal lane : lanes) {
        // The curves start and end 6 from the stops' centres, at the edges of the 12-high chips,
        // and leave and arrive vertically because each control point shares its end's x.
        path.moveTo(lane, from + 6);
        path.cubicTo(lane, middle, centre, middle, centre, to - 6);
        // The centre lane's way out would repeat its way in, so the path holds five curves, not
        // six.
        if (lane != centre) {
            path.moveTo(centre, from + 6);
            path.cubicTo(centre, middle, lane, middle, lane, to - 6);
        }
    }
    return path;
}

} // namespace

DesktopProfileJourneyDiagram::Shapes DesktopProfileJourneyDiagram::shapes(qreal progress, int count, QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    Shapes result;
    result.progress = clampedProgress(progress, count);
    result.lanes = {0.2 * w, 0.5 * w, 0.8 * w};
    result.chipWidth = std::min(0.19 * w, qreal(53));
    result.dots = dotGrid(size);
    const qreal c = result.progress;
    for (int i = 0; i < std::max(count, 0); ++i) {
        Stop stop;
        // Stops spread evenly between margins of 17: four stops at height 142 fall at 17, 53, 89
        // and 125. The divisor of at least 1 lets a single stop sit at 17.
        stop.y = 17 + i * (h - 34) / std::max(count - 1, 1);
        // At progress 1.25, stop 0 has reach 1 and focus 0, stop 1 has 0.25 and 0.75, and stop 2
        // has 0 and 0.25.
        stop.reach = std::clamp(c - i, qreal(0), qreal(1));
        stop.focus = std::max(qreal(0), 1 - std::abs(i - c));
        if (i > 0) {
            // A connector brightens from 0.19 to 0.54 while the progress travels along it. This
            // runs before the stop is appended, so stops.last() is still the stop above.
            const qreal passed = c - (i - 1);
            const qreal opacity = passed >= 0 ? 0.19 + 0.35 * std::min(passed, qreal(1)) : 0.19;
            result.connectors.append({connectorPath(result.lanes, result.stops.last().y, stop.y), opacity});
        }
        result.stops.append(stop);
    }
    // The bar counts the current stop as covered: progress 1.25 of four stops fills 2.25 / 4 =
    // 56.25% of the width.
    result.bar = QRectF(0, std::max(h - 1, qreal(0)), w * (c + 1) / std::max(count, 1), 1);
    return result;
}

void DesktopProfileJourneyDiagram::draw(QPainter &painter, const Shapes &shapes)
{
    drawDots(painter, shapes.dots);
    drawStops(painter, shapes);
}

void DesktopProfileJourneyDiagram::drawDots(QPainter &painter, const QList<QPointF> &dots)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The dots never overlap, so one ellipse at a time draws the same picture as one path
    // of them, without the slow fill of a path of many circles.
    painter.setBrush(white(0.1));
    for (const QPointF &dot : dots)
        painter.drawEllipse(QRectF(dot, QSizeF(1, 1)));
    painter.restore();
}

void DesktopProfileJourneyDiagram::drawStops(QPainter &painter, const Shapes &shapes)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    for (qsizetype i = 0; i < shapes.stops.size(); ++i) {
        const Stop &stop = shapes.stops[i];
        if (i > 0) {
            // Relies on shapes() having made one connector fewer than stops.
            const Connector &connector = shapes.connectors[i - 1];
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(white(connector.opacity), 0.75));
            painter.drawPath(connector.path);
        }
        for (const qreal lane : shapes.lanes) {
            QPainterPath chip;
            chip.setFillRule(Qt::WindingFill);
            chip.addRoundedRect(QRectF(lane - shapes.chipWidth / 2, stop.y - 6, shapes.chipWidth, 12), 6, 6);
            painter.fillPath(chip, white(0.14 * stop.focus));
            // The outline has opacity 0.96 and width 1 on the stop itself, 0.46 and 0.75 once it
            // is fully passed, and 0.23 and 0.75 well ahead of the progress.
            painter.strokePath(
                chip, QPen(white(0.23 + 0.23 * stop.reach + 0.73 * stop.focus), 0.75 + 0.25 * stop.focus));
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(stop.focus));
            painter.drawEllipse(QRectF(lane - 1.5, stop.y - 1.5, 3, 3));
        }
    }
    painter.fillRect(shapes.bar, white(0.63));
    painter.restore();
}

QPixmap DesktopProfileJourneyDiagram::dotLayer(const Shapes &shapes, QSizeF size, qreal ratio)
{
    QPixmap layer((size * ratio).toSize());
    layer.setDevicePixelRatio(ratio);
    // A new pixmap's pixels are undefined until filled, and the paper must show between the dots.
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    drawDots(painter, shapes.dots);
    return layer;
}

void DesktopProfileJourneyDiagram::drawOnPaper(
    QPainter &painter, const Shapes &shapes, QSizeF size, const QPixmap &dots)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), DesktopProfileChapterKit::paper);
    painter.drawPixmap(0, 0, dots);
    drawStops(painter, shapes);
}

DesktopProfileJourneyDiagram::DesktopProfileJourneyDiagram(qreal progress, int count, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_count(count)
{
    // The progress is kept as given, even out of range; shapes() clamps it on each build, so a
    // later change of count applies to the original value.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every paint covers the whole diagram with paper.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void DesktopProfileJourneyDiagram::setProgress(qreal progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void DesktopProfileJourneyDiagram::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void DesktopProfileJourneyDiagram::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (pixels.isEmpty())
        return;
    // The picture starts null, so its size differs from any non-empty size and the first paint
    // builds it.
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio || m_pictureProgress != m_progress
        || m_pictureCount != m_count) {
        const Shapes now = shapes();
        // The grid only changes with the size: its dots are drawn once into a layer, so a
        // change of progress costs only the stops.
        if (m_dots.size() != pixels || m_dots.devicePixelRatio() != ratio)
            m_dots = dotLayer(now, QSizeF(size()), ratio);
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        // This painter ends with the enclosing block, before the finished pixmap is drawn onto the
        // widget.
        QPainter layer(&m_picture);
        drawOnPaper(layer, now, QSizeF(size()), m_dots);
        m_pictureProgress = m_progress;
        m_pictureCount = m_count;
        ++m_picturesMade;
    }
    QPainter(this).drawPixmap(0, 0, m_picture);
}

} // namespace nvl
