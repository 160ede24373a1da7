#include "dashboard/kit/DesktopDashboardAmbientBackdrop.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// A glow of `colour` at `opacity` fading to the same colour fully transparent, so that
// the fade does not darken towards black on its way out.
void paintGlow(
    QPainter &painter, const QSizeF &size, const QColor &colour, double opacity, QPointF unitCentre, double radius)
{
    const QPointF centre(unitCentre.x() * size.width(), unitCentre.y() * size.height());
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withOpacity(colour, opacity));
    glow.setColorAt(1, withOpacity(colour, 0));
    painter.fillRect(QRectF(QPointF(0, 0), size), glow);
}

// The grid, dots and trace, faded out downwards by the mask.
void paintCanvas(QImage &canvas, const QSizeF &size, qreal devicePixelRatio)
{
    const DesktopDashboardAmbientBackdrop::Shapes shapes = DesktopDashboardAmbientBackdrop::shapes(size);
    QPainter painter(&canvas);
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.setRenderHint(QPainter::Antialiasing);

    QPen gridPen(withOpacity(theme::line, 0.24), 0.5);
    gridPen.setCapStyle(Qt::FlatCap);
    painter.strokePath(shapes.grid, gridPen);

    painter.setPen(Qt::NoPen);
    for (const auto &dot : shapes.dots) {
        painter.setBrush(withOpacity(theme::cyan, dot.opacity));
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }

    QPen tracePen(withOpacity(theme::cyan, 0.12), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    tracePen.setMiterLimit(10);
    painter.setPen(tracePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(shapes.trace);

    // The mask keeps 0.65 of the drawing at the top and none of it at the bottom.
    QLinearGradient mask(QPointF(0, 0), QPointF(0, size.height()));
    mask.setColorAt(0, withOpacity(Qt::white, 0.65));
    mask.setColorAt(1, withOpacity(Qt::white, 0));
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), mask);
}

} // namespace

DesktopDashboardAmbientBackdrop::DesktopDashboardAmbientBackdrop(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setDashboardAccessibleKind(this, DashboardAccessibleKind::decorative);
}

DesktopDashboardAmbientBackdrop::Shapes DesktopDashboardAmbientBackdrop::shapes(const QSizeF &size)
{
    Shapes shapes;
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0))
        return shapes;
    // Counted in whole steps, so that no sum of steps drifts past the last line.
    for (int step = 0; step * gridStep <= w; ++step) {
        shapes.grid.moveTo(step * gridStep, 0);
        shapes.grid.lineTo(step * gridStep, h);
    }
    for (int step = 0; step * gridStep <= h; ++step) {
        shapes.grid.moveTo(0, step * gridStep);
        shapes.grid.lineTo(w, step * gridStep);
    }
    shapes.dots.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        const QPointF centre((31 + 137 * i) % 997 / 997.0 * w, (97 + 233 * i) % 991 / 991.0 * h);
        const bool strong = i % 7 == 0;
        shapes.dots.append({centre, strong ? 1.2 : 0.7, strong ? 0.38 : 0.16});
    }
    shapes.trace = QPolygonF({QPointF(0.83 * w, 0), QPointF(0.83 * w, std::min(0.25 * h, 170.0)),
        QPointF(0.95 * w, std::min(0.32 * h, 212.0)), QPointF(0.95 * w, std::min(0.6 * h, 410.0))});
    return shapes;
}

QImage DesktopDashboardAmbientBackdrop::render(const QSize &size, qreal devicePixelRatio)
{
    if (size.width() <= 0 || size.height() <= 0 || !(devicePixelRatio > 0))
        return {};
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    const QSizeF area(size);
    {
        QPainter painter(&image);
        painter.fillRect(QRectF(QPointF(0, 0), area), theme::background);
        paintGlow(painter, area, theme::cyan, 0.10, QPointF(0.95, 0.08), 430);
        paintGlow(painter, area, theme::violet, 0.09, QPointF(0.06, 0.62), 480);
    }
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    paintCanvas(canvas, area, devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.drawImage(QPointF(0, 0), canvas);
    return image;
}

void DesktopDashboardAmbientBackdrop::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_layer.isNull() || m_layer.deviceIndependentSize() != QSizeF(size()) || m_layer.devicePixelRatio() != ratio)
        m_layer = render(size(), ratio);
    if (m_layer.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(
        event->rect(), m_layer, QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}

void DesktopDashboardAmbientBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Drawn again at the next paint, for the new size only.
    m_layer = QImage();
}

} // namespace nvl
