/*
 * Draws a nest of closed, wavy rings from plain trigonometry, computed anew at each paint. A paint
 * passes the widget's size and colour to the static drawing routine, which asks for one polygon
 * per ring, shaped by the canvas size and the ring's index alone. A new colour or opacity only
 * changes a field and schedules a repaint.
 */
#include "about/reflections/DesktopReflectionContours.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace nvl {

DesktopReflectionContours::DesktopReflectionContours(QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopReflectionContours::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DesktopReflectionContours::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QPointF DesktopReflectionContours::centre(const QSizeF &size)
{
    return {0.68 * size.width(), 0.5 * size.height()};
}

qreal DesktopReflectionContours::scale(const QSizeF &size)
{
    return std::max(size.width(), size.height());
}

QPolygonF DesktopReflectionContours::curve(const QSizeF &size, int index)
{
    const QPointF middle = centre(size);
    // In a canvas of 126 by 94 the scale is 126, so ring 0 has a radius of about 6.9 and ring 12
    // one of about 71.9, which runs past the right edge.
    const qreal radius = (0.055 + 0.043 * index) * scale(size);
    const qreal phase = 0.17 * index;
    QPolygonF points;
    points.reserve(segments + 1);
    for (int step = 0; step <= segments; ++step) {
        // The last step lands on 2π exactly, so the ring closes on its first point.
        const qreal angle = 2 * std::numbers::pi * step / segments;
        // The two waves keep the reach within 0.835 and 1.165 times the radius.
        const qreal reach = radius * (1 + 0.12 * std::sin(3 * angle + phase) + 0.045 * std::cos(5 * angle));
        points.append({middle.x() + reach * std::cos(angle), middle.y() + 0.65 * reach * std::sin(angle)});
    }
    return points;
}

void DesktopReflectionContours::draw(QPainter &painter, const QSizeF &size, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, lineWidth));
    for (int index = 0; index < curveCount; ++index) {
        QPainterPath path;
        path.addPolygon(curve(size, index));
        path.closeSubpath();
        painter.drawPath(path);
    }
    painter.restore();
}

void DesktopReflectionContours::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setOpacity(m_opacity);
    draw(painter, size(), m_color);
}

} // namespace nvl
