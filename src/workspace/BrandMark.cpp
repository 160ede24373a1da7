/*
 * Builds the outline from fixed grid points and fills it in one colour, working it out again from
 * the current rectangle at each paint, so a resize leaves nothing stale.
 */
#include "workspace/BrandMark.h"

#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <span>

namespace nvl {

namespace {

// The two shapes as grid points, each closed back to its first point.
constexpr QPointF firstShape[] {{3, 6}, {30, 6}, {50, 42}, {30, 66}};
constexpr QPointF secondShape[] {{72, 6}, {96, 6}, {70, 58}, {58, 66}, {58, 40}, {52, 30}};

} // namespace

BrandMark::BrandMark(QWidget *parent)
    : QWidget(parent)
{
}

QPainterPath BrandMark::path(const QRectF &rectangle)
{
    // The smaller ratio keeps the whole grid inside: a 204 by 72 rectangle gives 2 and 1, so the
    // scale is 1 and 51 points stay free on either side.
    const double scale = std::min(rectangle.width() / gridWidth, rectangle.height() / gridHeight);
    const QPointF centre = rectangle.center();
    // Measured from the grid's middle, so the grid point (51, 36) lands on the rectangle's centre
    // at any scale.
    const auto placed
        = [&](QPointF point) { return centre + (point - QPointF(gridWidth / 2, gridHeight / 2)) * scale; };
    QPainterPath outline;
    // Filled by the non-zero rule, as the mark is drawn elsewhere.
    outline.setFillRule(Qt::WindingFill);
    for (const std::span<const QPointF> shape :
        {std::span<const QPointF>(firstShape), std::span<const QPointF>(secondShape)}) {
        outline.moveTo(placed(shape.front()));
        for (const QPointF &point : shape.subspan(1))
            outline.lineTo(placed(point));
        outline.closeSubpath();
    }
    return outline;
}

QColor BrandMark::color() const
{
    // The palette is read at each call, so the mark follows palette changes until setColor is
    // used.
    return m_color.value_or(palette().color(QPalette::WindowText));
}

void BrandMark::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize BrandMark::sizeHint() const
{
    return {int(gridWidth), int(gridHeight)};
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(rect()), color());
}

} // namespace nvl
